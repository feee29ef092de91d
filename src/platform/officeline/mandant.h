#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/officeline/currency_object.h"
#include "platform/officeline/ol_database.h"
#include "platform/officeline/tax_rate_object.h"
#include "platform/values/variant.h"

namespace zamo::ol {

// The ERP's Mandant object: one company (Mandant number) of a company database, as a session
// hands it out. Every company table read through it is filtered by number() by its callers.
// It shares its database objects with the session that made it; they stay usable as long as the
// Mandant object lives, also after the session was closed.
//
// Periods are year * 1000 + month: 2024003 is March 2024 (a fiscal year of twelve periods, the
// calendar year).
// One table's share of Mandant::nextIds.
struct IdRequest {
  QString table;
  int count = 1;
};

class Mandant {
 public:
  Mandant(std::int16_t number, std::shared_ptr<OLDatabase> company, std::shared_ptr<OLDatabase> system);

  std::int16_t number() const { return m_number; }
  // The company database.
  OLDatabase& database() { return *m_company; }
  // The ERP's system database (users, Mandants and the system-wide directories).
  OLDatabase& systemDatabase() { return *m_system; }

  // The first of `count` consecutive ids for new rows of table that no row holds and that no
  // earlier call handed out, in this or another process. A counter per table in ZamoIdCounters
  // is moved on in a write transaction of its own (or within the caller's open transaction, in
  // which case this process still never hands the ids out again after a rollback); a new id never
  // falls below the table's highest id + 1 (the counter's IdColumn, else "Id", where the table has
  // it). A table name that is no plain identifier or a count below 1 raises
  // errors::kInvalidArgument; ids beyond the 32-bit range raise error 6 (overflow).
  std::int32_t nextId(const QString& table, int count = 1);
  // The first id of each request's block, in the order asked, drawn as nextId would draw them
  // one after the other but in one write where each table's counter is known already (on SQLite a
  // single statement). The same table twice raises errors::kInvalidArgument, as nextId's refusals
  // do; nothing is drawn then.
  QList<std::int32_t> nextIds(const QList<IdRequest>& requests);

  // A Mandant setting: Wert of the KHKMandanten row of this Mandant with that Eigenschaft and
  // PartnerID = key (properties without a second key are stored under "*"), as text. Empty when
  // there is no such row, Null when Wert is NULL.
  Variant property(std::int32_t number, const QString& key = QStringLiteral("*"));

  // The period of a date: year * 1000 + month. An invalid date raises errors::kInvalidArgument.
  std::int32_t period(const QDateTime& date) const;

  // The Mandant's own currency in a period (ZamoMandantCurrency: the row with the highest
  // FromPeriod not after the period). Raises errors::kCurrencyNotFound when there is none.
  CurrencyObject currency(std::int32_t period);
  // The currency with that code (KHKWaehrungen, ignoring letter case); errors::kCurrencyNotFound
  // when there is none.
  CurrencyObject currencyByCode(const QString& code);

  // The tax rate object of a tax code for a currency (KHKSteuertabelle). The flag is the ERP's
  // further argument. Raises errors::kTaxCodeNotFound when the code has no row.
  TaxRateObject taxRate(std::int16_t taxCode, const QString& currencyCode, bool flag = true);

 private:
  std::int16_t m_number;
  std::shared_ptr<OLDatabase> m_company;
  std::shared_ptr<OLDatabase> m_system;
};

}  // namespace zamo::ol
