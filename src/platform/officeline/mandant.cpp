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

bool isPlainIdentifier(const QString& name) {
  static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
  return identifier.match(name).hasMatch();
}

// The highest value of column in table; 0 when the table or the column is not there, or empty.
std::int64_t highestId(db::Connection& connection, const QString& table, const QString& column) {
  const db::SqlDialect dialect = connection.sqlDialect();
  try {
    db::Recordset rs = connection.openRecordset(
        QStringLiteral("SELECT Max(%1) FROM %2").arg(dialect.quoteName(column), dialect.quoteName(table)));
    return rs.isEOF() || rs.value(0).isNull() ? 0 : rs.value(0).toInt64();
  } catch (const Error&) {
    return 0;
  }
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

  // The counter moves first: that write takes the database's write lock, so no other process
  // reads the same counter value before this transaction ends.
  const QList<Variant> key{Variant(table)};
  if (connection.execute(QStringLiteral("UPDATE ZamoIdCounters SET LastId = LastId WHERE TableName = ?"), key) == 0) {
    connection.execute(QStringLiteral("INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES (?, NULL, 0)"), key);
  }
  db::Recordset counter = connection.openRecordset(
      QStringLiteral("SELECT LastId, IdColumn FROM ZamoIdCounters WHERE TableName = ?"), key);
  const std::int64_t last = counter.value(0).toInt64();
  const QString column = counter.value(1).isBlank() ? QStringLiteral("Id") : counter.value(1).toText();

  const QString memoryKey = m_company->identity() + u'|' + table.toLower();
  std::int64_t first = std::max({last, highestId(connection, table, column), handedOut().value(memoryKey)}) + 1;
  const std::int64_t newLast = first + count - 1;
  if (newLast > std::numeric_limits<std::int32_t>::max()) zamo::errors::overflow();

  connection.execute(QStringLiteral("UPDATE ZamoIdCounters SET LastId = ? WHERE TableName = ?"),
                     {Variant(static_cast<long long>(newLast)), Variant(table)});
  if (transaction) transaction->commit();
  handedOut()[memoryKey] = newLast;
  return static_cast<std::int32_t>(first);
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
