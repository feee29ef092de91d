#include "partners/partner_hooks.h"

#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "partners/partner_support.h"

namespace zamo {
namespace {

PartnerHooks defaults() {
  PartnerHooks hooks;
  hooks.gbImportBankAccount = [](std::int32_t, const QString& account) {
    if (!orderHasBankDetails()) return true;
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Anlage der Bankverbindung nicht verfügbar, Kto: ") + account);
    return false;
  };
  return hooks;
}

}  // namespace

PartnerHooks& partnerHooks() {
  static PartnerHooks hooks = defaults();
  return hooks;
}

void resetPartnerHooks() { partnerHooks() = defaults(); }

bool gbImportBankAccount(std::int32_t addressId, const QString& account) {
  return partnerHooks().gbImportBankAccount(addressId, account);
}

bool orderHasBankDetails() {
  if (!oConvertHelper.isEmpty(orderValue(QStringLiteral("DebBankIBAN")))) return true;
  return !oConvertHelper.isEmpty(orderValue(QStringLiteral("DebBankAccount"))) &&
         !oConvertHelper.isEmpty(orderValue(QStringLiteral("DebBankCode")));
}

}  // namespace zamo
