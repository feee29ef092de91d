#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace zamo {

// What the customer and supplier resolution needs from pieces that are not built yet. Each
// member is callable; reset per test.
struct PartnerHooks {
  // Records the bank details (the DebBank elements) of the current order for the address
  // `addressId` and the customer account `account` (a prospect's "Interessent;" result included).
  // True when done or nothing was to be done. The default writes nothing: it returns true for an
  // order without bank details (orderHasBankDetails is false), and otherwise logs "FEHLER: Anlage
  // der Bankverbindung nicht verfügbar, Kto: " with the account and returns false.
  std::function<bool(std::int32_t addressId, const QString& account)> gbImportBankAccount;
};

// The installed hooks.
PartnerHooks& partnerHooks();

// Puts the defaults back.
void resetPartnerHooks();

// Calls the installed hook.
bool gbImportBankAccount(std::int32_t addressId, const QString& account);

// Whether the current order carries bank details to record: an IBAN (DebBankIBAN), or both a
// bank account number (DebBankAccount) and a bank code (DebBankCode). Never raises.
bool orderHasBankDetails();

}  // namespace zamo
