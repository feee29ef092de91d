#pragma once

#include <QString>
#include <QStringList>

namespace zamo::ol {

// The ERP's error collection: the reasons a refused operation left behind, each a text, in the
// order they were added. Positions are 1-based, as the ERP counts them.
class OLErrorCollection {
 public:
  int count() const { return static_cast<int>(m_entries.size()); }
  // The text at a 1-based position; a position outside 1..count() gives the empty text.
  QString item(int position) const;
  void add(const QString& text) { m_entries.append(text); }
  void clear() { m_entries.clear(); }
  const QStringList& entries() const { return m_entries; }

 private:
  QStringList m_entries;
};

}  // namespace zamo::ol
