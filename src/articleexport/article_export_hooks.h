#pragma once

#include <QString>

#include <cstdint>
#include <functional>


namespace zamo {

// What the article export run calls of the article export's other pieces that are not in the
// program yet: one member each, named after the function it stands for. Every member is callable
// and runs on the user-interface thread.
//
// Until its piece is installed a member stands in for it without ever passing off missing work as
// done: where the piece would write a file or synchronise categories, the member writes one
// "FEHLER: ... nicht verfügbar" line and answers false.
struct ArticleExportHooks {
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
