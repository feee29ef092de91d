#pragma once

#include <QString>

namespace zamo {

class ExportMarks;
namespace db {
class Recordset;
}  // namespace db

// The per-record UPDATE of the article export writers: the query's UpdateStatement, filled once for
// each exported record, with "$1" the Mandant number and "$Artikelnummer" and "$AuspraegungID" the
// record's article number and variant id (a free SELECT names them Artikelnummer and
// AuspraegungID, the other queries _ArtID and _VarID). The UPDATEs of one profile are its marks
// (transfer/export_marks.h): the writer checks and keeps each record's values, and the run fills and
// executes the statements only once the profile's file has its final name, in short transactions.

// The position of the record set's column of that name, letter case ignored; -1 when there is none.
int recordColumnIndex(db::Recordset& rs, const QString& name);

// Keeps the current record's mark (ExportMarks::keep): the values of the placeholders of the marks'
// UPDATE line, which fills them by fillSqlPlaceholders' rules once the file has its name (a value
// inside quotes stays one text literal, its quotes doubled; elsewhere only a number is accepted);
// a placeholder whose column is -1 or whose value is empty or NULL stays as written. Runs nothing.
// Raises zamo::Error when a value stands where only a number may stand; the writer's own failure
// handling ends its file then, and the run marks nothing.
void keepRecordUpdate(db::Recordset& rs, ExportMarks& marks, int articleColumn, int variantColumn);

}  // namespace zamo
