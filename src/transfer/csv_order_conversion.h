#pragma once

#include <QString>

namespace zamo {

// CSV order files: the conversion of a CSV file into XML files of the generic shape DATA_CSVDATA,
// which the order file reader then loads like any order file, through the stylesheet XSLFile
// that turns the generic shape into orders. The CSV format, the XML shape and a sample with its
// stylesheet are in docs/csv-order-files.md.

// Converts the CSV file at `csvPath` (its full path) into one or more XML files in its folder and
// returns true when the last of them was written.
//
// `mode` chooses the layout: 1 a header line and ";", 2 ";" without header, 3 a header line and
// TAB, 4 TAB without header; any other value makes each line one cell without header. Cells are
// taken literally (no quoting). Column elements are named after the header (blanks become "_",
// "'" is dropped) or "DATA_Column" and the 1-based column number; each cell's text passes through
// the replace patterns of ReplacePatterns.INI in the program's folder (not ReplacePatternsFile).
// With CSV2XMLKeyColumn above 0 and CSV2XMLSubColumns set (";"-separated column numbers),
// consecutive lines whose key is equal or empty become one DATA_Line: the other columns of the
// group's first line, then one DATA_LineSub per line with its sub columns.
//
// Encoding: the file is read as Windows-1252, or as UTF-8 when it begins with the byte EF or
// XMLUTF8Convert is set; a byte-order mark at the start is dropped. Lines end at CR LF, LF or CR;
// an empty line makes no record.
//
// Output: an XML file in ISO-8859-1 (a character outside it becomes a character reference, so "€"
// survives; a character XML cannot carry, such as a control character, becomes "?") begins
// before the first data line and before every 1000th; the record still open at that moment goes
// into the next file, so a group is never split. The files are named after the CSV path without
// its last four characters, "_", a number of at least three digits and ".xml" (orders.csv gives
// orders_001.xml, ...). Numbering goes on after the highest such file already
// in the folder, and each file appears only when complete, under a name no waiting file holds
// (foundation/folder_files.h): a file still waiting to be imported is never replaced.
//
// False without a line for a missing or empty file, and when gbStopRequested is set after the one
// DoEvents before reading. Any other failure (a column name that is no plain XML name in
// ISO-8859-1: no prefix, no character outside it such as "€" or "Š"; a line with more cells than
// the header has names, fewer cells than the key column needs, a first line that continues a
// group, a header line without data lines, a bad column number in the settings, a read or write
// error) logs, shown in the list, "FEHLER: CSV nach XML konvertieren " + number + "/" +
// description and gives false; files of earlier chunks stay. Never raises.
bool gbCSV2XML(const QString& csvPath, int mode);

}  // namespace zamo
