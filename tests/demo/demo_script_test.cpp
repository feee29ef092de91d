// The embedded demo as `make demo` runs it (scripts/demo.sh), without installing packages and on
// the programs of this build: two runs on the sample orders of demo/orders/, then a delivery and a
// run that reports it.
#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/db/connection.h"
#include "support/qt_printers.h"

namespace zamo {
namespace {

// The files of a folder, without hidden ones (the import run's lock file).
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

class DemoScriptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new QTemporaryDir;
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(ZAMO_SOURCE_DIR "/scripts/demo.sh"), QStringLiteral("--no-deps"),
                                          QStringLiteral("--no-build"), QStringLiteral("--build-dir"),
                                          QStringLiteral(ZAMO_BUILD_DIR), QStringLiteral("--work"), work()});
    script.waitForFinished(360000);
    s_output = new QString(QString::fromUtf8(script.readAll()));
    s_exitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
  }
  static void TearDownTestSuite() {
    delete s_output;
    delete s_dir;
  }

  static QString work() { return s_dir->filePath(QStringLiteral("run")); }
  static QString output() { return *s_output; }

  // Shop order id (flags cut off) -> account of each sales document of the import's type.
  static QMultiMap<QString, QString> documents() {
    db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + work() + QStringLiteral("/OLDemo.db"));
    db::Recordset rows = company.openRecordset(
        QStringLiteral("SELECT USER_ZAMOWebCommerceID AS Id, A0Empfaenger, A0Name1 FROM KHKVKBelege WHERE Mandant = 1 "
                       "AND Belegkennzeichen = 'VPW'"));
    QMultiMap<QString, QString> result;
    for (; !rows.isEOF(); rows.moveNext()) {
      result.insert(rows.value(QStringLiteral("Id")).toText().section(u'|', 0, 0),
                    rows.value(QStringLiteral("A0Empfaenger")).toText() + u' ' + rows.value(QStringLiteral("A0Name1")).toText());
    }
    return result;
  }

  static QTemporaryDir* s_dir;
  static QString* s_output;
  static int s_exitCode;
};

QTemporaryDir* DemoScriptTest::s_dir = nullptr;
QString* DemoScriptTest::s_output = nullptr;
int DemoScriptTest::s_exitCode = -1;

TEST_F(DemoScriptTest, BothRunsRanAndTheScriptShowsWhatHappened) {
  ASSERT_EQ(s_exitCode, 0) << output().toStdString();
  // The order with the unknown article is an error line of each import run; the delivery run
  // after them imports nothing, and its export runs have no export configured.
  EXPECT_EQ(output().count(QStringLiteral("exit status 1 ")), 2) << output().toStdString();
  EXPECT_EQ(output().count(QStringLiteral("exit status 0 ")), 1) << output().toStdString();
  for (const QString& shown : {QStringLiteral(" - Verarbeitete Belege/Datensätze: 7"),
                               QStringLiteral(" - Verarbeitete Belege/Datensätze: 0"),
                               QStringLiteral("ERRORS/order-list.xml"), QStringLiteral("VPW 10001/2026 account 10000"),
                               QStringLiteral("EBE 70001/2026 account 70000"), QStringLiteral("EWE 80001/2026 account 70000"),
                               QStringLiteral("nothing was imported twice"),
                               QStringLiteral("warengruppen.xml"), QStringLiteral("artikel-preise_")}) {
    EXPECT_TRUE(output().contains(shown)) << shown.toStdString() << "\n" << output().toStdString();
  }
}

// The delivery note of the first order is reported to the shop once, and the order's documents
// record it.
TEST_F(DemoScriptTest, TheDeliveryIsReportedToTheShop) {
  for (const QString& shown :
       {QStringLiteral("Delivery note 1/2026 of 10001/2026 saved"),
        QStringLiteral("HTTP-XML Status aktualisiert auf vollständig geliefert, Bestell-Nr: DEMO-1001 , Rückmeldung: "),
        QStringLiteral("\"GET /status.xml?order=1001&status=9&deliverycomplete=1&Versand=DHL HTTP/1.1\""),
        QStringLiteral("shop order DEMO-1001|0100000")}) {
    EXPECT_TRUE(output().contains(shown)) << shown.toStdString() << "\n" << output().toStdString();
  }
  EXPECT_EQ(output().count(QStringLiteral("\"GET /status.xml")), 1) << output().toStdString();
}

