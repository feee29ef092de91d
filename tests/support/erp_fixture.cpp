/*
 * Gives each test its own copy of a SQLite ERP and lets the test read back what the program
 * logged. The ErpFixture constructor redirects the catalogue variable, copies the three cached
 * files, building them first if needed, and then opens its own connections. Logins under test find
 * the same files through the catalogue and the global cfg. ErpTest adds the reset of the global
 * state, and its journal methods turn the log files into plain messages that a test can compare.
 */
#include "support/erp_fixture.h"

#include <QDir>


#include "erp/erp_state.h"
#include "erp/ol_login.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/officeline/administration.h"
#include "support/fresh_setup.h"
#include "support/migrations_key.h"

namespace zamo::test {
namespace {

constexpr const char* kCatalogueVariable = "ZAMO_OLSERVER_INI";

// "dd.mm.yy hh:nn:ss - " that begins every log line.
constexpr int kTimePrefixLength = 20;

// Runs only when the cache has no setup for the current key, and in a temporary folder that is
// renamed afterwards. Nothing stored here may therefore depend on the absolute path of the folder.
void buildFreshErp(const QString& folder) {
  const QDir dir(folder);
  const QString catalogue = dir.filePath(QStringLiteral("OLServer.ini"));
  ol::createDatabase(catalogue, QString::fromLatin1(ErpFixture::kDatabase));
  ol::setUser(catalogue, QString::fromLatin1(ErpFixture::kUser), QString::fromLatin1(ErpFixture::kPassword),
              ErpFixture::kIterations);
  ol::setMandant(catalogue, QString::fromLatin1(ErpFixture::kDatabase), ErpFixture::kMandant,
                 QString::fromUtf8(ErpFixture::kMandantName));
  db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("OLTest.db")));
  // The name goes into the company database as property 1 as well as into the catalogue's Mandant
  // entry above; addMandant() writes the same pair.
  company.execute(QStringLiteral("INSERT INTO KHKMandanten (Mandant, Eigenschaft, PartnerID, Wert) VALUES (?, 1, '*', ?)"),
                  {Variant::fromInt16(ErpFixture::kMandant), Variant(QString::fromUtf8(ErpFixture::kMandantName))});
}

}  // namespace

ErpFixture::ErpFixture(const QString& folder) : m_folder(folder) {
  // qgetenv() returns an empty array both for an unset and for an empty variable, so this flag is
  // what lets the destructor choose between restoring and unsetting.
  m_hadCatalogueVariable = qEnvironmentVariableIsSet(kCatalogueVariable);
  m_previousCatalogueVariable = qgetenv(kCatalogueVariable);
  qputenv(kCatalogueVariable, catalogueFile().toUtf8());

  // The catalogue names its databases relative to itself, so the copies are independent.
  copyFreshSetup(QStringLiteral("fresh-erp"), migrationsKey(QByteArray::number(kIterations)), buildFreshErp,
                 {QStringLiteral("OLServer.ini"), QStringLiteral("OLTest.db"), QStringLiteral("OLSystem.db")}, m_folder);
  // The files are in m_folder only after the copy, so the connections cannot be opened any
  // earlier.
  m_company = db::Connection::open(QStringLiteral("sqlite:") + companyFile());
  m_system = db::Connection::open(QStringLiteral("sqlite:") + systemFile());
}

ErpFixture::~ErpFixture() {
  m_company.close();
  m_system.close();
  if (m_hadCatalogueVariable) {
    qputenv(kCatalogueVariable, m_previousCatalogueVariable);
  } else {
    qunsetenv(kCatalogueVariable);
  }
}

QString ErpFixture::catalogueFile() const { return QDir(m_folder).filePath(QStringLiteral("OLServer.ini")); }
QString ErpFixture::companyFile() const { return QDir(m_folder).filePath(QStringLiteral("OLTest.db")); }
QString ErpFixture::systemFile() const { return QDir(m_folder).filePath(QStringLiteral("OLSystem.db")); }

void ErpFixture::execute(const QString& sql, const QList<Variant>& parameters) { m_company.execute(sql, parameters); }

void ErpFixture::loadSqlFile(const QString& file) {
  ol::loadSqlFile(catalogueFile(), QString::fromLatin1(kDatabase), file);
}

