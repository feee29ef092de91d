/*
 * Checks how Catalogue reads and writes an ini file with one system connection and a list of named
 * databases, and how catalogueFilePath() chooses that file. Each file test works in its own
 * temporary directory and goes through load(), the setters and save(). Names are matched without
 * regard to case but keep their first spelling, and relative SQLite paths are resolved against the
 * directory of the catalogue.
 */
#include "platform/officeline/catalogue.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/officeline/ol_errors.h"
#include "platform/values/error.h"
#include "officeline_test_support.h"
#include "support/qt_printers.h"

namespace zamo::ol {
namespace {

using test::writeText;

TEST(CatalogueTest, ReadsSystemAndDatabasesIgnoringCaseAndComments) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("OLServer.ini"));
  // The section and key names deliberately differ in case from the usual spelling, and both
  // comment signs, ";" and "#", occur.
  writeText(file,
            "; stand-in catalogue\r\n"
            "[system]\r\n"
            "connection = sqlite:data/OLSystem.db\r\n"
            "[DATABASES]\r\n"
            "# the demo\r\n"
            "OLDemo=sqlite:OLDemo.db\r\n"
            "Remote=odbc:DSN=erp;UID=x\r\n"
            "Absolute=sqlite:/srv/erp/a.db\r\n"
            "oldemo=sqlite:second.db\r\n");
  const Catalogue catalogue = Catalogue::load(file);
  EXPECT_EQ(catalogue.systemConnection(), QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("data/OLSystem.db")));
  // Names keep the order and spelling of the file; the later "oldemo" adds no fourth entry.
  EXPECT_EQ(catalogue.databaseNames(), QStringList({"OLDemo", "Remote", "Absolute"}));
  // A relative SQLite path lies beside the catalogue; the first of two equal names wins.
  EXPECT_EQ(catalogue.databaseConnection(QStringLiteral("OLDEMO")),
            QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("OLDemo.db")));
  EXPECT_EQ(catalogue.databaseName(QStringLiteral("oldemo")), QStringLiteral("OLDemo"));
  // Only the first "=" separates name and value, and the ";" inside the value does not start a
  // comment. Connections other than SQLite are not rewritten.
  EXPECT_EQ(catalogue.databaseConnection(QStringLiteral("Remote")), QStringLiteral("odbc:DSN=erp;UID=x"));
  EXPECT_EQ(catalogue.databaseConnection(QStringLiteral("Absolute")), QStringLiteral("sqlite:/srv/erp/a.db"));
  EXPECT_FALSE(catalogue.databaseConnection(QStringLiteral("Missing")).has_value());
}

TEST(CatalogueTest, MissingFileIsEmptyAndSaveCreatesIt) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("OLServer.ini"));
  // A missing file is no error: it loads as an empty catalogue that remembers where to save.
  Catalogue catalogue = Catalogue::load(file);
  EXPECT_TRUE(catalogue.databaseNames().isEmpty());
  EXPECT_TRUE(catalogue.systemConnection().isEmpty());

  catalogue.setSystemConnection(QStringLiteral("sqlite:OLSystem.db"));
  catalogue.setDatabase(QStringLiteral("OLDemo"), QStringLiteral("sqlite:demo.db"));
  // Replaces the connection of "OLDemo" instead of adding a second entry, and the first spelling
  // stays.
  catalogue.setDatabase(QStringLiteral("oldemo"), QStringLiteral("sqlite:renamed.db"));
  catalogue.save();

  // Loaded afresh, so the checks below see what was really written and not the object in memory.
  const Catalogue again = Catalogue::load(file);
  EXPECT_EQ(again.databaseNames(), QStringList({"OLDemo"}));
  EXPECT_EQ(again.databaseConnection(QStringLiteral("OLDemo")),
            QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("renamed.db")));
  EXPECT_EQ(again.systemConnection(), QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("OLSystem.db")));
}

TEST(CatalogueTest, SaveRefusesEntriesThatWouldBreakTheFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("OLServer.ini"));
  // Each entry would read back as something else. The line breaks would add a second [System]
  // section, "Two=Parts" would become the name "Two" with the value "Parts=sqlite:a.db",
  // "[Section]" would look like a heading, and a blank name would leave no key.
  const struct {
    const char* name;
    const char* connection;
  } cases[] = {
      {"Evil", "sqlite:a.db\r\n[System]\r\nConnection=sqlite:/tmp/x.db"},
      {"Two=Parts", "sqlite:a.db"},
      {"[Section]", "sqlite:a.db"},
      {" ", "sqlite:a.db"},
  };
  for (const auto& c : cases) {
    Catalogue catalogue = Catalogue::load(file);
    // setDatabase() takes the entry without complaint; the check happens in save().
    catalogue.setDatabase(QString::fromUtf8(c.name), QString::fromUtf8(c.connection));
    try {
      catalogue.save();
      ADD_FAILURE() << "saved " << c.name;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errors::kInvalidArgument) << c.name;
    }
  }
  // The entries are refused before anything is written, so not even an empty file remains.
  EXPECT_FALSE(QFile::exists(file));
}

TEST(CatalogueTest, FileNamedByTheEnvironmentWins) {
  const QByteArray previous = qgetenv("ZAMO_OLSERVER_INI");
  // Kept apart from the value, because a variable that is set but empty must be restored as set,
  // not removed.
  const bool had = qEnvironmentVariableIsSet("ZAMO_OLSERVER_INI");
  // Makes the fallback check independent of the environment the tests are started in.
  qunsetenv("ZAMO_OLSERVER_INI");
  EXPECT_EQ(catalogueFilePath(QStringLiteral("/opt/zamo")), QStringLiteral("/opt/zamo/OLServer.ini"));
  // The variable names the file itself, not a directory, and the argument is then ignored.
  qputenv("ZAMO_OLSERVER_INI", "/etc/zamo/catalogue.ini");
  EXPECT_EQ(catalogueFilePath(QStringLiteral("/opt/zamo")), QStringLiteral("/etc/zamo/catalogue.ini"));
  if (had) {
    qputenv("ZAMO_OLSERVER_INI", previous);
  } else {
    qunsetenv("ZAMO_OLSERVER_INI");
  }
}

}  // namespace
}  // namespace zamo::ol
