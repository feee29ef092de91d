#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/values/variant.h"
#include "transfer/export_value_patterns.h"

namespace zamo {

namespace db {
class Recordset;
}  // namespace db

// What the sub-node writers of the article XML share (article_xml_nodes.h, shop_category_nodes.h).

// The language of the ERP's own article texts and of the shop categories' home texts: Mandant
// property 22 under the key "D", as text (empty when the Mandant has none). Raises what the
// database raises, 91 while not logged in.
QString articleHomeLanguage();

// A column list of the export query (lines each followed by ",") as it stands in a SELECT: without
// its final ",".
QString nodeColumnList(const QString& columns);

// A number as the price writers write it: NumberFormat of [ProductExport] ("0.00" when empty),
// German decimal comma; NULL and Empty give the empty text.
QString nodeNumberText(const Variant& value);

// The domestic tax rate of an article in percent: the rate (gnTaxRate) of the tax code that
// SteuercodeArtikel gives for the Mandant's own country, no VAT id and today. Failures of the
// lookups raise.
double articleDomesticTaxRate(const QString& articleNo);

// Runs one call of a sub-node writer: any zamo::Error it raises ends it with the log line
// "FEHLER: Artikel-Export " + subject + " (XML): " + the description (shown in the log list).
// False after such a failure.
bool runNodeWriter(const QString& subject, const std::function<void()>& write);

// Writes `line` to the log (shown in the list) unless the same line was written already since
// the last BeginArticleXmlNodes: a fault in the data that every article meets is told once per
// export file, not once per article.
void logOncePerCall(const QString& line);

// The two replace pattern files of the writers that take the profile's: its ReplacePatternsFile
// (empty: ReplacePatterns.INI beside the program) and ReplacePatterns.INI beside the program, each
// read once when the writer starts.
class NodePatterns {
 public:
  explicit NodePatterns(const QString& profileFile)
      : m_profileFile(profileFile), m_profile(m_profileFile), m_besideProgram(m_besideProgramFile) {}

  const ExportValuePatterns& profile() const { return m_profile; }
  const ExportValuePatterns& besideProgram() const { return m_besideProgram; }

 private:
  QString m_profileFile;
  const ExportValuePatterns m_profile;
  QString m_besideProgramFile;
  const ExportValuePatterns m_besideProgram;
};

// A walk of ids as the error lines name it: "5 -> 7 -> 5".
QString idChainText(const QList<std::int32_t>& chain);

// The rows of a read-only statement, fetched whole, with the names and ADO types of its columns:
// what a writer keeps for a whole call when the rows do not depend on the article.
struct NodeColumn {
  QString name;
  int type = 0;
};
struct NodeRows {
  QList<NodeColumn> columns;
  QList<QList<Variant>> rows;
};
NodeRows readNodeRows(const QString& sql, const QList<Variant>& parameters);

}  // namespace zamo
