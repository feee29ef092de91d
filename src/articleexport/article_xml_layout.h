#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/xml/node.h"
#include "transfer/xml_transformation.h"

namespace zamo {

class ArticleXmlColumns;
class ArticleXmlFiles;
class ExportMarks;
namespace db {
class Recordset;
}  // namespace db

// The product-and-variant layout of the article XML document, for a query built from column lines
// (article_export_sql.h): every record is one variant of one article, records of one article and of
// one variant adjacent. Each article becomes one Product, each variant one NODE_Variant in it:
//
//   Product
//     DATA_<alias>          article columns, from the article's first record, also when empty
//     NODE_Variant          per variant, in record order
//       DATA_<alias>        variant columns, from the variant's first record, only when not empty
//       NODE_Pricelists     HasPricelists; filled by AppendPricelistNodes
//       NODE_Customerprices HasCustomerPrices; filled by AppendCustomerPriceNodes
//       NODE_Partlist       HasPartlist; the part-list columns of every record of the variant, then
//                           AppendPartlistNodes
//     NODE_Descriptions     HasDescriptions or HasShopTexts; filled by AppendDescriptionNodes
//
// A container is attached only when it holds text once its writer has run. A column's table (the
// part of its name behind the first "$", upper-cased) sorts it: KHKARTIKELVARIANTEN,
// KHKVARIANTEN, KHKVARIANTENAUSPRAEGUNGEN, KHKLAGERPLATZBESTAENDE, KHKDISPOARTIKEL,
// KHKVARIANTENAUSPRAEGUNGENTEXTE and KHKVARIANTENTEXTE are variant columns, KHKARTIKELSTUECKLISTE
// part-list columns, every other table article columns. Columns aliased IMAGESNODES, DATASHEETSNODES
// or VARIANTIMAGESNODES (any case; not numeric) give no element. Numeric columns aliased
// Lagerbestand and LagerbestandVerfuegbar give a trade part list (_SLTyp 2) the stock its
// components allow; LetzterEK, MittlererEK, KalkulatorischerEK and HauptlieferantEK the purchase
// price of that kind. Each column's element is built once for the product or variant it goes into
// (a join that repeats a variant's record does not repeat its figures or file lookups), part-list
// columns on every record.
//
// A product is completed, and handed to the current file, when the record set moves to another
// article or to its end; it is built in a document of its own, so a product whose records straddle
// the end of a part file goes whole into the part file in which its last record falls.
//
// Raises zamo::Error for a missing fixed field (_ArtID, _SLTyp, _VarID), a column name without
// "$", an alias that is no element name, a part-list column without NODE_Partlist (HasPartlist not
// set), and what the export functions and GetPurchasePrice raise.
class ArticleXmlLayout {
 public:
  // rs, columns, files and marks must outlive the layout; the columns carry the profile's CDATA
  // flag and replace pattern file, which the description nodes get as well; the marks the query's
  // UpdateStatement. Reads the query's flags from gArticleExportQuery. Raises zamo::Error as above
  // for the columns.
  ArticleXmlLayout(db::Recordset& rs, ArticleXmlColumns& columns, ArticleXmlFiles& files, ExportMarks& marks);
  ArticleXmlLayout(const ArticleXmlLayout&) = delete;
  ArticleXmlLayout& operator=(const ArticleXmlLayout&) = delete;

  // Builds the current record, keeps the marks' UPDATE for it (keepRecordUpdate), moves to the next
  // record and completes the variant and article that the move has ended.
  void record();
  // The XML text of the current (or just completed) Product.
  QString productXml() const;

 private:
  enum class Kind { Article, Variant, Partlist };
  struct Column {
    int index;
    QString alias;
    Kind kind;
    bool noElement;  // an ...NODES alias
  };

  void openProduct();
  void openVariant();
  void completeVariant();
  void completeArticle();
  std::optional<double> figure(const QString& alias, const QString& article, std::int32_t variant) const;
  xml::Element newContainer(bool wanted, const char* name);

  db::Recordset& m_rs;
  ArticleXmlColumns& m_columns;
  ArticleXmlFiles& m_files;
  ExportMarks& m_marks;
  std::vector<Column> m_layout;
  int m_articleField = -1;
  int m_partlistTypeField = -1;
  int m_variantField = -1;
  bool m_descriptions = false;
  bool m_pricelists = false;
  bool m_customerPrices = false;
  bool m_partlist = false;

  QString m_article;
  std::int32_t m_variant = -1;
  DocumentPtr m_productDocument;  // holds the open product until its successor opens
  xml::Element m_product;
  xml::Element m_variantNode;
  xml::Element m_descriptionNode;
  xml::Element m_pricelistNode;
  xml::Element m_customerPriceNode;
  xml::Element m_partlistNode;
};

}  // namespace zamo
