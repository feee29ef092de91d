#pragma once

#include <QString>

namespace zamo {

class OrderStatusMarks;

// Runs the query of an order-status export profile and writes its rows as a CSV file at `filePath`
// (the temporary name the run gives it) by the export CSV rules (transfer/export_csv.h).
//
// Columns: for a built statement every column from the fifth on (the fixed ids never appear), the
// header naming each by its alias up to the first "$"; for a free SELECT (gbOrderStatusFreeSelect)
// every column whose name does not begin with "_", under its whole name. One line per row, so a
// document's columns repeat on each of its positions. Header names pass through the profile's
// replace patterns, cells are written as orderStatusCellText gives them. `delimiter` is the
// profile's DelimiterCSV as configured (resolveCsvDelimiter); `patternFile` is the profile's
// ReplacePatternsFile, set to the default file's path when empty.
//
// With an UPDATE line (`marks` active) every exported document is marked once, by the row's
// "_BelID" column (a free SELECT must have one): its filled UPDATE is kept, nothing run and no
// transaction opened, for the run to write once the file has its final name.
//
// True when the file is complete with at least one row; it then logs "Belegstatus-Export (CSV): Datei
// '<filePath>',<record count> Belegdatensätze wurden exportiert". No row: logs "Belegstatus-Export
// (CSV): Datei '<filePath>', keine Datensätze für Export gefunden", keeps nothing and gives false.
// Any error (the query, an UPDATE line it cannot fill, the file) logs "FEHLER: Belegstatus-Export
// (CSV): " and its description, discards the kept marks and gives false; the caller removes what
// was written.
bool ProcessExportCSV(const QString& query, const QString& filePath, const QString& delimiter,
                      const QString& qualifier, bool withHeader, QString& patternFile, OrderStatusMarks& marks);

}  // namespace zamo
