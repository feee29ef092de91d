#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/db/connection.h"
#include "platform/values/variant.h"
#include "support/foundation_fixture.h"
#include "support/qt_printers.h"

namespace zamo::test {

// A stand-in ERP in a folder, ready for a login: OLServer.ini, a system database with one user
// and Mandant 1 (named kMandantName) of database kDatabase, and a company database with every
// company migration applied and Mandant property 1 set to the name. While the object lives,
// ZAMO_OLSERVER_INI names its catalogue. Later tests seed their data through company().
class ErpFixture {
 public:
  static constexpr const char* kDatabase = "OLTest";
  static constexpr std::int16_t kMandant = 1;
  static constexpr const char* kMandantName = "Testfirma GmbH";
  static constexpr const char* kUser = "tester";
  // A password for the test databases only.
  static constexpr const char* kPassword = "Test-Kennwort-7";
  // Few PBKDF2 rounds, so that the many logins of the tests stay fast.
  static constexpr int kIterations = 1000;

  explicit ErpFixture(const QString& folder);
  ~ErpFixture();
  ErpFixture(const ErpFixture&) = delete;
  ErpFixture& operator=(const ErpFixture&) = delete;

  QString catalogueFile() const;
  QString companyFile() const;
  QString systemFile() const;

  // Connections of the test's own to the two databases (not those of a login).
  db::Connection& company() { return m_company; }
  db::Connection& system() { return m_system; }

  // Runs SQL on the company database.
  void execute(const QString& sql, const QList<Variant>& parameters = {});
  // Runs an SQL file (UTF-8) on the company database in one transaction.
  void loadSqlFile(const QString& file);

  // Sets a Mandant property (KHKMandanten).
  void setProperty(std::int32_t property, const QString& value, const QString& key = QStringLiteral("*"),
                   std::int16_t mandant = kMandant);
  // Registers a further Mandant in the system database and gives it property 1.
  void addMandant(std::int16_t mandant, const QString& name);
  void addUser(const QString& user, const QString& password);

  // A database without the 2021 VAT update: KHKSteuertabelle loses ErneutVerwenden and
  // ErneutGueltigAb.
  void dropTaxUpdate2021Columns();

  // Points the login settings to this ERP: OLDB, OLMandant, OLUser, OLPassword; one attempt,
  // no wait, no permanent login, standard mode.
  void configureLogin() const;

 private:
  QString m_folder;
  QByteArray m_previousCatalogueVariable;
  bool m_hadCatalogueVariable = false;
  db::Connection m_company;
  db::Connection m_system;
};

// A FoundationTest with an ErpFixture in its folder, the ERP state reset before and after each
// test, the login settings configured and the log going to ZAMO_TEST.LOG with extended logging on.
class ErpTest : public FoundationTest {
 protected:
  ErpTest();
  ~ErpTest() override;

  // Logs in with the configured settings (forced), failing the test when that does not work.
  void login();

  // The log and trace lines written since the test began, from the extended log, each as
  // "log: " or "trace: " followed by the message (time and error marks removed).
  QStringList journal() const;
  // The messages of the journal lines of one kind ("log: " or "trace: "), without that prefix.
  QStringList journalMessages(const QString& kind) const;
  // The lines of the error file, without their time.
  QStringList errorFileLines() const;

  ErpFixture erp;
};

}  // namespace zamo::test
