// The embedded demo as `make demo` runs it (scripts/demo.sh), without installing packages and on
// the programs of this build: two runs on the sample orders of demo/orders/, each with its exports,
// archive and copies into the upload folder; then the first order is delivered, invoiced and paid,
// and a third run reports that to the demo's local shop.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "export_file_check.h"
#include "platform/db/connection.h"
#include "platform/xml/document.h"
#include "platform/xml/node.h"
#include "support/qt_printers.h"
#include "support/zip_contents.h"

namespace zamo {
namespace {

// The files of a folder, without hidden ones (the import run's lock file).
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The name of the document element of an XML text; empty when it is not well formed.
QString xmlRoot(const QByteArray& bytes) {
  xml::Document document;
  return document.loadBytes(bytes) ? document.documentElement().name() : QString();
}

// The column names of a CSV export's first line (none of them holds ";" or a line break).
QStringList csvHeader(const QByteArray& bytes) {
  QStringList names = QString::fromLatin1(bytes.left(bytes.indexOf("\r\n"))).split(u';');
  for (QString& name : names) name.remove(u'"');
  return names;
}

// The exports of the demo configuration: a file name pattern, and the document element of an XML
// file or the first column of a CSV file. Any further XML or CSV file is checked the same way,
// with the document element or the header it has.
struct DemoExport {
  const char* pattern;
  const char* first;
};
constexpr DemoExport kDemoExports[] = {
    {"kunden_*.csv", "Kundennummer"},  {"kunden_*.xml", "OLCustomers"},           {"belegstatus_*.xml", "OLOrderStatus"},
    {"artikel_*.csv", "Artikelnummer"}, {"artikel-preise_*.csv", "Artikelnummer"}, {"warengruppen.xml", "OLProductgroups"}};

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
  static db::Connection company() {
    return db::Connection::open(QStringLiteral("sqlite:") + work() + QStringLiteral("/OLDemo.db"));
  }

