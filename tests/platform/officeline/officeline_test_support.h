/*
 * Gives each test its own folder with a catalogue, a company and a system database, and opens a
 * connection for adding rows. The prepared files are copied instead of built anew, so a test may
 * change them freely. The helpers open further connections to the same files, which see committed
 * changes only.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "platform/db/connection.h"
#include "platform/officeline/administration.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/officeline/test_hooks.h"
#include "support/fresh_setup.h"
#include "support/migrations_key.h"

namespace zamo::ol::test {

// ASSERT_TRUE leaves only this function, so a caller goes on after a failed open. The file is
// closed when the function ends.
inline void writeText(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(text);
}

// A catalogue with database "OLTest" (Mandant 1 "Testfirma GmbH") and user "tester" in a temp
// folder, plus a Mandant object over it without a login. The fresh files are built once per schema
// and copied for each test.
class OfficeLineTest : public ::testing::Test {
 protected:
  OfficeLineTest() {
    // Injected faults live outside the fixture, so they are cleared before and after each test; a
    // leftover one would hit the next test.
    resetTestHooks();
    // The key repeats the user, password and number set in the lambda; change them together.
    zamo::test::copyFreshSetup(
        QStringLiteral("fresh-officeline"), zamo::test::migrationsKey("tester/geheim/1000"),
        [](const QString& folder) {
          const QString catalogue = QDir(folder).filePath(QStringLiteral("OLServer.ini"));
          createDatabase(catalogue, QStringLiteral("OLTest"));
          setUser(catalogue, QStringLiteral("tester"), QStringLiteral("geheim"), 1000);
          setMandant(catalogue, QStringLiteral("OLTest"), 1, QStringLiteral("Testfirma GmbH"));
        },
        {QStringLiteral("OLServer.ini"), QStringLiteral("OLTest.db"), QStringLiteral("OLSystem.db")}, dir.path());
    company = db::Connection::open(QStringLiteral("sqlite:") + companyFile());
  }
  ~OfficeLineTest() override { resetTestHooks(); }

  QString path(const QString& name) const { return dir.filePath(name); }
  QString catalogue() const { return path(QStringLiteral("OLServer.ini")); }
  QString companyFile() const { return path(QStringLiteral("OLTest.db")); }
  QString systemFile() const { return path(QStringLiteral("OLSystem.db")); }

  // Opens a new connection per call, so a transaction on it does not include statements run
  // through company.
  std::shared_ptr<OLDatabase> companyDatabase() {
    const QString spec = QStringLiteral("sqlite:") + companyFile();
    return std::make_shared<OLDatabase>(QStringLiteral("OLTest"), db::Connection::open(spec), spec);
  }
  std::shared_ptr<OLDatabase> systemDatabase() {
    const QString spec = QStringLiteral("sqlite:") + systemFile();
    return std::make_shared<OLDatabase>(QStringLiteral("System"), db::Connection::open(spec), spec);
  }
  Mandant mandant(std::int16_t number = 1) { return Mandant(number, companyDatabase(), systemDatabase()); }

  // Declared before company, so the connection closes before the folder is removed.
  QTemporaryDir dir;
  db::Connection company;
};

}  // namespace zamo::ol::test
