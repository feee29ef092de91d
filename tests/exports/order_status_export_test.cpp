#include "exports/order_status_export.h"

#include <gtest/gtest.h>

#include <QDir>

#include "order_status_export_fixture.h"
#include "support/fixtures.h"
#include "support/second_writer.h"
#include "transfer/database_update_scripts.h"

namespace zamo {
namespace {

const QString kStatusExportStart =
    QStringLiteral("Start Belegstatus-Export ---------------------------------------------");
const QString kStatusExportEnd =
    QStringLiteral("Ende Belegstatus-Export  ---------------------------------------------");
const QString kWithUpdate = QStringLiteral("Belegstatus-Export erfolgt mit Aktualisierung der Belege (UPDATE)");
using OrderStatusRunTest = test::SalesStatusTest;

// The sales states as CSV and as XML, each file compared whole. Every document is marked once
// however many positions it has; the next run finds nothing new and leaves no file.
TEST_F(OrderStatusRunTest, SalesStatesOnceAsCsvAndXml) {
  const struct {
    const char* format;
    const char* fixture;
    const char* rowTrace;  // the writer's trace line of one row
  } cases[] = {{"CSV", "exports/belegstatus-vk.csv", nullptr}, {"XML", "exports/belegstatus-vk.xml", "ProcessExportXML-Row: "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    erp.execute(QStringLiteral("UPDATE KHKVKBelege SET USER_Exportiert=0"));
    const QString name = QStringLiteral("status_$date$.") + QString::fromLatin1(c.format).toLower();
    const QString target = exportPath(QStringLiteral("status_20260203.") + QString::fromLatin1(c.format).toLower());
    profile(1, salesConfig(), exportPath(name), QString::fromLatin1(c.format));
    cfg.OrderStatusExport.TextSeperatorCSV[1] = QStringLiteral("\"");
    const qsizetype logsBefore = logs().size();
    const qsizetype updatesBefore = traces(QStringLiteral("Update-Befehl")).size();
    QStringList shown;

    EXPECT_TRUE(ProcessExport(0, [&shown](const QString& text) { shown << text; }));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Belegstatus-Export läuft ..."), QString()}));
    EXPECT_EQ(gsOrderStatusExportFiles[1], target);
    EXPECT_EQ(test::readBytes(target), test::readBytes(test::fixturePath(QString::fromLatin1(c.fixture))));
    EXPECT_EQ(marks(QStringLiteral("KHKVKBelege")), allMarked());
    const QString fileLine = QString::fromLatin1(c.format) == QLatin1String("CSV")
                                 ? QStringLiteral("Belegstatus-Export (CSV): Datei '%1',5 Belegdatensätze wurden exportiert")
                                 : QStringLiteral("Belegstatus-Export (XML): Datei '%1',5 Datensätze wurden exportiert");
    EXPECT_EQ(logs().mid(logsBefore),
              (QStringList{kStatusExportStart, kWithUpdate,
                           fileLine.arg(exportPath(QStringLiteral("_tmp_") + QFileInfo(target).fileName())),
                           okLine(QFileInfo(target).fileName()), kStatusExportEnd}));
    const QStringList updates = traces(QStringLiteral("Update-Befehl wird ausgeführt: ")).mid(updatesBefore);
    EXPECT_EQ(updates.size(), 3) << updates.join(u'\n').toStdString();
    EXPECT_TRUE(updates.contains(
        QStringLiteral("Update-Befehl wird ausgeführt: UPDATE KHKVKBelege SET USER_Exportiert=-1 WHERE Mandant=1 AND BelID=%1")
            .arg(deliveryNote)));
    if (c.rowTrace != nullptr) {
      // One trace line per row, not the whole document after every row.
      EXPECT_EQ(traces(QString::fromLatin1(c.rowTrace)).size(), 5);
      EXPECT_TRUE(traces(QStringLiteral("ProcessExportXML-Process-Node")).isEmpty());
    }

    EXPECT_TRUE(ProcessExport(0));
    EXPECT_TRUE(logs().contains(QStringLiteral("Belegstatus-Export (%1): Datei '").arg(QString::fromLatin1(c.format)) +
                                exportPath(QStringLiteral("_tmp_") + QFileInfo(target).fileName()) +
                                QStringLiteral("', keine Datensätze für Export gefunden")));
    EXPECT_EQ(exportedFiles(), QStringList());
    EXPECT_EQ(gsOrderStatusExportFiles[1], QString());
  }
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// A delimiter of several characters ("tab" in small letters is no tab character) ends every line.
TEST_F(OrderStatusRunTest, DelimiterOfSeveralCharactersEndsEveryLine) {
  profile(1, dataConfig(QStringLiteral("vk.cfg"), {"KHKVKBelege.Belegnummer", "KHKVKBelegePositionen.Bezeichnung1",
                                                    "WHERE KHKVKBelege.BelID=" + QString::number(secondOrder)}),
          exportPath(QStringLiteral("status.csv")), QStringLiteral("CSV"));
  cfg.OrderStatusExport.DelimiterCSV[1] = QStringLiteral("tab");
  EXPECT_TRUE(ProcessExport(0));
  EXPECT_EQ(test::readLines(exportPath(QStringLiteral("status.csv"))),
            (QStringList{"BelegnummertabBezeichnung1tab", "20002tabTee Darjeelingtab"}));
}

// The demo's profile (demo/config): the sales states as XML, with the shop order ids.
TEST_F(OrderStatusRunTest, DemoProfileWritesTheSalesStatesAsXml) {
  erp.execute(QStringLiteral("UPDATE KHKVKBelege SET USER_ZAMOWebCommerceID='DEMO-1001' WHERE BelID=%1").arg(firstOrder));
  profile(1, QStringLiteral(ZAMO_DEMO_CONFIG_DIR "/belegstatus.cfg"), exportPath(QStringLiteral("belegstatus_$date$.xml")),
          QStringLiteral("XML"));
  cfg.OrderStatusExport.XMLEncoding[1] = QStringLiteral("UTF-8");

  EXPECT_TRUE(ProcessExport(0));
  EXPECT_EQ(test::readBytes(exportPath(QStringLiteral("belegstatus_20260203.xml"))),
            test::readBytes(test::fixturePath(QStringLiteral("exports/belegstatus-demo.xml"))));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// The purchase states: the account is joined first and the supplier's address through it. The CSV
// profile exports every time; the XML profile marks, so its second run finds nothing.
TEST_F(OrderStatusRunTest, PurchaseStatesAsCsvAndXml) {
  const std::int32_t purchase =
      saveDocument(QStringLiteral("EBE"), QStringLiteral("70000"), {{"100001", 10}, {"100002", 5}});
  const QStringList columns{"KHKEKVorgaenge.Empfaenger AS Lieferant", "KHKEKBelege.Belegnummer",
                            "KHKEKBelegePositionen.Bezeichnung1", "KHKEKBelegePositionen.Menge",
                            "KHKEKVorgaengePositionen.Geliefert", "KHKAdressen.Name1"};
  profile(1, dataConfig(QStringLiteral("ek.cfg"), columns), exportPath(QStringLiteral("ek.csv")), QStringLiteral("CSV"));
  profile(2,
          dataConfig(QStringLiteral("ek-neu.cfg"),
                     columns + QStringList{"WHERE KHKEKBelege.USER_Exportiert=0",
                                           "UPDATE KHKEKBelege SET USER_Exportiert=-1 WHERE Mandant=$1 AND BelID=$BelID"}),
          exportPath(QStringLiteral("ek.xml")), QStringLiteral("XML"));
  cfg.OrderStatusExport.XMLEncoding[2] = QStringLiteral("UTF-8");

  EXPECT_TRUE(ProcessExport(0));
  EXPECT_EQ(test::readBytes(exportPath(QStringLiteral("ek.csv"))),
            test::readBytes(test::fixturePath(QStringLiteral("exports/belegstatus-ek.csv"))));
  EXPECT_EQ(test::readBytes(exportPath(QStringLiteral("ek.xml"))),
            test::readBytes(test::fixturePath(QStringLiteral("exports/belegstatus-ek.xml"))));
  EXPECT_EQ(marks(QStringLiteral("KHKEKBelege")), QStringList{QStringLiteral("%1=-1").arg(purchase)});
  EXPECT_EQ(marks(QStringLiteral("KHKVKBelege")), noneMarked());

  EXPECT_TRUE(ProcessExport(0));
  EXPECT_EQ(exportedFiles(), QStringList{"ek.csv"});
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// A file that does not get its final name marks nothing and is not listed: the next run exports
// the same documents.
TEST_F(OrderStatusRunTest, FailedRenameMarksNothing) {
  for (const char* format : {"CSV", "XML"}) {
    SCOPED_TRACE(format);
    const QString target = exportPath(QStringLiteral("status.") + QString::fromLatin1(format).toLower());
    // What stands at the target cannot be replaced by a file: a folder holding the old file.
    QDir().mkpath(target);
    test::writeBytes(target + QStringLiteral("/alt.txt"), "alt");
    profile(1, salesConfig(), target, QString::fromLatin1(format));
    const qsizetype errorsBefore = errorLines().size();
    const qsizetype transactionsBefore = traces(QStringLiteral("Beleg-Update Transaktion")).size();
    const qsizetype updatesBefore = traces(QStringLiteral("Update-Befehl")).size();

    EXPECT_TRUE(ProcessExport(0));
    const QStringList errors = errorLines().mid(errorsBefore);
    EXPECT_EQ(marks(QStringLiteral("KHKVKBelege")), noneMarked());
    EXPECT_EQ(test::readBytes(target + QStringLiteral("/alt.txt")), QByteArray("alt"));
    EXPECT_FALSE(QFile::exists(exportPath(QStringLiteral("_tmp_") + QFileInfo(target).fileName())));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("FEHLER: Beleg-Export: Temp-Datei '") +
                                           exportPath(QStringLiteral("_tmp_") + QFileInfo(target).fileName()) +
                                           QStringLiteral("' konnte nicht nach '") + target))
        << errors[0].toStdString();
    // Not one UPDATE ran, nor did a transaction begin.
    EXPECT_EQ(traces(QStringLiteral("Beleg-Update Transaktion")).size(), transactionsBefore);
    EXPECT_EQ(traces(QStringLiteral("Update-Befehl")).size(), updatesBefore);
    EXPECT_EQ(gsOrderStatusExportFiles[1], QString());

    QDir(target).removeRecursively();
    EXPECT_TRUE(ProcessExport(0));
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_EQ(marks(QStringLiteral("KHKVKBelege")), allMarked());
    EXPECT_EQ(traces(QStringLiteral("Beleg-Update Transaktion")).last(), QStringLiteral("Beleg-Update Transaktion ausgeführt"));
    EXPECT_EQ(gsOrderStatusExportFiles[1], target);
    QFile::remove(target);
    erp.execute(QStringLiteral("UPDATE KHKVKBelege SET USER_Exportiert=0"));
  }
}

// A writer that fails marks nothing: an UPDATE line that cannot be filled for the last document
// (a free SELECT whose _BelID is no number there), a stylesheet that is no XML after every
// document was written, and a free SELECT whose UPDATE needs a BelId column it lacks.
TEST_F(OrderStatusRunTest, FailingWritersMarkNothing) {
  const QString badXsl = path(QStringLiteral("kaputt.xsl"));
  test::writeBytes(badXsl, "kein XML");
  cfg.XMLLogDir = path(QStringLiteral("logs"));
  QDir().mkpath(cfg.XMLLogDir);
  const struct {
    const char* what;
    const char* format;
    QStringList lines;
    QString xsl;
    QString error;  // the start of the error line
  } cases[] = {
      {"CSV, free SELECT whose _BelID is no number for the last document", "CSV",
       {"SELECT CASE WHEN BelID=" + QString::number(secondOrder) + " THEN 'x' ELSE BelID END AS _BelID, Belegnummer "
        "FROM KHKVKBelege WHERE Mandant=$1 ORDER BY BelID",
        "UPDATE KHKVKBelege SET USER_Exportiert=-1 WHERE Mandant=$1 AND BelID=$BelID"},
       QString(),
       QStringLiteral("FEHLER: Belegstatus-Export (CSV): ")},
      {"XML, stylesheet that is no XML", "XML",
       {"KHKVKBelege.Belegnummer", "UPDATE KHKVKBelege SET USER_Exportiert=-1 WHERE Mandant=$1 AND BelID=$BelID"},
       badXsl,
       QStringLiteral("FEHLER: XSL-Transformation fehlgeschlagen, Datei: ") + exportPath(QStringLiteral("_tmp_status.xml"))},
      {"XML, free SELECT without BelId", "XML",
       {"SELECT BelID AS _BelID, Belegnummer FROM KHKVKBelege WHERE Mandant=$1",
        "UPDATE KHKVKBelege SET USER_Exportiert=-1 WHERE Mandant=$1 AND BelID=$BelID"},
       QString(),
       QStringLiteral("FEHLER: Belegstatus-Export (XML): ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString target = exportPath(QStringLiteral("status.") + QString::fromLatin1(c.format).toLower());
    profile(1, dataConfig(QStringLiteral("f.cfg"), c.lines), target, QString::fromLatin1(c.format));
    cfg.OrderStatusExport.XSLFile[1] = c.xsl;
    const qsizetype errorsBefore = errorLines().size();

    EXPECT_TRUE(ProcessExport(0));
    const QStringList errors = errorLines().mid(errorsBefore);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.last().startsWith(c.error)) << errors.last().toStdString();
    EXPECT_EQ(marks(QStringLiteral("KHKVKBelege")), noneMarked());
    EXPECT_EQ(exportedFiles(), QStringList());
    EXPECT_EQ(gsOrderStatusExportFiles[1], QString());
  }
  // The stylesheet's failure left the document before and after it in the log folder.
  EXPECT_EQ(QDir(cfg.XMLLogDir).entryList(QDir::Files, QDir::Name),
            (QStringList{"_tmp_status_AfterXSL_Error.xml", "_tmp_status_BeforeXSL_Error.xml"}));
}

// An ERP user who edits a document that the export marks, while the export writes its file, is not
// kept waiting: no transaction of the marks is open before the file has its name. The second
// writer does not wait for a lock at all, so one held by the export shows as its refusal.
TEST_F(OrderStatusRunTest, SecondWriterIsNotKeptWaitingWhileTheFileIsWritten) {
  for (const char* format : {"CSV", "XML"}) {
    SCOPED_TRACE(format);
    erp.execute(QStringLiteral("UPDATE KHKVKBelege SET USER_Exportiert=0"));
    const QString target = exportPath(QStringLiteral("status.") + QString::fromLatin1(format).toLower());
    profile(1, salesConfig(), target, QString::fromLatin1(format));
    test::SecondWriter user(erp.companyFile(),
                            QStringLiteral("UPDATE KHKVKBelege SET Bruttobetrag=Bruttobetrag WHERE BelID=%1").arg(firstOrder));

    EXPECT_TRUE(ProcessExport(0));
    // The writers let window messages run once per row: five rows.
    EXPECT_GE(user.tries(), 5);
    EXPECT_EQ(user.refusals(), QStringList());
    EXPECT_EQ(gsOrderStatusExportFiles[1], target);
    EXPECT_EQ(marks(QStringLiteral("KHKVKBelege")), allMarked());
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
    QFile::remove(target);
  }
}

// Marks that the database refuses once the file has its name (the last document's mark is NULL,
// which the column refuses) are undone with their transaction, here all three: the file keeps its
// name and is the profile's, the documents go out again in the next run.
TEST_F(OrderStatusRunTest, RefusedMarksKeepTheFile) {
  const QString nullForLast =
      QStringLiteral("UPDATE KHKVKBelege SET USER_Exportiert=CASE WHEN $BelID=%1 THEN NULL ELSE -1 END WHERE "
                     "Mandant=$1 AND BelID=$BelID")
          .arg(secondOrder);
  for (const char* format : {"CSV", "XML"}) {
    SCOPED_TRACE(format);
    const QString target = exportPath(QStringLiteral("status.") + QString::fromLatin1(format).toLower());
    profile(1, dataConfig(QStringLiteral("f.cfg"), {"KHKVKBelege.Belegnummer", nullForLast}), target,
            QString::fromLatin1(format));
    const qsizetype errorsBefore = errorLines().size();

    EXPECT_TRUE(ProcessExport(0));
    const QStringList errors = errorLines().mid(errorsBefore);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("FEHLER: Belegstatus-Export: "))) << errors[0].toStdString();
    EXPECT_EQ(traces(QStringLiteral("Beleg-Update Transaktion")).last(), QStringLiteral("Beleg-Update Transaktion verworfen"));
    EXPECT_EQ(marks(QStringLiteral("KHKVKBelege")), noneMarked());
    EXPECT_EQ(gsOrderStatusExportFiles[1], target);
    EXPECT_TRUE(QFileInfo(target).isFile());
    QFile::remove(target);
  }
}

// A free SELECT: the CSV file leaves out the columns beginning with "_" (and its header, for the
// "NOHEADER" in the file's name), the XML document writes every column in one flat NODE_Document
// per row; numbers take NumberFormat.
TEST_F(OrderStatusRunTest, FreeSelectAsCsvAndXml) {
  const QString config =
      dataConfig(QStringLiteral("frei_noheader.cfg"),
                 {"SELECT BelID AS _BelID, BelID AS BelId, Belegkennzeichen, Bruttobetrag ", "FROM KHKVKBelege ",
                  "WHERE Mandant=$1 AND BelID IN (" + QString::number(firstOrder) + "," + QString::number(secondOrder) +
                      ") ORDER BY BelID"});
  profile(1, config, exportPath(QStringLiteral("frei.csv")), QStringLiteral("CSV"));
  profile(2, config, exportPath(QStringLiteral("frei.xml")), QStringLiteral("XML"));
  cfg.OrderStatusExport.NumberFormat = QStringLiteral("0.000");
  const QString total1 = QString::number(firstOrder);
  const QString total2 = QString::number(secondOrder);

  EXPECT_TRUE(ProcessExport(0));
  EXPECT_EQ(test::readBytes(exportPath(QStringLiteral("frei.csv"))),
            (total1 + ";VVA;" + "26,950\r\n" + total2 + ";VVA;20,870\r\n").toLatin1());
  EXPECT_EQ(test::readBytes(exportPath(QStringLiteral("frei.xml"))),
            ("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<OLOrderStatus VorIDTotal=\"0\" BelIDTotal=\"0\">"
             "<NODE_Document><DATA__BelID>" + total1 + "</DATA__BelID><DATA_BelId>" + total1 +
             "</DATA_BelId><DATA_Belegkennzeichen>VVA</DATA_Belegkennzeichen><DATA_Bruttobetrag>26,950"
             "</DATA_Bruttobetrag></NODE_Document><NODE_Document><DATA__BelID>" + total2 + "</DATA__BelID><DATA_BelId>" +
             total2 + "</DATA_BelId><DATA_Belegkennzeichen>VVA</DATA_Belegkennzeichen><DATA_Bruttobetrag>20,870"
             "</DATA_Bruttobetrag></NODE_Document></OLOrderStatus>\n").toLatin1());
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// A free statement's CSV file marks each document by its column _BelID, which the file leaves out;
// the next run finds nothing new.
TEST_F(OrderStatusRunTest, FreeSelectCsvMarksByItsBelIdColumn) {
  profile(1,
          dataConfig(QStringLiteral("frei_noheader.cfg"),
                     {"SELECT BelID AS _BelID, Belegnummer FROM KHKVKBelege WHERE Mandant=$1 AND USER_Exportiert=0 "
                      "ORDER BY BelID",
                      "UPDATE KHKVKBelege SET USER_Exportiert=-1 WHERE Mandant=$1 AND BelID=$BelID"}),
          exportPath(QStringLiteral("frei.csv")), QStringLiteral("CSV"));
  QStringList numbers;
  for (db::Recordset rs = erp.company().openRecordset(
           QStringLiteral("SELECT Belegnummer FROM KHKVKBelege WHERE Mandant=1 ORDER BY BelID"));
       !rs.isEOF(); rs.moveNext()) {
    numbers << rs.value(0).toText();
  }
  ASSERT_EQ(numbers.size(), 3);

  EXPECT_TRUE(ProcessExport(0));
  EXPECT_EQ(test::readLines(exportPath(QStringLiteral("frei.csv"))), numbers);
  EXPECT_EQ(marks(QStringLiteral("KHKVKBelege")), allMarked());
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();

  EXPECT_TRUE(ProcessExport(0));
  EXPECT_EQ(exportedFiles(), QStringList());
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// With 0 the run needs profile 1; a profile number runs that profile alone.
TEST_F(OrderStatusRunTest, ProfileArgument) {
  profile(2, salesConfig(), exportPath(QStringLiteral("zwei.xml")), QStringLiteral("xml"));
  profile(3, salesConfig(), exportPath(QStringLiteral("drei.txt")), QStringLiteral("TXT"));

  EXPECT_FALSE(ProcessExport(0));
  EXPECT_TRUE(logs().isEmpty());
  EXPECT_FALSE(ProcessExport(101));
  EXPECT_TRUE(logs().isEmpty());

  EXPECT_TRUE(ProcessExport(3));
  EXPECT_EQ(errorLines(),
            QStringList{"FEHLER: Belegstatus-Export, Exportformat nicht definiert oder unbekannt TXT"});
  EXPECT_TRUE(ProcessExport(2));
  EXPECT_EQ(exportedFiles(), QStringList{"zwei.xml"});
  EXPECT_EQ(gsOrderStatusExportFiles[2], exportPath(QStringLiteral("zwei.xml")));
  EXPECT_EQ(gsOrderStatusExportFiles[3], QString());
}

}  // namespace
}  // namespace zamo
