#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// Tax codes, taxation kinds and tax rates, answered from the ERP's own tax tables through the
// database object of oMandant. Nothing here writes.
//
// Country codes: "GR" is read as "EL" wherever a country is looked up in the delivery thresholds
// (KHKLieferschwellen) or the tax classes (KHKSteuerklassen); the functions that take a country
// by reference say when they rewrite the caller's variable. Dates are texts ("dd.mm.yyyy" or any
// text the date helper reads); an empty date means today, written back as "dd.mm.yyyy" where the
// date is taken by reference.
//
// Functions said to let failures reach the caller raise zamo::Error (error 91 while not logged in,
// a database error otherwise); the others state what they give instead.

// The Mandant's own delivery country: LieferLand of the address that the Mandant's address link
// (Kategorie 1, Verweis "Mandant") names. Empty when there is none or on any failure.
QString gsMandantCountry();

// Whether the current Mandant has a delivery-threshold row for the country (an EU country).
// "GR" in `country` becomes "EL" first. False for an empty country, without a query. Failures
// reach the caller.
bool gbIsEUCountry(QString& country);

// The tax class of an article of the current Mandant; 0 when the article is missing. Failures
// reach the caller.
std::int16_t SteuerklasseArtikel(const QString& article);

// Whether the ERP's tax table has the columns of the 2021 VAT update (ErneutVerwenden,
// ErneutGueltigAb). Probes on every call and traces the answer; never raises.
bool gbTaxUpdate2021();

// The tax code of a tax class for a country key (a country code or "*", "*E", "*O", "*X") that
// is valid on `date`. "GR" in `countryKey` becomes "EL". A code valid only from a later date gives
// the code it replaces (AltBuchenAuf); with the 2021 update, the replaced code again from its
// ErneutGueltigAb on when it is flagged ErneutVerwenden. A class without a row for the key gives 0.
// On any failure (a date that is no date among them) logs "FEHLER: SteuercodeGueltig (" with the
// error number, "/" and the description, unlisted, and gives 0.
std::int16_t SteuercodeGueltig(std::int16_t taxClass, QString& countryKey, const QString& date);

// The tax code of an article line delivered to `country` on `date`. `taxClass` receives the
// article's class; an empty `date` becomes today. The key is "*" for the Mandant's own country or
// an empty one; for an EU country (whose "GR" becomes "EL" in `country`) "*E" with a VAT id, the
// country itself without one when its threshold is exceeded, else "*O"; for any other country
// "*X" when the template account for other countries has a taxation other than 0, else the result
// is 0 (no tax code). Failures of the lookups reach the caller.
std::int16_t SteuercodeArtikel(const QString& article, QString& country, const QString& vatId, std::int16_t& taxClass,
                               QString& date);

// The tax code of a surcharge line: the key is the short name of the taxation kind
// `taxationType`; for "*O" it becomes the country ("GR" read as "EL"; `country` is not changed)
// when Mandant property 121 is -1 or the country's delivery threshold is exceeded. `taxClass`
// receives the article's class; an empty `date` becomes today. On any failure logs
// "FEHLER: SteuercodeZuschlag (" with the error number, "/" and the description, unlisted, and
// gives 0.
std::int16_t SteuercodeZuschlag(std::int16_t taxationType, const QString& article, const QString& country,
                                std::int16_t& taxClass, QString& date);

// The rate in percent of a tax code now; for a code that applies only from a later date, the
// rate of the code it replaces when that is above 0. 0 when the code is missing or on any failure.
double gnTaxRate(std::int16_t code);

// Whether the account's prices are gross (Preiskennzeichen -1). False for a missing account.
// Failures reach the caller.
bool gbKtoPriceIsGross(const QString& account);

// The taxation (Besteuerung) of the template debtor account for other countries
// (OLTemplateDebNoOther, KtoTyp 2). 0 when that setting is empty, the account is missing, or on
// any failure.
std::int16_t gnOtherTemplateTaxation();

// The taxation value of a customer or supplier by country: 1 for the Mandant's own country or an
// empty one; for an EU country 2 with a VAT id and 3 without; otherwise 5 when `reference` is 5,
// else 0. "GR" counts as "EL"; `country` is not changed. Failures of the EU lookup reach the
// caller.
std::int16_t gnTaxationByCountry(const QString& country, const QString& vatId, std::int16_t reference);

// The name of a taxation value: "Steuerfrei" for 0, else the Bezeichnung of that taxation kind
// (empty when missing). Failures reach the caller.
QString gsTaxationName(std::int16_t value);

}  // namespace zamo
