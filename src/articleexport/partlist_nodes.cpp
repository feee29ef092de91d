/*
 * Writes the part list of one article variant as XML, with one NODE_Element per
 * KHKArtikelStueckliste row and one data element per selected column. The rows are read in full
 * before the container is changed.
 */
#include "articleexport/article_export_sql.h"
#include "articleexport/article_xml_nodes.h"
#include "articleexport/article_xml_nodes_support.h"
#include "articleexport/figure_queries.h"
#include "platform/xml/document.h"
#include "transfer/export_value_patterns.h"
#include "transfer/export_xml.h"

namespace zamo {

void AppendPartlistNodes(xml::Document& document, xml::Element& container, const QString& articleNo,
                         std::int32_t variantId) {
  runNodeWriter(QStringLiteral("Stücklisten"), [&] {
    const NodeRows rows =
        readNodeRows(QStringLiteral("SELECT ") + nodeColumnList(gArticleExportQuery.PartlistColumns) +
                         QStringLiteral(" FROM KHKArtikelStueckliste WHERE Stueckliste=? AND "
                                        "AuspraegungID=? AND Mandant=? ORDER BY Stueckliste, Element"),
                     {Variant(articleNo), Variant(variantId), figureMandant()});
    // Without rows the container stays as it is, and no replace patterns are set up.
    if (rows.rows.isEmpty()) return;

    QString patternFile;  // ReplacePatterns.INI beside the program, not the profile's file
    const ExportValuePatterns patterns(patternFile);
    for (const QList<Variant>& row : rows.rows) {
      xml::Element node = document.createElement(QStringLiteral("NODE_Element"));
      // Every column as the plain text of its value, quantities too: no number pattern here.
      for (int c = 0; c < rows.columns.size(); ++c) {
        // Names and values pair up by position, so row[c] has to belong to columns[c]; the replace
        // patterns are applied to the value and not to the name.
        node.appendChild(newDataElement(document, rows.columns[c].name, patterns.apply(row[c].toText()), false));
      }
      container.appendChild(node);
    }
  });
}

}  // namespace zamo