// Deletes before inserting, so a repeated call replaces the value instead of adding a second row.
// The row is identified by Mandant, property and key together; the same property under another key
// stays.
void ErpFixture::setProperty(std::int32_t property, const QString& value, const QString& key, std::int16_t mandant) {
  m_company.execute(QStringLiteral("DELETE FROM KHKMandanten WHERE Mandant = ? AND Eigenschaft = ? AND PartnerID = ?"),
                    {Variant::fromInt16(mandant), Variant(property), Variant(key)});
  m_company.execute(QStringLiteral("INSERT INTO KHKMandanten (Mandant, Eigenschaft, PartnerID, Wert) VALUES (?, ?, ?, ?)"),
                    {Variant::fromInt16(mandant), Variant(property), Variant(key), Variant(value)});
}

void ErpFixture::addMandant(std::int16_t mandant, const QString& name) {
  ol::setMandant(catalogueFile(), QString::fromLatin1(kDatabase), mandant, name);
  setProperty(1, name, QStringLiteral("*"), mandant);
}

void ErpFixture::addUser(const QString& user, const QString& password) {
  ol::setUser(catalogueFile(), user, password, kIterations);
}

// Changes this test's copy only; the cached setup keeps both columns for other tests.
void ErpFixture::dropTaxUpdate2021Columns() {
  m_company.execute(QStringLiteral("ALTER TABLE KHKSteuertabelle DROP COLUMN ErneutVerwenden"));
  m_company.execute(QStringLiteral("ALTER TABLE KHKSteuertabelle DROP COLUMN ErneutGueltigAb"));
}

void ErpFixture::configureLogin() const {
  cfg.OLDB = QString::fromLatin1(kDatabase);
  cfg.OLMandant = kMandant;
  cfg.OLUser = QString::fromLatin1(kUser);
  cfg.OLPassword = QString::fromLatin1(kPassword);
  cfg.OLLoginRetries = 1;
  cfg.OLLoginRetryWait = 0;
  cfg.PermanentLogin = false;
  cfg.UseThirdPartyClient = false;
  cfg.UseReweClient = false;
}

// The base class has created dir and the fake clock before erp is built from the folder's path. In
// reverse, erp is destroyed, and its connections closed, before the base removes the folder.
ErpTest::ErpTest() : erp(dir.path()) {
  resetErpState();
  erp.configureLogin();
  cfg.ExtendedLogging = true;
  gsLogFile = path(QStringLiteral("ZAMO_TEST.LOG"));
  gsErrorFile = path(QStringLiteral("ZAMO.ERR"));
}

ErpTest::~ErpTest() { resetErpState(); }

void ErpTest::login() {
  // ASSERT_TRUE returns from this method only. A caller that must not go on after a failed login
  // has to check HasFatalFailure() itself.
  ASSERT_TRUE(gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, cfg.OLPassword, true)) << journal().join(u'\n').toStdString();
}

// Example: "Standard: !! 03.02.26 09:05:07 - Text" loses its ten-character prefix, the
// three-character mark and the twenty-character time, and becomes "log: Text".
QStringList ErpTest::journal() const {
  QStringList lines;
  for (QString line : readLines(extendedLogFileName(gsLogFile))) {
    QString kind;
    if (line.startsWith(QLatin1String("Standard: "))) {
      kind = QStringLiteral("log: ");
    } else if (line.startsWith(QLatin1String("Extended: "))) {
      kind = QStringLiteral("trace: ");
    }
    // Both prefixes are ten characters long, so one cut serves both. It must come before the test
    // for marks, which stand directly behind the prefix.
    line.remove(0, 10);
    if (line.startsWith(QLatin1String("!! ")) || line.startsWith(QLatin1String("!  "))) line.remove(0, 3);
    lines.append(kind + line.mid(kTimePrefixLength));
  }
  return lines;
}

// The kind must include its colon and blank, since exactly its length is cut off. An empty kind
// matches every line and gives the journal unchanged.
QStringList ErpTest::journalMessages(const QString& kind) const {
  QStringList messages;
  for (const QString& line : journal()) {
    if (line.startsWith(kind)) messages << line.mid(kind.size());
  }
  return messages;
}

QStringList ErpTest::errorFileLines() const {
  QStringList lines;
  for (const QString& line : readLines(gsErrorFile)) lines.append(line.mid(kTimePrefixLength));
  return lines;
}

}  // namespace zamo::test
