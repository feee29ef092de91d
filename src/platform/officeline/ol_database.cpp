/*
 * Puts the ERP's database calls on top of the database layer's connection. Cursor and lock numbers
 * are checked and translated before a query runs, and the two helpers singleValue and count build
 * their SELECT from text pieces the caller supplies.
 */
#include "platform/officeline/ol_database.h"

#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

// A filter of blanks alone counts as empty, so no dangling WHERE is produced.
QString whereClause(const QString& filter) {
  return filter.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter;
}

// The cursor kind is only checked for its range; the lock kind alone decides the result.
db::LockType lockFor(int cursorType, int lockType) {
  if (cursorType < kOpenForwardOnly || cursorType > kOpenStatic) {
    raise(errors::kInvalidArgument, QStringLiteral("Ungültige Cursor-Art: %1").arg(cursorType));
  }
  switch (lockType) {
    case kLockReadOnly:
      return db::LockType::ReadOnly;
    case kLockPessimistic:
      return db::LockType::Pessimistic;
    case kLockOptimistic:
      return db::LockType::Optimistic;
    case kLockBatchOptimistic:
      return db::LockType::BatchOptimistic;
    default:
      raise(errors::kInvalidArgument, QStringLiteral("Ungültige Sperr-Art: %1").arg(lockType));
  }
}

}  // namespace

db::Recordset OLDatabase::openRecordset(const QString& sql, int cursorType, int lockType) {
  return openRecordset(sql, {}, cursorType, lockType);
}

db::Recordset OLDatabase::openRecordset(const QString& sql, const QList<Variant>& parameters, int cursorType,
                                        int lockType) {
  return m_connection.openRecordset(sql, parameters, lockFor(cursorType, lockType));
}

Variant OLDatabase::singleValue(const QString& column, const QString& table, const QString& filter) {
  // The filter is appended after arg() has run, so a text such as LIKE '%1' in it is not mistaken
  // for a placeholder. count does the same.
  db::Recordset rs =
      m_connection.openRecordset(QStringLiteral("SELECT TOP 1 %1 FROM %2").arg(column, table) + whereClause(filter));
  if (rs.isEOF()) return Variant();
  return rs.value(0);
}

std::int64_t OLDatabase::execute(const QString& sql, const QList<Variant>& parameters) {
  return m_connection.execute(sql, parameters);
}

std::int32_t OLDatabase::count(const QString& table, const QString& filter) {
  db::Recordset rs = m_connection.openRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table) + whereClause(filter));
  return rs.isEOF() ? 0 : rs.value(0).toInt32();
}

}  // namespace zamo::ol
