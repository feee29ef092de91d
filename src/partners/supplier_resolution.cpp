/*
 * Resolves the supplier of the current order to a creditor account, adding an address or account
 * when none that exists fits. The steps run in a fixed order: settings and template, the account
 * the order names, the debtor's or a recognised address, a new address, and last the account
 * itself. They pass their findings on in kredNo, addressId and NewSupplier, from which the closing
 * step chooses between creating and updating.
 */
#include "partners/supplier_resolution.h"

#include <cstdint>

#include "erp/master_data_lookups.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "partners/address_recognition.h"
#include "partners/partner_support.h"
#include "partners/resolution_steps.h"
#include "partners/template_accounts.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// The lowest active creditor account of the address that is no template; empty when none.
QString creditorOfAddress(std::int32_t addressId) {
  return firstValue(QStringLiteral("Kto"), QStringLiteral("KHKKontokorrent"),
                    mandantCondition() + QStringLiteral(" AND KtoArt='K' AND KtoTyp<>2 AND Aktiv=-1 AND Adresse=") +
                        QString::number(addressId),
                    QStringLiteral("Kto"))
      .toText();
}

}  // namespace

QString gsImportSupplier(bool& NewSupplier, bool& AddressChanged, const QString& debtorAccount) {
  try {
    if (cfg.OLTemplateKredNo.isEmpty() || cfg.OLFirstKredNo.isEmpty()) {
      WriteLog(gsLogFile,
               QStringLiteral("FEHLER: OLTemplateKredNo oder OLFirstKredNo in ZAMO.INI für "
                              "Kontokorrent-Anlage (Kreditor) nicht definiert, Kreditorenanlage nicht möglich"));
      return QString();
    }
    // The template number is only tested here, not kept. The test comes before the search for an
    // existing account, so a missing template also stops orders whose supplier already exists.
    if (gsTemplateKto(true).isEmpty()) {
      WriteLog(gsLogFile, QStringLiteral("FEHLER: Definierte OLTemplateKredNo (") + cfg.OLTemplateKredNo +
                              QStringLiteral(") ist nicht vorhanden oder nicht als Vorlage definiert, "
                                             "Kreditorenanlage nicht möglich"));
      return QString();
    }
    NewSupplier = false;
    AddressChanged = false;

    const std::int32_t debtorAddress = debtorAccount.isEmpty() ? 0 : addressOfAccount(debtorAccount, false);
    QString kredNo = orderValue(QStringLiteral("KredNo"));
    dropReservedNumber(kredNo, true);
    if (gbKreditorExists(kredNo)) return kredNo;

    std::int32_t addressId = 0;
    if (debtorAddress != 0) {
      addressId = debtorAddress;
      WriteLogExtended(gsLogFile, QStringLiteral("Adresse über Vorhandene Debitoren-Adresse verwendet"));
      // Without this, every order of the customer that names no supplier number of its own would
      // add another creditor account to the shared address. The creditor found stands for the
      // supplier as an active creditor named by the order does: returned unchanged.
      if (kredNo.isEmpty()) {
        const QString creditor = creditorOfAddress(addressId);
        if (!creditor.isEmpty()) {
          WriteLogExtended(gsLogFile, QStringLiteral("Kreditor der Debitoren-Adresse gefunden: ") + creditor);
          return creditor;
        }
      }
    } else {
      // CheckAddress may also fill kredNo with the creditor account of the address it recognises.
      // The tests below then see a taken number and lead to an update instead of a second account.
      addressId = CheckAddress(kredNo, false, false, true);
      if (addressId != 0) WriteLogExtended(gsLogFile, QStringLiteral("Adresse über Address-Recognition gefunden"));
    }

    if (addressId != 0) {
      // A number that no account has yet marks the supplier as new: the address is reused and the
      // account is created under that number. A taken number leaves the flag false and leads to
      // the update.
      if (!kredNo.isEmpty() && !accountNumberTaken(kredNo)) NewSupplier = true;
    } else {
      addressId = createPartnerAddress(kredNo, true, false);
      if (addressId == 0) return QString();
      NewSupplier = true;
    }

    // An empty kredNo on a found address arrives here with NewSupplier still false, so it needs
    // its own test; the flag is then set only once the account exists. On the other paths it is
    // set beforehand and stays true even if the creation returns an empty number, so the result
    // has to be checked before the flag.
    if (NewSupplier || kredNo.isEmpty()) {
      kredNo = createPartnerAccount(addressId, kredNo, true);
      if (kredNo.isEmpty()) return QString();
      NewSupplier = true;
    } else {
      updatePartnerAccount(kredNo, true);
    }
    return kredNo;
  } catch (const Error& error) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Adressen/Lieferanten-Import, ") + QString::number(error.number()) +
                            u'-' + error.description());
    return QString();
  }
}

}  // namespace zamo
