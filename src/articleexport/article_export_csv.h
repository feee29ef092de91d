#pragma once

#include <QString>

namespace zamo {

class ExportMarks;

// ArtExportCSV writes the records of an article export query (article_export_sql.h) as a CSV file
// by the export CSV rules (transfer/export_csv.h): a header line with the column names, one line
// per record. In a column file and an article-group file the columns from the sixth on are
// written, under the part of their alias before the first "$"; in a free SELECT every column under
// its own name. Header names pass through the replace pattern file.
//
// A value of a double, currency or decimal column is written with the NumberFormat of
// [ProductExport] ("0.00" when empty; German decimal comma), NULL as the empty text. Outside a free
// SELECT a column whose name holds "$LagerbestandVerfuegbar" (else "$Lagerbestand") gets, for a
// trade part list (_SLTyp 2), the stock computed from its components (available stock for the
// first) instead of its own; one whose name holds "$LetzterEK", "$MittlererEK",
// "$KalkulatorischerEK" or "$HauptlieferantEK" gets that purchase price of _ArtID/_VarID. Every
// other value holding "$Function" goes through EvalExportFunctionCSV with the replace pattern file;
// the rest through the replace patterns, which the writer reads once per file (the same result as
// EvalExportFunctionCSV gives them). In an article-group export a value "EMPTY" is written empty.
//
// With an UPDATE line (`marks` active: the query's UpdateStatement) it is filled after each written
// line with "$1" the Mandant number and "$Artikelnummer" and "$AuspraegungID" the record's (free
// SELECT: the columns Artikelnummer and AuspraegungID; else _ArtID and _VarID), each by
// fillSqlPlaceholders' rules, so a value stays one literal or one number; a placeholder whose
// column is missing or empty stays as written (keepRecordUpdate). The writer runs none of them and
// opens no transaction: the marks keep them for the caller, who writes them once the file has its
// name (ExportMarks::write).
//
// True when every record was written and the file closed. A query without records logs
// "Artikel-Export (CSV): Datei '<file>', keine Datensätze für Export gefunden" and gives false (the
// new empty file stays). Any failure (query, value, figure, file, an UPDATE line it cannot fill)
// logs "FEHLER: Artikelgruppen-Export (CSV)", "FEHLER: Daten-Export (CSV)" or "FEHLER:
// Artikel-Export (CSV)", ": Datei '<file>'," and the reason, discards the kept marks and gives
// false; the lines written before it stay in the file. The caller renames the file only on true.
// Lets window messages run once per record.
bool ArtExportCSV(const QString& select, const QString& fileName, bool groupExport, const QString& delimiter,
                  const QString& qualifier, bool writeHeader, const QString& replacePatternFile, ExportMarks& marks);

}  // namespace zamo
