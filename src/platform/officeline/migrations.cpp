/*
 * Brings a database's schema forward from SQL scripts embedded in the program as Qt resources.
 * builtInMigrations turns a resource folder into a list sorted by number, and applyMigrations runs
 * the scripts the database does not have yet. ZamoSchemaVersion is the memory between runs: a
 * script and its row there are written in one transaction, so a repeated run skips what is done.
 * The check for foreign tables has to come before the version table is created, because afterwards
 * the database would pass as one of the program's own.
 */
#include "platform/officeline/migrations.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "platform/db/connection.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

const QString kVersionTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS ZamoSchemaVersion ("
    "Version int NOT NULL PRIMARY KEY, "
    "Name varchar(200) COLLATE NOCASE NOT NULL CHECK(length(Name) <= 200), "
    "AppliedAt datetime NOT NULL)");

QString resourceFolder(Schema schema) {
  return schema == Schema::Company ? QStringLiteral(":/officeline/schema/company")
                                   : QStringLiteral(":/officeline/schema/system");
}

bool versionApplied(db::Connection& connection, int version) {
  db::Recordset rs = connection.openRecordset(
      QStringLiteral("SELECT Version FROM ZamoSchemaVersion WHERE Version = ?"), {Variant(version)});
  return !rs.isEOF();
}

// Probes with a query that can return no row, so the same text serves both dialects without asking
// a catalogue. An error from the query counts as "no version table"; applyMigrations then lets
// holdsTables decide.
bool hasVersionTable(db::Connection& connection) {
  try {
    connection.openRecordset(QStringLiteral("SELECT Version FROM ZamoSchemaVersion WHERE 1 = 0"));
    return true;
  } catch (const Error&) {
    return false;
  }
}

bool holdsTables(db::Connection& connection) {
  const QString sql = connection.dialect() == db::Dialect::Sqlite
                          ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view')")
                          : QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES");
  db::Recordset rs = connection.openRecordset(sql);
  return !rs.isEOF() && rs.value(0).toInt32() > 0;
}

}  // namespace

QList<Migration> builtInMigrations(Schema schema) {
  // Digits, an underscore, then the rest: "012_orders.sql" yields version 12, while "orders.sql"
  // or "12.sql" does not match and raises.
  static const QRegularExpression numbered(QStringLiteral("^(\\d+)_[^/]*\\.sql$"));
  QList<Migration> migrations;
  const QDir folder(resourceFolder(schema));
  for (const QString& file : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    const auto match = numbered.match(file);
    if (!match.hasMatch()) {
      raise(errors::kMigrationFailed, QStringLiteral("Migration ohne Nummer: %1").arg(file));
    }
    QFile in(folder.filePath(file));
    if (!in.open(QIODevice::ReadOnly)) {
      raise(errors::kMigrationFailed, QStringLiteral("Migration nicht lesbar: %1").arg(file));
    }
    migrations.append(Migration{match.captured(1).toInt(), file, QString::fromUtf8(in.readAll())});
  }
  // The folder listing is sorted by name, which puts "10_b.sql" before "9_a.sql"; only the numeric
  // sort gives the order the scripts must run in.
  std::sort(migrations.begin(), migrations.end(),
            [](const Migration& a, const Migration& b) { return a.version < b.version; });
  // After the sort equal numbers are neighbours, so comparing each entry with its predecessor is
  // enough. "007_a.sql" and "7_b.sql" collide here, as both are version 7.
  for (qsizetype i = 1; i < migrations.size(); ++i) {
    if (migrations[i].version == migrations[i - 1].version) {
      raise(errors::kMigrationFailed, QStringLiteral("Zwei Migrationen mit der Nummer %1: %2, %3")
                                          .arg(migrations[i].version)
                                          .arg(migrations[i - 1].name, migrations[i].name));
    }
  }
  return migrations;
}

int applyMigrations(db::Connection& connection, const QList<Migration>& migrations) {
  // Only a database the stand-in made, or an empty one, is migrated: "odbc:" may point at any
  // database, a live ERP database among them, where creating tables would do harm.
  if (!hasVersionTable(connection) && holdsTables(connection)) {
    raise(errors::kMigrationFailed,
          QStringLiteral("Datenbank enthält Tabellen, aber keine Versionstabelle ZamoSchemaVersion: sie wurde nicht "
                         "vom Stand-in-ERP angelegt und wird nicht verändert"));
  }
  connection.execute(kVersionTable);
  // The caller's list may come in any order and is not changed, hence the copy. Of two entries
  // with one number the stable sort keeps the earlier one first, and the later one is then skipped
  // as already applied.
  QList<Migration> ordered = migrations;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const Migration& a, const Migration& b) { return a.version < b.version; });
  for (const Migration& migration : ordered) {
    // Versions ascend, so a number below 1 is met in the first round, before any script has run.
    if (migration.version < 1) {
      raise(errors::kMigrationFailed, QStringLiteral("Ungültige Migrationsnummer: %1").arg(migration.name));
    }
    db::TransactionGuard transaction(connection);
    try {
      // A write first: from here on this connection holds the write lock, so no other process
      // applies the same migration between the check below and the commit.
      connection.execute(QStringLiteral("UPDATE ZamoSchemaVersion SET Version = Version WHERE 1 = 0"));
      // Leaves the round without a commit; nothing is lost, since the UPDATE above matches no row.
      if (versionApplied(connection, migration.version)) continue;
      connection.execute(migration.sql);
      // Recorded in the script's own transaction, so neither the script's changes nor the row can
      // stay without the other. The time is stored as UTC text.
      connection.execute(QStringLiteral("INSERT INTO ZamoSchemaVersion (Version, Name, AppliedAt) VALUES (?, ?, ?)"),
                         {Variant(migration.version), Variant(migration.name),
                          Variant(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))});
      transaction.commit();
    } catch (const Error& e) {
      // Wraps the database's error with the file name and keeps its number in brackets. Raising
      // also ends the loop, so later scripts never run on a schema that lacks this one.
      raise(errors::kMigrationFailed, QStringLiteral("Migration %1 fehlgeschlagen: %2 (%3)")
                                          .arg(migration.name, e.description())
                                          .arg(e.number()));
    }
  }
  return schemaVersion(connection);
}

int applyMigrations(db::Connection& connection, Schema schema) {
  return applyMigrations(connection, builtInMigrations(schema));
}

int schemaVersion(db::Connection& connection) {
  try {
    db::Recordset rs = connection.openRecordset(QStringLiteral("SELECT Max(Version) AS V FROM ZamoSchemaVersion"));
    return rs.isEOF() ? 0 : rs.value(0).toInt32();
  } catch (const Error&) {
    // Without a version table the query fails, which reads as version 0; the function can
    // therefore be called before any migration.
    return 0;
  }
}

}  // namespace zamo::ol
