/*
 * Builds a throwaway program installation around an embedded ERP in SQLite, runs the import on it
 * and measures it. A case calls startProgram first, may then fill the database through
 * addCatalogue, and calls timedImport between that and endProgram. resumeProgram replaces
 * startProgram where the folder already exists. The folder override, configuration, login and
 * error count are state of the whole process, so one process serves one root at a time.
 */
#include "bench_erp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "erp/ol_login.h"
#include "foundation/configuration.h"
#include "foundation/log.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/officeline/administration.h"
#include "shell/import_run.h"
#include "transfer/database_update_scripts.h"

namespace zamo::bench {
namespace {

// These names are used twice, to create the database and its user and to write the INI, so the
// login finds what was set up.
constexpr const char* kDatabase = "OLBench";
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "Bench-Kennwort-1";

// Points the program at `root`: its folder and the catalogue of the embedded ERP.
void useRoot(const QString& root) {
  // Has to happen before the configuration is loaded and the login runs, as both work on the root
  // set here.
  qputenv("ZAMO_ROOT", root.toUtf8());
  qputenv("ZAMO_OLSERVER_INI", (root + QStringLiteral("/OLServer.ini")).toUtf8());
  setProgramFolderOverride(root);
}

// Loads the configuration file and logs in as the program does in run-once mode.
void loadAndLogIn(const QString& ini) {
  if (!gbInitConfiguration({ini})) throw Error(1, QStringLiteral("the configuration did not load"));
  // endProgram names this path when the run logged errors.
  gsLogFile = gsLogFileName();
  if (!gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, cfg.OLPassword, true)) {
    throw Error(1, QStringLiteral("the login failed"));
  }
}

}  // namespace

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A short write counts as a failure too, so a truncated order or INI never goes unnoticed into a
  // run.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    throw Error(1, QStringLiteral("cannot write ") + path);
  }
}

db::Connection startProgram(const QString& root, const QString& sourceDir, const QString& sellOrderImport) {
  // mkpath also creates the parents, so archive/ERRORS yields archive, which the INI names as
  // XMLArchiveDir.
  for (const char* sub : {"orders", "archive/ERRORS", "logs"}) QDir(root).mkpath(QString::fromLatin1(sub));
  useRoot(root);

  const QString catalogue = root + QStringLiteral("/OLServer.ini");
  ol::createDatabase(catalogue, QString::fromLatin1(kDatabase));
  ol::setUser(catalogue, QString::fromLatin1(kUser), QString::fromLatin1(kPassword), 1000);
  // Mandant 1 must agree with OLMandant=1 in the INI below and with the Mandant column that
  // addCatalogue fills.
  ol::setMandant(catalogue, QString::fromLatin1(kDatabase), 1, QStringLiteral("Beispiel Handels GmbH"));
  ol::loadSqlFile(catalogue, QString::fromLatin1(kDatabase), sourceDir + QStringLiteral("/demo/erp/company-demo.sql"));

  const QString ini = root + QStringLiteral("/ZAMO.INI");
  // [SellOrderImport] stands last so that the caller's lines, appended after it, fall into that
  // section. They are joined on after arg() has run, so a percent sign in them is left alone.
  writeFile(ini, QStringLiteral("[Interface]\r\nOLDB=%1\r\nOLMandant=1\r\nOLUser=%2\r\nOLPassword=%3\r\nShopID=B-\r\n"
                                "[SellOrderImport]\r\nOLDocType=VPW\r\nTaxationWarning=0\r\nOLFirstDebNo=10000\r\n"
                                "OLTemplateDebNo=99990\r\nXMLDir={ZAMOROOT}/orders\r\nXMLFiles=*.xml\r\n"
                                "XMLArchiveDir={ZAMOROOT}/archive\r\nXMLLogDir={ZAMOROOT}/logs\r\n")
                         .arg(QString::fromLatin1(kDatabase), QString::fromLatin1(kUser), QString::fromLatin1(kPassword))
                         .toUtf8() +
                     sellOrderImport.toUtf8());
  loadAndLogIn(ini);
  if (!runDatabaseUpdateScripts().ok()) throw Error(1, QStringLiteral("the update scripts failed"));
  // A connection of the caller's own to OLBench.db in the root, opened once the update scripts
  // have succeeded.
  return db::Connection::open(QStringLiteral("sqlite:") + root + u'/' + QString::fromLatin1(kDatabase) +
                              QStringLiteral(".db"));
}

