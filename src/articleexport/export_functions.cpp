/*
 * Finds the call that a column value carries after "$Function", runs it and hands back its figure
 * as formatted text or, for the category functions in XML, appends nodes. Both entry points take
 * the same path: callText cuts out the call, findFunction looks it up in kFunctions for the given
 * Place, cutArguments splits its arguments and evaluate calls the matching lookup. They differ in
 * the functions offered, the separator and the number pattern. A value without a known call goes
 * through the replace patterns instead, while a known call with bad arguments raises an Error.
 */
#include "articleexport/export_functions.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

#include "articleexport/article_numbers.h"
#include "articleexport/purchase_price.h"
#include "articleexport/replenishment_data.h"
#include "articleexport/shop_category_nodes.h"
#include "articleexport/stock_figure.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/replace_patterns.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/db/recordset.h"
#include "platform/values/error.h"
#include "platform/values/number_format.h"
#include "platform/xml/node.h"

namespace zamo {
namespace {

const QString kMarker = QStringLiteral("$Function");
// Passed to GetStock unless a DispoStock call brings its own third argument; it has no effect on
// the other functions.
constexpr std::int16_t kDefaultDispoDays = 3660;

enum class Place { Csv, XmlArgument, XmlRecord };
enum class Callee { Stock, DispoStock, Replenishment, PurchasePrice, Categories };

struct ExportFunction {
  const char* prefix;
  Callee callee;
  std::int16_t kind;      // GetStock's kind, GetReplenishmentData's or GetPurchasePrice's kind
  bool available;         // stock: LagerbestandVerfuegbar
  bool clamp;             // the "0" form of a stock function
  bool descriptions;      // CategoriesDescriptions
};

// The array size has to match the rows, as a larger one would add an entry with a null prefix. Row
// order is free: because the "(" belongs to the prefix, "Lagerbestand0(" does not start with
// "Lagerbestand(", so at most one offered row fits a call.
constexpr std::array<ExportFunction, 18> kFunctions{{
    {"Lagerbestand(", Callee::Stock, 0, false, false, false},
    {"Lagerbestand0(", Callee::Stock, 0, false, true, false},
    {"LagerbestandVerfuegbar(", Callee::Stock, 0, true, false, false},
    {"LagerbestandVerfuegbar0(", Callee::Stock, 0, true, true, false},
    {"Dispobestand(", Callee::DispoStock, 1, true, false, false},
    {"Dispobestand0(", Callee::DispoStock, 1, true, true, false},
    {"DispobestandVK(", Callee::DispoStock, 2, true, false, false},
    {"DispobestandVK0(", Callee::DispoStock, 2, true, true, false},
    {"Categories(", Callee::Categories, 0, false, false, false},
    {"CategoriesDescriptions(", Callee::Categories, 0, false, false, true},
    {"Wiederbeschaffungszeit(", Callee::Replenishment, 0, false, false, false},
    {"Mindestbestellmenge(", Callee::Replenishment, 1, false, false, false},
    {"LetzterEK(", Callee::PurchasePrice, 0, false, false, false},
    {"MittlererEK(", Callee::PurchasePrice, 1, false, false, false},
    {"KalkulatorischerEK(", Callee::PurchasePrice, 2, false, false, false},
    {"HauptlieferantEK(", Callee::PurchasePrice, 3, false, false, false},
    // The bare replenishment names, calls only in record mode.
    {"Wiederbeschaffungszeit", Callee::Replenishment, 0, false, false, false},
    {"Mindestbestellmenge", Callee::Replenishment, 1, false, false, false},
}};

bool isBare(const ExportFunction& function) { return !QByteArrayView(function.prefix).endsWith('('); }

// Record mode takes the replenishment functions by bare name only, since article and variant come
// from the record; the other places need the "(" form.
bool offered(const ExportFunction& function, Place place) {
  if (place == Place::XmlRecord) {
    if (function.callee == Callee::Replenishment) return isBare(function);
    return function.callee != Callee::PurchasePrice;
  }
  if (isBare(function)) return false;
  return place == Place::XmlArgument || function.callee != Callee::Categories;
}

// The call text: from 11 characters behind the first ".$" (1-based), or behind the tenth character.
QString callText(const QString& value) {
  // For "KHKArtikel.$Function.Lagerbestand(A-1,0)" indexOf gives 10, so position is 11 and the
  // call starts at index 21. Without ".$" indexOf gives -1 and position is 0, so
  // "$Function.Lagerbestand(A-1,0)" is cut at index 10, again right at the name.
  const qsizetype position = value.indexOf(QStringLiteral(".$")) + 1;
  return value.mid(position + 10);
}

// The function the call text names at this place; none when it is unrecognised.
const ExportFunction* findFunction(const QString& call, Place place) {
  for (const ExportFunction& function : kFunctions) {
    if (!offered(function, place)) continue;
    const QString name = QString::fromLatin1(function.prefix);
    // A bare name must be the whole call text, so "Mindestbestellmenge(A-1,0)" finds nothing in
    // record mode and is written as text.
    if (isBare(function) ? call == name : call.startsWith(name)) return &function;
  }
  return nullptr;
}

// What a call gives: a figure and how it is written, or category nodes.
struct Evaluation {
  // StockFigure and Figure differ only in CSV, where the former gets the pattern "0"; XML formats
  // both alike.
  enum class Kind { StockFigure, Figure, Categories } kind = Kind::Figure;
  double figure = 0;
  QString articleNo;        // categories
  std::int32_t shopId = 0;  // categories
  bool descriptions = false;
};

struct Arguments {
  QString text;       // between the prefix and the call's last character
  QStringList items;  // split at the separator

