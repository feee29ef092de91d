#include "platform/officeline/system_database.h"

#include <QFileInfo>

#include "platform/officeline/catalogue.h"
#include "platform/officeline/migrations.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

db::Connection openDatabase(const QString& target, bool mustExist, Schema schema) {
  const QString file = sqliteFileOf(target);
  if (mustExist && !file.isEmpty() && !QFileInfo::exists(file)) {
    raise(errors::kDatabaseUnavailable, QStringLiteral("Datenbankdatei nicht gefunden: %1").arg(file));
  }
  db::Connection connection;
  try {
    connection = db::Connection::open(target);
  } catch (const Error& e) {
    raise(errors::kDatabaseUnavailable, e.description());
  }
  applyMigrations(connection, schema);
  return connection;
}

}  // namespace

SystemDatabase SystemDatabase::open(const QString& target, bool mustExist) {
  return SystemDatabase(openDatabase(target, mustExist, Schema::System));
}

db::Connection openCompanyDatabase(const QString& target, bool mustExist) {
  return openDatabase(target, mustExist, Schema::Company);
}

void SystemDatabase::setUser(const QString& user, const QString& password, int iterations) {
  if (user.trimmed().isEmpty()) raise(errors::kInvalidArgument, QStringLiteral("Leerer Benutzername"));
  const PasswordHash hash = hashPassword(password, iterations);
  db::TransactionGuard transaction(m_connection);
  m_connection.execute(QStringLiteral("DELETE FROM ZamoUsers WHERE UserName = ?"), {Variant(user)});
  m_connection.execute(
      QStringLiteral("INSERT INTO ZamoUsers (UserName, PasswordHash, Salt, Iterations, Active) VALUES (?, ?, ?, ?, -1)"),
      {Variant(user), Variant(hash.hashHex), Variant(hash.saltHex), Variant(hash.iterations)});
  transaction.commit();
}

bool SystemDatabase::checkLogin(const QString& user, const QString& password) {
  db::Recordset rs = m_connection.openRecordset(
      QStringLiteral("SELECT PasswordHash, Salt, Iterations, Active FROM ZamoUsers WHERE UserName = ?"), {Variant(user)});
  if (rs.isEOF()) {
    // As long as checking a real user's password takes.
    db::Recordset any = m_connection.openRecordset(QStringLiteral("SELECT Max(Iterations) FROM ZamoUsers"));
    const int iterations = any.isEOF() || any.value(0).isNull() ? kDefaultPasswordIterations : any.value(0).toInt32();
    spendVerificationTime(iterations);
    return false;
  }
  const PasswordHash stored{rs.value(0).toText(), rs.value(1).toText(), rs.value(2).toInt32()};
  const bool matches = verifyPassword(password, stored);
  return matches && rs.value(3).toInt16() == -1;
}

void SystemDatabase::setMandant(const QString& databaseName, std::int16_t mandant, const QString& name) {
  db::TransactionGuard transaction(m_connection);
  m_connection.execute(QStringLiteral("DELETE FROM ZamoMandants WHERE DatabaseName = ? AND Mandant = ?"),
                       {Variant(databaseName), Variant::fromInt16(mandant)});
  m_connection.execute(QStringLiteral("INSERT INTO ZamoMandants (DatabaseName, Mandant, Name) VALUES (?, ?, ?)"),
                       {Variant(databaseName), Variant::fromInt16(mandant), Variant(name)});
  transaction.commit();
}

std::optional<QString> SystemDatabase::mandantName(const QString& databaseName, std::int16_t mandant) {
  db::Recordset rs = m_connection.openRecordset(
      QStringLiteral("SELECT Name FROM ZamoMandants WHERE DatabaseName = ? AND Mandant = ?"),
      {Variant(databaseName), Variant::fromInt16(mandant)});
  if (rs.isEOF()) return std::nullopt;
  return rs.value(0).toText();
}

}  // namespace zamo::ol
