/*
 * Runs one pass over the rows of a query and writes the reported state back. For each row, run()
 * builds a SweepRow, hands it to the handler and then remembers its order id; the handler may call
 * save() meanwhile. m_written connects the two: save() fills it, and run() prefers it to the row's
 * own, by then outdated, text.
 */
#include "statusfeedback/sweep_pass.h"

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/shop_order_flags.h"
#include "platform/db/db_errors.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

constexpr int kPauseMilliseconds = 10;

}  // namespace

SweepPass::SweepPass(ShopOrderIdColumn holder) : m_holder(std::move(holder)) {}

SweepPass::End SweepPass::run(const QString& sql, const std::function<void(SweepRow&)>& handle) {
  // The pass queries carry the user's select list (XMLHTTPVKBelegUserFields): one statement only.
  db::Recordset rows = mandantDatabase().connection().openOneStatement(sql);
  for (; !rows.isEOF(); rows.moveNext()) {
    // Must come before the test, since a STOP request can only arrive while events are being
    // handled.
    DoEvents();
    if (gbStopRequested) return End::Stopped;

    SweepRow row(rows);
    row.documentId = oConvertHelper.toLong(rows.value(QStringLiteral("BelID")));
    row.documentNumber = oConvertHelper.toText(rows.value(QStringLiteral("Belegjahr"))) + u'-' +
                         oConvertHelper.toText(rows.value(QStringLiteral("Belegnummer")));
    const auto written = m_written.constFind(row.documentId);
    if (written != m_written.cend()) {
      row.storedText = written->storedText;
      row.writtenParcel = written->parcel;
      row.writtenThisPass = true;
    } else {
      row.storedText = oConvertHelper.toText(rows.value(QStringLiteral("WebCommerceID")));
    }
    row.orderId = gsFlagText(row.storedText);
    // Order ids 7, 7, 9 give true, false, true. The previous id starts empty, so a first row with
    // an empty order id does not count as the start of a group.
    row.firstOfOrder = row.orderId != m_previousOrderId;
    handle(row);
    if (!row.keepPrevious) m_previousOrderId = row.orderId;
  }
  return End::Completed;
}

void SweepPass::pace() { oConvertHelper.pause(kPauseMilliseconds); }

void SweepPass::save(SweepRow& row, const QString& storedText, const std::optional<QString>& parcel) {
  // Only the table and column names are put into the text; the values are bound. The parameters
  // must be appended in the order of the question marks: text, parcel if given, Mandant, BelID.
  QString sql = QStringLiteral("UPDATE %1 SET %2 = ?").arg(m_holder.table, m_holder.column);
  QList<Variant> parameters{Variant(storedText)};
  if (parcel) {
    sql += QStringLiteral(", USER_ParcelID = ?");
    parameters << Variant(*parcel);
  }
  sql += QStringLiteral(" WHERE Mandant = ? AND BelID = ?");
  parameters << Variant::fromInt16(loggedInMandant().number()) << Variant(row.documentId);
  if (mandantDatabase().execute(sql, parameters) == 0) {
    throw Error(db::errors::kRowNotFound, QStringLiteral("Beleg nicht mehr vorhanden"));
  }
  // Reached only after the UPDATE changed a row, so the map never holds an unsaved state. A save
  // without a parcel leaves an earlier parcel number standing.
  Written& kept = m_written[row.documentId];
  kept.storedText = storedText;
  if (parcel) kept.parcel = parcel;
  // Brings the current row up to date as well; its writtenThisPass stays as it was, since that
  // flag speaks of earlier rows.
  row.storedText = storedText;
  if (parcel) row.writtenParcel = parcel;
}

}  // namespace zamo
