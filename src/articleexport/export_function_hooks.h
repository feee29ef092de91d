#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace zamo {

namespace xml {
class Document;
class Element;
}  // namespace xml

// What the export functions call of pieces that are not built yet. Every member is callable;
// tests reset them.
struct ExportFunctionHooks {
  // Appends the shop category nodes of an article (in shop shopId; with descriptions one node per
  // category and language) below `parent` of `document`, text values as CDATA with cdata and
  // through the replace patterns of patternFile; true when it went through. The export functions
  // ignore the result. Default: writes "FEHLER: Artikel-Export Shop-Kategorien
  // (AppendShopCategoryNodes) nicht verfügbar", appends nothing and returns false.
  std::function<bool(xml::Document& document, xml::Element& parent, const QString& articleNo, std::int32_t shopId,
                     bool descriptions, bool cdata, const QString& patternFile)>
      AppendShopCategoryNodes;
};

// The installed hooks.
ExportFunctionHooks& exportFunctionHooks();

// Puts the defaults back.
void resetExportFunctionHooks();

}  // namespace zamo
