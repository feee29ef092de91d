/*
 * Answers three accounting questions from the database of the logged-in mandant: the exchange rate
 * of a currency, the state of an open item and the balance of an account. The queries are
 * read-only and take their search values as parameters. The rate and item lookups turn an Error
 * into a neutral result, 0 or an empty text, so callers cannot tell a failure from "nothing
 * found". The balance lookup catches nothing, and its errors reach the caller.
 */
#include "erp/accounting_lookups.h"

#include "erp/erp_state.h"
#include "erp/lookup_support.h"
#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/officeline/mandant.h"
#include "platform/values/date_text.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// Mandant property 31 with the second key 13: the last period of a fiscal year.
constexpr std::int32_t kFiscalYearProperty = 31;
const QString kLastPeriodKey = QStringLiteral("13");
// Periods are numbered year * 1000 + period, so period 3 of 2024 is 2024003.
constexpr std::int32_t kPeriodsPerYearFactor = 1000;

// The number is an integer, so it can be put into the SQL text directly. The result has no leading
// or trailing blank; callers add their own " AND ".
QString mandantCondition(const ol::Mandant& mandant) {
  return QStringLiteral("Mandant=") + QString::number(mandant.number());
}

// The first row's first column of a read-only query, Empty without a row.
Variant firstValue(ol::Mandant& mandant, const QString& sql, const QList<Variant>& parameters) {
  // Forward-only is enough here because just the first row is read.
  db::Recordset rs = mandant.database().openRecordset(sql, parameters, ol::kOpenForwardOnly, ol::kLockReadOnly);
  return rs.isEOF() ? Variant() : rs.value(0);
}

// 1 January 1900 counts as no date, whatever its time of day.
bool standsForNoDate(const QDateTime& date) { return !date.isValid() || date.date() == QDate(1900, 1, 1); }

}  // namespace

// Prefers a positive rate of exactly the asked period, else takes the one of the highest period
// and logs a warning. The result is 0 when there is no row, when that newest rate is not positive,
// or on an Error.
double gnCurrencyRate(const QString& currencyCode, std::int32_t period) {
  try {
    // A static cursor, because the rows are walked to the end, counted and then read again from
    // the first.
    db::Recordset rs = loggedInMandant().database().openRecordset(
        QStringLiteral("SELECT Kurs, Periode FROM KHKWaehrungenKurse WHERE WKz=? ORDER BY Periode DESC"),
        {Variant(currencyCode)}, ol::kOpenStatic, ol::kLockReadOnly);
    for (; !rs.isEOF(); rs.moveNext()) {
      const double rate = rs.value(QStringLiteral("Kurs")).toDouble();
      if (rs.value(QStringLiteral("Periode")).toInt32() == period && rate > 0) return rate;
    }
    if (rs.recordCount() == 0) return 0;
    // The rows are sorted by Periode descending, so the first one is the newest.
    rs.moveFirst();
    const double newest = rs.value(QStringLiteral("Kurs")).toDouble();
    if (newest <= 0) return 0;
    // The log shows the reciprocal of what is returned: a stored Kurs of 0.8 is logged as 1.25,
    // but 0.8 goes to the caller. The check above keeps this division away from zero.
    WriteLog(gsLogFile, QStringLiteral("WARNUNG: Fremdwährungs-Umrechnungskurs nicht aktuell, alter Kurs '") +
                            oConvertHelper.toText(Variant(1.0 / newest)) + QStringLiteral("' aus Periode '") +
                            oConvertHelper.toText(rs.value(QStringLiteral("Periode"))) +
                            QStringLiteral("' wurde herangezogen"));
    return newest;
  } catch (const Error&) {
    return 0;
  }
}

// Goes from the posting number to account and item number, then to the item's header. Empty means
// not booked out, not found or not readable; otherwise the result is the latest payment date, or
// "ausgebucht" when there is none.
QString gsOpenItemState(std::int32_t postingNumber) {
  if (postingNumber == 0) return QString();
  ol::Mandant* mandant = nullptr;
  Variant account;
  Variant item;
  try {
    mandant = &loggedInMandant();
    db::Recordset posting = mandant->database().openRecordset(
        QStringLiteral("SELECT TOP 1 KtoKo, OPNr FROM KHKOPNebensatz WITH(ReadUncommitted) WHERE ") +
            mandantCondition(*mandant) + QStringLiteral(" AND Tan=?"),
        {Variant(postingNumber)}, ol::kOpenForwardOnly, ol::kLockReadOnly);
    if (posting.isEOF()) return QString();
    account = posting.value(QStringLiteral("KtoKo"));
    item = posting.value(QStringLiteral("OPNr"));
    const Variant bookedOut =
        firstValue(*mandant,
                   QStringLiteral("SELECT TOP 1 IstAusgebucht FROM KHKOPHauptsatz WITH(ReadUncommitted) WHERE ") +
                       mandantCondition(*mandant) + QStringLiteral(" AND KtoKo=? AND OPNr=?"),
                   {account, item});
    if (!bookedOut.toBool()) return QString();
  } catch (const Error&) {
    return QString();
  }
  // A block of its own, because the item is already known to be booked out: an Error here must
  // lead to "ausgebucht", not to the empty text of the first block.
  try {
    // The latest dated payment; ordering by the column keeps its date type on every backend.
    const Variant paid =
        firstValue(*mandant,
                   QStringLiteral("SELECT TOP 1 Buchungsdatum FROM KHKOPNebensatz WITH(ReadUncommitted) WHERE ") +
                       mandantCondition(*mandant) +
                       QStringLiteral(" AND KtoKo=? AND OPNr=? AND IstZahlung=-1 AND Buchungsdatum IS NOT NULL "
                                      "ORDER BY Buchungsdatum DESC"),
                   {account, item});
    if (!paid.isBlank()) return oConvertHelper.toText(paid);
  } catch (const Error&) {
    // As without a payment.
  }
  return QStringLiteral("ausgebucht");
}

// Sums the account's turnover over the whole fiscal year of the date, not just up to that day. A
// missing date is replaced by today in the caller's variable too, as it is passed by reference.
Currency gnAccountBalance(const QString& account, QDateTime& date) {
  if (standsForNoDate(date)) date = makeDateTime(clock().now().date());
  ol::Mandant& mandant = loggedInMandant();
  const std::int32_t firstPeriod = date.date().year() * kPeriodsPerYearFactor + 1;
  // With 12 as the mandant's last period, a date in 2024 gives the range 2024001 to 2024012.
  const std::int32_t lastPeriod =
      date.date().year() * kPeriodsPerYearFactor + oConvertHelper.toLong(mandant.property(kFiscalYearProperty, kLastPeriodKey));
  const Variant sum = firstValue(
      mandant,
      QStringLiteral("SELECT SUM(SollEW - HabenEW + SaldovortragEW) FROM KHKKontenumsatz WITH(ReadUncommitted) "
                     "WHERE Kto=? AND Periode>=? AND Periode<=?"),
      {Variant(account), Variant(firstPeriod), Variant(lastPeriod)});
  return oConvertHelper.toCurrency(sum);
}

}  // namespace zamo
