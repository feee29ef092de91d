/*
 * Turns the result of one select into a CSV file, pulling records one at a time and writing each
 * as a line before moving on. ArtExportCSV owns the file, the recordset and the loop, while
 * CsvRecordWriter stays bound to the open recordset and works on whichever record is current.
 * Values and mark must therefore both be taken before the recordset moves. gArticleExportQuery
 * must already describe this select when the export starts, since its FreeSelect flag decides the
 * first column, the header names, the key columns and the log name.
 */
#include "articleexport/article_export_csv.h"

#include <QStringList>

#include <array>
#include <optional>

#include "articleexport/article_export_sql.h"
#include "articleexport/article_numbers.h"
#include "articleexport/article_record_update.h"
#include "articleexport/export_functions.h"
#include "articleexport/purchase_price.h"
#include "articleexport/stock_sub_figures.h"
#include "erp/lookup_support.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/db/column_type.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "platform/values/number_format.h"
#include "transfer/data_config_file.h"
#include "transfer/export_csv.h"
#include "transfer/export_marks.h"
#include "transfer/export_value_patterns.h"

namespace zamo {
namespace {

// The fixed fields of a column file before the first written column.
constexpr int kFixedFields = 5;
// What marks a value as the call of an export function (export_functions.h).
const QString kFunctionMarker = QStringLiteral("$Function");

// The purchase price names in the order of GetPurchasePrice's kinds.
const std::array<QString, 4> kPurchasePrices{QStringLiteral("$LetzterEK"), QStringLiteral("$MittlererEK"),
                                             QStringLiteral("$KalkulatorischerEK"),
                                             QStringLiteral("$HauptlieferantEK")};

// Keeps references to the recordset and the patterns, so both must outlive it. The FreeSelect
// flag, the number format and the key column positions are taken once in the constructor and hold
// for all records.
class CsvRecordWriter {
 public:
  CsvRecordWriter(db::Recordset& rs, bool groupExport, const QString& patternFile, const ExportValuePatterns& patterns)
      : m_rs(rs),
        m_group(groupExport),
        m_free(gArticleExportQuery.FreeSelect),
        m_patternFile(patternFile),
        m_patterns(patterns) {
    m_format = articleNumberFormat();
    m_articleColumn = recordColumnIndex(rs, m_free ? QStringLiteral("Artikelnummer") : QStringLiteral("_ArtID"));
    m_variantColumn = recordColumnIndex(rs, m_free ? QStringLiteral("AuspraegungID") : QStringLiteral("_VarID"));
  }

  // Header and record lines both start here, which keeps names and values aligned. With eight
  // columns a column file writes indexes 5 to 7, a free SELECT 0 to 7.
  int firstColumn() const { return m_free ? 0 : kFixedFields; }
  QStringList values();
  void runUpdate(ExportMarks& marks);

 private:
  QString value(int column);
  // The computed figure that the column's name asks for instead of its own value; none when the
  // column keeps its value.
  std::optional<double> figure(const QString& name);

