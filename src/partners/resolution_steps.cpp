/*
 * Holds the separate steps by which a customer or supplier of an order gets an address and an
 * account: lookups on the account table, checks that empty an unsuitable shop number, and the
 * creation and update of the records. An emptied number is the signal between them, since account
 * creation takes the empty text as the request for the next free number. The `creditor` flag is
 * handed through the steps and selects the account kind, number format and log texts. The settings
 * NoNewCustomers and UpdateCustomerData are tested inside the steps, so a caller need not test
 * them first.
 */
#include "partners/resolution_steps.h"

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "partners/account_creation.h"
#include "partners/account_numbers.h"
#include "partners/account_update.h"
#include "partners/address_creation.h"
#include "partners/new_customer_notice.h"
#include "partners/partner_support.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"

namespace zamo {
namespace {

const QString kAccounts = QStringLiteral("KHKKontokorrent");

constexpr int kDebtorNumberFormat = 101;
constexpr int kCreditorNumberFormat = 102;

// The lookups take a finished condition text without parameters, so the number is put in through
// sqlText.
QString numberCondition(const QString& number) {
  return mandantCondition() + QStringLiteral(" AND Kto=") + oConvertHelper.sqlText(number);
}

// "Kunden" or "Lieferanten", as the trace lines name the number.
QString partnerWord(bool creditor) { return creditor ? QStringLiteral("Lieferanten") : QStringLiteral("Kunden"); }

// The text the lines about creditor accounts add: " (Kreditor)".
QString creditorMark(bool creditor) { return creditor ? QStringLiteral(" (Kreditor)") : QString(); }

// Accepts the ASCII digits only, whereas QChar::isDigit would also accept the digits of other
// scripts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Values of the column KtoTyp that mark accounts no single partner may own. The query in
// dropReservedNumber spells out the same two values and must change along with them.
constexpr std::int32_t kOneTimeCustomerType = 1;
constexpr std::int32_t kTemplateType = 2;
const QString kTemplateReason = QStringLiteral("ist ein Vorlagekonto");
const QString kOneTimeCustomerReason = QStringLiteral("ist das Einmalkundenkonto");

// Empties a shop number that must not stand for the partner, with the trace line that says why.
void dropNumber(QString& number, bool creditor, const QString& reason) {
  // All three texts go into a single arg call, so a "%2" inside a shop number is not mistaken for
  // a place marker. The line is written before the number is emptied, as it names it.
  WriteLogExtended(gsLogFile, QStringLiteral("%1nummer %2 %3 und wird nicht verwendet")
                                  .arg(partnerWord(creditor), number, reason));
  number.clear();
}

// Why the account row of `rs` is not the partner's own account at `addressId`; empty when it is.
QString foreignReason(const db::Recordset& rs, std::int32_t addressId, bool creditor) {
  // Column KtoArt: "K" in either letter case is a creditor account, and any other value counts as
  // a debtor account.
  const bool creditorAccount = rs.value(0).toText().compare(QLatin1String("K"), Qt::CaseInsensitive) == 0;
  // The first test that fails gives the reason: kind, then account type, then activity, then
  // address. The indexes 0 to 3 follow the column order of the select in dropForeignNumber.
  if (creditorAccount != creditor) {
    return creditor ? QStringLiteral("ist ein Debitorenkonto") : QStringLiteral("ist ein Kreditorenkonto");
  }
  const std::int32_t type = rs.value(1).toInt32();
  if (type == kTemplateType) return kTemplateReason;
  if (type == kOneTimeCustomerType) return kOneTimeCustomerReason;
  if (rs.value(2).toInt32() != -1) return QStringLiteral("ist inaktiv");
  const std::int32_t owner = rs.value(3).toInt32();
  if (owner != addressId) return QStringLiteral("gehört zu einer anderen Adresse (%1)").arg(owner);
  return QString();
}

// The number of the new account, or the empty text after the failure line.
QString newAccountNumber(const QString& shopNumber, bool creditor) {
  WriteLogExtended(gsLogFile, shopNumber.isEmpty()
                                  ? QStringLiteral("Kontokorrent neue %1nummer ermitteln").arg(partnerWord(creditor))
                                  : QStringLiteral("Kontokorrent %1nummer prüfen").arg(partnerWord(creditor)));
  // Fetched even when the shop gave a number, because the length and first character of the next
  // free number serve as the pattern for judging it.
  const QString next = gsNextKtoNo(creditor);
  if (next.isEmpty()) {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: Neue Kontonummer für Kontokorrent-Anlage%1 konnte nicht ermittelt werden")
                 .arg(creditorMark(creditor)));
    return QString();
  }
  // If the next free number is "D10235", a shop number "D1234" is one character short and "D10235"
  // is used. The query for a taken number runs only when the length fits.
  if (shopNumber.isEmpty() || shopNumber.size() != next.size() || accountNumberTaken(shopNumber)) return next;
  const QString first = next.left(1);
  // A leading digit needs no preset, so the query for the presets is skipped. `next` is not empty
  // here, so front() has a character to return.
  if (!isDigit(first.front()) && !gbPrefixInPresets(first, creditor)) return next;
  return shopNumber;
}

// The refusal of a customer or supplier that would need a new address or account.
void refuseNewPartner(bool creditor) {
  // Only the trace line differs between customers and suppliers; the notice is sent by the same
  // call.
  WriteLogExtended(
      gsLogFile, creditor ? QStringLiteral("Neuer Lieferant E-Mail senden") : QStringLiteral("Neukunde E-Mail senden"));
  gbMailNoNewCustomer();
}

}  // namespace

