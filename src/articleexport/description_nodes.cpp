/*
 * Writes the NODE_Description elements of an article: first one for the home language, then one
 * for each row in a further language. The home node takes its main texts from KHKArtikel and adds
 * the remaining columns of the shop text table; the further nodes come from a join of the shop and
 * ERP text tables. DescriptionWriter carries the patterns and the home language through both
 * passes, and gArticleExportQuery decides on the optional texts and the language filter. Both
 * passes share one runNodeWriter call, so a failure in the first also keeps the second from
 * running.
 */
#include <QSet>

#include "articleexport/article_export_sql.h"
#include "articleexport/article_xml_nodes.h"
#include "articleexport/article_xml_nodes_support.h"
#include "articleexport/figure_queries.h"
#include "platform/xml/document.h"
#include "transfer/export_xml.h"

namespace zamo {
namespace {

const QString kDimensionText = QStringLiteral("Dimensionstext");
const QString kLongText = QStringLiteral("Langtext");

// Columns of the shop text table that its home-language row never adds to the node: keys, and
// the texts that come from KHKArtikel.
const QSet<QString> kHomeSkipped{QStringLiteral("MANDANT"),        QStringLiteral("ARTIKELNUMMER"),
                                 QStringLiteral("SPRACHE"),        QStringLiteral("TIMESTAMP"),
                                 QStringLiteral("BEZEICHNUNG1"),   QStringLiteral("BEZEICHNUNG2"),
                                 QStringLiteral("DIMENSIONSTEXT"), QStringLiteral("LANGTEXT")};
// Columns of the further-language statement that are no text of the node.
const QSet<QString> kFurtherSkipped{QStringLiteral("MANDANT"),   QStringLiteral("ARTIKELNUMMER"),
                                    QStringLiteral("TIMESTAMP"), QStringLiteral("_SPID"),
                                    QStringLiteral("_SPID2"),    QStringLiteral("SPRACHE")};

// The language filter of the further languages: the text behind "WHERE " of DescriptionColumns
// (where a WHERE line naming KHKArtikelBezeichnung lands), its columns read from the shop text
// table; "1=1" without one. The list's final "," is no part of the condition.
QString languageFilter() {
  const QString& columns = gArticleExportQuery.DescriptionColumns;
  // The 6 skips "WHERE" and the blank behind it. "WHERE KHKArtikelBezeichnung.Sprache='E'," ends
  // up as "[BrmVelmoArtikelBezeichnung].Sprache='E'". The search is case-sensitive and takes the
  // first hit.
  const qsizetype where = columns.indexOf(QStringLiteral("WHERE"));
  // The caller puts the result behind " AND ", so an always-true condition is needed to keep the
  // statement valid.
  if (where < 0) return QStringLiteral("1=1");
  QString filter = nodeColumnList(columns.mid(where + 6));
  filter.replace(QStringLiteral("KHKArtikelBezeichnung."), QStringLiteral("[BrmVelmoArtikelBezeichnung]."));
  return filter;
}

// Serves one article. It keeps references to the document and the container, so it must not
// outlive them, and it loads the patterns and the home language once for both passes.
class DescriptionWriter {
 public:
  DescriptionWriter(xml::Document& document, xml::Element& container, const QString& articleNo, bool cdata,
                    const QString& replacePatternFile)
      : m_document(document), m_container(container), m_articleNo(articleNo), m_cdata(cdata),
        m_patterns(replacePatternFile), m_language(articleHomeLanguage()) {}

  void homeLanguage();
  void furtherLanguages();

 private:
  // Only the dimension and long texts depend on a switch; any other column passes. Case is ignored
  // because the name comes from the database and not from the constants.
  bool flagged(const QString& column) const {
    if (column.compare(kDimensionText, Qt::CaseInsensitive) == 0) return gArticleExportQuery.HasDimensionstext;
    if (column.compare(kLongText, Qt::CaseInsensitive) == 0) return gArticleExportQuery.HasLangtext;
    return true;
  }
  void add(xml::Element& node, const QString& column, const QString& value, const ExportValuePatterns& patterns,
           bool asCData) {
    // Patterns are applied to the raw value first; only the result is wrapped as CDATA or written
    // as plain text.
    node.appendChild(newDataElement(m_document, column, patterns.apply(value), asCData));
  }

