/*
 * Turns the category list stored for an article into XML nodes, holding either the category's own
 * data or its texts per language. AppendShopCategoryNodes reads the list, categoryIds makes
 * numbers of it, and one CategoryWriter queries and appends the nodes id by id. Category data also
 * needs a full path, which categoryPath finds by climbing from parent to parent. A broken path
 * costs just the node concerned; other errors end the run in runNodeWriter.
 */
#include "articleexport/shop_category_nodes.h"

#include <QList>
#include <QStringList>

#include "articleexport/article_xml_nodes_support.h"
#include "articleexport/figure_queries.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/xml/document.h"
#include "transfer/export_xml.h"

namespace zamo {
namespace {

const QString kSubject = QStringLiteral("Categories");
constexpr std::int32_t kTopParent = -1;
constexpr int kPathCircle = 28;
constexpr int kCategoryMissing = 5;

// The path of categoryId; `below` is the category whose parent it is, when the walk starts there.
QString categoryPath(std::int32_t categoryId, std::int32_t shopId, const QString& language,
                     const QList<std::int32_t>& below = {}) {
  // The chain starts with the category below, so that a tree leading back to it is caught there.
  // For 12 with parent 14 whose parent is 12 again, the walk starts at 14, then meets 12 and
  // reports 12 -> 14 -> 12.
  QList<std::int32_t> chain = below;
  QStringList names;
  for (std::int32_t id = categoryId;;) {
    // Tested before the id is added, or it would find itself; added before the throw, so the
    // message shows where the circle closes.
    const bool circle = chain.contains(id);
    chain << id;
    if (circle) {
      throw CategoryPathBroken(kPathCircle, QStringLiteral("Der Kategoriepfad der Kategorie ") +
                                                QString::number(chain.first()) + QStringLiteral(" führt im Kreis: ") +
                                                idChainText(chain));
    }
    const Variant parent = firstFigureValue({QStringLiteral("SELECT TOP 1 ParentID FROM [BrmVelmoCategories] "
                                                            "WHERE Mandant=? AND ShopID=? AND CategoriesID=?"),
                                             {figureMandant(), Variant(shopId), Variant(id)}});
    if (parent.isEmpty()) {
      // The id is already last in the chain, so its child stands at size - 2: with the chain 12, 9
      // that is 12. A walk starting at the missing id has no child to name.
      const QString child = chain.size() > 1
                                ? QStringLiteral(" (übergeordnet zu ") + QString::number(chain[chain.size() - 2]) + u')'
                                : QString();
      throw CategoryPathBroken(kCategoryMissing, QStringLiteral("Kategorie ") + QString::number(id) + child +
                                                     QStringLiteral(" fehlt in Shop ") + QString::number(shopId));
    }
    // Prepended because the walk runs from the bottom up: first Shoes, then Clothing, gives
    // Clothing/Shoes. An empty name in the middle keeps its place and shows as two slashes in a
    // row.
    names.prepend(
        firstFigureValue({QStringLiteral("SELECT TOP 1 CategoriesName FROM [BrmVelmoCategoriesDescription] "
                                         "WHERE Mandant=? AND ShopID=? AND CategoriesID=? AND LanguageCode=?"),
                          {figureMandant(), Variant(shopId), Variant(id), Variant(language)}})
            .toText());
    if (parent.toInt32() == kTopParent) return names.join(u'/');
    id = parent.toInt32();
  }
}

// The category ids of the article's list, in list order.
QList<std::int32_t> categoryIds(const QString& list, const QString& articleNo) {
  QList<std::int32_t> ids;
  for (const QString& piece : list.split(u',')) {
    // An empty piece is what the synchronisation leaves of an empty list: nothing to tell.
    if (piece.trimmed().isEmpty()) continue;
    bool number = false;
    // The list "12, x,,14" gives 12 and 14 with a warning for x. A number too large for an int
    // fails here as well. Duplicate ids are kept and lead to duplicate nodes.
    const std::int32_t id = piece.trimmed().toInt(&number);
    if (!number) {
      WriteLog(gsLogFile, QStringLiteral("WARNUNG: Artikel-Export Categories (XML): Kategorie '") + piece +
                              QStringLiteral("' des Artikels '") + articleNo +
                              QStringLiteral("' ist keine Kategorie-Nummer"));
      continue;
    }
    ids << id;
  }
  return ids;
}

// Keeps the document and parent element by reference and must not outlive them. Language and
// patterns are set up once for all ids.
class CategoryWriter {
 public:
  CategoryWriter(xml::Document& document, xml::Element& parent, std::int32_t shopId, bool cdata,
                 const QString& patternFile)
      : m_document(document), m_parent(parent), m_shopId(shopId), m_cdata(cdata), m_patterns(patternFile),
        m_language(articleHomeLanguage()) {}

  void categories(std::int32_t id);
  void descriptions(std::int32_t id);

