/*
 * Writes one NODE_Customerprice for each customer price row of an article variant, with the
 * configured columns as its elements. The rows are read whole, then each value takes one of three
 * ways: the price may be divided by the tax factor and is formatted, other numbers are only
 * formatted, and the rest goes through the replace patterns. It all runs inside runNodeWriter, so
 * an error ends the writing but keeps the nodes already appended.
 */
#include <optional>

#include "articleexport/article_export_sql.h"
#include "articleexport/article_numbers.h"
#include "articleexport/article_xml_nodes.h"
#include "articleexport/article_xml_nodes_support.h"
#include "articleexport/figure_queries.h"
#include "erp/tax_lookups.h"
#include "platform/xml/document.h"
#include "transfer/export_value_patterns.h"
#include "transfer/export_xml.h"

namespace zamo {
namespace {

const QString kCustomerPriceColumn = QStringLiteral("Einzelpreis");
// _KD (the customer) and _ArtNr are read, never written.
constexpr int kCustomerPriceFixedColumns = 2;

}  // namespace

void AppendCustomerPriceNodes(xml::Document& document, xml::Element& container, const QString& articleNo,
                              std::int32_t variantId) {
  runNodeWriter(QStringLiteral("Kundenpreise"), [&] {
    const QString columns = nodeColumnList(gArticleExportQuery.CustomerPriceColumns);
    const NodeRows rows = readNodeRows(
        QStringLiteral("SELECT Kunde AS _KD, Artikelnummer AS _ArtNr") +
            (columns.isEmpty() ? QString() : QStringLiteral(", ") + columns) +
            QStringLiteral(
                " FROM KHKArtikelKunden WHERE Artikelnummer=? AND AuspraegungID=? AND Mandant=? ORDER BY Kunde"),
        {Variant(articleNo), Variant(variantId), figureMandant()});
    if (rows.rows.isEmpty()) return;

    QString patternFile;  // ReplacePatterns.INI beside the program, not the profile's file
    const ExportValuePatterns patterns(patternFile);
    std::optional<double> factor;  // the article's domestic gross factor, looked up once
    for (const QList<Variant>& row : rows.rows) {
      xml::Element node = document.createElement(QStringLiteral("NODE_Customerprice"));
      for (int c = kCustomerPriceFixedColumns; c < rows.columns.size(); ++c) {
        const NodeColumn& column = rows.columns[c];
        const Variant& value = row[c];
        QString text;
        // Compared with case, so a column named otherwise is treated like any other number or
        // text.
        if (column.name == kCustomerPriceColumn) {
          double price = value.toDouble();
          if (!value.isNull() && gbKtoPriceIsGross(row[0].toText())) {
            // A rate of 19 gives 1.19, which turns 119 into 100. The lookup waits for the first
            // customer with gross prices and then serves all rows, since they share one article.
            if (!factor) factor = 1 + articleDomesticTaxRate(row[1].toText()) / 100;
            price /= *factor;
          }
          text = value.isNull() ? QString() : nodeNumberText(price);
        } else if (isArticleNumberColumn(column.type)) {
          text = nodeNumberText(value);
        } else {
          text = patterns.apply(value.toText());
        }
        node.appendChild(newDataElement(document, column.name, text, false));
      }
      // Appended only when complete, so an error within a row leaves no half-filled node.
      container.appendChild(node);
    }
  });
}

}  // namespace zamo
