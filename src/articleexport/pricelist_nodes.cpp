/*
 * Writes the price list nodes of one article variant into an XML container, in one of two modes
 * chosen by cfg.BasePricelistsXML. The plain mode turns the variant's own price rows into nodes
 * and takes the price from the row. The other mode goes through the active lists and asks
 * GetPricelistPrice for each price, first for the base quantity, then for the staggered quantities
 * of the article. Both modes share the name filter and the statement head built in the
 * constructor, and both end in appendNode.
 */
#include <QRegularExpression>
#include <QStringList>
#include <optional>

#include "articleexport/article_export_sql.h"
#include "articleexport/article_numbers.h"
#include "articleexport/article_xml_nodes.h"
#include "articleexport/article_xml_nodes_support.h"
#include "articleexport/figure_queries.h"
#include "articleexport/pricelist_chain.h"
#include "articleexport/pricelist_filter.h"
#include "foundation/settings.h"
#include "platform/xml/document.h"
#include "transfer/export_value_patterns.h"
#include "transfer/export_xml.h"

namespace zamo {
namespace {

const QString kSubject = QStringLiteral("Preislisten");
const QString kPrice = QStringLiteral("Einzelpreis");
const QString kQuantity = QStringLiteral("AbMenge");
// _PLID, _IsBrutto and _PLAMGE are read, never written.
constexpr int kFixedColumns = 3;
// Positions in the select list that the constructor builds; ownRows reads position 1, the gross
// flag, directly. A new order there has to be carried over to all of these.
constexpr int kListColumn = 0;
constexpr int kQuantityColumn = 2;

// Keeps a list that has no price rows, with nulls in the price columns. The staggered pass of
// allLists relies on this; in the base pass the condition AbMenge=0 drops such rows again.
const QString kListsJoinedByPrices = QStringLiteral(
    " FROM KHKPreislisten  LEFT JOIN KHKPreislistenArtikel ON "
    "KHKPreislisten.Mandant=KHKPreislistenArtikel.Mandant AND KHKPreislisten.ID=KHKPreislistenArtikel.ListeID");
const QString kPricesJoinedByLists = QStringLiteral(
    " FROM KHKPreislistenArtikel  LEFT JOIN KHKPreislisten ON "
    "KHKPreislisten.Mandant=KHKPreislistenArtikel.Mandant AND KHKPreislisten.ID=KHKPreislistenArtikel.ListeID");

// PricelistFilterXML as a condition on the list names, each name a bound value.
struct ListFilter {
  // Starts with " AND ", so it can only follow an existing WHERE condition.
  QString sql;
  // In the order of the question marks in sql. The statements place the condition behind their own
  // marks, so these values are bound last.
  QList<Variant> names;
  bool leadingBar = false;
};

ListFilter listFilter() {
  ListFilter filter;
  filter.leadingBar = cfg.PricelistFilterXML.startsWith(u'|');
  const QString names = StripPricelistFilterBar(cfg.PricelistFilterXML);
  // Splitting an empty text would give one empty name and restrict the lists to it; an empty sql
  // means no restriction.
  if (names.isEmpty()) return filter;
  QStringList marks;
  // A "$" separates names just as a comma does. Names are not trimmed and empty parts stay, so
  // "VK1,,VK2" gives three marks and three values, the middle one empty.
  for (const QString& name : names.split(QRegularExpression(QStringLiteral("[,$]")))) {
    filter.names << Variant(name);
    marks << QStringLiteral("?");
  }
  filter.sql = QStringLiteral(" AND KHKPreislisten.Bezeichnung IN (") + marks.join(QStringLiteral(", ")) + u')';
  return filter;
}

// Keeps the first of consecutive rows with the same list (and, withQuantity, the same quantity).
NodeRows firstRowPerList(NodeRows rows, bool withQuantity) {
  QList<QList<Variant>> kept;
  std::int32_t list = -1;
  double quantity = -1;
  for (const QList<Variant>& row : rows.rows) {
    const std::int32_t rowList = row[kListColumn].toInt32();
    const double rowQuantity = row[kQuantityColumn].toDouble();
    // Example: the rows (list 4, quantity 0), (4, 10) and (7, 0) all stay with withQuantity;
    // without it the second one is dropped. Only neighbours are compared, so the statement has to
    // sort the rows of a list together.
    if (rowList == list && (!withQuantity || rowQuantity == quantity)) continue;
    list = rowList;
    quantity = rowQuantity;
    kept << row;
  }
  rows.rows = kept;
  return rows;
}

// The statement text holds only question marks, so without the values two filters with equally
// many names would share one key. The zero character keeps "A", "BC" apart from "AB", "C".
QString cacheKey(const QString& sql, const QList<Variant>& values) {
  QString key = sql;
  for (const Variant& value : values) key += QChar(0) + value.toText();
  return key;
}

// Serves one article variant during one call. It holds references to the document and the
// container, so both must outlive it.
class PricelistWriter {
 public:
  PricelistWriter(xml::Document& document, xml::Element& container, const QString& articleNo, std::int32_t variantId)
      : m_document(document), m_container(container), m_articleNo(articleNo), m_variantId(variantId),
        m_patterns(m_defaultPatternFile), m_filter(listFilter()) {
    const QString columns = nodeColumnList(gArticleExportQuery.PricelistColumns);
    // The comma is added only when there are configured columns; otherwise it would stand right
    // before FROM.
    m_select = QStringLiteral(
                   "SELECT KHKPreislisten.ID As _PLID, IstBruttopreis AS _IsBrutto, "
                   "KHKPreislistenArtikel.AbMenge AS _PLAMGE") +
               (columns.isEmpty() ? QString() : QStringLiteral(", ") + columns);
  }

