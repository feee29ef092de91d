#pragma once

#include <QString>

namespace zamo {

// The CSV SQL import: every line of a CSV file of the order folder fills the SQL templates of
// one section "ImportUpdateCSV" + number of the order constants file and runs them, template
// UPD<t> first and INS<t> (t = 1 to 99) as its fallback when the UPDATE fails. Which tables the
// file changes is the templates' business. docs/csv-sql-import.md describes the sections and the
// files with a sample.
//
// Placeholders, filled by where they stand (transfer/sql_template.h): "$1" the Mandant number,
// "$COL<k>$" the text of column k of the line, "%COL<k>%" that text read as a number (written
// with "." and without thousands separators). Inside a text literal a value goes in with its
// quotes doubled; anywhere else it must be a number. A value that cannot stand where the template
// puts it drops that statement for the line with an error line; a template that names a column
// whose value is empty is dropped for the line without one (so the INSERT of the pair may run);
// a placeholder of a column the line does not have stays as written.
//
// Modes: 11 ";" with a header line, 12 ";" without, 13 TAB with a header line, 14 TAB without;
// quotes are no quoting. The file counts as UTF-8 when it begins with the byte EF or
// XMLUTF8Convert is set, else as Windows-1252; a byte-order mark at its start is dropped. Empty
// lines are skipped but counted.
//
// Each statement commits by itself; no transaction spans the file, so other programs can write to
// the database between its statements, and whatever ran stays however the file ends. Files run to
// tens of thousands of lines: one transaction would lock other writers out for all of that time.
//
// Returns true when the whole file was read and every statement that was to run ran. False when
// the mode is not 11 to 14, the file is missing or empty, the STOP button was pressed (before the
// content or a line; the lines after it are not imported), a statement was refused or failed (each
// logged with its line number; the other lines are still imported), or the file could not be read
// ("FEHLER: CSV-Artikelupdate <number>/<description>"). Needs a login (oMandant); never raises.
bool ImportUpdateCSVFile(const QString& path, int mode, int section);

}  // namespace zamo
