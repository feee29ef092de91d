#pragma once

#include <QString>

#include <cstdint>
#include <functional>

#include "platform/values/currency.h"

namespace zamo {

// What the article export run and its CSV writer call of the article export's other pieces that
// are not in the program yet: one member each, named after the function it stands for. Every member
// is callable and runs on the user-interface thread.
//
// Until its piece is installed a member stands in for it without ever passing off missing work as
// done: where the piece would compute a figure or write a file, the member writes one "FEHLER: ...
// nicht verfügbar" line and raises or answers false, so a file that needs the piece is never
// written with a made-up figure.
struct ArticleExportHooks {
  // The stock of an article variant that is a trade part list, from its components' stock
  // (available: LagerbestandVerfuegbar instead of Lagerbestand). Default: "FEHLER: Lagerbestand
  // Handels-Stückliste nicht verfügbar" and raises zamo::Error, which ends the CSV file.
  std::function<double(const QString& articleNumber, std::int32_t variantId, bool available)> GetTradePartlistStock;
  // A purchase price of an article variant, kind 0 LetzterEK, 1 MittlererEK, 2 KalkulatorischerEK,
  // 3 the main supplier's price; raises on a query error. Default: "FEHLER: Einkaufspreis nicht
  // verfügbar" and raises zamo::Error.
  std::function<Currency(const QString& articleNumber, std::int32_t variantId, std::int16_t kind)> GetPurchasePrice;
  // The CSV writer's value step for every column that is no number: a value without "$Function"
  // comes back through the replace pattern file (an empty name means ReplacePatterns.INI in the
  // program's folder); a value with it comes back as the figure of the function it names. Default:
  // the first as the function does it; for a "$Function" value "FEHLER: Export-Funktion nicht
  // verfügbar" and raises zamo::Error, which ends the CSV file.
  std::function<QString(const QString& value, const QString& replacePatternFile)> EvalExportFunctionCSV;
  // The article XML writer: writes exportFile from the select text, through its temporary file,
  // part files, stylesheet, rename and archive copy. The run passes the name it listed in
  // gsArtExportFiles, placeholders already expanded, so that a profile has one name. Default:
  // "FEHLER: Artikel-Export (XML) nicht verfügbar", no file, false.
  std::function<bool(const QString& select, const QString& exportFile, const QString& xslFile,
                     const QString& encoding, const QString& replacePatternFile, bool textAsCData,
                     std::int32_t splitRecords, const QString& archiveFile)>
      ArtExportXML;
  // The shop category synchronisation of CategoriesSync: true when it went through the shop
  // categories that name an article group. Default: "FEHLER: Artikel-Kategorien-Synchronisation
  // nicht verfügbar" and false.
  std::function<bool()> SyncShopCategories;
};

// The installed hooks.
ArticleExportHooks& articleExportHooks();

// Puts the defaults back (tests).
void resetArticleExportHooks();

}  // namespace zamo
