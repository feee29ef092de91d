/*
 * Swaps placeholders for values while a parallel vector of flags records, for each character,
 * whether it came from a value. Searching and matching consult the flags through isTemplateAt, so
 * text inserted by one fill is invisible to the next. The rewriting methods build a new text and
 * its flags side by side and move both into the members only at the end, which keeps the two
 * equally long.
 */
#include "transfer/template_text.h"

#include <utility>

namespace zamo {
namespace {

bool isNameCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

}  // namespace

TemplateText::TemplateText(const QString& templateText)
    : m_text(templateText), m_fromValue(static_cast<std::size_t>(templateText.size()), false) {}

bool TemplateText::isTemplateAt(qsizetype index) const {
  return index >= 0 && index < m_text.size() && !m_fromValue[static_cast<std::size_t>(index)];
}

qsizetype TemplateText::indexOf(const QString& needle, qsizetype from) const {
  if (needle.isEmpty()) return -1;
  for (qsizetype at = m_text.indexOf(needle, from); at >= 0; at = m_text.indexOf(needle, at + 1)) {
    bool wholeTemplate = true;
    // A hit that touches a value character is passed over, and the search resumes one character
    // later because an overlapping hit may still lie wholly in the template.
    for (qsizetype i = at; i < at + needle.size() && wholeTemplate; ++i) wholeTemplate = isTemplateAt(i);
    if (wholeTemplate) return at;
  }
  return -1;
}

bool TemplateText::matchesAt(const Placeholder& placeholder, qsizetype index) const {
  const qsizetype length = placeholder.name.size();
  if (length == 0 || index + length > m_text.size()) return false;
  if (QStringView(m_text).mid(index, length) != placeholder.name) return false;
  for (qsizetype i = index; i < index + length; ++i) {
    if (!isTemplateAt(i)) return false;
  }
  // The preceding text blocks a match only when it is template text itself: "DA" written by the
  // user before "Name1" blocks it, while "DA" inserted by an earlier fill does not.
  for (const QString& before : placeholder.notAfter) {
    const qsizetype start = index - before.size();
    if (before.isEmpty() || start < 0 || QStringView(m_text).mid(start, before.size()) != before) continue;
    bool wholeTemplate = true;
    for (qsizetype i = start; i < index && wholeTemplate; ++i) wholeTemplate = isTemplateAt(i);
    if (wholeTemplate) return false;
  }
  // Unlike notAfter, the neighbours count whatever their origin, so a letter from an earlier fill
  // directly before the name also prevents a match.
  if (placeholder.match == Match::WholeName) {
    if (index > 0 && isNameCharacter(m_text.at(index - 1))) return false;
    const qsizetype after = index + length;
    if (after < m_text.size() && isNameCharacter(m_text.at(after))) return false;
  }
  return true;
}

void TemplateText::fill(const QList<Placeholder>& placeholders) {
  fill(placeholders, [](const Placeholder& placeholder, qsizetype) { return std::optional<QString>(placeholder.value); });
}

bool TemplateText::fill(const QList<Placeholder>& placeholders, const Render& render) {
  QString text;
  std::vector<bool> fromValue;
  text.reserve(m_text.size());
  fromValue.reserve(m_fromValue.size());

  qsizetype index = 0;
  while (index < m_text.size()) {
    const Placeholder* found = nullptr;
    if (isTemplateAt(index)) {
      for (const Placeholder& placeholder : placeholders) {
        if (matchesAt(placeholder, index)) {
          found = &placeholder;
          break;
        }
      }
    }
    if (!found) {
      text += m_text.at(index);
      fromValue.push_back(m_fromValue[static_cast<std::size_t>(index)]);
      ++index;
      continue;
    }
    const std::optional<QString> inserted = render(*found, index);
    // The members are still untouched here, as the walk writes only to the two local copies.
    if (!inserted) return false;
    text += *inserted;
    fromValue.insert(fromValue.end(), static_cast<std::size_t>(inserted->size()), true);
    // Advancing by the name, not by the inserted text, always makes progress, since matchesAt
    // rejects empty names.
    index += found->name.size();
  }

  m_text = std::move(text);
  m_fromValue = std::move(fromValue);
  return true;
}

void TemplateText::replaceEverywhere(const QString& search, const QString& replacement) {
  if (search.isEmpty()) return;
  QString text;
  std::vector<bool> fromValue;
  qsizetype index = 0;
  while (index < m_text.size()) {
    if (QStringView(m_text).mid(index).startsWith(search)) {
      text += replacement;
      fromValue.insert(fromValue.end(), static_cast<std::size_t>(replacement.size()),
                       m_fromValue[static_cast<std::size_t>(index)]);
      index += search.size();
    } else {
      text += m_text.at(index);
      fromValue.push_back(m_fromValue[static_cast<std::size_t>(index)]);
      ++index;
    }
  }
  m_text = std::move(text);
  m_fromValue = std::move(fromValue);
}

}  // namespace zamo
