#pragma once

#include <QList>
#include <QString>

namespace zamo::db {
class Connection;
}

namespace zamo::ol {

// One numbered forward migration of a schema: its number, its file name and its SQL (a batch of
// statements, each ending with ";").
struct Migration {
  int version = 0;
  QString name;
  QString sql;
};

enum class Schema { Company, System };

// The migrations built into the program for a schema (the files schema/company/NNN_*.sql and
// schema/system/NNN_*.sql), in number order. Two files with one number, or a file name that does
// not begin with its number, raise zamo::Error errors::kMigrationFailed.
QList<Migration> builtInMigrations(Schema schema);

// Brings a database up to date. A database that holds tables (or views) but no version table
// ZamoSchemaVersion was not made by the stand-in (it may be a live ERP database reached through
// "odbc:"): it raises zamo::Error errors::kMigrationFailed and is left untouched. Otherwise it
// creates the version table when it is missing, then applies every migration whose number the
// table does not hold yet, in number order, each in its own transaction together with its row in
// the version table. The transaction takes the database's write lock before it looks at the
// version table, so two processes migrating one file apply each migration once. A failing migration is rolled back completely and raises
// zamo::Error errors::kMigrationFailed naming the file and the database's message; the ones
// before it stay applied. Returns the highest version applied afterwards (0 for none).
int applyMigrations(db::Connection& connection, const QList<Migration>& migrations);
int applyMigrations(db::Connection& connection, Schema schema);

// The highest version recorded in the database; 0 when it has no version table.
int schemaVersion(db::Connection& connection);

}  // namespace zamo::ol
