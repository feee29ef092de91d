#pragma once

#include <QString>
#include <cstdint>

#include "platform/values/variant.h"

namespace zamo {

// The bank details of a customer (the order's DebBank... elements) kept as a bank connection of the
// customer's address (KHKBankverbindungenD): found or created, made the address's standard debit
// and/or payment connection as the order says, and for a SEPA debit given its mandate
// (sepa_mandate.h).
//
// An IBAN is used without blanks and in upper case, whatever the shop sent or the ERP holds, so that
// one account is always one connection. The order's connection is the address's first (by id) whose
// IBAN is the order's, compared in that form; else, when the order gives (or its German IBAN holds)
// an account number and a bank code, the first with both, which then takes the order's IBAN. Stored
// account numbers are compared without blanks and leading zeros, stored bank codes without blanks
// (the form in which an IBAN holds them: Konto "0532 0130 00" is the order's 532013000); nothing
// else is dropped, and the stored values are not rewritten. An empty value never matches. IBANs and
// account numbers appear in log lines masked to their last four characters.

// Whether the current order carries bank details to record: an IBAN (DebBankIBAN), or both a
// bank account number (DebBankAccount) and a bank code (DebBankCode). Never raises.
bool orderHasBankDetails();

// Records the bank details of the current order for the address `addressId`; `account` is the
// customer account (a prospect's "Interessent;" and address id included), which the log lines
// quote. True when done or when the order has no bank details (nothing written or logged then).
// A failure writes "FEHLER: Anlage der Bankverbindung fehlgeschlagen, Kto: ..." and gives false:
// a connection not yet saved is dropped, and no mandate is made. A flag or number the order gives
// in a form that cannot be read (DebBankDebit "ja") is such a failure, found before anything is
// written. A failing mandate is logged by the mandate step and still gives true. Never raises, so
// the order goes on with its customer whatever its bank elements hold.
bool gbImportBankAccount(std::int32_t addressId, const QString& account);

// The name of a bank in the ERP's bank directory (KHKLeitzahlen of the system database):
// Bezeichnung of the first row with that country, directory number (1 bank codes, 2 BICs) and
// key; the key itself when the directory has none. A failing query raises zamo::Error.
Variant gsBankName(const QString& country, std::int16_t directory, const QString& key);

}  // namespace zamo
