/*
 * Writes the rows of one order-status query as CSV lines and, in the same pass, collects the marks
 * for the documents it has written. The columns are chosen once before the loop, so header and
 * cells stay aligned. The marks are merely gathered here; the caller writes them after the rename,
 * and an error discards them.
 */
#include "exports/order_status_export_csv.h"

#include <QStringList>

#include "erp/lookup_support.h"
#include "exports/order_status_cells.h"
#include "exports/order_status_export_sql.h"
#include "exports/order_status_marks.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "platform/db/connection.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "transfer/data_config_file.h"
#include "transfer/export_csv.h"
#include "transfer/export_value_patterns.h"

namespace zamo {

bool ProcessExportCSV(const QString& query, const QString& filePath, const QString& delimiter,
                      const QString& qualifier, bool withHeader, QString& patternFile, OrderStatusMarks& marks) {
  try {
    const QString separator = resolveCsvDelimiter(delimiter);
    ExportTextFile file(filePath);
    db::Recordset rs = mandantDatabase().connection().openOneStatement(query);
    if (rs.isEOF()) {
      rs.close();
      file.close();
      WriteLog(gsLogFile, QStringLiteral("Belegstatus-Export (CSV): Datei '") + filePath +
                              QStringLiteral("', keine Datensätze für Export gefunden"));
      return false;
    }
    const ExportValuePatterns patterns(patternFile);
    QList<int> columns;
    QStringList names;
    for (int c = 0; c < rs.fields().count(); ++c) {
      const QString name = rs.field(c).name();
      // In a built statement indexes 0 to 3 are skipped. In a free SELECT a column such as
      // "_BelID" is hidden by its name but stays readable in the record set, which the marking
      // below depends on.
      if (gbOrderStatusFreeSelect ? name.startsWith(u'_') : c < kFirstOrderStatusDataColumn) continue;
      columns << c;
      names << patterns.apply(gbOrderStatusFreeSelect ? name : dataColumnName(name));
    }
    if (withHeader) file.writeLine(csvLine(names, separator, qualifier));
    const int count = rs.recordCount();
    while (!rs.isEOF()) {
      DoEvents();
      QStringList cells;
      for (const int c : columns) cells << orderStatusCellText(rs.field(c), patterns);
      file.writeLine(csvLine(cells, separator, qualifier));
      // Comes after the row's line is written and before moveNext(), so the id belongs to the row
      // just exported. Without active marks the column is not read, and a free SELECT can do
      // without it.
      if (marks.active()) marks.mark(rs.value(QStringLiteral("_BelID")));
      rs.moveNext();
    }
    rs.close();
    file.close();
    WriteLog(gsLogFile, QStringLiteral("Belegstatus-Export (CSV): Datei '") + filePath + QStringLiteral("',") +
                            QString::number(count) + QStringLiteral(" Belegdatensätze wurden exportiert"));
    return true;
  } catch (const Error& e) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Belegstatus-Export (CSV): ") + e.description());
    // Rows before the error may already have left marks, and their documents must not count as
    // exported when the file is given up.
    marks.discard();
    return false;
  }
}

}  // namespace zamo
