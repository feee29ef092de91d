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
// Some name a delivering document type (deliveredAtOnce).
inline constexpr const char* kShopId = "KT-";
inline constexpr const char* kUnknownArticle = "999001";

// Whether the order of that number is bad.
constexpr bool badOrder(int number) { return number % 7 == 2; }

// The document type an order delivered at once names (its DocType): a delivering type, whose
// document, stored by the import, delivers the order's whole quantities in the ERP, so that the
// delivery is reported to the shop through the order's only document. Every fifth order, from the
// third on, is one (as a shop's orders collected in its store are).
inline constexpr const char* kDeliveredAtOnceType = "VSS";
constexpr bool deliveredAtOnce(int number) { return number % 5 == 3; }

// Where the shop offers an order: in an order file in the pickup folder (which the job copies) or
// on the FTP server (which the job downloads), or in the answer of its order export, which the job
// asks by HTTP for the orders above the last one it imported.
enum class OrderSource { Pickup, FtpServer, Shop };

// Writes the order files into folders batch by batch, as a shop leaves them between two runs:
// single orders, and every fourth file a list of up to five (where that file would hold only the
// last order of a batch of several, the next batch's first file is the list). The same batches give
// the same files. Orders the shop's order export offers go into its folder one file each, holding
// the order's element.
class OrderFiles {
 public:
  // Writes the orders first to last into `folder` and returns the new files' names; each file
  // carries a last change a minute ago, as one the shop finished before the run. Raises
  // zamo::Error when a file cannot be written.
  QStringList write(const QString& folder, int first, int last);
  // Offers the orders first to last by the shop's order export, whose folder is `folder`: each in
  // a file "<number>.xml". Raises zamo::Error when a file cannot be written.
  void offer(const QString& folder, int first, int last);
  // The numbers of the orders a file written holds, in their order; empty for another name.
  QList<int> ordersIn(const QString& name) const { return m_orders.value(name); }
  // Whether a file written holds a bad order: the import puts it into ERRORS.
  bool holdsBadOrder(const QString& name) const;
  // The bytes of each file written, by name.
  const QMap<QString, QByteArray>& contents() const { return m_contents; }
  // The orders the shop's order export offers, in their order, and the element of one of them.
  const QList<int>& offered() const { return m_offered; }
  static QByteArray orderElement(int number);

 private:
  int m_nextFile = 1;
  bool m_listOwed = false;
  QMap<QString, QList<int>> m_orders;
  QMap<QString, QByteArray> m_contents;
  QList<int> m_offered;
};

// The numbers of the orders an order file holds, by the transaction ids in it (a file the program
// wrote of the shop's answer, whose name the test did not give).
QList<int> ordersOfFile(const QByteArray& bytes);

}  // namespace zamo::killtest