  const QString& at(qsizetype index) const {
    if (index >= items.size()) {
      throw Error(errors::kSubscriptOutOfRange, QStringLiteral("Index außerhalb des gültigen Bereichs"));
    }
    return items[index];
  }
};

Arguments cutArguments(const QString& call, const ExportFunction& function, const QString& separator) {
  const qsizetype prefixLength = qsizetype(qstrlen(function.prefix));
  if (isBare(function)) return {};
  // At least one character must follow the prefix, the one that is dropped below. Otherwise the
  // length would come out as -1, which mid takes as "up to the end".
  if (call.size() < prefixLength + 1) {
    throw Error(errors::kInvalidProcedureCall, QStringLiteral("Ungültiger Prozeduraufruf oder ungültiges Argument"));
  }
  Arguments arguments;
  arguments.text = call.mid(prefixLength, call.size() - prefixLength - 1);
  // Splitting an empty text would give one empty item; leaving the list empty makes
  // "Lagerbestand()" fail in at(0) instead of asking for an article with an empty number.
  if (!arguments.text.isEmpty()) arguments.items = arguments.text.split(separator);
  return arguments;
}

Evaluation evaluate(const ExportFunction& function, const Arguments& arguments, Place place,
                    const db::Recordset* record) {
  Evaluation result;
  QString articleNo;
  std::int32_t variantId = 0;
  const bool recordCategories = place == Place::XmlRecord && function.callee == Callee::Categories;
  // Bare names have no arguments, and the category functions in record mode have just a shop id,
  // so neither may reach at(0) and at(1).
  if (!isBare(function) && !recordCategories) {
    articleNo = arguments.at(0);
    variantId = oConvertHelper.toLong(Variant(arguments.at(1)));
  }
  // The record's values overwrite the arguments. Only this branch touches record, which is null
  // for CSV.
  if (place == Place::XmlRecord) {
    articleNo = oConvertHelper.toText(record->value(QStringLiteral("_ArtID")));
    variantId = oConvertHelper.toLong(record->value(QStringLiteral("_VarID")));
  }

  switch (function.callee) {
    case Callee::Stock:
    case Callee::DispoStock: {
      std::int16_t days = kDefaultDispoDays;
      QString filter;
      if (function.callee == Callee::Stock) {
        // The count must be exact: with "," as separator, "Lagerbestand(A-1,0,1,2)" has four items
        // and runs with an empty filter.
        if (arguments.items.size() == 3) filter = arguments.at(2);
      } else {
        if (arguments.items.size() >= 3) days = oConvertHelper.toInt(Variant(arguments.at(2)));
        if (arguments.items.size() == 4) filter = arguments.at(3);
      }
      result.kind = Evaluation::Kind::StockFigure;
      result.figure = GetStock(articleNo, variantId, function.available, function.kind, days, filter);
      if (place == Place::Csv && function.callee == Callee::DispoStock && function.kind == 2) {
        WriteLogExtended(gsLogFile, QStringLiteral("Dispobestand: ") + Variant(result.figure).toText());
      }
      if (function.clamp && result.figure < 0) result.figure = 0;
      break;
    }
    case Callee::Replenishment:
      result.figure = GetReplenishmentData(articleNo, variantId, function.kind);
      break;
    case Callee::PurchasePrice:
      result.figure = GetPurchasePrice(articleNo, variantId, function.kind).toDouble();
      break;
    case Callee::Categories:
      result.kind = Evaluation::Kind::Categories;
      result.articleNo = articleNo;
      // In record mode "Categories(3)" takes its whole argument text as shop id 3; in
      // "Categories(A-1,3)" elsewhere it is the second argument, where the other functions have
      // the variant id.
      result.shopId = oConvertHelper.toLong(Variant(recordCategories ? arguments.text : arguments.at(1)));
      result.descriptions = function.descriptions;
      break;
  }
  return result;
}

QString separator(Place place) {
  if (place == Place::Csv || cfg.StockFunctionSeperator.isEmpty()) return QStringLiteral(",");
  return cfg.StockFunctionSeperator;
}

QString patternsApplied(const QString& value, const QString& replacePatternFile) {
  QString patternFile = replacePatternFile;
  return gsApplyReplacePatterns(value, false, patternFile);
}

}  // namespace

QString EvalExportFunctionCSV(const QString& value, const QString& replacePatternFile) {
  if (!value.contains(kMarker)) return patternsApplied(value, replacePatternFile);
  const QString call = callText(value);
  const ExportFunction* function = findFunction(call, Place::Csv);
  if (function == nullptr) return patternsApplied(value, replacePatternFile);

  const Evaluation result = evaluate(*function, cutArguments(call, *function, separator(Place::Csv)), Place::Csv, nullptr);
  // Category nodes cannot turn up here, because offered refuses them for CSV, so the figure has
  // been set by evaluate.
  return formatNumberPattern(result.figure,
                             result.kind == Evaluation::Kind::StockFigure ? QStringLiteral("0") : articleNumberFormat());
}

void EvalExportFunctionXML(xml::Document& document, xml::Element& element, const QString& value,
                           ExportFunctionMode mode, const db::Recordset& record, bool cdata,
                           const QString& replacePatternFile) {
  const Place place = mode == ExportFunctionMode::Record ? Place::XmlRecord : Place::XmlArgument;
  const QString call = callText(value);
  const ExportFunction* function = value.contains(kMarker) ? findFunction(call, place) : nullptr;
  if (function == nullptr) {
    element.setText(patternsApplied(value, replacePatternFile));
    return;
  }

  // Evaluation runs before the element is touched, so an Error raised here leaves it as the caller
  // passed it.
  const Evaluation result = evaluate(*function, cutArguments(call, *function, separator(place)), place, &record);
  if (result.kind == Evaluation::Kind::Categories) {
    AppendShopCategoryNodes(document, element, result.articleNo, result.shopId, result.descriptions, cdata,
                            replacePatternFile);
    return;
  }
  element.setText(formatNumberPattern(result.figure, articleNumberFormat()));
}

}  // namespace zamo