void resumeProgram(const QString& root) {
  useRoot(root);
  loadAndLogIn(root + QStringLiteral("/ZAMO.INI"));
}

ImportFigures timedImport() {
  // The counter runs on for the whole process, so the import's share is the difference between two
  // readings.
  const std::uint64_t statements = db::statementCount();
  QElapsedTimer timer;
  timer.start();
  gbImport();
  ImportFigures figures;
  figures.seconds = timer.nsecsElapsed() / 1e9;
  figures.statements = static_cast<double>(db::statementCount() - statements);
  return figures;
}

int endProgram(QTemporaryDir& dir) {
  gbOLLogout(true, false);
  if (gnErrorCount > 0) {
    std::fprintf(stderr, "the run logged %d error lines; see %s\n", int(gnErrorCount), qPrintable(gsLogFile));
    // Without this the folder, and the log just named, would be deleted when the caller's
    // QTemporaryDir goes out of scope.
    dir.setAutoRemove(false);
  }
  return int(gnErrorCount);
}

void addCatalogue(db::Connection& company, int count) {
  // The column must exist before the variants are inserted, and it can be added just once, so call
  // this once per database.
  company.execute(QStringLiteral("ALTER TABLE KHKArtikelVarianten ADD USER_Produktnummer varchar(50) NULL"));
  company.execute(QStringLiteral("CREATE INDEX IX_KHKArtikelVarianten_USER_Produktnummer ON KHKArtikelVarianten "
                                 "(Mandant, USER_Produktnummer)"));
  company.execute(QStringLiteral("INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('ArtikelVarianten', "
                                 "'USER_Produktnummer', 10, 50)"));
  db::TransactionGuard transaction(company);
  // Each insert below derives its keys from the same i, which ties the four tables together: i = 7
  // gives article B000007, EAN 4000000000007, product number P-7 and order number S-7.
  const QString numbers = numberedRows(count);
  company.execute(numbers + QStringLiteral(
      "INSERT INTO KHKArtikel (Mandant, Artikelnummer, Matchcode, Bezeichnung1, Basismengeneinheit, "
      "Verkaufsmengeneinheit, Lagermengeneinheit, Lagerfuehrung, Steuerklasse, SachkontoVK, HArtikelnummer, Aktiv) "
      "SELECT 1, printf('B%06d', i), 'Artikel ' || i, 'Artikel ' || i, 'Stk', 'Stk', 'Stk', -1, 1, '8400', "
      "'H-' || i, -1 FROM n"));
  company.execute(numbers + QStringLiteral(
      "INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID, EANNummer, KalkulatorischerEK, "
      "Lagerbestand, LagerbestandVerfuegbar, Hauptlieferant, Dispoformel, USER_Produktnummer) "
      "SELECT 1, printf('B%06d', i), 0, printf('40%011d', i), 2, 10, 10, '70000', 1, 'P-' || i FROM n"));
  company.execute(numbers + QStringLiteral(
      "INSERT INTO KHKArtikelLieferant (Mandant, Artikelnummer, AuspraegungID, Lieferant, Bestellnummer, Hauptlieferant, "
      "Einzelpreis) SELECT 1, printf('B%06d', i), 0, '70000', 'S-' || i, -1, 2 FROM n"));
  company.execute(numbers + QStringLiteral(
      "INSERT INTO KHKPreislistenArtikel (Mandant, ListeID, Artikelnummer, AuspraegungID, AbMenge, Einzelpreis) "
      "SELECT 1, 1, printf('B%06d', i), 0, 0, 5 FROM n"));
  transaction.commit();
}

QString numberedRows(int count) {
  // The first row is unconditional and the recursion stops at the count: 3 gives 1, 2, 3, while 0
  // still gives the row 1.
  return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(count);
}

void readOptions(const QStringList& args, const std::map<QString, int*>& options) {
  // Starts behind the program name and steps by pairs. A last name without a value is passed over,
  // so its number keeps the caller's default; a value that is no number becomes 0.
  for (int i = 1; i + 1 < args.size(); i += 2) {
    const auto option = options.find(args[i]);
    if (option != options.end()) *option->second = args[i + 1].toInt();
  }
}

void readOptions(const QStringList& args, const std::map<QString, QString*>& options) {
  for (int i = 1; i + 1 < args.size(); i += 2) {
    const auto option = options.find(args[i]);
    if (option != options.end()) *option->second = args[i + 1];
  }
}

}  // namespace zamo::bench
