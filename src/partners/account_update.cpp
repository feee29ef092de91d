/*
 * Writes the order's account elements into a KHKKontokorrent row that already exists, then writes
 * the account's user-defined fields. The entry function opens the row for writing and hands it to
 * an AccountElements object, through which the fill helper sets one column after another. The
 * changes wait in the open row until its update call, so a failure while filling never gets as far
 * as saving. The address id is taken from the same row, because the user field filter needs it
 * once the row is closed.
 */
#include "partners/account_update.h"

#include "erp/lookup_support.h"
#include "erp/tax_lookups.h"
#include "erp/user_fields.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "partners/account_elements.h"
#include "partners/partner_support.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// Changes only the open row and saves nothing itself. An error raised by one of the calls passes
// to gbUpdateAccount, which then skips the update.
void fillUpdatedElements(AccountElements& account) {
  const QString matchcode = orderValue(QStringLiteral("Matchcode"));
  if (!matchcode.isEmpty()) account.set(QStringLiteral("Matchcode"), Variant(cutText(matchcode, 50)));
  account.invoiceDebtor();
  account.text(QStringLiteral("InvoiceGroup"), QStringLiteral("Rechnungskreis"), 10);
  account.text(QStringLiteral("RefNo"), QStringLiteral("Referenznummer"), 20);
  account.creditLimit();
  account.integer(QStringLiteral("SummaryAccount"), QStringLiteral("Sammelkto"));
  account.priceList(true);
  account.priceIsGross();
  account.reminder();
  account.costCentre(QStringLiteral("CostCentre"), QStringLiteral("Kostenstelle"), QStringLiteral("Kostenstelle"));
  account.costCentre(QStringLiteral("CostObjective"), QStringLiteral("Kostentraeger"), QStringLiteral("Kostenträger"));
  account.text(QStringLiteral("Tour"), QStringLiteral("Tour"), 0);
  account.text(QStringLiteral("FormVariant"), QStringLiteral("Formularvariante"), 0);
  account.currency(QStringLiteral("Discount"), QStringLiteral("Rabattsatz"));
  account.integer(QStringLiteral("RevenueCode"), QStringLiteral("Erloescode"));
  account.text(QStringLiteral("IntraBusinessType"), QStringLiteral("Geschaeftsart"), 0);
  account.text(QStringLiteral("IntraTrafficType"), QStringLiteral("Verkehrszweig"), 0);
  account.paymentCondition();
  account.groupCode(QStringLiteral("CarrierCode"), QStringLiteral("Versand"), 40008);
  account.groupCode(QStringLiteral("DeliveryCode"), QStringLiteral("Lieferbedingung"), 40011);
  if (!account.creditor()) account.representative();
  account.analysisFlag();
  account.group(QStringLiteral("Neue ") + account.prefix() + QStringLiteral("-gruppe wurde angelegt: "));

  const QString vatId = orderValue(QStringLiteral("EUUstID"));
  if (!vatId.isEmpty()) account.set(QStringLiteral("EUUStID"), Variant(cutText(vatId, 15)));
  const QString country = orderValue(QStringLiteral("Country"));
  // The check works on its own copy, so the code stored below is cut from the order's text even if
  // the check changes its argument.
  QString euCountry = country;
  if (gbIsEUCountry(euCountry)) {
    const QString code = cutText(country, 2);
    // EU VAT numbers use "EL" for Greece where the ISO country code is "GR"; a country such as
    // "AT" is stored as it stands.
    account.set(QStringLiteral("EULand"), Variant(code == QLatin1String("GR") ? QStringLiteral("EL") : code));
  }

  const QString active = account.element(QStringLiteral("Aktiv"));
  // The column holds true as -1, the value address recognition searches for, so "1" must not be
  // stored as 1.
  if (active == QLatin1String("0")) {
    account.set(QStringLiteral("Aktiv"), Variant::fromInt16(0));
  } else if (active == QLatin1String("1") || active == QLatin1String("-1")) {
    account.set(QStringLiteral("Aktiv"), Variant::fromInt16(-1));
  }
}

}  // namespace

bool gbUpdateAccount(const QString& accountNumber, std::int16_t creditor) {
  const bool isCreditor = creditor != 0;
  try {
    // Without the stand-in's unique index a number may stand for a debtor and a creditor: the row
    // of the kind asked for comes first.
    db::Recordset row = mandantDatabase().openRecordset(
        QStringLiteral("SELECT * FROM KHKKontokorrent WHERE ") + mandantCondition() +
            QStringLiteral(" AND Kto=? ORDER BY KtoArt") + (isCreditor ? QStringLiteral(" DESC") : QString()),
        {Variant(accountNumber)}, ol::kOpenDynamic, ol::kLockOptimistic);
    // Only the first row counts. KtoArt "D" sorts before "K", so ascending order prefers the
    // debtor and DESC the creditor; if only the other kind holds the number, its row is the one
    // updated.
    if (row.isEOF()) {
      row.close();
      return false;
    }
    const std::int32_t addressId = row.value(QStringLiteral("Adresse")).toInt32();
    AccountElements account(row, nullptr, isCreditor);
    fillUpdatedElements(account);
    row.update();
    row.close();

    // The temporary object does its work while it is constructed, so it needs no name. It runs
    // after the row has been saved and closed.
    UserFieldsClass(QStringLiteral("Kontokorrent"), QStringLiteral("KHKKontokorrent"),
                    accountUserFieldFilter(addressId, accountNumber));
    WriteLog(gsLogFile, QStringLiteral("Adressenupdate XML, Kontokorrentdaten wurden aktualisiert: ") + accountNumber);
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace zamo