 private:
  xml::Document& m_document;
  xml::Element& m_parent;
  const std::int32_t m_shopId;
  const bool m_cdata;
  const NodePatterns m_patterns;
  const QString m_language;
};

// Column order matters: row[0], row[1] and row[3] are read below by position as id, parent and
// name. The language test stands in WHERE, after the LEFT JOIN, so a category without descriptions
// stays through the NULL branch, but one described just in other languages yields no row.
void CategoryWriter::categories(std::int32_t id) {
  const NodeRows rows = readNodeRows(
      QStringLiteral("SELECT [BrmVelmoCategories].CategoriesID, ParentID, CategoriesNameIntern AS CategoriesMatchcode,"
                     " CategoriesName, SortOrder, ProductsSorting, Status, Options, Template "
                     " FROM [BrmVelmoCategories] LEFT JOIN [BrmVelmoCategoriesDescription]"
                     " ON  [BrmVelmoCategories].Mandant=[BrmVelmoCategoriesDescription].Mandant"
                     " AND [BrmVelmoCategories].CategoriesID=[BrmVelmoCategoriesDescription].CategoriesID"
                     " AND [BrmVelmoCategories].ShopID=[BrmVelmoCategoriesDescription].ShopID"
                     " WHERE [BrmVelmoCategories].Mandant=? AND [BrmVelmoCategories].ShopID=?"
                     " AND [BrmVelmoCategories].CategoriesID=?"
                     " AND ([BrmVelmoCategoriesDescription].LanguageCode=?"
                     " OR [BrmVelmoCategoriesDescription].LanguageCode IS NULL)"),
      {figureMandant(), Variant(m_shopId), Variant(id), Variant(m_language)});
  for (const QList<Variant>& row : rows.rows) {
    // Stays detached until its path is known, so that a failing path leaves no half-filled node in
    // the parent.
    xml::Element node = m_document.createElement(QStringLiteral("NODE_Category"));
    for (int c = 0; c < rows.columns.size(); ++c) {
      node.appendChild(
          newDataElement(m_document, rows.columns[c].name, m_patterns.profile().apply(row[c].toText()), false));
    }
    const std::int32_t parent = row[1].toInt32();
    QString path = QStringLiteral("/");
    if (parent != kTopParent) {
      try {
        // The walk starts at the parent, with this category as the one below; its own name comes
        // from the row already read. The patterns run over the joined path, not name by name.
        path = m_patterns.profile().apply(categoryPath(parent, m_shopId, m_language, {row[0].toInt32()}) + u'/' +
                                          row[3].toText());
      } catch (const CategoryPathBroken& broken) {
        logOncePerCall(QStringLiteral("FEHLER: Artikel-Export ") + kSubject + QStringLiteral(" (XML): ") +
                       broken.description());
        continue;
      }
    }
    node.appendChild(newDataElement(m_document, QStringLiteral("CategoriesNameFullPath"), path, false));
    m_parent.appendChild(node);
  }
}

// The tree is not walked here, so a category in a circle still gets its description nodes.
void CategoryWriter::descriptions(std::int32_t id) {
  const NodeRows rows = readNodeRows(
      QStringLiteral("SELECT CategoriesID, LanguageCode, CategoriesName, CategoriesTitle, CategoriesDescription,"
                     " CategoriesMetaTitle, CategoriesMetaDescription, CategoriesMetaKeywords"
                     " FROM [BrmVelmoCategoriesDescription] WHERE Mandant=? AND ShopID=?"
                     " AND [BrmVelmoCategoriesDescription].CategoriesID=?"),
      {figureMandant(), Variant(m_shopId), Variant(id)});
  for (const QList<Variant>& row : rows.rows) {
    xml::Element node = m_document.createElement(QStringLiteral("NODE_CategoryDescription"));
    for (int c = 0; c < rows.columns.size(); ++c) {
      // The flag and the column type must both agree; the result picks the patterns as well as the
      // element form, so the two stay in step.
      const bool asCData = m_cdata && isCDataColumnType(rows.columns[c].type);
      const ExportValuePatterns& patterns = asCData ? m_patterns.besideProgram() : m_patterns.profile();
      node.appendChild(newDataElement(m_document, rows.columns[c].name, patterns.apply(row[c].toText()), asCData));
    }
    m_parent.appendChild(node);
  }
}

}  // namespace

QString GetCategoryPath(std::int32_t categoryId, std::int32_t shopId) {
  return categoryPath(categoryId, shopId, articleHomeLanguage());
}

bool AppendShopCategoryNodes(xml::Document& document, xml::Element& parent, const QString& articleNo,
                             std::int32_t shopId, bool descriptions, bool cdata, const QString& patternFile) {
  return runNodeWriter(kSubject, [&] {
    const QString list =
        firstFigureValue({QStringLiteral("SELECT TOP 1 ShopCategories FROM [BrmVelmoCategoriesArtikel] "
                                         "WHERE Mandant=? AND Artikelnummer=? AND ShopID=?"),
                          {figureMandant(), Variant(articleNo), Variant(shopId)}})
            .toText();
    // Leaves just the lambda, so having no categories is no failure; the writer and its home
    // language are then not set up.
    if (list.isEmpty()) return;
    CategoryWriter writer(document, parent, shopId, cdata, patternFile);
    for (std::int32_t id : categoryIds(list, articleNo)) {
      if (descriptions) {
        writer.descriptions(id);
      } else {
        writer.categories(id);
      }
    }
  });
}

}  // namespace zamo
