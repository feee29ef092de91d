/*
 * Turns a flat, grouped record set into nested Product elements. The constructor sorts the columns
 * once into article, variant and part-list columns; record() then opens what is new, fills it from
 * the current record and moves on, and the record it lands on tells what has ended. Ended variants
 * get their sub-nodes and join the product, and ended products are copied into the current export
 * file. The record set's position is shared state: record() advances it itself, so its caller must
 * not.
 */
#include "articleexport/article_xml_layout.h"

#include <array>

#include "articleexport/article_export_sql.h"
#include "articleexport/article_numbers.h"
#include "articleexport/article_record_update.h"
#include "articleexport/article_xml_columns.h"
#include "articleexport/article_xml_completion.h"
#include "articleexport/article_xml_nodes.h"
#include "articleexport/purchase_price.h"
#include "articleexport/stock_sub_figures.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/db/recordset.h"
#include "platform/values/error.h"
#include "platform/xml/document.h"
#include "transfer/data_config_file.h"
#include "transfer/export_marks.h"

namespace zamo {
namespace {

constexpr int kItemNotFound = 3265;
// The fixed fields _ArtID, _SLTyp, _VarID, _PLID and _ArtKdID come before the written columns.
constexpr int kFixedFields = 5;
constexpr std::int32_t kTradePartlist = 2;

// Kept in upper case because the constructor compares them with the upper-cased table part of the
// column name.
const std::array<QString, 7> kVariantTables{
    QStringLiteral("KHKARTIKELVARIANTEN"),      QStringLiteral("KHKVARIANTEN"),
    QStringLiteral("KHKVARIANTENAUSPRAEGUNGEN"), QStringLiteral("KHKLAGERPLATZBESTAENDE"),
    QStringLiteral("KHKDISPOARTIKEL"),          QStringLiteral("KHKVARIANTENAUSPRAEGUNGENTEXTE"),
    QStringLiteral("KHKVARIANTENTEXTE")};
// The purchase price aliases in the order of GetPurchasePrice's kinds.
const std::array<QString, 4> kPurchasePrices{QStringLiteral("LetzterEK"), QStringLiteral("MittlererEK"),
                                             QStringLiteral("KalkulatorischerEK"), QStringLiteral("HauptlieferantEK")};

// Called from the constructor, so a query without a needed field fails before any record is
// written.
int fixedField(db::Recordset& rs, const QString& name) {
  const int index = recordColumnIndex(rs, name);
  if (index < 0) throw Error(kItemNotFound, QStringLiteral("Feld ") + name + QStringLiteral(" fehlt in der Abfrage"));
  return index;
}

bool isNodesAlias(const QString& alias) {
  const QString upper = alias.toUpper();
  return upper == QLatin1String("IMAGESNODES") || upper == QLatin1String("DATASHEETSNODES") ||
         upper == QLatin1String("VARIANTIMAGESNODES");
}

// Appends the container when its writer gave it text.
void attachWithText(xml::Element& parent, const xml::Element& container) {
  if (!container.text().isEmpty()) parent.appendChild(container);
}

}  // namespace

ArticleXmlLayout::ArticleXmlLayout(db::Recordset& rs, ArticleXmlColumns& columns, ArticleXmlFiles& files,
                                   ExportMarks& marks)
    : m_rs(rs), m_columns(columns), m_files(files), m_marks(marks) {
  m_articleField = fixedField(rs, QStringLiteral("_ArtID"));
  m_partlistTypeField = fixedField(rs, QStringLiteral("_SLTyp"));
  m_variantField = fixedField(rs, QStringLiteral("_VarID"));
  for (int c = kFixedFields; c < rs.fields().count(); ++c) {
    const QString name = rs.field(c).name();
    if (!name.contains(u'$')) {
      throw Error(errors::kInvalidProcedureCall, QStringLiteral("Spalte ohne Tabelle ('<Name>$<Tabelle>'): ") + name);
    }
    const QString table = dataColumnTable(name).toUpper();
    // Article is the default for any table not matched below. A column
    // "Lagerbestand$KHKLagerplatzbestaende" gives the table KHKLAGERPLATZBESTAENDE and so becomes
    // a variant column with the alias Lagerbestand.
    Kind kind = Kind::Article;
    if (std::find(kVariantTables.begin(), kVariantTables.end(), table) != kVariantTables.end()) kind = Kind::Variant;
    if (table == QLatin1String("KHKARTIKELSTUECKLISTE")) kind = Kind::Partlist;
    const QString alias = dataColumnName(name);
    m_layout.push_back({c, alias, kind, isNodesAlias(alias)});
  }
  m_descriptions = gArticleExportQuery.HasDescriptions || gArticleExportQuery.HasShopTexts;
  m_pricelists = gArticleExportQuery.HasPricelists;
  m_customerPrices = gArticleExportQuery.HasCustomerPrices;
  m_partlist = gArticleExportQuery.HasPartlist;
}

void ArticleXmlLayout::record() {
  const QString article = m_rs.value(m_articleField).toText();
  const std::int32_t variant = m_rs.value(m_variantField).toInt32();
  WriteLogExtended(gsLogFile, QStringLiteral("ArtExportXML: ArtikelID ") + article);
  const bool newArticle = article != m_article;
  if (newArticle) openProduct();
  // This comparison must follow openProduct(), which sets m_variant to -1. If one article ends
  // with variant 0 and the next begins with variant 0, the reset is what makes the second one new.
  const bool newVariant = variant != m_variant;
  if (newVariant) openVariant();

  for (const Column& column : m_layout) {
    // An element that would be dropped is not built: a join that repeats the record runs no figure,
    // function or file lookup again.
    if ((column.kind == Kind::Article && !newArticle) || (column.kind == Kind::Variant && !newVariant)) continue;
    if (column.kind == Kind::Partlist && !m_partlist) {
      throw Error(errors::kInvalidProcedureCall,
                  QStringLiteral("Stücklistenspalte ") + column.alias +
                      QStringLiteral(" ohne Stücklisten-Knoten (keine Stücklistenzeile in der Datei)"));
    }
    const db::Field field = m_rs.field(column.index);
    const int type = field.type();
    // Only non-numeric columns with such an alias are skipped; a numeric one is written like any
    // other number.
    if (column.noElement && !isArticleNumberColumn(type)) continue;
    const std::optional<double> number =
        isArticleNumberColumn(type) ? figure(column.alias, article, variant) : std::nullopt;
    const xml::Element element = m_columns.build(*m_productDocument, column.alias, field.value(), type,
                                                 ExportFunctionMode::Record, m_rs, number);
    switch (column.kind) {
      case Kind::Article:
        // Appended even when empty, unlike a variant element, which is kept only if it has text.
        m_product.appendChild(element);
        break;
      case Kind::Variant:
        attachWithText(m_variantNode, element);
        break;
      case Kind::Partlist:
        m_partlistNode.appendChild(element);
        break;
    }
  }

  // Stored before the move: completeVariant() and completeArticle() run when the record set
  // already stands on the next record or at its end, and need the keys of the record just built.
  m_article = article;
  m_variant = variant;
  // Has to come before moveNext(), since it reads the current record.
  if (m_marks.active()) keepRecordUpdate(m_rs, m_marks, m_articleField, m_variantField);
  // For the records (A,1), (A,1), (A,2), (B,1), the first move completes nothing, the second
  // completes variant 1, the third completes variant 2 and article A, and the last reaches the end
  // and completes variant 1 and article B.
  m_rs.moveNext();
  // The end is tested first because there is no record left whose fields could be compared.
  if (m_rs.isEOF()) {
    completeVariant();
    completeArticle();
  } else if (m_rs.value(m_articleField).toText() != m_article) {
    // The variant goes first: completeArticle() hands over a copy of the product, and a variant
    // attached later would be missing from it.
    completeVariant();
    completeArticle();
    m_variant = -1;
  } else if (m_rs.value(m_variantField).toInt32() != m_variant) {
    completeVariant();
  }
}

// Handing over a product copies it, so m_product stays readable after its completion until
// openProduct() replaces it.
QString ArticleXmlLayout::productXml() const { return m_product.xml(); }

std::optional<double> ArticleXmlLayout::figure(const QString& alias, const QString& article,
                                               std::int32_t variant) const {
  const bool available = alias == QLatin1String("LagerbestandVerfuegbar");
  if (available || alias == QLatin1String("Lagerbestand")) {
    // For any other part-list type no figure is given, and build() writes the column's own value.
    if (m_rs.value(m_partlistTypeField).toInt32() != kTradePartlist) return std::nullopt;
    return GetTradePartlistStock(article, variant, available);
  }
  for (std::size_t kind = 0; kind < kPurchasePrices.size(); ++kind) {
    // The position in the array is passed on as the kind, so "MittlererEK" asks for kind 1.
    // Reordering the array would swap the prices without any error.
    if (alias == kPurchasePrices[kind]) {
      return GetPurchasePrice(article, variant, static_cast<std::int16_t>(kind)).toDouble();
    }
  }
  return std::nullopt;
}

// An unwanted container stays an empty element; the same flag keeps the completing methods from
// using it.
xml::Element ArticleXmlLayout::newContainer(bool wanted, const char* name) {
  return wanted ? m_productDocument->createElement(QLatin1String(name)) : xml::Element();
}

void ArticleXmlLayout::openProduct() {
  // A document of the product's own: the part file that is open now may be written before the
  // product's last record comes.
  m_productDocument = std::make_shared<xml::Document>();
  m_product = m_productDocument->createElement(QStringLiteral("Product"));
  m_variant = -1;
  m_descriptionNode = newContainer(m_descriptions, "NODE_Descriptions");
}

// All containers are made anew for each variant, so nothing carries over from the one before.
// record() fills the part-list node while the variant is open; the other two stay empty until
// completeVariant().
void ArticleXmlLayout::openVariant() {
  m_variantNode = m_productDocument->createElement(QStringLiteral("NODE_Variant"));
  m_pricelistNode = newContainer(m_pricelists, "NODE_Pricelists");
  m_customerPriceNode = newContainer(m_customerPrices, "NODE_Customerprices");
  m_partlistNode = newContainer(m_partlist, "NODE_Partlist");
}

void ArticleXmlLayout::completeVariant() {
  // The order of these blocks is the order of the nodes in the file, behind the variant's DATA_
  // elements.
  if (m_pricelists) {
    AppendPricelistNodes(*m_productDocument, m_pricelistNode, m_article, m_variant);
    attachWithText(m_variantNode, m_pricelistNode);
  }
  if (m_customerPrices) {
    AppendCustomerPriceNodes(*m_productDocument, m_customerPriceNode, m_article, m_variant);
    attachWithText(m_variantNode, m_customerPriceNode);
  }
  if (m_partlist) {
    AppendPartlistNodes(*m_productDocument, m_partlistNode, m_article, m_variant);
    attachWithText(m_variantNode, m_partlistNode);
  }
  // Attached without a text check, so a variant with no values still appears in its product.
  m_product.appendChild(m_variantNode);
}

void ArticleXmlLayout::completeArticle() {
  if (m_descriptions) {
    AppendDescriptionNodes(*m_productDocument, m_descriptionNode, m_article, m_columns.cdata(), m_columns.patternFile());
    attachWithText(m_product, m_descriptionNode);
  }
  // Must stay last, as later changes to m_product would not reach the copy. The files object needs
  // an open document here, so beginRecord() has to run before record(), and endRecord() only after
  // it.
  m_files.adoptProduct(m_product);
}

}  // namespace zamo
