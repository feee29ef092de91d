#include "articleexport/article_record_update.h"

#include <QList>

#include "erp/lookup_support.h"
#include "foundation/run_state.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"
#include "transfer/export_marks.h"
#include "transfer/template_text.h"

namespace zamo {

int recordColumnIndex(db::Recordset& rs, const QString& name) {
  for (int c = 0; c < rs.fields().count(); ++c) {
    if (rs.field(c).name().compare(name, Qt::CaseInsensitive) == 0) return c;
  }
  return -1;
}

void keepRecordUpdate(db::Recordset& rs, ExportMarks& marks, int articleColumn, int variantColumn) {
  if (!marks.active()) return;
  QList<TemplateText::Placeholder> placeholders;
  const auto add = [&](const char* name, int column) {
    if (column < 0) return;
    const Variant value = rs.value(column);
    if (!value.isBlank()) placeholders << TemplateText::Placeholder(QString::fromLatin1(name), value.toText());
  };
  add("$Artikelnummer", articleColumn);
  add("$AuspraegungID", variantColumn);
  placeholders << TemplateText::Placeholder(QStringLiteral("$1"), QString::number(loggedInMandant().number()));
  // Checked now, while the record is at hand, so that a line that cannot be filled fails the file
  // before its rename; filled and run only once the file has its name, and with no transaction
  // open while the file is written.
  if (!marks.keep(placeholders)) {
    throw Error(errors::kInvalidProcedureCall,
                QStringLiteral("Update-Befehl: ein Wert steht, wo nur eine Zahl stehen kann: ") + marks.updateSql());
  }
}

}  // namespace zamo