bool gbPrefixInPresets(const QString& prefix, bool creditor) {
  const Variant format = firstValue(QStringLiteral("Wert"), QStringLiteral("KHKMandanten"),
                                    mandantCondition() + QStringLiteral(" AND Eigenschaft=") +
                                        QString::number(creditor ? kCreditorNumberFormat : kDebtorNumberFormat) +
                                        QStringLiteral(" AND PartnerID='*'"),
                                    QStringLiteral("Eigenschaft"));
  const QString presets = oConvertHelper.paramValue(format.toText(), QStringLiteral("Presets"), QString());
  // An empty `prefix` would count as contained in any presets; newAccountNumber passes exactly one
  // character.
  return !presets.isEmpty() && presets.contains(prefix);
}

bool accountNumberTaken(const QString& number) {
  if (number.isEmpty()) return false;
  return !firstValue(QStringLiteral("Kto"), kAccounts, numberCondition(number), QStringLiteral("Kto")).isBlank();
}

// The order by KtoArt relies on "K" sorting after the value of debtor accounts: descending puts
// the creditor row first, ascending the debtor row.
std::int32_t addressOfAccount(const QString& number, bool creditor) {
  // Where a database holds a number under both kinds, the row of the kind asked for comes first.
  return firstValue(QStringLiteral("Adresse"), kAccounts, numberCondition(number),
                    creditor ? QStringLiteral("KtoArt DESC") : QStringLiteral("KtoArt"))
      .toInt32();
}

void dropReservedNumber(QString& number, bool creditor) {
  if (number.isEmpty()) return;
  // Descending order lets the template account win when a number is held both by a template and by
  // the one-time-customer account. A blank result means that no such account holds the number.
  const Variant kind = firstValue(QStringLiteral("KtoTyp"), kAccounts,
                                  numberCondition(number) + QStringLiteral(" AND KtoTyp IN (1, 2)"),
                                  QStringLiteral("KtoTyp DESC"));
  if (kind.isBlank()) return;
  dropNumber(number, creditor, kind.toInt32() == kOneTimeCustomerType ? kOneTimeCustomerReason : kTemplateReason);
}

void dropForeignNumber(QString& number, std::int32_t addressId, bool creditor) {
  if (number.isEmpty()) return;
  // A number held under both kinds is the partner's own when either row is; else the row of the
  // partner's own kind gives the reason.
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT KtoArt, KtoTyp, Aktiv, Adresse FROM ") + kAccounts + QStringLiteral(" WHERE ") +
      numberCondition(number) +
      (creditor ? QStringLiteral(" ORDER BY KtoArt DESC") : QStringLiteral(" ORDER BY KtoArt")));
  // Keeps the first reason only. For a creditor at address 7, a number held by a creditor account
  // at address 9 and also by a debtor account gives "gehört zu einer anderen Adresse (9)", since
  // the creditor row is read first.
  QString reason;
  for (; !rs.isEOF(); rs.moveNext()) {
    const QString why = foreignReason(rs, addressId, creditor);
    if (why.isEmpty()) return;
    if (reason.isEmpty()) reason = why;
  }
  // An own account has already returned from the loop, so an empty reason here means that no row
  // was found and the number stays.
  if (!reason.isEmpty()) dropNumber(number, creditor, reason);
}

std::int32_t createPartnerAddress(QString& number, bool creditor, bool prospect) {
  // The refusal comes before CreateAddress, so nothing is written for a refused partner.
  if (cfg.NoNewCustomers) {
    refuseNewPartner(creditor);
    return 0;
  }
  WriteLogExtended(gsLogFile, QStringLiteral("Adresse anlegen"));
  const std::int32_t addressId = CreateAddress(number, false, false, prospect);
  if (addressId == 0) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Adresse konnte nicht angelegt werden, bzw. nicht gefunden"));
  }
  return addressId;
}

QString createPartnerAccount(std::int32_t addressId, const QString& shopNumber, bool creditor) {
  // Determined before NoNewCustomers is tested, so when no number can be found the failure line is
  // logged and no refusal notice is sent.
  const QString number = newAccountNumber(shopNumber, creditor);
  if (number.isEmpty()) return QString();
  // Tested here as well as in createPartnerAddress, because a partner whose address is already
  // known can still lack an account.
  if (cfg.NoNewCustomers) {
    refuseNewPartner(creditor);
    return QString();
  }
  WriteLogExtended(gsLogFile, QStringLiteral("Kontokorrent anlegen") + creditorMark(creditor));
  if (!gbCreateAccount(addressId, number, creditor ? 1 : 0)) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Kontokorrent-Anlage fehlgeschlagen, Kto: ") + number);
    return QString();
  }
  WriteLog(gsLogFile, (creditor ? QStringLiteral("Neue Adresse/Kreditor angelegt, Kto: ")
                                : QStringLiteral("Neue Adresse/Debitor angelegt, Kto: ")) +
                          number);
  return number;
}

void updatePartnerAccount(const QString& number, bool creditor) {
  if (!cfg.UpdateCustomerData) return;
  WriteLogExtended(gsLogFile, QStringLiteral("Kontokorrent updaten") + creditorMark(creditor));
  gbUpdateAccount(number, creditor ? 1 : 0);
}

}  // namespace zamo
