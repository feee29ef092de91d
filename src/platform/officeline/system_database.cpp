#include "platform/officeline/system_database.h"

#include <QFileInfo>

#include "platform/officeline/catalogue.h"
#include "platform/officeline/migrations.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

// The embedded database logs ahead (WAL): a commit is one flush of the log instead of the
// rollback journal's flushes of journal and file, and no journal is looked for before each
// statement. Every commit is still flushed before it returns (synchronous FULL), so a stored
// document survives a crash or a power cut. The mode stays with the file; it is set only when
// missing, as changing it needs the database to itself.
void useWriteAheadLog(db::Connection& connection) {
  db::Recordset mode = connection.openRecordset(QStringLiteral("PRAGMA journal_mode"));
  const QString current = mode.isEOF() ? QString() : mode.value(0).toText();
  mode.close();
  if (current.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0 &&
      current.compare(QLatin1String("memory"), Qt::CaseInsensitive) != 0) {
    connection.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
  }
  connection.execute(QStringLiteral("PRAGMA synchronous=FULL"));
}

db::Connection openDatabase(const QString& target, bool mustExist, Schema schema) {
  const QString file = sqliteFileOf(target);
  if (mustExist && !file.isEmpty() && !QFileInfo::exists(file)) {
    raise(errors::kDatabaseUnavailable, QStringLiteral("Datenbankdatei nicht gefunden: %1").arg(file));
  }
  db::Connection connection;
  try {
    connection = db::Connection::open(target);
    if (!file.isEmpty()) useWriteAheadLog(connection);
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
