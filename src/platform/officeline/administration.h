#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/officeline/password_hash.h"

namespace zamo::ol {

class Mandant;

// Setting up the stand-in ERP: the operations of the administration tool, also used by the test
// fixtures. Every failure raises zamo::Error with a description fit for the user.

// The system database a new catalogue gets, beside the catalogue file.
inline constexpr const char* kDefaultSystemConnection = "sqlite:OLSystem.db";

// Adds a database to the catalogue, or points an existing name to a new connection, and brings
// its company database up to date (created with every company migration when it does not exist
// yet). A missing catalogue is created with a system database kDefaultSystemConnection, and the
// system database is brought up to date too. companyConnection empty: "sqlite:<name>.db" beside
// the catalogue.
void createDatabase(const QString& catalogueFile, const QString& name, const QString& companyConnection = QString());

// Adds a user to the catalogue's system database, or gives an existing one a new password.
void setUser(const QString& catalogueFile, const QString& user, const QString& password,
             int iterations = kDefaultPasswordIterations);

// Registers Mandant `mandant` with its name for a database of the catalogue, which must exist.
void setMandant(const QString& catalogueFile, const QString& databaseName, std::int16_t mandant, const QString& name);

// Runs an SQL file (UTF-8, T-SQL or SQLite statements ending with ";") against a company
// database of the catalogue in one transaction, one statement after the other (a statement ends
// at ";" outside literals and comments, wherever its lines break; a line holding only GO
// separates too). A failing statement leaves the database as it was and raises zamo::Error with
// the database's number and "Fehler in SQL-Datei <file>, Zeile <n>: " + its message, n the line
// where the statement begins. Returns the rows the statements changed.
std::int64_t loadSqlFile(const QString& catalogueFile, const QString& databaseName, const QString& sqlFile);

// The same for the catalogue's system database (its shared directories, such as the bank
// directory).
std::int64_t loadSystemSqlFile(const QString& catalogueFile, const QString& sqlFile);

// The Mandant object of Mandant `mandant` on a database of the catalogue (its company database and
// the catalogue's system database, both of which must exist), as the administration tool's
// document commands work on it, without a login. Raises zamo::Error when the catalogue does not
// name the database.
std::shared_ptr<Mandant> openMandant(const QString& catalogueFile, const QString& databaseName, std::int16_t mandant);

}  // namespace zamo::ol
