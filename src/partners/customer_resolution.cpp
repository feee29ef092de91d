/*
 * Settles which account the current order is booked on by trying three sources in turn: an active
 * debtor account, a recognised address, a newly created address. The number debNo travels through
 * these stages and may be cleared or replaced on the way; for orders other than prospects, an
 * empty number or a set NewCustomer leads to a new account at the end. The address has to exist
 * first, because contact, account and bank details are all attached to its id.
 */
#include "partners/customer_resolution.h"

#include <cstdint>

#include "erp/master_data_lookups.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "partners/account_numbers.h"
#include "partners/address_recognition.h"
#include "partners/address_update.h"
#include "partners/bank_details.h"
#include "partners/contact_persons.h"
#include "partners/partner_support.h"
#include "partners/resolution_steps.h"
#include "partners/template_accounts.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

const QString kProspect = QStringLiteral("Interessent");

void updateAddress(std::int32_t addressId, bool& addressChanged) {
  WriteLogExtended(gsLogFile, QStringLiteral("Adressdaten updaten"));
  gbUpdateAddress(addressId, addressChanged);
}

void updateContact(std::int32_t addressId) {
  WriteLogExtended(gsLogFile, QStringLiteral("Ansprechpartner updaten"));
  gbUpdateContact(addressId);
}

// The customer named by an active debtor account: address, account and contact brought up to
// date as configured.
void updateKnownCustomer(const QString& debNo, bool& addressChanged, std::int32_t addressId) {
  if (addressId != 0 && cfg.UpdateCustomerData) {
    WriteLogExtended(gsLogFile, QStringLiteral("Adresse aus Kundennummer gefunden"));
    updateAddress(addressId, addressChanged);
  }
  // The caller clears addressChanged beforehand, so it is true here only if the address step above
  // ran and set it; with UpdateCustomerData off the account is left alone.
  if (addressChanged) updatePartnerAccount(debNo, false);
  if (addressId != 0 && cfg.UpdateContactData) updateContact(addressId);
}

// Records the order's bank details at the customer's address; an account without address has
// nowhere to keep them.
void importBankDetails(std::int32_t addressId, const QString& result) {
  // Only the known-account path can arrive with 0, since the other path returns early when no
  // address could be created.
  if (addressId == 0) {
    if (orderHasBankDetails()) {
      WriteLog(gsLogFile,
               QStringLiteral("WARNUNG: Bankverbindung nicht angelegt, Kontokorrent ohne Adresse, Kto: ") + result);
    }
    return;
  }
  WriteLogExtended(gsLogFile, QStringLiteral("Bankverbindung anlegen"));
  gbImportBankAccount(addressId, result);
}

}  // namespace

QString gsImportCustomer(bool& NewCustomer, bool& AddressChanged) {
  NewCustomer = false;
  AddressChanged = false;
  try {
    if (cfg.UseOneCustomer) return gsOneTimeCustomerKto();

    QString debNo = orderValue(QStringLiteral("DebNo"));
    const bool prospect = debNo == kProspect && orderValue(QStringLiteral("DocType")).left(2) == QLatin1String("VP");
    // The marker word must not be looked up as an account number, so a prospect continues with an
    // empty number and the flag alone remembers the case.
    if (prospect) debNo.clear();
    if (cfg.OLDebNoRangeProofing > 0 && !gbDebNoInRange(debNo)) debNo.clear();
    dropReservedNumber(debNo, false);

    std::int32_t addressId = 0;
    if (gbDebitorExists(debNo)) {
      addressId = addressOfAccount(debNo, false);
      updateKnownCustomer(debNo, AddressChanged, addressId);
      importBankDetails(addressId, debNo);
      return debNo;
    }

    // Recognition may put the address's own account number into debNo, so the steps below must
    // work with the value after this call and not with the shop's number.
    addressId = CheckAddress(debNo, false, false, false);
    if (addressId != 0) {
      WriteLogExtended(gsLogFile, QStringLiteral("Adresse über Address-Recognition gefunden"));
      // A number that recognition did not replace by the address's own account and that another
      // account holds (a creditor, an inactive debtor, another address's) would book the order on
      // that account and update it from the order.
      dropForeignNumber(debNo, addressId, false);
      if (cfg.UpdateCustomerData) updateAddress(addressId, AddressChanged);
      if (cfg.UpdateContactData) updateContact(addressId);
      if (!debNo.isEmpty()) {
        // A known address whose number, say 10001, has no account yet: the flag leads to
        // createPartnerAccount below, which receives that number.
        if (!accountNumberTaken(debNo)) {
          NewCustomer = true;
        } else if (AddressChanged) {
          updatePartnerAccount(debNo, false);
        }
      }
    } else {
      addressId = createPartnerAddress(debNo, false, prospect);
      if (addressId == 0) return QString();
      if (prospect) {
        WriteLog(gsLogFile, QStringLiteral("Option Beleganlage (Vorverkaufsbeleg) als Interessent, Adresse (") +
                                QString::number(addressId) + QStringLiteral(") angelegt ohne Kontokorrent"));
      }
      gbUpdateContact(addressId);
      NewCustomer = true;
    }

    if (prospect) {
      WriteLogExtended(
          gsLogFile, QStringLiteral("Option Beleganlage (Vorverkaufsbeleg) als Interessent, keine Kontokorrentanlage"));
      // Address id 4711 gives "Interessent;4711", and the bank step below receives this text in
      // place of an account number.
      debNo = kProspect + u';' + QString::number(addressId);
    } else if (NewCustomer || debNo.isEmpty()) {
      debNo = createPartnerAccount(addressId, debNo, false);
      if (debNo.isEmpty()) return QString();
      // Needed for a recognised address that came here with an empty number, where the flag is
      // still false.
      NewCustomer = true;
    } else {
      updatePartnerAccount(debNo, false);
    }

    importBankDetails(addressId, debNo);
    return debNo;
  } catch (const Error& error) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Adressen/Kunden-Import, ") + QString::number(error.number()) + u'-' +
                            error.description());
    return QString();
  }
}

}  // namespace zamo
