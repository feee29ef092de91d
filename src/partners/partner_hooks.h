#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace zamo {

// What the customer and supplier resolution needs from pieces that are not built yet. Each
// member is callable; reset per test.
struct PartnerHooks {
  // Creates the sales representative that the order's Rep elements describe and returns its
  // number; `number` empty asks for the next free number of the Mandant's format, and receives
  // the number drawn. The default creates nothing and returns the empty text, so that account
  // creation and update skip the representative with their warning line.
  std::function<QString(QString& number)> gsCreateRepresentative;

  // Creates or updates the contact person of the address `addressId` from the current order (the
  // contact named by ContactID or by the element ContactXMLNode names, else the card holder
  // KKInhaber). True when done or nothing was to be done. The default writes nothing: it returns
  // true where the contact step would write nothing for this order (no card holder, and
  // UpdateContactData off or neither a ContactID of this address nor a contact name given), and
  // otherwise logs "FEHLER: Ansprechpartner anlegen/update nicht verfügbar, Bestell-Nr: " with the
  // order number and returns false.
  std::function<bool(std::int32_t addressId)> gbUpdateContact;
};

// The installed hooks.
PartnerHooks& partnerHooks();

// Puts the defaults back.
void resetPartnerHooks();

// Call the installed hooks.
QString gsCreateRepresentative(QString& number);
bool gbUpdateContact(std::int32_t addressId);

}  // namespace zamo
