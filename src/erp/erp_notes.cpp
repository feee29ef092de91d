/*
 * Writes one note row for the current Mandant through an updatable recordset, cutting texts to
 * their columns on the way. A zamo::Error at any step turns into false.
 */
#include "erp/erp_notes.h"

#include "erp/erp_state.h"
#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/settings.h"
#include "platform/officeline/mandant.h"
#include "platform/values/date_text.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

const QString kNoteTable = QStringLiteral("KHKSammelmappen");

// The text cut to the width of its column, as the ERP's columns refuse longer texts.
void setText(db::Recordset& rs, const QString& column, const QString& text) {
  db::Field field = rs.field(column);
  // A column that reports width 0 takes the text uncut.
  const qsizetype width = static_cast<qsizetype>(field.definedSize());
  field = Variant(width > 0 && text.size() > width ? text.left(width) : text);
}

}  // namespace

bool gbAddNote(const QString& key, const QString& title, const QString& document, const QString& memo) {
  // Must come before the try block's dereference, as an empty pointer raises no Error that the
  // handler could catch.
  if (!oMandant) return false;
  try {
    ol::Mandant& mandant = *oMandant;
    // The condition matches no row: the recordset only supplies the columns, with the widths
    // setText needs, for the new row.
    db::Recordset rs = mandant.database().openRecordset(QStringLiteral("SELECT * FROM KHKSammelmappen WHERE 1=0"),
                                                        ol::kOpenDynamic, ol::kLockOptimistic);
    rs.addNew();
    rs[QStringLiteral("Id")] = Variant(mandant.nextId(kNoteTable, 1));
    rs[QStringLiteral("Mandant")] = Variant::fromInt16(mandant.number());
    rs[QStringLiteral("Typ")] = Variant::fromInt16(1);
    setText(rs, QStringLiteral("Schluessel"), key);
    rs[QStringLiteral("Mappe")] = Variant::fromInt16(-1);
    setText(rs, QStringLiteral("Applikation"), QStringLiteral("Abf"));
    rs[QStringLiteral("Datum")] = Variant(makeDateTime(clock().now().date()));
    setText(rs, QStringLiteral("Benutzer"), cfg.OLUser);
    setText(rs, QStringLiteral("Titel"), title);
    setText(rs, QStringLiteral("Dokument"), document);
    // An empty memo leaves the column unassigned instead of storing an empty text.
    if (!oConvertHelper.isEmpty(memo)) setText(rs, QStringLiteral("Memo"), memo);
    rs.update();
    rs.close();
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace zamo
