#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// Address recognition: whether the address the current order describes is stored already
// (KHKAdressen), so that the import reuses it.
//
// Kinds of address and the prefix of their order elements: the main address (customer or
// supplier) reads Name1, Street, ... without prefix, a delivery address under "DA" (DAName1), a
// representative's address under "Rep" (RepName1).
//
// The search follows up to three rules, the settings AddressRecognition, AddressRecognition2 and
// AddressRecognition3. A rule is a free text naming columns: Matchcode, Name1, Name2, LieferZusatz
// (order element Name3), LieferStrasse (Street), LieferLand (Country), LieferPLZ (ZIPCode),
// LieferOrt (City), and for the main address only EMail and Referenz (AddrRefNo), each taking part
// when its name occurs anywhere in the text (letter case counts). Each named column must be
// neither NULL nor empty and match the order value: names, street and city by gsLikePattern
// (street words only for the street), the country ignoring letter case, the postcode exactly, the
// e-mail address ignoring letter case, the reference exactly. Rule 2 runs when rule 1 finds
// nothing, rule 3 when rule 2 finds nothing. A rule that names no column valid for its kind finds
// nothing (with a trace line). With AddressRecognition empty a default rule alone applies: Name1
// and city by pattern, the street by street pattern, the postcode exactly.
//
// Only active addresses (Aktiv -1) of the current Mandant count, never the address of a template
// account, and where several match, the lowest address id. A delivery address counts only when it
// is linked to the account (a KHKAdressenVerweise row of Kategorie 41 whose Verweis is the account
// number, "." and a running number); for an empty account number any such link counts.
// The configured rule texts are only compared, never put into SQL; order values enter it quoted.

enum class AddressKind { Main, Delivery, Representative };

// "" for the main address, "DA" for a delivery address, "Rep" for a representative's address.
QString addressPrefix(AddressKind kind);

// The kind that the caller's flags name: delivery, else representative, else the main address.
AddressKind addressKindOf(bool delivery, bool representative);

// The Adresse of the recognised address, 0 when none is recognised. `delivery` and
// `representative` choose the kind (at most one is set; neither: the main address). For a
// delivery address `accountNumber` names the account it must be linked to. For the main address,
// AddressRecognition "0" or "NO" (any case) switches recognition off; once an address is
// recognised, the lowest active account of it (creditor with `supplier`, else debtor, within the
// debtor range of gsKtoRangePrefix when OLDebNoRangeProofing is above 0) replaces
// `accountNumber`, which otherwise keeps its value. Writes trace lines of its
// search; any failure logs "FEHLER: Adresserkennung (CheckAddress), <number>-<description>" and
// gives 0. Needs the current order; never raises.
std::int32_t CheckAddress(QString& accountNumber, bool delivery, bool representative, bool supplier);

// The LIKE pattern of an order value: lower-cased one character at a time as LOWER does
// (text::lowerEachCharacter: "İ" stays one character), its own "%", "_", "[" and "\" escaped, every blank,
// ",", ".", "-", "/", "'" and "&" replaced by "%", and with `streetWords` every "strasse", "straße"
// and "str" (in this order) as well. Nothing is trimmed or added at the ends, so the whole
// column must match ("Bahnhofstr. 12" gives "bahnhof%%%12"). The pattern holds no apostrophe and
// needs the dialect's escape clause (db::SqlDialect::likeEscapeClause) behind it.
QString gsLikePattern(const QString& value, bool streetWords);

}  // namespace zamo