// Each good order once, on the right account; the one with the unknown article not at all, also
// after the second run of the same files.
TEST_F(DemoScriptTest, EveryGoodOrderIsInTheErpOnceOnItsAccount) {
  const QMultiMap<QString, QString> byOrder = documents();
  EXPECT_EQ(byOrder.keys(), (QStringList{QStringLiteral("DEMO-1001"), QStringLiteral("DEMO-1002"), QStringLiteral("DEMO-1003"),
                                         QStringLiteral("DEMO-1005"), QStringLiteral("DEMO-1006")}));
  EXPECT_EQ(byOrder.value(QStringLiteral("DEMO-1001")), QStringLiteral("10000 Anna Berger"));
  EXPECT_EQ(byOrder.value(QStringLiteral("DEMO-1003")), QStringLiteral("10001 Müller & Co. KG"));
  EXPECT_EQ(byOrder.value(QStringLiteral("DEMO-1005")), QStringLiteral("10001 Müller & Co. KG"));
  // The new customer got an account of its own, beyond the demo company's customers.
  const QString newCustomer = byOrder.value(QStringLiteral("DEMO-1002"));
  EXPECT_TRUE(newCustomer.endsWith(QStringLiteral(" Lena Vogel"))) << newCustomer.toStdString();
  EXPECT_GT(newCustomer.section(u' ', 0, 0).toInt(), 10003) << newCustomer.toStdString();
}

// The purchase order to the supplier and its goods receipt, which took the order's positions over
// into the same process and booked what arrived.
TEST_F(DemoScriptTest, ThePurchaseOrderAndItsGoodsReceiptShareOneProcess) {
  db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + work() + QStringLiteral("/OLDemo.db"));
  QStringList rows;
  db::Recordset positions = company.openRecordset(QStringLiteral(
      "SELECT b.Belegkennzeichen, b.USER_ZAMOWebCommerceID, v.VorID, p.Artikelnummer, p.Menge, p.Einzelpreis FROM "
      "KHKEKBelege b JOIN KHKEKBelegeVorgaenge v ON v.BelID = b.BelID JOIN KHKEKBelegePositionen p ON p.BelID = b.BelID "
      "WHERE b.Mandant = 1 ORDER BY b.BelID, p.Position"));
  for (; !positions.isEOF(); positions.moveNext()) {
    QStringList columns;
    for (int i = 0; i < positions.fields().count(); ++i) columns << positions.value(i).toText();
    rows << columns.join(u'|');
  }
  EXPECT_EQ(rows, (QStringList{QStringLiteral("EBE|DEMO-E-2001|1|100001|100|2"), QStringLiteral("EBE|DEMO-E-2001|1|100002|20|3,3364"),
                               QStringLiteral("EWE|DEMO-E-2002|1|100001|60|2"), QStringLiteral("EWE|DEMO-E-2002|1|100002|20|3,3364")}))
      << rows.join(u'\n').toStdString();
}

// Every file of both runs is archived; nothing waits in the pickup or order folder.
TEST_F(DemoScriptTest, EveryOrderFileIsArchivedAndNoneIsLeft) {
  EXPECT_EQ(filesIn(work() + QStringLiteral("/pickup")), QStringList());
  EXPECT_EQ(filesIn(work() + QStringLiteral("/orders")), QStringList());
  EXPECT_EQ(filesIn(work() + QStringLiteral("/archive")),
            (QStringList{QStringLiteral("order-known-customer.xml"), QStringLiteral("order-new-customer.xml"),
                         QStringLiteral("order-purchase.xml"), QStringLiteral("orders.csv"), QStringLiteral("orders_001.xml")}));
  // The list with the unknown article went there twice: the older copy keeps its time stamp.
  const QStringList errors = filesIn(work() + QStringLiteral("/archive/ERRORS"));
  ASSERT_EQ(errors.size(), 2) << errors.join(u' ').toStdString();
  EXPECT_TRUE(errors.contains(QStringLiteral("order-list.xml"))) << errors.join(u' ').toStdString();
}

}  // namespace
}  // namespace zamo
