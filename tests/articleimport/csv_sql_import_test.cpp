// The CSV SQL import: CSV lines filling the UPDATE and INSERT templates of a section of the order
// constants file, values kept as data, and failures that make the file count as failed.
#include "articleimport/csv_sql_import.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/ui_hooks.h"
#include "platform/db/connection.h"
#include "platform/values/error.h"
#include "support/erp_fixture.h"

namespace zamo::test {
namespace {

// The price of article A1 to A3 in price list 1, as a price update file would set it.
const QString kPriceUpdate = QStringLiteral(
    "UPDATE KHKPreislistenArtikel SET Einzelpreis = CONVERT(money, '$COL2$') WHERE Mandant = $1 AND ListeID = 1 "
    "AND Artikelnummer = '$COL1$' AND AuspraegungID = 0 AND AbMenge = 0");

class CsvSqlImportTest : public ErpTest {
 protected:
  void SetUp() override {
    erp.execute(QStringLiteral("INSERT INTO KHKPreislistenArtikel (Mandant, ListeID, Artikelnummer, AuspraegungID, "
                               "AbMenge, Einzelpreis) VALUES (1, 1, 'A1', 0, 0, 10), (1, 1, 'A2', 0, 0, 20), "
                               "(1, 1, 'A3', 0, 0, 30)"));
    erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer, Bezeichnung2) VALUES (1, 'A1', 'alt')"));
    cfg.ReplaceOrderConstantsFile = path(QStringLiteral("constants.ini"));
    cfg.XMLUTF8Convert = false;
    login();
    m_start = journal().size();
  }
  void TearDown() override {
    resetUiHooks();
    gbProgramRunning = false;
    gbStopRequested = false;
  }

