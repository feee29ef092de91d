#include "platform/officeline/mandant.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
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
QHash<QString, QString>& knownColumns() {
  static QHash<QString, QString> columns;
  return columns;
}

// Whether idColumnOf found the table's counter row (and so knows its column).
bool hasKnownCounter(const QString& memoryKey) { return knownColumns().contains(memoryKey); }

QString idColumnOf(db::Connection& connection, const QString& table, const QString& memoryKey) {
  QHash<QString, QString>& columns = knownColumns();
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

std::int32_t Mandant::nextId(const QString& table, int count) { return nextIds({{table, count}}).front(); }

namespace {

// Moves the counter of one table on by count in the open transaction and gives its new last id.
// The write comes first and takes the database's write lock, so no other process reads the same
// counter value before the transaction ends. A table or column that is not there holds no id; a
// table without a counter row gets one.
std::int64_t moveOneCounter(db::Connection& connection, const QString& table, const QString& column, int count) {
  const QList<Variant> key{Variant(table)};
  const QString pastHighest = QStringLiteral(
      "UPDATE ZamoIdCounters SET LastId = (SELECT CASE WHEN IsNull(Max(%1), 0) > ZamoIdCounters.LastId THEN "
      "Max(%1) ELSE ZamoIdCounters.LastId END FROM %2) + ? WHERE TableName = ?")
                                  .arg(connection.sqlDialect().quoteName(column), connection.sqlDialect().quoteName(table));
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
  return connection.openRecordset(QStringLiteral("SELECT LastId FROM ZamoIdCounters WHERE TableName = ?"), key)
      .value(0)
      .toInt64();
}

// Moves the counters of several tables, each with its counter row and id column known, in one
// write, and gives the new last id per table (letter case ignored). On SQLite the write returns
// them; elsewhere one read follows. Raises when a table or column is not there (the write then
// changed nothing) and leaves out a table whose counter row went missing meanwhile.
QHash<QString, std::int64_t> moveCounters(db::Connection& connection, const QList<IdRequest>& requests,
                                          const QStringList& columns) {
  const db::SqlDialect dialect = connection.sqlDialect();
  QStringList cases;
  QStringList marks;
  QList<Variant> parameters;
  QList<Variant> names;
  for (qsizetype i = 0; i < requests.size(); ++i) {
    cases << QStringLiteral("WHEN TableName = ? THEN (SELECT CASE WHEN IsNull(Max(%1), 0) > ZamoIdCounters.LastId "
                            "THEN Max(%1) ELSE ZamoIdCounters.LastId END FROM %2) + ?")
                 .arg(dialect.quoteName(columns[i]), dialect.quoteName(requests[i].table));
    parameters << Variant(requests[i].table) << Variant(requests[i].count);
    marks << QStringLiteral("?");
    names << Variant(requests[i].table);
  }
  const QString update = QStringLiteral("UPDATE ZamoIdCounters SET LastId = CASE %1 ELSE LastId END WHERE TableName IN (%2)")
                             .arg(cases.join(u' '), marks.join(QStringLiteral(", ")));
  db::Recordset moved;
  if (connection.returnsWrittenRows()) {
    moved = connection.openRecordset(update + QStringLiteral(" RETURNING TableName, LastId"), parameters + names);
  } else {
    connection.execute(update, parameters + names);
    moved = connection.openRecordset(
        QStringLiteral("SELECT TableName, LastId FROM ZamoIdCounters WHERE TableName IN (%1)").arg(marks.join(QStringLiteral(", "))),
        names);
  }
  QHash<QString, std::int64_t> last;
  for (; !moved.isEOF(); moved.moveNext()) last.insert(moved.value(0).toText().toLower(), moved.value(1).toInt64());
  return last;
}

}  // namespace

QList<std::int32_t> Mandant::nextIds(const QList<IdRequest>& requests) {
  QSet<QString> seen;
  for (const IdRequest& request : requests) {
    if (!isPlainIdentifier(request.table)) {
      raise(errors::kInvalidArgument, QStringLiteral("Ungültiger Tabellenname: '%1'").arg(request.table));
    }
    if (request.count < 1) raise(errors::kInvalidArgument, QStringLiteral("Ungültige Anzahl: %1").arg(request.count));
    if (seen.contains(request.table.toLower())) {
      raise(errors::kInvalidArgument, QStringLiteral("Tabelle doppelt angefordert: '%1'").arg(request.table));
    }
    seen.insert(request.table.toLower());
  }
  if (requests.isEmpty()) return {};
  db::Connection& connection = m_company->connection();
  std::optional<db::TransactionGuard> transaction;
  if (!connection.inTransaction()) transaction.emplace(connection);

  QStringList keys;
  QStringList columns;
  QList<IdRequest> together;  // counter row and id column known: moved in one write
  QStringList togetherColumns;
  for (const IdRequest& request : requests) {
    keys << m_company->identity() + u'|' + request.table.toLower();
    columns << idColumnOf(connection, request.table, keys.back());
    if (hasKnownCounter(keys.back())) {
      together << request;
      togetherColumns << columns.back();
    }
  }
  QHash<QString, std::int64_t> moved;
  if (!together.isEmpty()) {
    try {
      moved = moveCounters(connection, together, togetherColumns);
    } catch (const Error&) {
      moved.clear();  // a table or column is not there: each counter goes its own way below
    }
  }

  QList<std::int64_t> lasts;
  for (qsizetype i = 0; i < requests.size(); ++i) {
    const IdRequest& request = requests[i];
    const auto found = moved.constFind(request.table.toLower());
    std::int64_t newLast =
        found != moved.constEnd() ? *found : moveOneCounter(connection, request.table, columns[i], request.count);
    // A counter rolled back with a caller's transaction lies below ids handed out already.
    const std::int64_t handed = handedOut().value(keys[i]);
    if (newLast - request.count < handed) {
      newLast = handed + request.count;
      connection.execute(QStringLiteral("UPDATE ZamoIdCounters SET LastId = ? WHERE TableName = ?"),
                         {Variant(static_cast<long long>(newLast)), Variant(request.table)});
    }
    if (newLast > std::numeric_limits<std::int32_t>::max()) {
      if (transaction) transaction.reset();
      zamo::errors::overflow();
    }
    lasts << newLast;
  }
  if (transaction) transaction->commit();
  QList<std::int32_t> firsts;
  for (qsizetype i = 0; i < requests.size(); ++i) {
    handedOut()[keys[i]] = lasts[i];
    firsts << static_cast<std::int32_t>(lasts[i] - requests[i].count + 1);
  }
  return firsts;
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
