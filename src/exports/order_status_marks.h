#pragma once

#include <QSet>
#include <QString>

#include "transfer/export_marks.h"

namespace zamo {

class Variant;

// The marks that an order-status profile with an UPDATE line (gsOrderStatusUpdateSql) sets on the
// documents it exports (transfer/export_marks.h): the writer keeps the values of the UPDATE line for
// every exported document, the run fills the line with them and writes the statements after the
// rename, each run as exactly one statement, in short transactions whose trace lines begin
// "Beleg-Update Transaktion".
class OrderStatusMarks : public ExportMarks {
 public:
  explicit OrderStatusMarks(QString updateSql);

  // Marks the document `belId` (the row's document id): the first time an id comes, the values of
  // the UPDATE line, "$1" the Mandant number and "$BelID" the id, are kept for the run to fill and
  // write once the file has its name (ExportMarks::keep); an id that came before is passed over, so
  // a document with several positions is updated once. The values are filled by their place in the
  // line (fillSqlPlaceholders): an id that stands as a number must be one, else zamo::Error 13
  // naming it. Runs nothing in the database.
  void mark(const Variant& belId);

 private:
  QSet<QString> m_marked;
};

}  // namespace zamo
