#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <utility>

#include "erp/import_state.h"
#include "erp/order_field_hooks.h"
#include "foundation/run_state.h"
#include "platform/text/win1252.h"
#include "support/erp_fixture.h"
#include "transfer/order_fields.h"
#include "transfer/order_file_reader.h"
#include "transfer/order_reader_state.h"

namespace zamo::test {

using Elements = QList<std::pair<QString, QString>>;

// An ERP test that is logged in; loading an order (XMLInit) wires the lookups' order field hooks
// to the order file reader, as in the program. Shared by the tests of every subsystem that reads
// the current order; a test using it links zamo_transfer.
class OrderLookupTest : public ErpTest {
 protected:
  OrderLookupTest() {
    resetImportState();
    resetOrderReaderState();
  }
  ~OrderLookupTest() override {
    resetOrderFieldHooks();
    resetOrderReaderState();
    resetImportState();
  }

  void SetUp() override { login(); }

  // Loads a one-order file whose OrderHeader holds `head` and whose one position holds
  // `position`, and makes that position current.
  void loadOrder(const Elements& head, const Elements& position = {}) {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<OLWebOrder><Version1.0/>"
        "<TransactionHeader><TransactionID>5001</TransactionID></TransactionHeader><OrderHeader>");
    xml += elements(head) + QStringLiteral("</OrderHeader><OrderPositions><Pos>") + elements(position) +
           QStringLiteral("</Pos></OrderPositions></OLWebOrder>\n");
    const QString file = path(QStringLiteral("order.xml"));
    writeBytes(file, text::toWin1252(xml));
    ASSERT_TRUE(XMLInit(file, QStringLiteral("order.xml")));
    ASSERT_TRUE(XMLFirstPos());
  }

  // The first column of the first row of a query on the company database, as text.
  QString valueOf(const QString& sql) {
    db::Recordset rs = erp.company().openRecordset(sql);
    return rs.isEOF() ? QStringLiteral("<no row>") : rs.value(0).toText();
  }

  QStringList errorLines() const { return journal().filter(QStringLiteral("FEHLER")); }

  // The log lines (not the trace lines) since the test began, without "log: ".
  QStringList logLines() const {
    QStringList lines;
    for (const QString& line : journal()) {
      if (line.startsWith(QLatin1String("log: "))) lines << line.mid(5);
    }
    return lines;
  }

  // The text of a one-order file: the TransactionID, the OrderHeader elements `head` and one Pos
  // per entry of `positions`.
  static QString orderXml(const QString& transactionId, const Elements& head, const QList<Elements>& positions) {
    QString xml = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<OLWebOrder><Version1.0/>"
                      "<TransactionHeader><TransactionID>%1</TransactionID></TransactionHeader><OrderHeader>")
                      .arg(transactionId.toHtmlEscaped());
    xml += elements(head) + QStringLiteral("</OrderHeader><OrderPositions>");
    for (const Elements& position : positions) xml += QStringLiteral("<Pos>") + elements(position) + QStringLiteral("</Pos>");
    return xml + QStringLiteral("</OrderPositions></OLWebOrder>\n");
  }

  // The rows of a query on the company database, each column in its text form (NULL as
  // `nullText`), joined by "|".
  QStringList queryRows(const QString& sql, const QString& nullText = QString()) {
    QStringList rows;
    db::Recordset rs = erp.company().openRecordset(sql);
    for (; !rs.isEOF(); rs.moveNext()) {
      QStringList columns;
      for (int i = 0; i < rs.fields().count(); ++i) {
        columns << (rs.value(i).isNull() ? nullText : rs.value(i).toText());
      }
      rows << columns.join(u'|');
    }
    return rows;
  }

 private:
  static QString elements(const Elements& list) {
    QString out;
    for (const auto& [name, value] : list) {
      out += QStringLiteral("<%1>%2</%1>").arg(name, value.toHtmlEscaped());
    }
    return out;
  }
};

}  // namespace zamo::test
