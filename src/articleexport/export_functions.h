#pragma once

#include <QString>

namespace zamo {

namespace db {
class Recordset;
}  // namespace db
namespace xml {
class Document;
class Element;
}  // namespace xml

// Export functions: a column value of the article export that contains "$Function" (exact case)
// carries the call of a function that the writers replace by a figure of one article variant.
//
// The call text begins 11 characters behind the first ".$" of the value (behind the first 10
// characters when it holds none), so "KHKArtikel.$Function.Lagerbestand(A-1,0)" calls
// "Lagerbestand(A-1,0)". A function is found by its name with "(" at the start of the call text,
// exact case; the arguments are the text between that and the call's last character, split at the
// separator and taken as written (an empty argument text gives none). Argument 1 is the article
// number, 2 the variant id (a 32-bit number).
//
// The functions and their figures:
// - "Lagerbestand(" and "LagerbestandVerfuegbar(" (stock, available stock): GetStock with kind 0 and
//   3660 days; argument 3 is the warehouse filter when there are exactly three arguments.
// - "Dispobestand(" and "DispobestandVK(": GetStock of the available stock with kind 1 and 2;
//   argument 3 is the horizon in days (3660 when missing), argument 4 the warehouse filter when
//   there are exactly four arguments.
// - each of these four also as "0" form ("Lagerbestand0(" ...), which writes a negative figure as 0.
// - "Wiederbeschaffungszeit(" and "Mindestbestellmenge(": GetReplenishmentData kind 0 and 1.
// - "LetzterEK(", "MittlererEK(", "KalkulatorischerEK(", "HauptlieferantEK(": GetPurchasePrice
//   kind 0 to 3.
// - "Categories(" and "CategoriesDescriptions(": the shop category nodes (XML only).
// Further arguments are ignored.
//
// Stock figures are written with the pattern "0" in CSV and with NumberFormat of [ProductExport]
// ("0.00" when empty) in XML; the other figures with NumberFormat everywhere. A value whose call
// names no function offered at its place (another letter case, no "(", a function of another
// place) is no error: it is written as the whole value through the replace patterns.
//
// Failures raise zamo::Error to the writer, whose own failure handling ends the file: a missing
// argument (9), a variant, day count or shop id that is no number (13, or 6 out of range), a call
// text that ends right after the "(" (5), and whatever GetPurchasePrice raises. GetStock and
// GetReplenishmentData log their own failures and give 0.

// Where the XML writer evaluates a call.
enum class ExportFunctionMode {
  // A free SELECT: article and variant are arguments 1 and 2; every function is offered.
  Argument,
  // The article and variant structure: article and variant come from the record's _ArtID and
  // _VarID (arguments 1 and 2 must still be there, the second a number). Offered are the stock
  // functions, "Categories(" and "CategoriesDescriptions(" (whose whole argument text is the shop
  // id), and the bare names "Wiederbeschaffungszeit" and "Mindestbestellmenge" without arguments.
  Record,
};

// The CSV writer's value step for every column it does not write as a number: the formatted
// figure of a call (arguments split at ","; "Categories(" is not offered here), otherwise the
// value through the replace patterns of replacePatternFile (gsApplyReplacePatterns). For
// "DispobestandVK(" the trace line "Dispobestand: " + the figure before clamping is written to the
// extended log.
QString EvalExportFunctionCSV(const QString& value, const QString& replacePatternFile);

// The XML writer's function step for a column value that contains "$Function", on the column's
// element before the writer appends it. Arguments are split at StockFunctionSeperator ("," when
// empty). A figure becomes the element's text (plain text, also with cdata); the category
// functions append the shop category nodes below the element instead (their result is ignored);
// an unrecognised call sets the whole value through the replace patterns as text. The record is
// read in record mode only; cdata and replacePatternFile are the profile's XMLTextFormatCDATA and
// ReplacePatternsFile.
void EvalExportFunctionXML(xml::Document& document, xml::Element& element, const QString& value,
                           ExportFunctionMode mode, const db::Recordset& record, bool cdata,
                           const QString& replacePatternFile);

}  // namespace zamo
