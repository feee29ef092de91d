/*
 * Builds web orders as XML from their number alone, so a number gives the same customer, positions
 * and document type wherever it is used. One order builder feeds both ways out: numbered files,
 * written singly or as lists, and bare elements for the shop's export. What was written is
 * remembered by file name, so a test can later ask which orders a file held; for a file of another
 * name the numbers are read back from its bytes.
 */
#include "kill_orders.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

#include "kill_support.h"

namespace zamo::killtest {
namespace {

constexpr int kOrdersPerList = 5;

QString orderXml(int number) {
  QString customer;
  if (number % 3 == 2) {
    // The last digit picks the new customer, so orders 2 and 32 carry the same name, postcode and
    // city.
    const int who = number % 10;
    customer = QStringLiteral("<Customer><Name1>Neukunde %1</Name1><ZIPCode>2045%1</ZIPCode>"
                              "<City>Hamburg</City><Country>DE</Country><EMail>neukunde%1@example.org</EMail></Customer>")
                   .arg(who);
  } else {
    customer = QStringLiteral("<DebNo>%1</DebNo>").arg(number % 3 == 0 ? 10000 : 10001);
  }
  QString positions;
  const char* articles[] = {"100001", badOrder(number) ? kUnknownArticle : "100002", "100001"};
  for (int i = 0; i < 3; ++i) {
    // Quantities run from 1 to 4 and shift with the position: order 2 gets 3, 4 and 1.
    positions += QStringLiteral("<Pos><ArticleNo>%1</ArticleNo><Quantity>%2</Quantity></Pos>")
                     .arg(QString::fromLatin1(articles[i]))
                     .arg(1 + (number + i) % 4);
  }
  const QString type =
      deliveredAtOnce(number) ? QStringLiteral("<DocType>%1</DocType>").arg(QLatin1String(kDeliveredAtOnceType)) : QString();
  // The number fills %1 first; the three texts then go in together, so a percent sign inside one
  // is not taken for a placeholder.
  return QStringLiteral("<OLWebOrder><TransactionHeader><TransactionID>%1</TransactionID></TransactionHeader>"
                        "<OrderHeader><OrderDate>03.02.2026</OrderDate>%2%3</OrderHeader>"
                        "<OrderPositions>%4</OrderPositions></OLWebOrder>")
      .arg(number)
      .arg(type, customer, positions);
}

}  // namespace

QByteArray OrderFiles::orderElement(int number) { return orderXml(number).toLatin1(); }

void OrderFiles::offer(const QString& folder, int first, int last) {
  for (int number = first; number <= last; ++number) {
    writeFile(QDir(folder).filePath(QStringLiteral("%1.xml").arg(number)), orderElement(number));
    m_offered.append(number);
  }
}

QList<int> ordersOfFile(const QByteArray& bytes) {
  static const QRegularExpression id(QStringLiteral("<TransactionID>(\\d+)</TransactionID>"));
  QList<int> orders;
  for (QRegularExpressionMatchIterator it = id.globalMatch(QString::fromLatin1(bytes)); it.hasNext();) {
    orders.append(it.next().captured(1).toInt());
  }
  return orders;
}

bool OrderFiles::holdsBadOrder(const QString& name) const {
  const QList<int> orders = ordersIn(name);
  return std::any_of(orders.begin(), orders.end(), [](int number) { return badOrder(number); });
}

QStringList OrderFiles::write(const QString& folder, int first, int last) {
  QStringList names;
  // The header advances only the file number; the body moves `number` on by the orders it put into
  // the file.
  for (int number = first; number <= last; ++m_nextFile) {
    const QString name = QStringLiteral("order-%1.xml").arg(m_nextFile, 4, 10, QChar(u'0'));
    QString xml;
    QList<int>& orders = m_orders[name];
    // After write(1, 4) file 4 holds order 4 alone and owes a list, so write(5, 10) begins with
    // orders 5 to 9.
    bool list = m_nextFile % 4 == 0 || m_listOwed;
    // A list's turn at the last order of a batch of several goes to the next batch's first file, so
    // that small batches too bring lists of several orders.
    m_listOwed = list && number == last && first < last;
    if (m_listOwed) list = false;
    if (list) {
      xml = QStringLiteral("<OLOrders><Version1.1/>");
      for (int i = 0; i < kOrdersPerList && number <= last; ++i) {
        orders.append(number);
        xml += orderXml(number++);
      }
      xml += QStringLiteral("</OLOrders>");
    } else {
      orders.append(number);
      xml = orderXml(number++);
      // The version goes in as the root's first child; within a list it belongs to the list
      // instead.
      xml.insert(xml.indexOf(u'>') + 1, QStringLiteral("<Version1.0/>"));
    }
    const QString path = QDir(folder).filePath(name);
    const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n" + xml.toLatin1();
    writeFile(path, bytes);
    m_contents.insert(name, bytes);
    names.append(name);
  }
  return names;
}

}  // namespace zamo::killtest
