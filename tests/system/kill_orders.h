#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace zamo::killtest {

// The order files of the kill test: orders of the demo company numbered from 1, each a known
// customer (10000, 10001) or one of ten new customers, whom address recognition (name, postcode and
// city) finds again once created, with three positions of its articles. Their shop order ids are
// kShopId and the number. Every seventh order from the second on is bad: its second position names
// an article the ERP does not know (kUnknownArticle), so the import stores no document for it and
// its file goes into the archive's ERRORS folder, with the good orders beside it in a list stored.
inline constexpr const char* kShopId = "KT-";
inline constexpr const char* kUnknownArticle = "999001";

// Whether the order of that number is bad.
constexpr bool badOrder(int number) { return number % 7 == 2; }

// Writes the order files into folders batch by batch, as a shop leaves them between two runs:
// single orders, and every fourth file a list of up to five (where that file would hold only the
// last order of a batch of several, the next batch's first file is the list). The same batches give
// the same files.
class OrderFiles {
 public:
  // Writes the orders first to last into `folder` and returns the new files' names; each file
  // carries a last change a minute ago, as one the shop finished before the run. Raises
  // zamo::Error when a file cannot be written.
  QStringList write(const QString& folder, int first, int last);
  // The numbers of the orders a file written holds, in their order; empty for another name.
  QList<int> ordersIn(const QString& name) const { return m_orders.value(name); }
  // Whether a file written holds a bad order: the import puts it into ERRORS.
  bool holdsBadOrder(const QString& name) const;
  // The bytes of each file written, by name.
  const QMap<QString, QByteArray>& contents() const { return m_contents; }

 private:
  int m_nextFile = 1;
  bool m_listOwed = false;
  QMap<QString, QList<int>> m_orders;
  QMap<QString, QByteArray> m_contents;
};

}  // namespace zamo::killtest
