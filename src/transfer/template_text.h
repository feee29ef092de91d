#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zamo {

// A text made from a template that a user wrote, with values put into it. It remembers which
// characters came from the template and which from a value, so that every later step looks for
// placeholders and tokens only in template characters: a value (an order field, say) is inserted
// as data and is never read as part of the template again.
class TemplateText {
 public:
  // Where an occurrence of a placeholder's name counts.
  enum class Match {
    // Everywhere in the template characters ("$1" is also found in "$10").
    Anywhere,
    // Only where no letter, digit or "_" stands directly before or after it, so that "Name1" is
    // not found inside "DAName1".
    WholeName,
  };

  struct Placeholder {
    Placeholder(QString placeholderName, QString placeholderValue, Match rule = Match::Anywhere,
                QStringList notAfterTexts = {})
        : name(std::move(placeholderName)),
          value(std::move(placeholderValue)),
          match(rule),
          notAfter(std::move(notAfterTexts)) {}

    QString name;
    QString value;
    Match match;
    // Texts that, standing in template characters directly before an occurrence, make it part
    // of another name ("DA" before "Name1" in "DAName1"), so that it is no occurrence.
    QStringList notAfter;
  };

  // What takes the place of one occurrence found at `position` of the current text: the text to
  // insert (it counts as value characters), or nothing to refuse the whole fill.
  using Render = std::function<std::optional<QString>(const Placeholder& placeholder, qsizetype position)>;

  // All of it template characters.
  explicit TemplateText(const QString& templateText = QString());

  const QString& text() const { return m_text; }
  bool isEmpty() const { return m_text.isEmpty(); }
  // Whether the character at index came from the template (false outside the text).
  bool isTemplateAt(qsizetype index) const;

  // The first occurrence of needle at or after `from` that lies wholly in template characters;
  // -1 when there is none or needle is empty.
  qsizetype indexOf(const QString& needle, qsizetype from = 0) const;

  // Walks the text once, left to right; at each template character the placeholders are tried
  // in list order and the first whose name occurs there (by its Match rule, wholly in template
  // characters) is replaced by its value as it is. Inserted text is not searched again.
  void fill(const QList<Placeholder>& placeholders);

  // As fill, with `render` deciding each replacement. Returns false, leaving the text as it was,
  // as soon as render refuses one.
  bool fill(const QList<Placeholder>& placeholders, const Render& render);

  // Every occurrence of search, in template and value characters alike, replaced by
  // replacement in one pass; the new characters take the origin of the first one they replace.
  void replaceEverywhere(const QString& search, const QString& replacement);

 private:
  bool matchesAt(const Placeholder& placeholder, qsizetype index) const;

  QString m_text;
  // One flag per character of m_text: true where the character came from a value.
  std::vector<bool> m_fromValue;
};

}  // namespace zamo
