#pragma once

#include <QString>

namespace zamo {

// Template accounts and the one-time-customer account. New customers and suppliers are copied from
// a template account (KHKKontokorrent, KtoTyp 2) that the configured numbers name per country
// class of the order; in one-time-customer mode every order is booked on the Mandant's account
// with KtoTyp 1. Where several accounts qualify, the lowest account number is taken.

// The country classes of an order, which choose template accounts and number ranges.
enum class CountryClass { Domestic, EU, Other };

// The class of a country: domestic when it is empty or equals the Mandant's own country
// (gsMandantCountry) exactly, letter case counting; EU when gbIsEUCountry accepts it; else
// other. Failures of the EU lookup raise to the caller.
CountryClass countryClassOf(const QString& country);

// The setting of a country class: `eu` or `other` for those classes when set, else `base`.
const QString& settingForClass(CountryClass countryClass, const QString& base, const QString& eu, const QString& other);

// Kto of the Mandant's one-time-customer account (KtoArt 'D', KtoTyp 1); empty when there is
// none. Failures raise to the caller.
QString gsOneTimeCustomerKto();

// The template account for a new debtor (creditor false) or creditor of the current order: the
// country is the order's Country, or the Mandant's own country while no order file is loaded
// (oXMLOrders null). With OLTemplateDebNo (OLTemplateKredNo) empty, the Mandant's first template
// account of the kind whatever the country; else the number its class chooses
// (OLTemplateDebNoEU, OLTemplateDebNoOther, each falling back to the base setting), returned
// only when it is a template account of the kind. Traces its country and its lookup. Empty when
// no template qualifies, or on any failure, which it traces (extended log only, not as an error).
QString gsTemplateKto(bool creditor);

}  // namespace zamo