  db::Recordset& m_rs;
  bool m_group;
  bool m_free;
  QString m_patternFile;
  const ExportValuePatterns& m_patterns;
  QString m_format;
  int m_articleColumn;
  int m_variantColumn;
};

QStringList CsvRecordWriter::values() {
  QStringList values;
  for (int c = firstColumn(); c < m_rs.fields().count(); ++c) values << value(c);
  return values;
}

QString CsvRecordWriter::value(int column) {
  const Variant own = m_rs.value(column);
  // Tested before the column type, so the marker is dropped ahead of the pattern step and the
  // number step. Only the exact text "EMPTY" counts.
  if (m_group && own.toText() == QLatin1String("EMPTY")) return QString();
  if (!isArticleNumberColumn(m_rs.field(column).type())) {
    // A value that is no call gets the patterns read once for this file, as the function step
    // would give them: reading the pattern file anew for every value made a large catalogue take
    // several times as long.
    const QString text = own.toText();
    return text.contains(kFunctionMarker) ? EvalExportFunctionCSV(text, m_patternFile) : m_patterns.apply(text);
  }
  // The figure is asked for before the blank test, so a NULL stock or price column can still
  // receive a computed number. Only number columns get this far: a text column with "$LetzterEK"
  // in its name keeps its text. A free SELECT skips the step, as figure() relies on _ArtID, _VarID
  // and _SLTyp.
  const std::optional<double> number = m_free ? std::optional<double>() : figure(m_rs.field(column).name());
  if (number) return formatNumberPattern(*number, m_format);
  if (own.isBlank()) return QString();
  return formatNumberPattern(own.toDouble(), m_format);
}

std::optional<double> CsvRecordWriter::figure(const QString& name) {
  // Lambdas, so the key columns are read only when a figure is really computed.
  const auto article = [this] { return m_rs.value(QStringLiteral("_ArtID")).toText(); };
  const auto variant = [this] { return m_rs.value(QStringLiteral("_VarID")).toInt32(); };
  // The longer name also contains "$Lagerbestand", so it needs its own test; the flag then selects
  // which stock is computed.
  const bool available = name.contains(QLatin1String("$LagerbestandVerfuegbar"));
  if (available || name.contains(QLatin1String("$Lagerbestand"))) {
    if (m_rs.value(QStringLiteral("_SLTyp")).toInt32() == 2) {
      return GetTradePartlistStock(article(), variant(), available);
    }
    // Any other _SLTyp keeps the column's own stock, and the price names below are not tried.
    return std::nullopt;
  }
  // The array index is itself the kind passed on: "$KalkulatorischerEK" sits at index 2 and asks
  // for kind 2. Reordering the array would fetch the wrong prices. The first matching name wins.
  for (std::size_t kind = 0; kind < kPurchasePrices.size(); ++kind) {
    if (name.contains(kPurchasePrices[kind])) {
      return GetPurchasePrice(article(), variant(), static_cast<std::int16_t>(kind)).toDouble();
    }
  }
  return std::nullopt;
}

void CsvRecordWriter::runUpdate(ExportMarks& marks) {
  keepRecordUpdate(m_rs, marks, m_articleColumn, m_variantColumn);
}

// The group flag takes precedence over FreeSelect.
QString exportName(bool groupExport) {
  if (groupExport) return QStringLiteral("Artikelgruppen-Export (CSV)");
  return gArticleExportQuery.FreeSelect ? QStringLiteral("Daten-Export (CSV)") : QStringLiteral("Artikel-Export (CSV)");
}

}  // namespace

bool ArtExportCSV(const QString& select, const QString& fileName, bool groupExport, const QString& delimiter,
                  const QString& qualifier, bool writeHeader, const QString& replacePatternFile, ExportMarks& marks) {
  try {
    const QString separator = resolveCsvDelimiter(delimiter);
    ExportTextFile file(fileName);
    db::Recordset rs = mandantDatabase().openRecordset(select, ol::kOpenDynamic, ol::kLockReadOnly);
    if (rs.isEOF()) {
      rs.close();
      file.close();
      WriteLog(gsLogFile, QStringLiteral("Artikel-Export (CSV): Datei '") + fileName +
                              QStringLiteral("', keine Datensätze für Export gefunden"));
      return false;
    }
    QString patternFile = replacePatternFile;
    const ExportValuePatterns patterns(patternFile);
    CsvRecordWriter writer(rs, groupExport, patternFile, patterns);
    if (writeHeader) {
      QStringList names;
      for (int c = writer.firstColumn(); c < rs.fields().count(); ++c) {
        const QString name = rs.field(c).name();
        names << patterns.apply(gArticleExportQuery.FreeSelect ? name : dataColumnName(name));
      }
      file.writeLine(csvLine(names, separator, qualifier));
    }
    const int count = rs.recordCount();
    while (!rs.isEOF()) {
      // The loop does not look at gbStopRequested, so a stop requested while messages run still
      // lets this file continue to its last record.
      DoEvents();
      file.writeLine(csvLine(writer.values(), separator, qualifier));
      // After the line, so a record whose line failed gets no mark, and before moveNext, because
      // the keys are read from the current record.
      if (marks.active()) writer.runUpdate(marks);
      rs.moveNext();
    }
    rs.close();
    // Closed before returning true, because the caller renames the file next.
    file.close();
    WriteLog(gsLogFile, exportName(groupExport) + QStringLiteral(": Datei '") + fileName + QStringLiteral("',") +
                            QString::number(count) + QStringLiteral(" Artikeldatensätze wurden exportiert"));
    return true;
  } catch (const Error& e) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + exportName(groupExport) + QStringLiteral(": Datei '") + fileName +
                            QStringLiteral("',") + e.description());
    // Marks of lines already written are dropped too: a failure at record 501 leaves none of the
    // first 500 marked.
    marks.discard();
    return false;
  }
}

}  // namespace zamo
