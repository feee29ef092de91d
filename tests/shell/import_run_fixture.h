#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "foundation/configuration.h"
#include "foundation/settings.h"
#include "platform/db/recordset.h"
#include "platform/text/win1252.h"
#include "shell_fixture.h"
#include "support/order_lookup_test.h"
#include "transfer/database_update_scripts.h"

namespace zamo::test {

// One order of an order file. The head elements RefTransactionID and RefDocType go into the
// transaction header, as TransactionID does.
struct TestOrder {
  QString transactionId;  // empty: the order has no TransactionID
  Elements head;
  QList<Elements> positions;
};

// An order of customer 10000 of the demo company for two coffee mugs, or for `article`.
inline TestOrder salesOrder(const QString& transactionId, const QString& article = QStringLiteral("100001")) {
  return {transactionId,
          {{QStringLiteral("DebNo"), QStringLiteral("10000")}},
          {{{QStringLiteral("ArticleNo"), article}, {QStringLiteral("Quantity"), QStringLiteral("2")}}}};
}

// The settings that fit the demo company (demo/erp/company-demo.sql), with the order folder
// "orders" and the archive "archive" (with "ERRORS") of the test's folder.
inline QStringList demoSettings(const QString& folder) {
  return {QStringLiteral("Interface|ShopID=SHOP1"),
          QStringLiteral("Interface|Shopname=Webshop"),
          QStringLiteral("SellOrderImport|XMLArchiveDir=") + folder + QStringLiteral("/archive"),
          QStringLiteral("SellOrderImport|OLDocType=VPW"),
          QStringLiteral("SellOrderImport|OLTemplateDebNo=99990"),
          QStringLiteral("SellOrderImport|OLTemplateDebNoEU=99991"),
          QStringLiteral("SellOrderImport|OLTemplateDebNoOther=99992"),
          QStringLiteral("SellOrderImport|OLFirstDebNo=10000"),
          QStringLiteral("SellOrderImport|OLTemplateKredNo=89990"),
          QStringLiteral("SellOrderImport|OLFirstKredNo=70000"),
          QStringLiteral("SellOrderImport|ProductImportXMLTemplateArtNo=999999")};
}

// A ShellTest on the demo company, with the shop order id fields of the start-up scripts, the
// configuration of demoSettings read into the settings, and helpers for order files.
class ImportRunTest : public ShellTest {
 protected:
  ImportRunTest() {
    erp.execute(QStringLiteral("DELETE FROM KHKMandanten"));
    erp.execute(QStringLiteral("DELETE FROM KHKKontokorrent"));
    erp.loadSqlFile(QStringLiteral(ZAMO_DEMO_COMPANY_SQL));
    QDir(dir.path()).mkpath(QStringLiteral("archive/ERRORS"));
  }

  void SetUp() override {
    configure({});
    login();
    ASSERT_TRUE(gbAddWebCommerceIDField(false));
    ASSERT_TRUE(gbAddWebCommerceIDField(true));
  }

  // Writes the configuration file with demoSettings and `extra` and reads it into the settings.
  void configure(const QStringList& extra) {
    writeConfiguration(demoSettings(dir.path()) + extra);
    gsINIFile = iniFile;
    ASSERT_TRUE(gbReadConfiguration());
    // A web interface that a test loads listens on a port the system picks, never on one that
    // another test process has taken.
    cfg.HTTPWebservicePort = 0;
  }

  // Writes an order list file into the order folder.
  QString writeOrderFile(const QString& name, const QList<TestOrder>& orders) {
    const QString file = path(QStringLiteral("orders/") + name);
    writeBytes(file, orderFileBytes(orders));
    return file;
  }

  // The bytes of an order list file.
  static QByteArray orderFileBytes(const QList<TestOrder>& orders) {
    static const QStringList transactionFields{QStringLiteral("RefTransactionID"), QStringLiteral("RefDocType")};
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<OLOrders><Version1.1/>");
    for (const TestOrder& order : orders) {
      QString transaction;
      QString head;
      if (!order.transactionId.isEmpty()) transaction = element(QStringLiteral("TransactionID"), order.transactionId);
      for (const auto& [name, value] : order.head) {
        (transactionFields.contains(name) ? transaction : head) += element(name, value);
      }
      xml += QStringLiteral("<OLWebOrder><TransactionHeader>") + transaction +
             QStringLiteral("</TransactionHeader><OrderHeader>") + head +
             QStringLiteral("</OrderHeader><OrderPositions>");
      for (const Elements& position : order.positions) {
        xml += QStringLiteral("<Pos>");
        for (const auto& [name, value] : position) xml += element(name, value);
        xml += QStringLiteral("</Pos>");
      }
      xml += QStringLiteral("</OrderPositions></OLWebOrder>");
    }
    xml += QStringLiteral("</OLOrders>\r\n");
    return text::toWin1252(xml);
  }

  // The shop order ids of the stored sales documents, sorted.
  QStringList storedSalesOrders() {
    QStringList ids;
    db::Recordset rs = erp.company().openRecordset(
        QStringLiteral("SELECT USER_ZAMOWebCommerceID FROM KHKVKBelege ORDER BY USER_ZAMOWebCommerceID"));
    for (; !rs.isEOF(); rs.moveNext()) ids.append(rs.value(0).toText());
    return ids;
  }

  // The names of the files in a folder of the test's folder (hidden ones too).
  QStringList filesIn(const QString& folder) const {
    return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  // The log lines (not the trace lines) since the test began.
  QStringList logLines() const {
    QStringList lines;
    for (const QString& line : journal()) {
      if (line.startsWith(QLatin1String("log: "))) lines.append(line.mid(5));
    }
    return lines;
  }

  static QString element(const QString& name, const QString& value) {
    return QStringLiteral("<%1>%2</%1>").arg(name, value.toHtmlEscaped());
  }
};

}  // namespace zamo::test
