#include "partners/resolution_steps.h"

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

namespace zamo {
namespace {

const QString kAccounts = QStringLiteral("KHKKontokorrent");

constexpr int kDebtorNumberFormat = 101;
constexpr int kCreditorNumberFormat = 102;

QString numberCondition(const QString& number) {
  return mandantCondition() + QStringLiteral(" AND Kto=") + oConvertHelper.sqlText(number);
}

// "Kunden" or "Lieferanten", as the trace lines name the number.
QString partnerWord(bool creditor) { return creditor ? QStringLiteral("Lieferanten") : QStringLiteral("Kunden"); }

// The text the lines about creditor accounts add: " (Kreditor)".
QString creditorMark(bool creditor) { return creditor ? QStringLiteral(" (Kreditor)") : QString(); }

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The number of the new account, or the empty text after the failure line.
QString newAccountNumber(const QString& shopNumber, bool creditor) {
  WriteLogExtended(gsLogFile, shopNumber.isEmpty()
                                  ? QStringLiteral("Kontokorrent neue %1nummer ermitteln").arg(partnerWord(creditor))
                                  : QStringLiteral("Kontokorrent %1nummer prüfen").arg(partnerWord(creditor)));
  const QString next = gsNextKtoNo(creditor);
  if (next.isEmpty()) {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: Neue Kontonummer für Kontokorrent-Anlage%1 konnte nicht ermittelt werden")
                 .arg(creditorMark(creditor)));
    return QString();
  }
  if (shopNumber.isEmpty() || shopNumber.size() != next.size() || accountNumberTaken(shopNumber)) return next;
  const QString first = next.left(1);
  if (!isDigit(first.front()) && !gbPrefixInPresets(first, creditor)) return next;
  return shopNumber;
}

// The refusal of a customer or supplier that would need a new address or account.
void refuseNewPartner(bool creditor) {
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
  return !presets.isEmpty() && presets.contains(prefix);
}

bool accountNumberTaken(const QString& number) {
  if (number.isEmpty()) return false;
  return !firstValue(QStringLiteral("Kto"), kAccounts, numberCondition(number), QStringLiteral("Kto")).isBlank();
}

std::int32_t addressOfAccount(const QString& number, bool creditor) {
  // Where a database holds a number under both kinds, the row of the kind asked for comes first.
  return firstValue(QStringLiteral("Adresse"), kAccounts, numberCondition(number),
                    creditor ? QStringLiteral("KtoArt DESC") : QStringLiteral("KtoArt"))
      .toInt32();
}

void dropTemplateNumber(QString& number, bool creditor) {
  if (number.isEmpty()) return;
  const Variant found = firstValue(QStringLiteral("Kto"), kAccounts,
                                   numberCondition(number) + QStringLiteral(" AND KtoTyp=2"), QStringLiteral("Kto"));
  if (found.isBlank()) return;
  WriteLogExtended(
      gsLogFile,
      QStringLiteral("%1nummer %2 ist ein Vorlagekonto und wird nicht verwendet").arg(partnerWord(creditor), number));
  number.clear();
}

std::int32_t createPartnerAddress(QString& number, bool creditor, bool prospect) {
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
  const QString number = newAccountNumber(shopNumber, creditor);
  if (number.isEmpty()) return QString();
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
