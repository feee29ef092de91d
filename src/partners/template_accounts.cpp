/*
 * Chooses the accounts that new customers and suppliers are copied from, and finds the
 * one-time-customer account. For a template, the order's country is turned into a country class,
 * the class selects one of the configured numbers, and a query on KHKKontokorrent confirms that
 * this number is a template of the wanted kind. The settings and the loaded order are read from
 * shared program state at each call.
 */
#include "partners/template_accounts.h"

#include "erp/tax_lookups.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "partners/partner_support.h"
#include "platform/values/error.h"
#include "transfer/order_reader_state.h"

namespace zamo {
namespace {

const QString kAccounts = QStringLiteral("KHKKontokorrent");

// The template's filter as the trace lines show it: the account kind and KtoTyp 2.
QString templateCondition(bool creditor) {
  return mandantCondition() + (creditor ? QStringLiteral(" AND KtoArt='K'") : QStringLiteral(" AND KtoArt='D'")) +
         QStringLiteral(" AND KtoTyp=2");
}

}  // namespace

CountryClass countryClassOf(const QString& country) {
  // The comparison is exact: with a Mandant country of "DE", an order with "de" is not domestic
  // and goes on to the EU lookup.
  if (country.isEmpty() || country == gsMandantCountry()) return CountryClass::Domestic;
  QString euCountry = country;
  return gbIsEUCountry(euCountry) ? CountryClass::EU : CountryClass::Other;
}

// The result refers to one of the three arguments instead of a copy, so they must outlive its use.
// The cfg members passed below do; a temporary text would not.
const QString& settingForClass(CountryClass countryClass, const QString& base, const QString& eu,
                               const QString& other) {
  if (countryClass == CountryClass::EU && !eu.isEmpty()) return eu;
  if (countryClass == CountryClass::Other && !other.isEmpty()) return other;
  return base;
}

QString gsOneTimeCustomerKto() {
  return firstValue(QStringLiteral("Kto"), kAccounts,
                    mandantCondition() + QStringLiteral(" AND KtoArt='D' AND KtoTyp=1"), QStringLiteral("Kto"))
      .toText();
}

QString gsTemplateKto(bool creditor) {
  const QString kind = creditor ? QStringLiteral("Kred") : QStringLiteral("Deb");
  try {
    const QString country = oXMLOrders ? orderValue(QStringLiteral("Country")) : gsMandantCountry();
    WriteLogExtended(gsLogFile, QStringLiteral("gsTemplateKto - Ermittle Land:") + country);

    const QString& base = creditor ? cfg.OLTemplateKredNo : cfg.OLTemplateDebNo;
    QString condition = templateCondition(creditor);
    QString templateKto;
    // Without a base number the EU and other settings are not consulted at all, even when they are
    // filled.
    if (base.isEmpty()) {
      templateKto = firstValue(QStringLiteral("Kto"), kAccounts, condition, QStringLiteral("Kto")).toText();
      // Both %1 are filled before the account and the condition are appended, so a percent sign in
      // those texts is left as it is.
      WriteLogExtended(gsLogFile, QStringLiteral("gsTemplateKto(%1) - OLTemplate%1No-Eintrag in ZAMO.INI fehlt, "
                                                 "ermittle Default-Vorlage:")
                                          .arg(kind) +
                                      templateKto + QStringLiteral(" (WHERE-Clause:") + condition + u')');
    } else {
      // For an EU order, OLTemplateKredNoEU is taken when set; when it is empty, OLTemplateKredNo
      // stands in.
      const QString& chosen =
          creditor ? settingForClass(countryClassOf(country), base, cfg.OLTemplateKredNoEU, cfg.OLTemplateKredNoOther)
                   : settingForClass(countryClassOf(country), base, cfg.OLTemplateDebNoEU, cfg.OLTemplateDebNoOther);
      // The number is added to the template filter instead of replacing it, so a configured number
      // that belongs to an ordinary account finds nothing. There is no second attempt with the
      // base number.
      condition += QStringLiteral(" AND Kto=") + oConvertHelper.sqlText(chosen);
      templateKto = firstValue(QStringLiteral("Kto"), kAccounts, condition, QStringLiteral("Kto")).toText();
      WriteLogExtended(gsLogFile, QStringLiteral("gsTemplateKto(%1):").arg(kind) + templateKto +
                                      QStringLiteral(" (WHERE-Clause:") + condition + u')');
    }
    return templateKto;
  } catch (const Error& error) {
    // The caller cannot tell this empty result from a missing template: gsImportSupplier then
    // reports the configured number as not present or not a template.
    WriteLogExtended(gsLogFile, QStringLiteral("Fehler gsTemplateKto(%1) - Ermittlung Vorlage-%2: ")
                                        .arg(kind, creditor ? QStringLiteral("Kreditorennummer")
                                                            : QStringLiteral("Debitorennummer")) +
                                    QString::number(error.number()) + u'/' + error.description());
    return QString();
  }
}

}  // namespace zamo
