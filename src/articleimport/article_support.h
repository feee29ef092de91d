#pragma once

#include <QString>
#include <cstdint>

#include "platform/values/variant.h"

namespace zamo {

class Error;

// What the article writers share. Everything here that reaches the ERP needs a login (oMandant)
// and raises zamo::Error 91 without one.

// The current Mandant number as the 16-bit value that every Mandant column and condition takes.
Variant mandantNumberValue();

// Whether the Mandant has a creditor account (KtoArt "K", active or not) with that number.
bool creditorAccountExists(const QString& account);

// Whether KHKArtikelVarianten holds the article number with that variant id for the Mandant.
// Failures of the database raise zamo::Error to the caller.
bool articleVariantExists(const QString& articleNo, std::int32_t variantId);

// Logs "FEHLER: Artikelimport (<procedure>) <number>/<description>", shown in the log list: the
// line of a writer that an error stopped.
void logArticleError(const QString& procedure, const Error& error);

// The width of the article's description columns (Bezeichnung1, Bezeichnung2, Matchcode).
inline constexpr int kDescriptionWidth = 50;

// The first `width` characters of an order text, then the blanks in front removed (blanks at
// the end stay): the cut of the article's description columns.
QString articleText(const QString& text, int width);

// The PreiseinheitVK code of an order's PriceUnit, the quantity its sales price refers to:
// 10 gives 2, 100 gives 3, 1000 gives 4, 10000 gives 5, 100000 gives 6, every other number 1.
// A text that is no number raises zamo::Error 13.
std::int16_t priceUnitCode(const QString& priceUnit);

}  // namespace zamo
