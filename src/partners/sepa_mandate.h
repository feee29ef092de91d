#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// The SEPA direct-debit mandate of a customer's bank connection (KHKSepaLsMandat with its version
// in KHKSepaLsMandatVersion). An address has at most one active mandate (AktivierungsStatus 2):
// a new mandate deactivates every other active mandate of the address's bank connections, with a
// memo that names the new one. A mandate, its version and those deactivations are written in one
// transaction, so a failure leaves neither a mandate without version nor two active mandates.

// Gives the bank connection `connectionId` of the address `addressId` the mandate `mandateNumber`
// ("$DebNo$" in it replaced by the customer account `account`, for a prospect by the address id),
// unless the connection already has a mandate of that number, active or not (then only log lines).
// `sepaDebitType` 1 is a core, 2 a business debit; `mandateType` 0 counts as 2. The signature date
// is the order's DebBankSEPAMandatSigDate (today when empty or in the future, the latter with a
// warning). True when the mandate exists afterwards; after a failure the line "FEHLER: Anlage
// SEPA-Mandat ..." and false, with nothing written. Never raises.
bool gbCreateSepaMandate(const QString& account, std::int32_t addressId, std::int32_t connectionId,
                         const QString& mandateNumber, const QString& iban, const QString& bic, const QString& country,
                         std::int16_t sepaDebitType, std::int16_t mandateType);

}  // namespace zamo