  void ownRows();
  void allLists();

 private:
  double rate();
  // A rate of 19 gives 1.19: net 100 times the factor is gross 119, and gross 119 divided by it is
  // net 100.
  double factor() { return 1 + rate() / 100; }
  // The price of the list for the fallback mode, none where the list and its base lists have none
  // or where the base-list chain is broken (told once per call).
  std::optional<double> chainPrice(std::int32_t listId, bool gross, double quantity);
  bool listIsGross(std::int32_t listId) const;
  void appendNode(const NodeRows& rows, const QList<Variant>& row, bool gross, std::optional<double> price,
                  std::optional<double> quantity);

  xml::Document& m_document;
  xml::Element& m_container;
  const QString m_articleNo;
  const std::int32_t m_variantId;
  // Has to be declared before m_patterns, whose constructor receives it, because members are built
  // in the order of their declaration.
  QString m_defaultPatternFile;
  ExportValuePatterns m_patterns;
  const ListFilter m_filter;
  QString m_select;
  std::optional<double> m_rate;
};

// Looked up once per call, when the first node needs it.
double PricelistWriter::rate() {
  if (!m_rate) m_rate = articleDomesticTaxRate(m_articleNo);
  return *m_rate;
}

// A list that pricelistInfo does not find counts as net.
bool PricelistWriter::listIsGross(std::int32_t listId) const {
  const PriceListInfo* list = pricelistInfo(listId);
  return list != nullptr && list->gross;
}

std::optional<double> PricelistWriter::chainPrice(std::int32_t listId, bool gross, double quantity) {
  try {
    const double price = GetPricelistPrice(listId, m_articleNo, m_variantId, gross, quantity);
    // -1 is the answer for "no price"; a price of 0 is a price and still gives a node.
    if (price == -1) return std::nullopt;
    return price;
  } catch (const PricelistChainBroken& broken) {
    logOncePerCall(QStringLiteral("FEHLER: Artikel-Export ") + kSubject + QStringLiteral(" (XML): ") +
                   broken.description());
    // Handled like a missing price: this list gets no node and the caller goes on with the next
    // one. Other exceptions are not caught here.
    return std::nullopt;
  }
}

// Without price the row's own Einzelpreis is used, without quantity its own AbMenge. The flag
// gross says which kind the price is, wherever it comes from.
void PricelistWriter::appendNode(const NodeRows& rows, const QList<Variant>& row, bool gross,
                                 std::optional<double> price, std::optional<double> quantity) {
  xml::Element node = m_document.createElement(QStringLiteral("NODE_Pricelist"));
  for (int c = kFixedColumns; c < rows.columns.size(); ++c) {
    const NodeColumn& column = rows.columns[c];
    const Variant& value = row[c];
    const bool isPrice = column.name == kPrice;
    // The unit price of the node, of the list's kind: in own rows the row's own one.
    std::optional<double> unit = price;
    // A null in the row leaves unit empty, so the net and the gross element both come out empty
    // instead of showing 0.
    if (isPrice && !unit && !value.isNull()) unit = value.toDouble();
    // Converts only when the wanted kind differs from that of the list. With a rate of 19 a gross
    // list price of 119 gives 100 as net text, while the gross text is the 119 itself, without a
    // detour through the factor.
    const auto priceText = [&](bool wantGross) {
      if (!unit) return QString();
      if (wantGross == gross) return nodeNumberText(*unit);
      return nodeNumberText(wantGross ? *unit * factor() : *unit / factor());
    };
    QString text;
    if (isArticleNumberColumn(column.type)) {
      if (isPrice) {
        text = priceText(false);
      } else if (quantity && column.name == kQuantity) {
        // In the staggered pass the row merely stands for its list, and its AbMenge may differ
        // from the quantity the price was asked for.
        text = nodeNumberText(*quantity);
      } else {
        text = nodeNumberText(value);
      }
    } else {
      text = m_patterns.apply(value.toText());
    }
    node.appendChild(newDataElement(m_document, column.name, text, false));
    if (isPrice) {
      node.appendChild(newDataElement(m_document, QStringLiteral("EinzelpreisBrutto"), priceText(true), false));
    }
  }
  // Written to every node, so the rate is looked up even when no price needs converting.
  node.appendChild(newDataElement(m_document, QStringLiteral("Steuersatz"), Variant(rate()).toText(), false));
  // Attached last, so an exception while the node is being filled leaves no partial node in the
  // container.
  m_container.appendChild(node);
}

// Gives one node per price row of the variant, at whatever quantity. Base lists play no part here,
// so a list without a row for this variant does not appear.
void PricelistWriter::ownRows() {
  const QString sql = m_select + kPricesJoinedByLists +
                      QStringLiteral(
                          " WHERE KHKPreislistenArtikel.Artikelnummer=? AND KHKPreislistenArtikel.AuspraegungID=?"
                          " AND KHKPreislistenArtikel.Mandant=? AND KHKPreislisten.Aktiv=-1") +
                      m_filter.sql +
                      QStringLiteral(" ORDER BY KHKPreislisten.Bezeichnung, KHKPreislistenArtikel.AbMenge");
  const NodeRows rows =
      readNodeRows(sql, QList<Variant>{Variant(m_articleNo), Variant(m_variantId), figureMandant()} + m_filter.names);
  for (const QList<Variant>& row : rows.rows) appendNode(rows, row, row[1].toBool(), std::nullopt, std::nullopt);
}

// Neither list statement names the article, so rows stored under one key fit any article; what
// belongs to the article is the price from chainPrice.
void PricelistWriter::allLists() {
  const QList<Variant> values = QList<Variant>{figureMandant()} + m_filter.names;

  // The base quantity: one row per active list that has a base-quantity price of any article.
  const QString baseSql = m_select + (m_filter.leadingBar ? kPricesJoinedByLists : kListsJoinedByPrices) +
                          QStringLiteral(
                              " WHERE KHKPreislisten.Mandant=? AND KHKPreislisten.Aktiv=-1 AND "
                              "KHKPreislistenArtikel.AbMenge=0") +
                          m_filter.sql +
                          QStringLiteral(" ORDER BY KHKPreislisten.Bezeichnung, KHKPreislistenArtikel.AbMenge");
  const NodeRows& baseRows = pricelistCallRows(cacheKey(baseSql, values),
                                               [&] { return firstRowPerList(readNodeRows(baseSql, values), true); });
  for (const QList<Variant>& row : baseRows.rows) {
    const std::int32_t list = row[kListColumn].toInt32();
    const double quantity = row[kQuantityColumn].toDouble();
    const bool gross = listIsGross(list);
    if (const std::optional<double> price = chainPrice(list, gross, quantity)) {
      // No quantity is passed: the row's own AbMenge is 0 by the condition of the statement.
      appendNode(baseRows, row, gross, price, std::nullopt);
    }
  }

  // Each staggered quantity of the article: one row per active list.
  const NodeRows quantities = readNodeRows(
      QStringLiteral("SELECT DISTINCT AbMenge FROM KHKPreislistenArtikel WHERE Mandant=? AND Artikelnummer=? "
                     "AND AbMenge>0 ORDER BY AbMenge"),
      {figureMandant(), Variant(m_articleNo)});
  // Without staggered prices the base nodes are complete, and the second list statement is not
  // needed.
  if (quantities.rows.isEmpty()) return;
  const QString listSql = m_select + kListsJoinedByPrices +
                          QStringLiteral(" WHERE KHKPreislisten.Mandant=? AND KHKPreislisten.Aktiv=-1") + m_filter.sql +
                          QStringLiteral(" ORDER BY KHKPreislisten.ID, KHKPreislistenArtikel.AbMenge");
  // Sorting by ID puts the rows of a list together, so comparing the list alone leaves one row for
  // each.
  const NodeRows& listRows = pricelistCallRows(cacheKey(listSql, values),
                                               [&] { return firstRowPerList(readNodeRows(listSql, values), false); });
  // The quantities come from any variant and any list of the article. With quantities 10 and 50
  // and three lists, six prices are asked for, giving at most six nodes, those for 10 first.
  for (const QList<Variant>& quantityRow : quantities.rows) {
    const double quantity = quantityRow[0].toDouble();
    for (const QList<Variant>& row : listRows.rows) {
      const std::int32_t list = row[kListColumn].toInt32();
      const bool gross = listIsGross(list);
      if (const std::optional<double> price = chainPrice(list, gross, quantity)) {
        appendNode(listRows, row, gross, price, quantity);
      }
    }
  }
}

}  // namespace

void AppendPricelistNodes(xml::Document& document, xml::Element& container, const QString& articleNo,
                          std::int32_t variantId) {
  runNodeWriter(kSubject, [&] {
    // Built inside the callback, so that errors from its constructor also arise under
    // runNodeWriter.
    PricelistWriter writer(document, container, articleNo, variantId);
    if (cfg.BasePricelistsXML) {
      writer.allLists();
    } else {
      writer.ownRows();
    }
  });
}

}  // namespace zamo
