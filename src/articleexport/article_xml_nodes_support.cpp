/*
 * Common ground for the writers of article XML nodes: text forms for numbers and column lists,
 * language and tax lookups, whole-result reads, and one place where their errors end. The lines
 * already logged are kept in a set that outlives a call. BeginArticleXmlNodes therefore has to run
 * before each new export file, otherwise faults told for the previous file stay silent in the
 * next.
 */
#include "articleexport/article_xml_nodes_support.h"

#include <QSet>
#include <QStringList>

#include "articleexport/article_numbers.h"
#include "articleexport/article_xml_nodes.h"
#include "articleexport/pricelist_chain.h"
#include "erp/lookup_support.h"
#include "erp/tax_lookups.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/db/column_type.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "platform/values/number_format.h"

namespace zamo {
namespace {

constexpr std::int32_t kHomeLanguageProperty = 22;

// The lines logOncePerCall wrote since the last BeginArticleXmlNodes.
QSet<QString>& linesOfThisCall() {
  static QSet<QString> lines;
  return lines;
}

}  // namespace

void BeginArticleXmlNodes() {
  linesOfThisCall().clear();
  forgetPricelistCatalogue();
}

QString articleHomeLanguage() {
  return loggedInMandant().property(kHomeLanguageProperty, QStringLiteral("D")).toText();
}

QString nodeColumnList(const QString& columns) { return columns.endsWith(u',') ? columns.chopped(1) : columns; }

// Zero is a value and gets formatted; only NULL and Empty leave the text blank.
QString nodeNumberText(const Variant& value) {
  if (value.isNull() || value.isEmpty()) return QString();
  return formatNumberPattern(value.toDouble(), articleNumberFormat());
}

double articleDomesticTaxRate(const QString& articleNo) {
  QString country = gsMandantCountry();
  QString date;
  std::int16_t taxClass = 0;
  return gnTaxRate(SteuercodeArtikel(articleNo, country, QString(), taxClass, date));
}

bool runNodeWriter(const QString& subject, const std::function<void()>& write) {
  try {
    write();
    // Nothing is rolled back here: nodes that `write` appended before it failed stay in the
    // document. Exceptions of other types pass through.
    return true;
  } catch (const Error& error) {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: Artikel-Export ") + subject + QStringLiteral(" (XML): ") + error.description());
    return false;
  }
}

void logOncePerCall(const QString& line) {
  if (linesOfThisCall().contains(line)) return;
  linesOfThisCall().insert(line);
  WriteLog(gsLogFile, line);
}

QString idChainText(const QList<std::int32_t>& chain) {
  QStringList ids;
  for (std::int32_t id : chain) ids << QString::number(id);
  return ids.join(QStringLiteral(" -> "));
}

NodeRows readNodeRows(const QString& sql, const QList<Variant>& parameters) {
  db::Recordset rs = mandantDatabase().openRecordset(sql, parameters, ol::kOpenStatic, ol::kLockReadOnly);
  NodeRows result;
  // Each row gets exactly one value per column, so callers may use the same index for `columns`
  // and for a row. A result without rows still carries its columns.
  const int count = rs.fields().count();
  for (int c = 0; c < count; ++c) result.columns << NodeColumn{rs.field(c).name(), rs.field(c).type()};
  for (; !rs.isEOF(); rs.moveNext()) {
    QList<Variant> row;
    row.reserve(count);
    for (int c = 0; c < count; ++c) row << rs.value(c);
    result.rows << row;
  }
  return result;
}

}  // namespace zamo
