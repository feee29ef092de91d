#include "platform/officeline/mandant.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <limits>

#include "platform/officeline/ol_errors.h"
#include "platform/officeline/test_hooks.h"

namespace zamo::ol {
namespace {

// The highest id handed out per database and table in this process: a counter rolled back with
// a caller's transaction must not give an id out twice.
QHash<QString, std::int64_t>& handedOut() {
  static QHash<QString, std::int64_t> ids;
  return ids;
}

// The id column of each table's counter per database, read once; "Id" where the counter names
// none or is missing. The first reading writes first: a transaction that reads before it writes
// could find another process's write in between and fail instead of waiting for the lock.
QString idColumnOf(db::Connection& connection, const QString& table, const QString& memoryKey) {
  static QHash<QString, QString> columns;
  if (const auto it = columns.constFind(memoryKey); it != columns.constEnd()) return *it;
  connection.execute(QStringLiteral("UPDATE ZamoIdCounters SET LastId = LastId WHERE TableName = ?"), {Variant(table)});
  db::Recordset counter = connection.openRecordset(
      QStringLiteral("SELECT IdColumn FROM ZamoIdCounters WHERE TableName = ?"), {Variant(table)});
  if (counter.isEOF()) return QStringLiteral("Id");
  const QString column = counter.value(0).isBlank() ? QStringLiteral("Id") : counter.value(0).toText();
  columns.insert(memoryKey, column);
  return column;
}

bool isPlainIdentifier(const QString& name) {
  static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
  return identifier.match(name).hasMatch();
}

}  // namespace

Mandant::Mandant(std::int16_t number, std::shared_ptr<OLDatabase> company, std::shared_ptr<OLDatabase> system)
    : m_number(number), m_company(std::move(company)), m_system(std::move(system)) {}

std::int32_t Mandant::nextId(const QString& table, int count) {
  if (!isPlainIdentifier(table)) raise(errors::kInvalidArgument, QStringLiteral("Ungültiger Tabellenname: '%1'").arg(table));
  if (count < 1) raise(errors::kInvalidArgument, QStringLiteral("Ungültige Anzahl: %1").arg(count));
  db::Connection& connection = m_company->connection();
  const bool ownTransaction = !connection.inTransaction();
  std::optional<db::TransactionGuard> transaction;
  if (ownTransaction) transaction.emplace(connection);

  const QString memoryKey = m_company->identity() + u'|' + table.toLower();
  const QList<Variant> key{Variant(table)};
  const QString column = idColumnOf(connection, table, memoryKey);
  // One write moves the counter past the highest id the table holds and takes the database's
  // write lock with it, so no other process reads the same counter value before this
  // transaction ends. A table or column that is not there holds no id.
  const QString quotedColumn = connection.sqlDialect().quoteName(column);
  const QString quotedTable = connection.sqlDialect().quoteName(table);
  const QString pastHighest = QStringLiteral(
      "UPDATE ZamoIdCounters SET LastId = (SELECT CASE WHEN IsNull(Max(%1), 0) > ZamoIdCounters.LastId THEN "
      "Max(%1) ELSE ZamoIdCounters.LastId END FROM %2) + ? WHERE TableName = ?").arg(quotedColumn, quotedTable);
  const auto moveCounter = [&] {
    try {
      return connection.execute(pastHighest, {Variant(count), Variant(table)});
    } catch (const Error&) {
      return connection.execute(QStringLiteral("UPDATE ZamoIdCounters SET LastId = LastId + ? WHERE TableName = ?"),
                                {Variant(count), Variant(table)});
    }
  };
  if (moveCounter() == 0) {
    connection.execute(QStringLiteral("INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES (?, NULL, 0)"), key);
    moveCounter();
  }
  db::Recordset counter =
      connection.openRecordset(QStringLiteral("SELECT LastId FROM ZamoIdCounters WHERE TableName = ?"), key);
  std::int64_t newLast = counter.value(0).toInt64();
  // A counter rolled back with a caller's transaction lies below ids handed out already.
  const std::int64_t handed = handedOut().value(memoryKey);
  if (newLast - count < handed) newLast = handed + count;
  if (newLast > std::numeric_limits<std::int32_t>::max()) {
    if (transaction) transaction.reset();
    zamo::errors::overflow();
  }
  if (newLast != counter.value(0).toInt64()) {
    connection.execute(QStringLiteral("UPDATE ZamoIdCounters SET LastId = ? WHERE TableName = ?"),
                       {Variant(static_cast<long long>(newLast)), Variant(table)});
  }
  if (transaction) transaction->commit();
  handedOut()[memoryKey] = newLast;
  return static_cast<std::int32_t>(newLast - count + 1);
}

Variant Mandant::property(std::int32_t number, const QString& key) {
  enterFaultPoint(FaultPoint::MandantProperty, QStringLiteral("Property(%1,%2)").arg(number).arg(key));
  db::Recordset rs = m_company->connection().openRecordset(
      QStringLiteral("SELECT Wert FROM KHKMandanten WHERE Mandant = ? AND Eigenschaft = ? AND PartnerID = ?"),
      {Variant::fromInt16(m_number), Variant(number), Variant(key.isEmpty() ? QStringLiteral("*") : key)});
  if (rs.isEOF()) return Variant();
  const Variant value = rs.value(0);
  return value.isNull() ? Variant::null() : Variant(value.toText());
}

std::int32_t Mandant::period(const QDateTime& date) const {
  if (!date.isValid()) raise(errors::kInvalidArgument, QStringLiteral("Ungültiges Datum für die Periode"));
  return date.date().year() * 1000 + date.date().month();
}

CurrencyObject Mandant::currency(std::int32_t period) {
  db::Recordset rs = m_company->connection().openRecordset(
      QStringLiteral("SELECT TOP 1 CurrencyCode FROM ZamoMandantCurrency WHERE Mandant = ? AND FromPeriod <= ? "
                     "ORDER BY FromPeriod DESC"),
      {Variant::fromInt16(m_number), Variant(period)});
  if (rs.isEOF()) {
    raise(errors::kCurrencyNotFound,
          QStringLiteral("Mandant %1 hat keine Währung für die Periode %2").arg(m_number).arg(period));
  }
  return currencyByCode(rs.value(0).toText());
}

CurrencyObject Mandant::currencyByCode(const QString& code) {
  db::Recordset rs = m_company->connection().openRecordset(
      QStringLiteral("SELECT WKz, DezimalstellenPreis, DezimalstellenBetrag FROM KHKWaehrungen WHERE WKz = ?"),
      {Variant(code)});
  if (rs.isEOF()) raise(errors::kCurrencyNotFound, QStringLiteral("Währung '%1' nicht gefunden").arg(code));
  return CurrencyObject(rs.value(0).toText(), rs.value(1).toInt16(), rs.value(2).toInt16());
}

TaxRateObject Mandant::taxRate(std::int16_t taxCode, const QString& currencyCode, bool /*flag*/) {
  db::Recordset rs = m_company->connection().openRecordset(
      QStringLiteral("SELECT Steuersatz FROM KHKSteuertabelle WHERE Steuercode = ?"), {Variant::fromInt16(taxCode)});
  if (rs.isEOF()) raise(errors::kTaxCodeNotFound, QStringLiteral("Steuercode %1 nicht gefunden").arg(taxCode));
  return TaxRateObject(taxCode, currencyCode, rs.value(0).toDouble());
}

}  // namespace zamo::ol
