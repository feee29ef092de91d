#pragma once

#include <cstdint>

namespace zamo {

// The contact persons (KHKAnsprechpartner) of a customer's address, kept from the current order.
//
// Contact path, with UpdateContactData on and a contact named: by ContactID (a contact of this
// address; the number of another address's contact counts as none) or by the value of the element
// that ContactXMLNode names (Name2 when the setting is empty). The contact of that number, else
// the first of this address whose Ansprechpartner equals the name (as the database compares), is
// updated; without one a contact is added under the next id of the Mandant. A given name replaces
// a stored one that differs in any character, letter case included. Then EMail takes ContactEMail,
// else EMail (an empty text when both are empty); Position the card-holder text when KKInhaber is
// given, else ContactPosition; Anrede, Vorname, Nachname (ContactSurname, else ContactSurename),
// Telefon, Telefax, Mobilfunk, Gruppe, Abteilung, Briefanrede, ZuHaendenText and Memo their
// Contact... elements, where an empty element keeps the column and "#EMPTY#" empties it; a
// Geburtsdatum that reads as a date is stored as that day, "#EMPTY#" makes it NULL, any other text
// keeps it. Values are written whole: one too long for its column fails the step. The
// user-defined fields of class "Ansprechpartner" follow (UserFieldsClass). Logs
// "Ansprechpartnerupdate XML, Ansprechpartnerstammdaten wurden angelegt/aktualisiert: <name>,<EMail>".
//
// Card-holder path, otherwise: when KKInhaber is given and no contact of the address has a name
// that matches it (gsLikePattern, separators as wildcards), a contact of that name is added with
// the card-holder text as Position and the mail address as above, logging "Ansprechpartnerupdate
// XML, Kontoinhaber wurde eingetragen: <holder>,<mail>"; an existing one is traced and kept.
//
// Card-holder text: "Karteninhaber", followed by " XX" and the last four characters of KKNummer
// when that has more than four.
//
// The card holder's name and the birth date reach log lines only masked to their last four
// characters (maskPaymentData), as the card and bank values do.

// Creates or updates the contact of the address `addressId` of the current Mandant from the current
// order. True when a path ran to its end, also when it wrote nothing. False when the address is
// missing ("FEHLER: Ansprechpartner anlegen/update, Adresse nicht gefunden, Bestell-Nr: <order>"),
// and on any failure ("FEHLER: Ansprechpartner anlegen/update (gbUpdateContact), <number>-
// <description>, Bestell-Nr: <order>"); a row saved before the failure stays. Never raises.
bool gbUpdateContact(std::int32_t addressId);

}  // namespace zamo
