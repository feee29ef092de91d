#include "partners/partner_hooks.h"

#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "partners/partner_support.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// Whether the contact step would write for this order: a card holder is recorded whatever the
// settings; with UpdateContactData a contact named by its number (one of this address) or by the
// contact-name element is created or updated.
bool contactStepWouldWrite(std::int32_t addressId) {
  if (!oConvertHelper.isEmpty(orderValue(QStringLiteral("KKInhaber")))) return true;
  if (!cfg.UpdateContactData) return false;
  const QString nameElement = oConvertHelper.isEmpty(cfg.ContactXMLNode) ? QStringLiteral("Name2") : cfg.ContactXMLNode;
  if (!oConvertHelper.isEmpty(orderValue(nameElement))) return true;
  const std::int32_t contact = oConvertHelper.toLong(orderValue(QStringLiteral("ContactID")));
  if (contact <= 0) return false;
  const Variant owner = firstValue(QStringLiteral("Adresse"), QStringLiteral("KHKAnsprechpartner"),
                                   mandantCondition() + QStringLiteral(" AND Nummer=") + QString::number(contact),
                                   QStringLiteral("Adresse"));
  return oConvertHelper.toLong(owner) == addressId;
}

PartnerHooks defaults() {
  PartnerHooks hooks;
  hooks.gsCreateRepresentative = [](QString&) { return QString(); };
  hooks.gbUpdateContact = [](std::int32_t addressId) {
    try {
      if (!contactStepWouldWrite(addressId)) return true;
    } catch (const Error&) {
      return false;  // as the contact step itself fails: without a line, nothing written
    }
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Ansprechpartner anlegen/update nicht verfügbar, Bestell-Nr: ") +
                            shopOrderNumber());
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

QString gsCreateRepresentative(QString& number) { return partnerHooks().gsCreateRepresentative(number); }

bool gbUpdateContact(std::int32_t addressId) { return partnerHooks().gbUpdateContact(addressId); }

}  // namespace zamo