  // Section [ImportUpdateCSV1] with these entries ("UPD1=...").
  void templates(const QStringList& entries) {
    writeBytes(cfg.ReplaceOrderConstantsFile,
               ("[ImportUpdateCSV1]\r\n" + entries.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
  }
  // Writes the CSV file and imports it with section 1.
  bool import(const QByteArray& content, int mode = 11) {
    const QString file = path(QStringLiteral("data.csv"));
    writeBytes(file, content);
    return ImportUpdateCSVFile(file, mode, 1);
  }

  // The journal since the login, or since the last call.
  QStringList newJournal() {
    const QStringList all = journal();
    const QStringList fresh = all.mid(m_start);
    m_start = all.size();
    return fresh;
  }

  // "Artikelnummer=Einzelpreis" of the price list rows that meet the condition.
  QStringList prices(const QString& condition = QStringLiteral("1 = 1")) {
    QStringList rows;
    db::Recordset rs = erp.company().openRecordset(
        QStringLiteral("SELECT Artikelnummer, Einzelpreis FROM KHKPreislistenArtikel WHERE %1 ORDER BY ListeID, "
                       "Artikelnummer")
            .arg(condition));
    for (; !rs.isEOF(); rs.moveNext()) rows << rs.value(0).toText() + u'=' + rs.value(1).toText();
    return rows;
  }

 private:
  qsizetype m_start = 0;
};

// Three lines, the second of which the database refuses, after an empty line: each statement
// commits by itself, so the lines before the failing one are in the database for other programs,
// which can write between the statements and right after the file. The failing line is logged
// with its number in the file (the empty line counts), and the file counts as failed.
TEST_F(CsvSqlImportTest, APriceFileWithOneFailingLineCommitsEachStatementByItself) {
  templates({QStringLiteral("UPD1=") + kPriceUpdate});
  // Another program on the same database, which gives up at once when it finds it locked.
  db::Connection other = db::Connection::open(QStringLiteral("sqlite:") + erp.companyFile());
  other.execute(QStringLiteral("PRAGMA busy_timeout = 0"));
  const auto otherWrites = [&](const QString& articleNo) {
    try {
      other.execute(QStringLiteral("INSERT INTO KHKPreislistenArtikel (Mandant, ListeID, Artikelnummer, AuspraegungID, "
                                   "AbMenge, Einzelpreis) VALUES (1, 9, ?, 0, 0, 1)"),
                    {Variant(articleNo)});
      return QStringLiteral("written");
    } catch (const Error& error) {
      return error.description();
    }
  };
  gbProgramRunning = true;
  QString seenAtError;
  QString writtenAtError;
  uiHooks().addLogRow = [&](const QString&, const QString& message) {
    if (!message.startsWith(QLatin1String("FEHLER:"))) return;
    seenAtError = prices(QStringLiteral("ListeID = 1")).join(u' ');
    writtenAtError = otherWrites(QStringLiteral("WAEHREND"));
  };
  EXPECT_FALSE(import("Artikelnummer;Preis\r\nA1;12.50\r\n\r\nA2;zwölf\r\nA3;7\r\n"));
  EXPECT_EQ(seenAtError, QStringLiteral("A1=12,5 A2=20 A3=30"));
  EXPECT_EQ(writtenAtError, QStringLiteral("written"));
  EXPECT_EQ(otherWrites(QStringLiteral("DANACH")), QStringLiteral("written"));
  EXPECT_EQ(prices(), (QStringList{"A1=12,5", "A2=20", "A3=7", "DANACH=1", "WAEHREND=1"}));
  const QStringList lines = newJournal();
  const QStringList errors = lines.filter(QRegularExpression(QStringLiteral("FEHLER")));
  ASSERT_EQ(errors.size(), 1) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(errors[0].startsWith(
      QStringLiteral("log: FEHLER: CSV Import/Update - Zeile Nr.3 - UPDATE Query Nr.1 fehlgeschlagen: ")))
      << errors[0].toStdString();
  // Each statement that ran is traced once, filled.
  EXPECT_EQ(lines.filter(QStringLiteral("trace: CSV Import/Update - Zeile Nr.")).size(), 3);
  EXPECT_TRUE(lines.contains(QStringLiteral("trace: CSV Import/Update - Zeile Nr.4 - UPDATE Query Nr.1:") +
                             QString(kPriceUpdate).replace(QStringLiteral("$COL2$"), QStringLiteral("7"))
                                 .replace(QStringLiteral("$COL1$"), QStringLiteral("A3"))
                                 .replace(QStringLiteral("$1"), QStringLiteral("1"))));
}

// Values go in as data: inside a literal with their quotes doubled, elsewhere only as numbers. A
// value that cannot stand where its template puts it drops that statement with an error line.
TEST_F(CsvSqlImportTest, ValuesStayData) {
  const struct {
    const char* what;
    const char* templateEntry;
    QByteArray line;
    bool result;
    const char* bezeichnung2;  // of article A1 afterwards
    bool refused;
  } cases[] = {
      {"quote and statement in a literal",
       "UPD1=UPDATE KHKArtikel SET Bezeichnung2 = '$COL2$' WHERE Mandant = $1 AND Artikelnummer = '$COL1$'",
       "A1\tO'Brien'; DROP TABLE KHKPreislistenArtikel; --", true, "O'Brien'; DROP TABLE KHKPreislistenArtikel; --",
       false},
      {"statement where a number stands",
       "UPD1=UPDATE KHKPreislistenArtikel SET Einzelpreis = $COL2$ WHERE Mandant = $1 AND Artikelnummer = '$COL1$'",
       "A1\t1; DROP TABLE KHKArtikel", false, "alt", true},
      {"word as %COL%",
       "UPD1=UPDATE KHKPreislistenArtikel SET Einzelpreis = %COL2% WHERE Mandant = $1 AND Artikelnummer = '$COL1$'",
       "A1\tabc", false, "alt", true},
      {"a placeholder of a column the line does not have stays as written",
       "UPD1=UPDATE KHKArtikel SET Bezeichnung2 = '$COL2$ $COL3$' WHERE Mandant = $1 AND Artikelnummer = '$COL1$'",
       "A1\tneu", true, "neu $COL3$", false},
      {"a value holding a placeholder is not filled again",
       "UPD1=UPDATE KHKArtikel SET Bezeichnung2 = '$COL2$ $COL1$' WHERE Mandant = $1 AND Artikelnummer = '$COL1$'",
       "A1\t$COL1$ $1", true, "$COL1$ $1 A1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    erp.execute(QStringLiteral("UPDATE KHKArtikel SET Bezeichnung2 = 'alt'"));
    templates({QString::fromUtf8(c.templateEntry)});
    EXPECT_EQ(import(c.line, 14), c.result);
    EXPECT_EQ(erp.company().openRecordset(QStringLiteral("SELECT Bezeichnung2 FROM KHKArtikel")).value(0).toText(),
              QString::fromUtf8(c.bezeichnung2));
    EXPECT_EQ(prices(), (QStringList{"A1=10", "A2=20", "A3=30"}));
    const QStringList errors = newJournal().filter(QStringLiteral("FEHLER"));
    EXPECT_EQ(errors, c.refused ? QStringList{QStringLiteral(
                                      "log: FEHLER: CSV Import/Update - Zeile Nr.1 - UPDATE Query Nr.1 nicht ausgeführt: "
                                      "ein Wert der Zeile passt nicht an seine Stelle (keine Zahl)")}
                                : QStringList());
  }
}

// Which statement of a pair runs: the INSERT only when the UPDATE is dropped or fails; an UPDATE
// that changes no row ends the pair.
TEST_F(CsvSqlImportTest, TheInsertIsTheFallbackOfTheUpdate) {
  const QString insert = QStringLiteral(
      "INS1=INSERT INTO KHKPreislistenArtikel (Mandant, ListeID, Artikelnummer, AuspraegungID, AbMenge, Einzelpreis) "
      "VALUES ($1, 2, '$COL1$', 0, 0, %COL2%)");
  templates({QStringLiteral("UPD1=") + kPriceUpdate, insert,
             // A pair without templates is skipped; pair 3 has an INSERT only.
             QStringLiteral("UPD2="),
             QStringLiteral("INS3=INSERT INTO KHKPreislistenArtikel (Mandant, ListeID, Artikelnummer, AuspraegungID, "
                            "AbMenge, Einzelpreis) VALUES ($1, 3, '$COL1$', 0, 0, -%COL2%)")});
  // A1: the UPDATE runs. A9: changes no row, no INSERT. A2: the UPDATE fails, the INSERT runs.
  // A3: an empty price drops the UPDATE and both INSERTs. The empty line counts.
  EXPECT_TRUE(import("A1;1.5\r\nA9;2\r\nA2;-4.25x\r\n\r\nA3;\r\n", 12));
  EXPECT_EQ(prices(), (QStringList{"A1=1,5", "A2=20", "A3=30", "A2=-4,25", "A1=-1,5", "A2=4,25", "A9=-2"}));
  // "-4.25x" is no money for the database; the conversion helper reads -4.25 for %COL2%, which
  // goes in parentheses, also behind the "-" of INS3.
  const QStringList lines = newJournal();
  EXPECT_TRUE(lines.contains(
      QStringLiteral("trace: CSV Import/Update - Zeile Nr.3 - INSERT Query Nr.1:INSERT INTO KHKPreislistenArtikel "
                     "(Mandant, ListeID, Artikelnummer, AuspraegungID, AbMenge, Einzelpreis) VALUES (1, 2, 'A2', 0, 0, "
                     "(-4.25))")))
      << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines.filter(QStringLiteral("Ausführung INSERT-Statement weil Update fehlgeschlagen")).size(), 1);
  EXPECT_EQ(lines.filter(QStringLiteral("Zeile Nr.5")), QStringList());
  EXPECT_EQ(lines.filter(QStringLiteral("FEHLER")), QStringList());
}

// What is no file to import, and how a file is read.
TEST_F(CsvSqlImportTest, ModesEncodingsAndFilesThatEndEarly) {
  templates({QStringLiteral("INS1=INSERT INTO KHKPreislistenArtikel (Mandant, ListeID, Artikelnummer, AuspraegungID, "
                            "AbMenge, Einzelpreis) VALUES ($1, 5, '$COL1$', 0, 0, %COL2%)")});
  const struct {
    const char* what;
    QByteArray content;
    int mode;
    bool utf8Setting;
    bool result;
    QStringList added;  // rows of price list 5
  } cases[] = {
      {"header only", "Artikel;Preis\r\n", 11, false, true, {}},
      {"empty file", "", 12, false, false, {}},
      {"mode 15", "X;1\r\n", 15, false, false, {}},
      {"TAB, UTF-8 with a byte-order mark", "\xEF\xBB\xBFKöln\t3\nSüd\t4", 14, false, true, {"Köln=3", "Süd=4"}},
      {"Windows-1252", "K\xF6ln\t3\r\n", 14, false, true, {"Köln=3"}},
      {"UTF-8 by the setting", "K\xC3\xB6ln;3\r\n", 12, true, true, {"Köln=3"}},
      {"UTF-8 header with a byte-order mark", "\xEF\xBB\xBF" "A\tB\r\nX\t1\r\n", 13, false, true, {"X=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    erp.execute(QStringLiteral("DELETE FROM KHKPreislistenArtikel WHERE ListeID = 5"));
    cfg.XMLUTF8Convert = c.utf8Setting;
    EXPECT_EQ(import(c.content, c.mode), c.result);
    EXPECT_EQ(prices(QStringLiteral("ListeID = 5")), c.added);
  }
  EXPECT_FALSE(ImportUpdateCSVFile(path(QStringLiteral("missing.csv")), 11, 1));

  // STOP pressed at the second line's error line: the first line stays imported, the third is
  // not.
  erp.execute(QStringLiteral("DELETE FROM KHKPreislistenArtikel WHERE ListeID = 5"));
  gbProgramRunning = true;
  uiHooks().addLogRow = [](const QString&, const QString&) { gbStopRequested = true; };
  templates({QStringLiteral("UPD1=UPDATE KHKPreislistenArtikel SET Einzelpreis = %COL2% WHERE Mandant = $1 AND "
                            "ListeID = 1 AND Artikelnummer = '$COL1$'")});
  EXPECT_FALSE(import("A1;1\r\nA2;x\r\nA3;3\r\n", 12));
  EXPECT_EQ(prices(), (QStringList{"A1=1", "A2=20", "A3=30"}));
}

}  // namespace
}  // namespace zamo::test
