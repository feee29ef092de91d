/*
 * Streams the result of one customer query into a text file row by row, without gathering the rows
 * first. The file object is created before the query runs, so an empty result or a failing query
 * can leave a file behind along with the false return. The column layout depends on
 * gbCustomerFreeSelect, so the query must come from the latest BuildCustomerExportSql call.
 */
#include "exports/customer_export_csv.h"

#include <QStringList>

#include "erp/lookup_support.h"
#include "exports/customer_export_sql.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "transfer/data_config_file.h"
#include "transfer/export_csv.h"
#include "transfer/export_value_patterns.h"

namespace zamo {

bool CuExportCSV(const QString& query, const QString& filePath, const QString& delimiter, const QString& qualifier,
                 bool withHeader, QString& patternFile) {
  try {
    const QString separator = resolveCsvDelimiter(delimiter);
    ExportTextFile file(filePath);
    db::Recordset rs = mandantDatabase().openRecordset(query, ol::kOpenDynamic, ol::kLockReadOnly);
    if (rs.isEOF()) {
      rs.close();
      file.close();
      WriteLog(gsLogFile, QStringLiteral("Kunden-Export (CSV): Datei '") + filePath +
                              QStringLiteral("', keine Datensätze für Export gefunden"));
      return false;
    }
    const ExportValuePatterns patterns(patternFile);
    // A built statement starts with AdrID at index 0 and KtoID at index 1, so its data begins at
    // index 2.
    const int firstColumn = gbCustomerFreeSelect ? 0 : 2;
    const int columns = rs.fields().count();
    if (withHeader) {
      QStringList names;
      for (int c = firstColumn; c < columns; ++c) {
        const QString name = rs.field(c).name();
        // In column mode an alias such as "Ort$KHKAdressen" becomes the header "Ort" before the
        // replace patterns see it.
        names << patterns.apply(gbCustomerFreeSelect ? name : dataColumnName(name));
      }
      file.writeLine(csvLine(names, separator, qualifier));
    }
    // Read while the record set is still open, because the log line that uses it comes after the
    // close.
    const int count = rs.recordCount();
    while (!rs.isEOF()) {
      DoEvents();
      QStringList values;
      for (int c = firstColumn; c < columns; ++c) values << patterns.apply(rs.value(c).toText());
      file.writeLine(csvLine(values, separator, qualifier));
      rs.moveNext();
    }
    rs.close();
    file.close();
    WriteLog(gsLogFile, QStringLiteral("Kunden-Export (CSV): Datei '") + filePath + QStringLiteral("',") +
                            QString::number(count) + QStringLiteral(" Kundendatensätze wurden exportiert"));
    return true;
  } catch (const Error& e) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Kunden-Export (CSV): ") + e.description());
    return false;
  }
}

}  // namespace zamo