  xml::Document& m_document;
  xml::Element& m_container;
  const QString m_articleNo;
  const bool m_cdata;
  const NodePatterns m_patterns;
  const QString m_language;
};

// Fills a single node from two queries that are independent of each other: a missing KHKArtikel
// row does not keep the shop texts out, nor the other way round. The node is appended even when
// both find nothing.
void DescriptionWriter::homeLanguage() {
  xml::Element node = m_document.createElement(QStringLiteral("NODE_Description"));
  const NodeRows article =
      readNodeRows(QStringLiteral("SELECT Bezeichnung1, Bezeichnung2, Dimensionstext, Langtext FROM KHKArtikel "
                                  "WHERE Artikelnummer=? AND Mandant=?"),
                   {Variant(m_articleNo), figureMandant()});
  if (!article.rows.isEmpty()) {
    const QList<Variant>& row = article.rows.first();
    add(node, QStringLiteral("Sprache"), m_language, m_patterns.profile(), false);
    add(node, QStringLiteral("Bezeichnung1"), row[0].toText(), m_patterns.profile(), m_cdata);
    add(node, QStringLiteral("Bezeichnung2"), row[1].toText(), m_patterns.profile(), m_cdata);
    if (gArticleExportQuery.HasDimensionstext)
      add(node, kDimensionText, row[2].toText(), m_patterns.profile(), m_cdata);
    if (gArticleExportQuery.HasLangtext) {
      // The long text chooses its patterns the opposite way round from the shop columns below: the
      // profile's with CDATA, those beside the program without it. The two conditions look alike
      // but must not be merged.
      add(node, kLongText, row[3].toText(), m_cdata ? m_patterns.profile() : m_patterns.besideProgram(), m_cdata);
    }
  }

  const NodeRows shop = readNodeRows(
      QStringLiteral("SELECT * FROM [BrmVelmoArtikelBezeichnung] WHERE Sprache=? AND Artikelnummer=? AND Mandant=?"),
      {Variant(m_language), Variant(m_articleNo), figureMandant()});
  if (!shop.rows.isEmpty()) {
    for (int c = 0; c < shop.columns.size(); ++c) {
      const QString& column = shop.columns[c].name;
      // Names are upper-cased before the lookup, so a new entry in kHomeSkipped has to be written
      // in capitals to take effect. The same holds for kFurtherSkipped.
      if (kHomeSkipped.contains(column.toUpper())) continue;
      add(node, column, shop.rows.first()[c].toText(), m_cdata ? m_patterns.besideProgram() : m_patterns.profile(),
          m_cdata);
    }
  }
  m_container.appendChild(node);
}

// The full outer join lets a language appear when only one of the two tables has it. The side
// without a partner is NULL, which is why Mandant and article number are tested on both sides with
// OR, and why each is passed twice.
void DescriptionWriter::furtherLanguages() {
  const Variant mandant = figureMandant();
  const NodeRows rows = readNodeRows(
      QStringLiteral("SELECT [BrmVelmoArtikelBezeichnung].Sprache AS _SPID, KHKArtikelBezeichnung.Sprache AS _SPID2"
                     ", KHKArtikelBezeichnung.Bezeichnung1, KHKArtikelBezeichnung.Bezeichnung2"
                     ", KHKArtikelBezeichnung.Dimensionstext, KHKArtikelBezeichnung.Langtext"
                     ", [BrmVelmoArtikelBezeichnung].*"
                     " FROM [BrmVelmoArtikelBezeichnung] FULL OUTER JOIN KHKArtikelBezeichnung"
                     " ON [BrmVelmoArtikelBezeichnung].Mandant=KHKArtikelBezeichnung.Mandant"
                     " AND [BrmVelmoArtikelBezeichnung].Artikelnummer=KHKArtikelBezeichnung.Artikelnummer"
                     " AND [BrmVelmoArtikelBezeichnung].Sprache=KHKArtikelBezeichnung.Sprache"
                     " WHERE ([BrmVelmoArtikelBezeichnung].Mandant=? OR KHKArtikelBezeichnung.Mandant=?)"
                     " AND ([BrmVelmoArtikelBezeichnung].Artikelnummer=? OR KHKArtikelBezeichnung.Artikelnummer=?)"
                     " AND ") +
          languageFilter() +
          QStringLiteral(" ORDER BY [BrmVelmoArtikelBezeichnung].Sprache, KHKArtikelBezeichnung.Sprache"),
      {mandant, mandant, Variant(m_articleNo), Variant(m_articleNo)});

  for (const QList<Variant>& row : rows.rows) {
    const QString shopLanguage = row[0].toText();
    const QString erpLanguage = row[1].toText();
    // With no code on either side there is nothing to name the language by, so the row gives no
    // node.
    if (shopLanguage.isEmpty() && erpLanguage.isEmpty()) continue;
    // homeLanguage has already written this language; without the test it would appear twice.
    if (shopLanguage == m_language || erpLanguage == m_language) continue;
    xml::Element node = m_document.createElement(QStringLiteral("NODE_Description"));
    // The language code as it stands: no patterns.
    node.appendChild(newDataElement(m_document, QStringLiteral("Sprache"),
                                    shopLanguage.isEmpty() ? erpLanguage : shopLanguage, false));
    for (int c = 0; c < rows.columns.size(); ++c) {
      const QString& column = rows.columns[c].name;
      // _SPID and _SPID2 serve only to find the language and are left out here, along with the
      // keys. Sprache is skipped because it was written above from whichever side has it.
      if (kFurtherSkipped.contains(column.toUpper()) || !flagged(column)) continue;
      add(node, column, row[c].toText(), m_patterns.profile(), m_cdata);
    }
    m_container.appendChild(node);
  }
}

}  // namespace

void AppendDescriptionNodes(xml::Document& document, xml::Element& container, const QString& articleNo, bool cdata,
                            const QString& replacePatternFile) {
  runNodeWriter(QStringLiteral("Artikelbezeichnungen"), [&] {
    // Built inside the guarded call because the constructor already asks the database for the home
    // language, and an error there must end in the log as well.
    DescriptionWriter writer(document, container, articleNo, cdata, replacePatternFile);
    writer.homeLanguage();
    writer.furtherLanguages();
  });
}

}  // namespace zamo
