#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// The Adresse of the address the current order describes: the one address recognition finds
// (CheckAddress with `accountNumber`, which recognition may replace, and the kind the flags
// choose: delivery, else representative, else the main address), or a new KHKAdressen row made
// from the order's elements (address_fields.h), each cut to its column and trimmed (the memo kept
// whole), the gaps filled from the address of the debtor template account for the order's
// country (gsTemplateKto). A new address gets the id from the Mandant's id counter, Kategorie 0,
// Erstkontakt now and Aktiv -1. Without a group element a prospect's address (`prospect`) gets
// the group "INT", a representative's address none. The match code defaults to Name1, ", " and
// City; a representative's match code gets ", " and RepCity unless it ends with the city. An
// analysis flag (AddrAnalysisFlag) is stored when a group of type 51 has that code, or after it
// was created with AddrAnalysisFlagDescription ("Neues Auswertungskennzeichen Adresse wurde
// angelegt: ..."); otherwise the template's flag is kept.
//
// For the main address, recognised or new, the user-defined fields of class "Adresse" are written
// from the order (UserFieldsClass).
//
// 0 when the main address has none of Name1, Street, ZIPCode and City ("FEHLER: Adressdaten
// unvollständig, Adressanlage nicht möglich, Bestell-Nr: ..."), or when creating fails ("FEHLER:
// Adressenanlage (CreateAddress), <number>-<description>", for instance when the template account
// has no address but a value of it is needed); nothing is written then. Never raises.
std::int32_t CreateAddress(QString& accountNumber, bool delivery, bool representative, bool prospect);

}  // namespace zamo
