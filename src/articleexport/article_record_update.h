#pragma once

#include <QString>

namespace zamo {

class ExportMarks;
namespace db {
class Recordset;
}  // namespace db

// The per-record UPDATE of the article export writers: the query's UpdateStatement, run once after
// each exported record, with "$1" the Mandant number and "$Artikelnummer" and "$AuspraegungID" the
// record's article number and variant id (a free SELECT names them Artikelnummer and
// AuspraegungID, the other queries _ArtID and _VarID). The UPDATEs of one profile are its marks
// (transfer/export_marks.h): they stay in one open transaction, which the run commits only once
// the profile's file has its final name.

// The position of the record set's column of that name, letter case ignored; -1 when there is none.
int recordColumnIndex(db::Recordset& rs, const QString& name);

// Fills the placeholders of the marks' UPDATE line for the current record by fillSqlPlaceholders'
// rules (a value inside quotes stays one text literal, its quotes doubled; elsewhere only a number
// is accepted); a placeholder whose column is -1 or whose value is empty or NULL stays as written.
// Begins the marks' transaction when it is not open yet, traces "Update-Befehl wird ausgeführt: " +
// the statement and runs it in the Mandant's database. Raises zamo::Error when a value stands where
// only a number may stand, and whatever the database raises; the writer's own failure handling
// ends its file and rolls the marks back then.
void runRecordUpdate(db::Recordset& rs, ExportMarks& marks, int articleColumn, int variantColumn);

}  // namespace zamo
