#pragma once

#include <QString>

namespace zamo {

// Sales representatives (KHKVertreter) that an order names but the ERP does not know yet.
//
// A representative number is the Mandant's preset character followed by a number part, as the
// Mandant property 400 describes it: its entry "Mask" (say "#####") gives the length of the number
// part, the first character of its entry "Presets" (say "V"; none when empty) the preset.

// Creates the representative that the order's Rep elements describe and returns its number.
//
// `number` empty asks for a new number: one above the numerically highest number part among the
// representatives of the current Mandant whose numbers are the preset followed by digits only (1
// when there is none), filled with zeros by the mask from its second character on (fillToMask),
// the preset put in front. The number drawn is stored into `number` before the row is written. A
// given `number` must begin with the preset and be as long as preset and mask together (without a
// preset: as long as the mask); it is used unchanged.
//
// The row: Matchcode from RepMatchcode (first 50 characters, trimmed; the number when empty),
// Personalnummer, Kostenstelle and Provisionsgruppe from RepPersNo, RepCostCentre and
// RepComissionGrp (cut to 20, 20 and 10, trimmed), IstHandelsvertreter from RepIsCommercialAgent
// with the Steuercode of tax class 1 for every country ("*") for a commercial agent, IstProvision
// 0, Aufnahme today, Aktiv -1. Logs "Neuer Vertreter angelegt: <number>".
//
// When RepName1, RepStreet, RepZIPCode and RepCity are all given and address recognition finds no
// such representative's address, the address is created (CreateAddress) and linked to the
// representative (KHKAdressenVerweise, Kategorie 42, Funktion "*", Eigentuemer -1, Verweis the
// number), logging "Neue Vertreter-Adresse angelegt für: <RepMatchcode>". An address that is
// recognised, incomplete or cannot be created leaves the representative without a link; the
// number is returned all the same.
//
// Empty when the Mandant has no mask ("WARNUNG: Vertreter-Neuanlage nicht möglich, Formatierung
// für Verterternummer nicht ermittelbar"), when a given number does not fit ("WARNUNG:
// Vertreter-Neuanlage nicht möglich, Vertreternummern-Format falsch"), both writing nothing, and
// on any error ("WARNUNG: Fehler bei Vertreter-Neuanlage, <number> / <description>"), after which
// a representative saved before the error stays without address or link. Never raises.
QString gsCreateRepresentative(QString& number);

}  // namespace zamo
