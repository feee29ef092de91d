/*
 * Builds one new KHKKontokorrent row for an address from three sources: fixed values, the elements
 * of the current order and the template account of the same kind. gbCreateAccount reads the
 * template, adds a row with its key columns and lends both record sets to an AccountElements
 * object, through which fillElements and taxationAndEuData set the remaining columns. The row is
 * stored by update() once every rule has run, and the user-defined fields follow because they are
 * selected by the account's address and number. An Error on the way ends in a false result.
 */
#include "partners/account_creation.h"

#include "erp/lookup_support.h"
#include "erp/tax_lookups.h"
#include "erp/user_fields.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "partners/account_elements.h"
#include "partners/partner_support.h"
#include "partners/template_accounts.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

using Absent = AccountElements::Absent;

// The template query and the new row both take their KtoArt from here, so a debtor ("D") is built
// on a debtor template and a creditor ("K") on a creditor template.
QString kindOf(bool creditor) { return creditor ? QStringLiteral("K") : QStringLiteral("D"); }

// Taxation from the element, else from the country; then the EU country and VAT id.
void taxationAndEuData(AccountElements& account) {
  const QString taxation = account.element(QStringLiteral("Taxation"));
  const QString country = orderValue(QStringLiteral("Country"));
  const QString vatId = orderValue(QStringLiteral("EUUstID"));
  if (taxation.isEmpty()) {
    // The template's taxation is read on this path alone and handed over as the fallback value.
    // templateValue needs a template row, so this function fits creation but not an update.
    const std::int16_t templateTaxation = oConvertHelper.toInt(account.templateValue(QStringLiteral("Besteuerung")));
    account.set(QStringLiteral("Besteuerung"),
                Variant::fromInt16(gnTaxationByCountry(country, vatId, templateTaxation)));
  } else {
    // A given taxation is not compared with the country; the log line below records that the
    // automatic choice was bypassed.
    account.set(QStringLiteral("Besteuerung"), Variant::fromInt16(oConvertHelper.toInt(Variant(taxation))));
    WriteLog(gsLogFile, QStringLiteral("WARNUNG: manuelle Besteuerung für Kontokorrent-Satz angegeben: ") + taxation);
  }

  // The test gets its own copy, so `country` stays as the order gave it for the code and the
  // warning below.
  QString euCountry = country;
  if (gbIsEUCountry(euCountry)) {
    const QString code = cutText(country, 2);
    // VAT ids use EL for Greece, where the country code is GR: "GR" is stored as "EL", while "FR"
    // stays "FR".
    account.set(QStringLiteral("EULand"), Variant(code == QLatin1String("GR") ? QStringLiteral("EL") : code));
    if (!vatId.isEmpty()) account.set(QStringLiteral("EUUStID"), Variant(cutText(vatId, 15)));
  } else if (!vatId.isEmpty()) {
    // EULand stays unset on this path. With neither an EU country nor a VAT id, both columns are
    // left as addNew() made them.
    account.set(QStringLiteral("EUUStID"), Variant(cutText(vatId, 15)));
    WriteLog(gsLogFile, QStringLiteral("WARNUNG: ") + country +
                            QStringLiteral(" ist kein EU-Land, dennoch wurde eine EUUstID: ") + vatId +
                            QStringLiteral(" angegeben und importiert"));
  }
}

