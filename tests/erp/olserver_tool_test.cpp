/*
 * Runs the built tool as a separate process and judges it by exit code and output, then by the
 * databases it leaves. In these tests 0 means done, 1 a command that could not be carried out and
 * 2 arguments that were refused. The files lie in a demo directory of the test, apart from the
 * fixture's own catalogue; setUpDemo also points this process at them, so that gbOLLogin logs in
 * to what the tool has built. Commands build on each other: create-database comes before whatever
 * needs the database.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "erp/erp_state.h"
#include "erp/ol_login.h"
#include "foundation/settings.h"
#include "platform/officeline/administration.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_globals.h"
#include "platform/values/error.h"
#include "support/erp_fixture.h"

namespace zamo {
namespace {

// The default -1 is none of the exit codes expected here, so a run without a result fails the
// checks.
struct ToolResult {
  int exitCode = -1;
  QString output;
};

class OLServerToolTest : public test::ErpTest {
 protected:
  // Runs the tool on a catalogue of its own (not the fixture's), with the given environment
  // additions.
  ToolResult tool(const QStringList& arguments, const QMap<QString, QString>& environment = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed before the additions go in, so a password set on the machine cannot reach the tool,
    // while a test can still pass its own.
    env.remove(QStringLiteral("ZAMO_OL_PASSWORD"));
    for (auto it = environment.begin(); it != environment.end(); ++it) env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    // Refusals and reports arrive in one text, whichever channel the tool writes them to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The catalogue is put in front of the arguments in each call, so even an empty argument list
    // does not run on the default catalogue.
    process.start(QStringLiteral(ZAMO_OLSERVER_TOOL), QStringList{QStringLiteral("--catalogue"), demoCatalogue()} + arguments);
    // After 60 seconds the default result with exit code -1 is returned, and the QProcess
    // destructor ends the tool.
    if (!process.waitForFinished(60000)) return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
  }
  QString demoCatalogue() const { return path(QStringLiteral("demo/OLServer.ini")); }

  void setUpDemo() {
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("demo"))));
    // The steps run while the list is built, before the first check, and C++ evaluates a braced
    // list from left to right. The order matters, as a Mandant can only be added to a database
    // that is in the catalogue. The password travels by environment variable, not as an argument.
    for (const ToolResult& r :
         {tool({QStringLiteral("create-database"), QStringLiteral("OLDemo")}),
          tool({QStringLiteral("add-mandant"), QStringLiteral("OLDemo"), QStringLiteral("1"), QStringLiteral("Muster Handels GmbH")}),
          tool({QStringLiteral("add-user"), QStringLiteral("demo"), QStringLiteral("--iterations"), QStringLiteral("2000")},
               {{QStringLiteral("ZAMO_OL_PASSWORD"), QStringLiteral("Demo-Kennwort!")}}),
          tool({QStringLiteral("load-demo"), QStringLiteral("OLDemo"), test::fixturePath(QStringLiteral("erp/company-demo-mini.sql"))}),
          tool({QStringLiteral("load-system-demo")})}) {
      ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    }
    // This is for the login in this process; the tool itself is told its catalogue by --catalogue.
    qputenv("ZAMO_OLSERVER_INI", demoCatalogue().toUtf8());
    cfg.OLDB = QStringLiteral("OLDemo");
    cfg.OLMandant = 1;
    cfg.OLUser = QStringLiteral("demo");
  }
};

TEST_F(OLServerToolTest, DemoDatabaseFromTheToolAcceptsTheDemoUserOnly) {
  setUpDemo();
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("demo/OLDemo.db"))));
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("demo/OLSystem.db"))));

  EXPECT_TRUE(gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, QStringLiteral("Demo-Kennwort!"), false));
  // The text differs from the one given to add-mandant, so it shows that the demo data were loaded
  // over it.
  EXPECT_EQ(gsMandantProperty(1), Variant(QStringLiteral("Muster Handels GmbH, Köln")));
  ASSERT_NE(oMandant, nullptr);
  // The currency is asked for by period, so the date is turned into its period first.
  const std::int32_t period = oMandant->period(QDateTime(QDate(2026, 2, 3), QTime(9, 5), Qt::UTC));
  EXPECT_EQ(oMandant->currency(period).code(), QStringLiteral("EUR"));
  EXPECT_DOUBLE_EQ(oMandant->taxRate(1, QStringLiteral("EUR")).rate(), 19.0);
  EXPECT_DOUBLE_EQ(oMandant->taxRate(2, QStringLiteral("EUR")).rate(), 7.0);
  EXPECT_EQ(oMandant->property(31, QStringLiteral("13")).toInt32(), 12);
  // The bank directory of the system database comes from demo/erp/system-demo.sql.
  EXPECT_EQ(oMandant->systemDatabase().singleValue(QStringLiteral("Bezeichnung"), QStringLiteral("KHKLeitzahlen"),
                                                   QStringLiteral("Land='DE' AND Verzeichnis=1 AND Leitzahl='37040044'")),
            Variant(QStringLiteral("Commerzbank Köln")));
  // Ends the session first. A live one would be reused, and the wrong password below would not be
  // checked.
  gbOLLogout(true, false);

  const qsizetype from = journal().size();
  EXPECT_FALSE(gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, QStringLiteral("demo"), false));
  EXPECT_TRUE(journal().mid(from).contains(
      QStringLiteral("log: FEHLER: Office Line Anmeldung: Anmeldung fehlgeschlagen: Benutzername oder Kennwort ist falsch.")));
  EXPECT_EQ(oMandant, nullptr);
}

TEST_F(OLServerToolTest, RefusesWhatItCannotDo) {
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("demo"))));
  // The cases run while no catalogue exists, which alone gives 1. Those with 2 are therefore
  // refused for their arguments before the catalogue counts, such as Mandant 0, the amount -3 or
  // the 31st of February.
  const struct {
    QStringList arguments;
    int exitCode;
  } cases[] = {
      {{QStringLiteral("add-user"), QStringLiteral("demo")}, 2},  // no password anywhere
      {{QStringLiteral("load-demo"), QStringLiteral("OLDemo"), QStringLiteral("x.sql")}, 1},  // no catalogue yet
      {{QStringLiteral("add-mandant"), QStringLiteral("OLDemo"), QStringLiteral("0"), QStringLiteral("X")}, 2},
      {{QStringLiteral("drop-everything")}, 2},
      {{QStringLiteral("deliver"), QStringLiteral("OLDemo"), QStringLiteral("1/2026"), QStringLiteral("--quantity"),
        QStringLiteral("1")},
       2},
      {{QStringLiteral("pay"), QStringLiteral("OLDemo"), QStringLiteral("1/2026"), QStringLiteral("--amount"), QStringLiteral("-3")},
       2},
      {{QStringLiteral("pay"), QStringLiteral("OLDemo"), QStringLiteral("1/2026"), QStringLiteral("--date"),
        QStringLiteral("31.02.2026")},
       2},
  };
  for (const auto& c : cases) {
    const ToolResult r = tool(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString() << ": " << r.output.toStdString();
  }
  // From here on the catalogue exists, so the refusals below concern a database name or a document
  // that cannot be found.
  EXPECT_EQ(tool({QStringLiteral("create-database"), QStringLiteral("OLDemo")}).exitCode, 0);
  const ToolResult unknown = tool({QStringLiteral("add-mandant"), QStringLiteral("Other"), QStringLiteral("1"), QStringLiteral("X")});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_TRUE(unknown.output.contains(QStringLiteral("Datenbank 'Other' nicht im Katalog"))) << unknown.output.toStdString();
  // No Mandant is passed, yet the message names Mandant 1: that is the default.
  const ToolResult missing = tool({QStringLiteral("deliver"), QStringLiteral("OLDemo"), QStringLiteral("5/2026")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.output.contains(QStringLiteral("kein Verkaufsbeleg 5/2026 in Mandant 1"))) << missing.output.toStdString();
  const ToolResult purchase = tool({QStringLiteral("invoice"), QStringLiteral("OLDemo"), QStringLiteral("5/2026"), QStringLiteral("--purchase")});
  EXPECT_EQ(purchase.exitCode, 1);
  EXPECT_TRUE(purchase.output.contains(QStringLiteral("kein Einkaufsbeleg 5/2026 in Mandant 1"))) << purchase.output.toStdString();
}

// The tool speaks German throughout, as the stand-in's own messages that it passes on: its help,
// its refusals (also those of the option parser) and its reports.
TEST_F(OLServerToolTest, EveryTextIsGerman) {
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("demo"))));
  // The rows depend on their order: OLDemo must exist before add-mandant, and its documents are
  // listed after that. A text that ends in a line break pins the end of its line as well; the
  // others leave open what follows.
  const struct {
    QStringList arguments;
    int exitCode;
    const char* text;
  } cases[] = {
      {{QStringLiteral("--help")}, 0, "Aufruf: zamo-olserver [--catalogue DATEI] BEFEHL [ARGUMENTE]\n"},
      {{}, 2, "zamo-olserver: Kein Befehl angegeben.\n"},
      {{QStringLiteral("--bogus"), QStringLiteral("documents")}, 2, "zamo-olserver: Unbekannte Option: --bogus\n"},
      {{QStringLiteral("documents"), QStringLiteral("OLDemo"), QStringLiteral("--type")}, 2,
       "zamo-olserver: Wert fehlt nach --type\n"},
      {{QStringLiteral("add-mandant"), QStringLiteral("OLDemo"), QStringLiteral("0"), QStringLiteral("X")}, 2,
       "zamo-olserver: Die Mandantennummer muss zwischen 1 und 32767 liegen.\n"},
      {{QStringLiteral("create-database"), QStringLiteral("OLDemo")}, 0, "Datenbank 'OLDemo' eingerichtet im Katalog "},
      {{QStringLiteral("add-mandant"), QStringLiteral("OLDemo"), QStringLiteral("1"), QStringLiteral("X")}, 0,
       "Mandant 1 der Datenbank 'OLDemo' gespeichert\n"},
      {{QStringLiteral("documents"), QStringLiteral("OLDemo")}, 0, "keine Belege\n"},
      {{QStringLiteral("add-mandant"), QStringLiteral("Other"), QStringLiteral("1"), QStringLiteral("X")}, 1,
       "zamo-olserver: Datenbank 'Other' nicht im Katalog"},
  };
  for (const auto& c : cases) {
    const ToolResult r = tool(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString() << ": " << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QString::fromUtf8(c.text))) << c.arguments.join(u' ').toStdString() << ": " << r.output.toStdString();
    // The search respects letter case and covers the whole output, with any arguments and paths
    // the tool repeats, so a new case must not bring one of these words itself.
    for (const char* english : {"Usage:", "Options:", "Unknown", "Missing value", "saved", "not in", "No command"}) {
      EXPECT_FALSE(r.output.contains(QLatin1String(english))) << english << " in " << r.output.toStdString();
    }
  }
}

// --help names the catalogue the tool would use without --catalogue and where it finds the demo
// data; a copy of the tool outside the build tree never falls back on the source tree, and
// without demo data beside it load-demo says where it looked.
TEST_F(OLServerToolTest, HelpNamesTheDefaultCatalogueAndTheDemoData) {
  // The fixture's tool() passes --catalogue each time. Here the defaults themselves are checked,
  // and a copy of the program has to be started too, so the test has a runner of its own.
  const auto run = [](const QString& program, const QStringList& arguments, const QMap<QString, QString>& environment) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables can change what the tool takes as its default, so values from the machine are
    // dropped before the test's own go in.
    for (const char* name : {"ZAMO_ROOT", "ZAMO_OLSERVER_INI"}) env.remove(QString::fromLatin1(name));
    for (auto it = environment.begin(); it != environment.end(); ++it) env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(60000);
    return ToolResult{process.exitCode(), QString::fromUtf8(process.readAll())};
  };
  // Hides the member function tool() for the rest of the test.
  const QString tool = QStringLiteral(ZAMO_OLSERVER_TOOL);
  const QString root = path(QStringLiteral("root"));
  EXPECT_TRUE(run(tool, {QStringLiteral("--help")}, {{QStringLiteral("ZAMO_ROOT"), root}})
                  .output.contains(QStringLiteral("\nhier: ") + root + QStringLiteral("/OLServer.ini\n")));
  // With both variables set, ZAMO_OLSERVER_INI wins over the file below ZAMO_ROOT.
  const QString named = path(QStringLiteral("named.ini"));
  EXPECT_TRUE(run(tool, {QStringLiteral("--help")}, {{QStringLiteral("ZAMO_ROOT"), root}, {QStringLiteral("ZAMO_OLSERVER_INI"), named}})
                  .output.contains(QStringLiteral("\nhier: ") + named + QStringLiteral("\n")));
  // The tool of the build tree finds the demo data in the sources.
  EXPECT_TRUE(run(tool, {QStringLiteral("--help")}, {})
                  .output.contains(QStringLiteral("hier: " ZAMO_SOURCE_DIR "/demo/erp/company-demo.sql\n")));

  const QString copy = path(QStringLiteral("bin/zamo-olserver"));
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("bin"))));
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("demo"))));
  // QFile::copy takes the permissions along, which keeps the copy executable.
  ASSERT_TRUE(QFile::copy(tool, copy));
  const ToolResult help = run(copy, {QStringLiteral("--help")}, {});
  // Two folders are searched, in this order: the program's own and share/zamo next to it. The
  // separator sits inside the path() argument because it follows the folder name directly.
  EXPECT_TRUE(help.output.contains(QStringLiteral("Demodaten: demo/erp/ im ersten dieser Ordner, der sie enthält: ") +
                                   path(QStringLiteral("bin, ")) + path(QStringLiteral("share/zamo;\nhier: nicht gefunden\n"))))
      << help.output.toStdString();
  // Without a file argument the command has to find the demo data itself. The message is about
  // them even though the catalogue does not exist yet.
  const ToolResult load = run(copy, {QStringLiteral("--catalogue"), demoCatalogue(), QStringLiteral("load-system-demo")}, {});
  EXPECT_EQ(load.exitCode, 1);
  EXPECT_TRUE(load.output.startsWith(QStringLiteral("zamo-olserver: demo/erp/system-demo.sql nicht gefunden in: ") +
                                     path(QStringLiteral("bin, ")) + path(QStringLiteral("share/zamo. "))))
      << load.output.toStdString();
  EXPECT_FALSE(load.output.contains(QStringLiteral(ZAMO_SOURCE_DIR))) << load.output.toStdString();

  // Installed beside it as `make install` puts them, the demo data are found there.
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("share/zamo/demo/erp"))));
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZAMO_SOURCE_DIR "/demo/erp/system-demo.sql"),
                          path(QStringLiteral("share/zamo/demo/erp/system-demo.sql"))));
  // The load that follows needs this catalogue. The option stands behind the command this time,
  // which must work as well.
  EXPECT_EQ(run(copy, {QStringLiteral("create-database"), QStringLiteral("OLDemo"), QStringLiteral("--catalogue"), demoCatalogue()}, {})
                .exitCode,
            0);
  const ToolResult loaded = run(copy, {QStringLiteral("--catalogue"), demoCatalogue(), QStringLiteral("load-system-demo")}, {});
  EXPECT_EQ(loaded.exitCode, 0) << loaded.output.toStdString();
  EXPECT_EQ(loaded.output,
            path(QStringLiteral("share/zamo/demo/erp/system-demo.sql")) + QStringLiteral(" in die Systemdatenbank geladen\n"));
}

// A faulty SQL file is reported in the tool's German with the file and the line where the failing
// statement begins (the database's own message behind it), and nothing of the file stays loaded.
TEST_F(OLServerToolTest, FaultySqlFileNamesTheFileAndTheLine) {
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("demo"))));
  ASSERT_EQ(tool({QStringLiteral("create-database"), QStringLiteral("OLDemo")}).exitCode, 0);
  const struct {
    const char* what;
    QStringList command;
    QByteArray sql;
    int line;
  } cases[] = {
      {"a value the company database refuses", {QStringLiteral("load-demo"), QStringLiteral("OLDemo")},
       "-- Währungen\nINSERT INTO KHKWaehrungen (WKz) VALUES ('EUR');\n\nINSERT INTO KHKWaehrungen (WKz)\n"
       "  VALUES ('TOOLONG');\n",
       4},
      {"a statement the system database cannot run", {QStringLiteral("load-system-demo")},
       "DELETE FROM KHKLeitzahlen;\nSELEC * FROM KHKLeitzahlen;\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = path(QStringLiteral("kaputt.sql"));
    test::writeBytes(file, c.sql);
    const ToolResult r = tool(c.command + QStringList{file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.startsWith(QStringLiteral("zamo-olserver: Fehler in SQL-Datei ") + file +
                                    QStringLiteral(", Zeile %1: ").arg(c.line)))
        << r.output.toStdString();
  }
  // Opens the file directly, without the catalogue. The EUR row was valid and came before the
  // refused one, so a count of 0 shows that the whole file was taken back.
  db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + path(QStringLiteral("demo/OLDemo.db")));
  EXPECT_EQ(company.openRecordset(QStringLiteral("SELECT COUNT(*) FROM KHKWaehrungen")).value(0).toInt32(), 0);
}

// A demo data file writes a long statement over many lines, as a person does; it ends at its ";"
// wherever the lines break, also behind WITH, and never at a ";" inside a text or a comment.
TEST_F(OLServerToolTest, AStatementOverSeveralLinesEndsAtItsSemicolon) {
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("demo"))));
  ASSERT_EQ(tool({QStringLiteral("create-database"), QStringLiteral("OLDemo")}).exitCode, 0);
  const QString file = path(QStringLiteral("mehrzeilig.sql"));
  // The first statement adds W1, W2 and W3. GO has no semicolon and must not be taken into the
  // statement after it, which turns W1 into ZZZ. The last insert carries a ";" within its text,
  // and the comment on top has one as well.
  test::writeBytes(file,
                   "-- W1 bis W3; danach wird W1 umbenannt\n"
                   "WITH neu (WKz) AS (\n"
                   "  SELECT 'W1' UNION ALL SELECT 'W2' UNION ALL SELECT 'W3'\n"
                   ")\n"
                   "INSERT INTO KHKWaehrungen (WKz)\n"
                   "SELECT WKz FROM neu;\n"
                   "GO\n"
                   "WITH alt AS (SELECT 'ZZZ' AS WKz)\n"
                   "UPDATE KHKWaehrungen\n"
                   "SET WKz = (SELECT WKz FROM alt)\n"
                   "WHERE WKz = 'W1';\n"
                   "INSERT INTO KHKWaehrungen (WKz)\n"
                   "VALUES ('a;b');\n");
  const ToolResult r = tool({QStringLiteral("load-demo"), QStringLiteral("OLDemo"), file});
  ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
  db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + path(QStringLiteral("demo/OLDemo.db")));
  // The expected list starts with a;b, so the column is sorted without regard to letter case; by
  // character code it would follow ZZZ.
  db::Recordset rs = company.openRecordset(QStringLiteral("SELECT WKz FROM KHKWaehrungen ORDER BY WKz"));
  QStringList codes;
  for (; !rs.isEOF(); rs.moveNext()) codes << rs.value(0).toText();
  EXPECT_EQ(codes, (QStringList{QStringLiteral("a;b"), QStringLiteral("W2"), QStringLiteral("W3"), QStringLiteral("ZZZ")}));
}

TEST_F(OLServerToolTest, FailingSqlFileLeavesTheDatabaseAsItWas) {
  // Goes through the fixture's loader and not the tool, so the failure arrives as an exception
  // instead of an exit code.
  const QString file = path(QStringLiteral("broken.sql"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("INSERT INTO KHKWaehrungen (WKz) VALUES ('EUR');\nINSERT INTO KHKWaehrungen (WKz) VALUES ('TOOLONG');\n");
  // QFile buffers its writes, so the file must be closed before the loader reads it.
  out.close();
  EXPECT_THROW(erp.loadSqlFile(file), zamo::Error);
  // The first insert of the file was valid; 0 rows show that it was undone along with the second.
  db::Recordset rs = erp.company().openRecordset(QStringLiteral("SELECT COUNT(*) FROM KHKWaehrungen"));
  EXPECT_EQ(rs.value(0).toInt32(), 0);
}

}  // namespace
}  // namespace zamo
