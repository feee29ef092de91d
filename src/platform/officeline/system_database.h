#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/db/connection.h"
#include "platform/officeline/password_hash.h"

namespace zamo::ol {

// The ERP's system database: the users who may log in (with PBKDF2 password hashes) and the
// Mandants each company database of the catalogue holds, with their names. Opening applies the
// pending system migrations. Errors of the database raise zamo::Error.
class SystemDatabase {
 public:
  // Opens (and for a SQLite file, creates) the database. With mustExist set, a SQLite file that
  // does not exist raises errors::kDatabaseUnavailable instead of being created.
  static SystemDatabase open(const QString& target, bool mustExist);

  db::Connection& connection() { return m_connection; }

  // Adds the user or replaces the password of an existing one (user names ignore letter case);
  // the user is active afterwards. An empty name raises errors::kInvalidArgument.
  void setUser(const QString& user, const QString& password, int iterations = kDefaultPasswordIterations);
  // Whether the user exists, is active and the password matches. Takes the time of one
  // verification also for an unknown user.
  bool checkLogin(const QString& user, const QString& password);

  // Registers a Mandant of a catalogue database, or renames it.
  void setMandant(const QString& databaseName, std::int16_t mandant, const QString& name);
  // The Mandant's name; nothing when the database has no such Mandant.
  std::optional<QString> mandantName(const QString& databaseName, std::int16_t mandant);

 private:
  explicit SystemDatabase(db::Connection connection) : m_connection(std::move(connection)) {}

  db::Connection m_connection;
};

// Opens a company database of the catalogue and applies the pending company migrations. With
// mustExist set, a SQLite file that does not exist raises errors::kDatabaseUnavailable.
db::Connection openCompanyDatabase(const QString& target, bool mustExist);

}  // namespace zamo::ol