void fillElements(AccountElements& account) {
  const QString currency = account.element(QStringLiteral("Currency"));
  if (currency.isEmpty()) {
    account.keep(QStringLiteral("Wkz"));
  } else {
    // A plain cut without trimming: "EURO" becomes "EUR", and a leading blank would count as one
    // of the three characters.
    account.set(QStringLiteral("Wkz"), Variant(currency.left(3)));
  }
  account.integer(QStringLiteral("SummaryAccount"), QStringLiteral("Sammelkto"));
  account.keep(QStringLiteral("Bebuchbarkeit"));
  account.set(QStringLiteral("EUDreiecksgeschaeft"), Variant::fromInt16(0));
  account.creditLimit();
  account.reminder();
  account.keep(QStringLiteral("Zahlungsverkehr"));
  account.keep(QStringLiteral("Zahlungsavis"));
  account.keep(QStringLiteral("GegenKto"));
  account.text(QStringLiteral("IntraBusinessType"), QStringLiteral("Geschaeftsart"), 0);
  account.text(QStringLiteral("IntraTrafficType"), QStringLiteral("Verkehrszweig"), 0);
  account.costCentre(QStringLiteral("CostCentre"), QStringLiteral("Kostenstelle"), QStringLiteral("Kostenstelle"));
  account.costCentre(QStringLiteral("CostObjective"), QStringLiteral("Kostentraeger"), QStringLiteral("Kostenträger"));
  account.text(QStringLiteral("Tour"), QStringLiteral("Tour"), 0);
  account.text(QStringLiteral("InvoiceGroup"), QStringLiteral("Rechnungskreis"), 10);
  account.text(QStringLiteral("FormVariant"), QStringLiteral("Formularvariante"), 0);
  account.analysisFlag();
  // With Absent::Skip the template's own reference number is not copied to the new account; VatNo
  // below is treated the same way.
  account.text(QStringLiteral("RefNo"), QStringLiteral("Referenznummer"), 20, Absent::Skip);
  // With false, an unknown price list falls back to the template's without a log line.
  account.priceList(false);
  account.integer(QStringLiteral("RevenueCode"), QStringLiteral("Erloescode"));
  account.priceIsGross();
  account.text(QStringLiteral("DiscountList"), QStringLiteral("Rabattliste"), 0);
  account.currency(QStringLiteral("Discount"), QStringLiteral("Rabattsatz"));
  account.text(QStringLiteral("DiscountGroup"), QStringLiteral("Rabattgruppe"), 0);
  account.keep(QStringLiteral("Teillieferungen"));
  account.keep(QStringLiteral("Provisionsfaehig"));
  taxationAndEuData(account);
  account.text(QStringLiteral("VatNo"), QStringLiteral("KundenSteuerNr"), 20, Absent::Skip);
  account.paymentCondition();
  // The number is the group type under which the code must exist. A code known only under another
  // type counts as unknown, and the template's value is used.
  account.groupCode(QStringLiteral("CarrierCode"), QStringLiteral("Versand"), 40008);
  account.groupCode(QStringLiteral("DeliveryCode"), QStringLiteral("Lieferbedingung"), 40011);
  account.representative();
  account.group(account.creditor() ? QStringLiteral("Neue Lieferantengruppe wurde angelegt: ")
                                   : QStringLiteral("Neue Kundengruppe wurde angelegt: "));
  // The invoice recipient is looked up among the debtor accounts, so creditors skip this rule.
  if (!account.creditor()) account.invoiceDebtor();
  account.set(QStringLiteral("IstGesperrt"), Variant::fromInt16(0));
  const QString active = account.element(QStringLiteral("Aktiv"));
  // Only the exact text "0" makes the account inactive; a missing element, "1" or "00" all give
  // -1.
  account.set(QStringLiteral("Aktiv"), Variant::fromInt16(active == QLatin1String("0") ? 0 : -1));
}

}  // namespace

bool gbCreateAccount(std::int32_t addressId, const QString& accountNumber, std::int16_t creditor) {
  const bool isCreditor = creditor != 0;
  try {
    ol::Mandant& mandant = loggedInMandant();
    ol::OLDatabase& database = mandant.database();
    const QString templateAccount = gsTemplateKto(isCreditor);
    // An empty result is not tested here. The first value copied from the template then raises,
    // which happens before update(), so no account row is stored.
    db::Recordset templateRow = database.openRecordset(
        QStringLiteral("SELECT * FROM KHKKontokorrent WHERE ") + mandantCondition() +
            QStringLiteral(" AND KtoArt=? AND Kto=?"),
        {Variant(kindOf(isCreditor)), Variant(templateAccount)}, ol::kOpenStatic, ol::kLockReadOnly);

    // Opened for the new row only: the Mandant lets the account index serve the empty read.
    db::Recordset row = database.openRecordset(
        QStringLiteral("SELECT * FROM KHKKontokorrent WHERE ") + mandantCondition() + QStringLiteral(" AND Adresse=0"),
        ol::kOpenDynamic, ol::kLockOptimistic);
    row.addNew();
    row[QStringLiteral("Mandant")] = Variant::fromInt16(mandant.number());
    row[QStringLiteral("Adresse")] = Variant(static_cast<int>(addressId));
    row[QStringLiteral("Kto")] = Variant(accountNumber);
    const Variant matchcode =
        database.singleValue(QStringLiteral("Matchcode"), QStringLiteral("KHKAdressen"),
                             mandantCondition() + QStringLiteral(" AND Adresse=") + QString::number(addressId));
    row[QStringLiteral("Matchcode")] = Variant(cutText(matchcode.toText(), 50));
    row[QStringLiteral("KtoTyp")] = Variant::fromInt16(0);
    row[QStringLiteral("KtoArt")] = Variant(kindOf(isCreditor));

    // Passing the template row selects creation, where keep() copies its values. The object refers
    // to both record sets without owning them, so they are closed only after the last rule has
    // run.
    AccountElements account(row, &templateRow, isCreditor);
    fillElements(account);
    // This must come before UserFieldsClass, whose filter finds the account by the address and
    // number stored here.
    row.update();
    row.close();
    templateRow.close();

    UserFieldsClass(QStringLiteral("Kontokorrent"), QStringLiteral("KHKKontokorrent"),
                    accountUserFieldFilter(addressId, accountNumber));
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace zamo
