#pragma once

#include <QString>

#include <optional>

#include "transfer/template_text.h"

namespace zamo {

// The [Address] templates of the order constants file, which build a field of the customer's
// address (names, title, matchcode, letter salutation) from several fields of the current order.

// Whether name is one of the address fields that take their entry from [Address]:
// AddrBriefness, Matchcode, Title, Name1, Name2, Name3, DATitle, DAName1, DAName2, DAName3,
// InvTitle, InvName1, InvName2, InvName3 (letter case counts).
bool isOrderAddressField(const QString& name);

struct OrderAddressEntry {
  TemplateText text;
  // Whether the template the text was made from begins with SELECT: only then is the text an
  // SQL lookup. Filled-in order values never make a text into one.
  bool isSql = false;
};

// The [Address] entry of `name` in `file`, filled with the unmapped head fields of the current
// order: the main address names (Title, Name1, Name2, Name3, City, ZIPCode, Country), then for
// AddrBriefness the salutation (with "Herr" anywhere in the text every "geehrte " becomes
// "geehrter "; else with "Frau" every "geehrter " becomes "geehrte "; else the text becomes the
// AddrBriefnessCompany entry, unfilled so far), then the delivery names (DATitle, DAName1 ...
// DACountry) and the invoice names (InvTitle ... InvCountry). A main name directly behind "DA" or
// "Inv" is the end of a delivery or invoice name (Title in DATitle) and stays; next to anything
// else it is filled (Name1Name2, Name1_x). In an SQL template the values are filled by the rules of
// sql_template.h; nothing when a value there must stand as a number and is none. An empty or
// missing entry gives an empty text. Errors of reading the order reach the caller.
std::optional<OrderAddressEntry> orderAddressEntry(const QString& file, const QString& name);

}  // namespace zamo