  // Shop order id (flags cut off) -> account of each sales document of the import's type.
  static QMultiMap<QString, QString> documents() {
    db::Recordset rows = company().openRecordset(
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

// Every run ends with exit status 0: the order naming an article the ERP did not know creates it
// from the template article instead of failing.
TEST_F(DemoScriptTest, EveryRunEndsWithoutAnErrorLine) {
  ASSERT_EQ(s_exitCode, 0) << output().toStdString();
  EXPECT_EQ(output().count(QStringLiteral("exit status 0 ")), 3) << output().toStdString();
  EXPECT_FALSE(output().contains(QStringLiteral("FEHLER:"))) << output().toStdString();
  for (const QString& shown : {QStringLiteral(" - Verarbeitete Belege/Datensätze: 8"),
                               QStringLiteral(" - Verarbeitete Belege/Datensätze: 0"),
                               QStringLiteral("Artikelimport XML, Artikel wurde neu angelegt: 777777"),
                               QStringLiteral("VPW 10001/2026 Konto 10000"), QStringLiteral("EBE 70001/2026 Konto 70000"),
                               QStringLiteral("EWE 80001/2026 Konto 70000"), QStringLiteral("nothing was imported twice"),
                               QStringLiteral("exit status of each run: 0 0 0")}) {
    EXPECT_TRUE(output().contains(shown)) << shown.toStdString() << "\n" << output().toStdString();
  }
}

// The runs show the record count of every export file under the file's final name, whatever
// the kind of records ("Kundendatensätze", "Artikeldatensätze", ...), never the temporary name
// under which the count is logged.
TEST_F(DemoScriptTest, TheRunsShowTheRecordCountOfEveryExportFile) {
  const QStringList files = QDir(work() + QStringLiteral("/export")).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(files.size(), 8) << files.join(u' ').toStdString();
  for (const QString& file : files) {
    const QRegularExpression shown(QStringLiteral("\n  [^\n]* - [^\n]*Datei '") +
                                   QRegularExpression::escape(work() + QStringLiteral("/export/") + file) +
                                   QStringLiteral("',\\d+ [^\n]*atensätze wurden exportiert\n"));
    EXPECT_GE(output().count(shown), 1) << file.toStdString() << "\n" << output().toStdString();
  }
  EXPECT_FALSE(output().contains(QStringLiteral("_tmp_"))) << output().toStdString();
}

// The delivery, the invoice and the payment of the first order reach the shop once each and are
// answered; the order's documents record what was reported.
TEST_F(DemoScriptTest, TheSweepReportsDeliveryInvoiceAndPaymentToTheShop) {
  for (const QString& shown :
       {QStringLiteral("Lieferschein 1/2026 zu 10001/2026 gespeichert"), QStringLiteral("Zahlung zu 50001/2026 gebucht"),
        QStringLiteral("HTTP-XML Status aktualisiert auf vollständig geliefert, Bestell-Nr: DEMO-1001 , Rückmeldung: ")}) {
    EXPECT_TRUE(output().contains(shown)) << shown.toStdString() << "\n" << output().toStdString();
  }
  QStringList requests;
  const QRegularExpression request(QStringLiteral("\"GET ([^ ]*) HTTP/1\\.1\" (\\d+) "));
  for (const QString& line : QString::fromUtf8(readFile(work() + QStringLiteral("/shop.log"))).split(u'\n')) {
    const QRegularExpressionMatch match = request.match(line);
    if (match.hasMatch()) requests << match.captured(1) + u' ' + match.captured(2);
  }
  ASSERT_EQ(requests.size(), 3) << requests.join(u'\n').toStdString();
  EXPECT_EQ(requests[0], QStringLiteral("/status.xml?order=1001&status=9&deliverycomplete=1&Versand=DHL 200"));
  EXPECT_EQ(requests[1], QStringLiteral("/status.xml?order=1001&status=invoiced 200"));
  // The day of the payment, URL-encoded ("." included).
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^/status\\.xml\\?order=1001&status=paid&paid=\\d\\d%2E\\d\\d%2E\\d{4} 200$"))
                  .match(requests[2])
                  .hasMatch())
      << requests[2].toStdString();

  // Flags 2 (delivered), 4 (invoiced) and 8 (fulfilled) on every document, 32 (paid) on the invoice.
  db::Recordset rows = company().openRecordset(
      QStringLiteral("SELECT Belegkennzeichen, USER_ZAMOWebCommerceID FROM KHKVKBelege WHERE Mandant = 1 AND "
                     "USER_ZAMOWebCommerceID LIKE 'DEMO-1001|%' ORDER BY Belegkennzeichen"));
  QStringList flagged;
  for (; !rows.isEOF(); rows.moveNext()) flagged << rows.value(0).toText() + u' ' + rows.value(1).toText();
  EXPECT_EQ(flagged, (QStringList{QStringLiteral("VFR DEMO-1001|0111010"), QStringLiteral("VLL DEMO-1001|0111000"),
                                  QStringLiteral("VPW DEMO-1001|0111000")}));
}

// Every export of the demo configuration is written whole, packed into the archive as written and
// copied to the upload folder, which the upload cache records; the script shows each file and
// finds no fault.
TEST_F(DemoScriptTest, ExportFilesAreWholeArchivedAndUploaded) {
  const QString exportDir = work() + QStringLiteral("/export");
  for (const DemoExport& expected : kDemoExports) {
    EXPECT_FALSE(QDir(exportDir).entryList({QLatin1String(expected.pattern)}, QDir::Files).isEmpty()) << expected.pattern;
  }
  QMap<QString, QByteArray> exports;
  for (const QString& name : filesIn(exportDir)) {
    const QByteArray bytes = readFile(exportDir + u'/' + name);
    exports.insert(name, bytes);
    QString first;
    for (const DemoExport& known : kDemoExports) {
      if (QDir::match(QLatin1String(known.pattern), name)) first = QLatin1String(known.first);
    }
    if (name.endsWith(QStringLiteral(".xml"))) {
      EXPECT_EQ(killtest::xmlFault(bytes, first.isEmpty() ? xmlRoot(bytes) : first), QString()) << name.toStdString();
    } else if (name.endsWith(QStringLiteral(".csv"))) {
      const QStringList header = csvHeader(bytes);
      EXPECT_EQ(killtest::csvFault(bytes, header), QString()) << name.toStdString();
      if (!first.isEmpty()) {
        EXPECT_EQ(header.value(0), first) << name.toStdString();
      }
    }
    EXPECT_TRUE(output().contains(QStringLiteral("  ") + name + QStringLiteral(" ("))) << name.toStdString();
  }
  EXPECT_FALSE(output().contains(QStringLiteral("FAULT:"))) << output().toStdString();

  // The archive of the last run: export files, as written, one of each export.
  const QString archive = work() + QStringLiteral("/zip/export.zip");
  QString error;
  const QList<test::ZipContent> entries = test::zipContents(archive, &error);
  ASSERT_EQ(error, QString());
  QStringList entryNames;
  for (const test::ZipContent& entry : entries) {
    entryNames << entry.name;
    EXPECT_TRUE(exports.contains(entry.name)) << entry.name.toStdString();
    EXPECT_EQ(entry.bytes, exports.value(entry.name)) << entry.name.toStdString();
  }
  for (const DemoExport& expected : kDemoExports) {
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(QLatin1String(expected.pattern)));
    EXPECT_EQ(entryNames.filter(pattern).size(), 1) << expected.pattern;
  }

  // The upload folder holds each export file and the archive, and the upload cache records each
  // with its size (it copies a file again only when that changed).
  QMap<QString, qint64> sources;
  for (auto it = exports.cbegin(); it != exports.cend(); ++it) sources.insert(exportDir + u'/' + it.key(), it.value().size());
  sources.insert(archive, QFileInfo(archive).size());
  QMap<QString, qint64> cached;
  for (db::Recordset rows = company().openRecordset(QStringLiteral("SELECT Filename, Filesize FROM BrmZAMOFTPFiles"));
       !rows.isEOF(); rows.moveNext()) {
    cached.insert(rows.value(0).toText(), rows.value(1).toInt32());
  }
  EXPECT_EQ(cached, sources);
  for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
    const QFileInfo copy(work() + QStringLiteral("/upload/") + QFileInfo(it.key()).fileName());
    EXPECT_TRUE(copy.isFile()) << copy.filePath().toStdString();
    EXPECT_EQ(copy.size(), it.value()) << copy.filePath().toStdString();
  }
}

// Each order once, on the right account, also after the second run of the same files.
TEST_F(DemoScriptTest, EveryOrderIsInTheErpOnceOnItsAccount) {
  const QMultiMap<QString, QString> byOrder = documents();
  EXPECT_EQ(byOrder.keys(), (QStringList{QStringLiteral("DEMO-1001"), QStringLiteral("DEMO-1002"), QStringLiteral("DEMO-1003"),
                                         QStringLiteral("DEMO-1004"), QStringLiteral("DEMO-1005"), QStringLiteral("DEMO-1006")}));
  EXPECT_EQ(byOrder.value(QStringLiteral("DEMO-1001")), QStringLiteral("10000 Anna Berger"));
  EXPECT_EQ(byOrder.value(QStringLiteral("DEMO-1003")), QStringLiteral("10001 Müller & Co. KG"));
  EXPECT_EQ(byOrder.value(QStringLiteral("DEMO-1004")), QStringLiteral("10000 Anna Berger"));
  EXPECT_EQ(byOrder.value(QStringLiteral("DEMO-1005")), QStringLiteral("10001 Müller & Co. KG"));
  // The new customer got an account of its own, beyond the demo company's customers.
  const QString newCustomer = byOrder.value(QStringLiteral("DEMO-1002"));
  EXPECT_TRUE(newCustomer.endsWith(QStringLiteral(" Lena Vogel"))) << newCustomer.toStdString();
  EXPECT_GT(newCustomer.section(u' ', 0, 0).toInt(), 10003) << newCustomer.toStdString();
}

// The purchase order to the supplier and its goods receipt, which took the order's positions over
// into the same process and booked what arrived.
TEST_F(DemoScriptTest, ThePurchaseOrderAndItsGoodsReceiptShareOneProcess) {
  QStringList rows;
  db::Recordset positions = company().openRecordset(QStringLiteral(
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

// Every order file of both runs is archived, none among the failed ones; nothing waits in the
// pickup or order folder.
TEST_F(DemoScriptTest, EveryOrderFileIsArchivedAndNoneIsLeft) {
  EXPECT_EQ(filesIn(work() + QStringLiteral("/pickup")), QStringList());
  EXPECT_EQ(filesIn(work() + QStringLiteral("/orders")), QStringList());
  EXPECT_EQ(filesIn(work() + QStringLiteral("/archive")),
            (QStringList{QStringLiteral("order-known-customer.xml"), QStringLiteral("order-list.xml"),
                         QStringLiteral("order-new-customer.xml"), QStringLiteral("order-purchase.xml"),
                         QStringLiteral("orders.csv"), QStringLiteral("orders_001.xml")}));
  EXPECT_EQ(filesIn(work() + QStringLiteral("/archive/ERRORS")), QStringList());
}

}  // namespace
}  // namespace zamo
