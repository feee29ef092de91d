#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "platform/values/currency.h"

namespace zamo {

// Figures of the ERP's accounting: exchange rates, the paid state of a document's open item and
// the balance of an account. Periods are year * 1000 + period number within the year.

// The exchange rate of a foreign currency (KHKWaehrungenKurse, shared by all Mandants) for a
// period: the rate stored for that period when above 0; else the rate of the newest period when
// above 0, with the warning "WARNUNG: Fremdwährungs-Umrechnungskurs nicht aktuell, alter Kurs '"
// + 1/rate + "' aus Periode '" + period + "' wurde herangezogen" (logged and listed); else 0.
// Any failure gives 0 without a line.
double gnCurrencyRate(const QString& currencyCode, std::int32_t period);

// The paid state of the open item that a financial posting number (a document's FibuTAN) belongs
// to, in the current Mandant: "" for posting 0, an unknown posting, or an item not booked out;
// for a booked-out item the date of its latest payment as the conversion helper writes it
// ("dd.mm.yyyy" for a date without time), or "ausgebucht"
// when it has no dated payment. Reads uncommitted. A failure while finding the item gives "",
// one while reading its payments "ausgebucht"; nothing is logged.
QString gsOpenItemState(std::int32_t postingNumber);

// The balance (SollEW - HabenEW + SaldovortragEW) of an account over the fiscal year of `date`:
// the turnover periods year * 1000 + 1 to year * 1000 + N, N being Mandant property 31 with the
// second key 13 (the last period of a fiscal year). The date 1 January 1900 (any time of day)
// and an invalid date stand for no date: it is replaced by today (midnight), which the caller's
// variable receives. 0 without turnover rows. Reads
// uncommitted; the turnover table has no Mandant column. Failures raise zamo::Error to the caller
// (error 91 while not logged in).
Currency gnAccountBalance(const QString& account, QDateTime& date);

}  // namespace zamo
