#pragma once

#include <QString>

namespace zamo {

// Delivery addresses of a customer: addresses of their own (KHKAdressen) linked to the account by a
// KHKAdressenVerweise row with Kategorie 41, Funktion "*", Eigentuemer -1 and a Verweis made of
// the account number, "." and a running number of at least four digits ("10001.0003").

// Makes sure that the delivery address of the current order (its DA elements) exists as a linked
// delivery address of `accountNumber`. When address recognition (CheckAddress, delivery kind)
// finds it linked to the account already, nothing is written. Otherwise the address is created
// (CreateAddress, delivery kind) and linked with the running number one above the highest in use
// behind any Verweis that begins with the account number (the Verweis of every Mandant counts; 1
// when there is none), logging "Neue Lieferadresse angelegt: " and the Verweis.
//
// The running number in use is the number behind the last "." of a Verweis (its last four
// characters when it has no "."), so that numbers from 10000 on keep counting and the links of a
// longer account that begins with this one (10001.0007 for account 1000) never hide a higher
// number of this account.
//
// True also when the address existed or its creation failed (CreateAddress logs that; no link is
// made then). False when an error interrupts the link, after the line "FEHLER: Lieferadresse
// anlegen (gbCreateDeliveryAddress), <number>-<description>"; an address created before stays.
// Never raises.
bool gbCreateDeliveryAddress(const QString& accountNumber);

}  // namespace zamo
