#pragma once

#include <QString>

namespace zamo {

// Runs the query of a customer export profile and writes its rows as a CSV file at `filePath` (the
// temporary name the run gives it) by the export CSV rules (transfer/export_csv.h).
//
// Columns: in a free SELECT (gbCustomerFreeSelect) every column of the record set under its name;
// in column mode every column from the third on (AdrID and KtoID never appear), the header naming
// each by its alias up to the first "$". The header line (withHeader) and every value pass through
// the profile's replace patterns; values are the fields' texts (Variant::toText), no number format.
// `delimiter` is the profile's DelimiterCSV as configured (resolveCsvDelimiter); `patternFile` is
// the profile's ReplacePatternsFile, set to the default file's path when empty.
//
// True when the file was written with at least one row; it then logs "Kunden-Export (CSV): Datei
// '<filePath>',<record count> Kundendatensätze wurden exportiert". No row: logs "Kunden-Export
// (CSV): Datei '<filePath>', keine Datensätze für Export gefunden" and gives false. Any error (the
// query does not run, the file cannot be written) logs "FEHLER: Kunden-Export (CSV): " and its
// description and gives false; the caller removes what was written.
bool CuExportCSV(const QString& query, const QString& filePath, const QString& delimiter, const QString& qualifier,
                 bool withHeader, QString& patternFile);

}  // namespace zamo
