#pragma once

#include <QString>

#include <cstdint>

namespace zamo {

// The query of an article export profile, built from its data configuration file
// (transfer/data_config_file.h; docs/data-configuration-files.md tells the format).
//
// Column file: the statement selects five fixed fields first, _ArtID (article number), _SLTyp
// (part-list type), _VarID (variant id), _PLID (price list id or 0) and _ArtKdID (customer of a
// customer price, or 'NoCustomerPrices'), then one item per column line named "<alias>$<table>",
// over every article variant of the current Mandant sorted by article number and variant id. Lines
// that name the sub-node tables (descriptions, shop texts, part lists, price lists, customer
// prices) are listed in the side fields; for "CSV" those tables are joined into the statement (one
// row per joined row), for "XML" their lines stay out of it, since the XML writer reads them itself.
// Free SELECT: a SELECT line makes the file the statement itself. Article-group file: a marker
// line chooses a statement over the article group tree (flat, or three levels as _AG1 to _AG3).

// The side fields of the last build, which the writers of the same profile read. Every build
// resets them first.
struct ArticleExportQuery {
  bool GroupExport = false;
  // 0 none; 1 ":KHKARTIKELGRUPPEN_CSV1:" (flat groups); 2 ":KHKARTIKELGRUPPEN_CSV2:" and 3
  // ":KHKARTIKELGRUPPEN_XML:" (three levels; 3 for the product-group document).
  std::int16_t GroupMode = 0;
  bool FreeSelect = false;
  // The file's last UPDATE line as written, run after each exported record; empty when none.
  QString UpdateStatement;
  // The column lines of each sub-node table, each followed by ",".
  bool HasDescriptions = false;
  QString DescriptionColumns;
  bool HasShopTexts = false;
  QString ShopTextColumns;
  bool HasPartlist = false;
  QString PartlistColumns;
  bool HasPricelists = false;
  QString PricelistColumns;
  bool HasCustomerPrices = false;
  QString CustomerPriceColumns;
  bool HasVariantTexts = false;
  bool HasDimensionstext = false;
  bool HasLangtext = false;
};

extern ArticleExportQuery gArticleExportQuery;

// Back to the empty side fields.
void resetArticleExportQuery();

// The statement for format "CSV" or "XML" (exact case), or the empty text. A missing file gives
// the empty text and nothing else. groupExport and groupMode are set to false and 0 once the file
// is read and to the marker's mode when it has one; the side fields are set as above.
//
// The build fails, writing "Fehler Artikel-Query-Select ," and the reason to the error file
// (WriteErrorFile, with the error number as code) and giving the empty text, for a file that cannot
// be read, an empty file, a marker on the last line, a column line without ".", an expression line
// without "KHK" or without a "." behind it, an article-group file without a column line, and a
// "$2" (ShopID) or "$1" (Mandant number) that stands where no value of its kind may stand. Values
// go into the statement by fillSqlPlaceholders' rules, price list names as text literals. Needs the
// ERP login for the Mandant number (without one the build fails as above with error 91).
QString BuildArticleExportSql(const QString& format, const QString& dataConfigPath, bool& groupExport,
                              std::int16_t& groupMode);

}  // namespace zamo
