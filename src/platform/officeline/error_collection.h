#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zamo::ol {

// The ERP's error collection: the reasons a refused operation left behind, each a text with its
// severity. Errors stand before warnings, each kind in the order it was added, so that the first
// errorCount() entries are the errors. Positions are 1-based, as the ERP counts them.
class OLErrorCollection {
 public:
  enum class Severity { Error, Warning };

  // Every entry, errors and warnings.
  int count() const { return static_cast<int>(m_entries.size()); }
  // The entries of severity Error.
  int errorCount() const { return m_errorCount; }
  // The text at a 1-based position; a position outside 1..count() gives the empty text.
  QString item(int position) const;
  // The severity at a 1-based position; Warning outside 1..count().
  Severity severity(int position) const;
  void add(const QString& text, Severity severity = Severity::Error);
  void clear();
  // Every text, errors first.
  QStringList entries() const;

 private:
  struct Entry {
    QString text;
    Severity severity;
  };
  QList<Entry> m_entries;
  int m_errorCount = 0;
};

}  // namespace zamo::ol
