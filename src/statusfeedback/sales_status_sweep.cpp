/*
 * Runs the sales passes one after another as the body of runStatusSweep, which also gets the texts
 * of the sweep's lines, and offers a separate lookup for a registered user field.
 */
#include "statusfeedback/sales_status_sweep.h"

#include "erp/lookup_support.h"
#include "erp/user_fields.h"
#include "platform/db/recordset.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "statusfeedback/delivery_pass.h"
#include "statusfeedback/state_pass.h"
#include "statusfeedback/status_sweep.h"

namespace zamo {
namespace {

// Runs the passes in order; false as soon as one found STOP.
bool runPasses() {
  if (runDeliveryPass() == SweepPass::End::Stopped) return false;
  if (runStatePass(StatusPass::InvoicedFulfilled, false) == SweepPass::End::Stopped) return false;
  if (runStatePass(StatusPass::OpenItem, false) == SweepPass::End::Stopped) return false;
  // The registration is checked first because the prepayment query names USER_VorkasseBezahlt as a
  // column. Where it is missing, && skips the pass and the body still ends with true.
  if (gbUserFieldExists(QStringLiteral("VKBeleg"), QStringLiteral("USER_VorkasseBezahlt")) &&
      runStatePass(StatusPass::Prepayment, false) == SweepPass::End::Stopped) {
    return false;
  }
  return true;
}

}  // namespace

bool gbSetBelegeStatusChange() {
  return runStatusSweep(
      {QStringLiteral("HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung wird geprüft..."),
       QStringLiteral("HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung abgeschlossen"),
       QStringLiteral("STOP Abbruch HTTP-XML Status Belegstatus-Aktualisierung --------------------------------"),
       QStringLiteral("gbSetBelegeStatusChange")},
      runPasses);
}

bool HasParcelIDField(bool purchase) {
  try {
    db::Recordset found = mandantDatabase().openRecordset(
        QStringLiteral("SELECT * FROM USysClassFields WHERE Class='%1' AND Field='USER_ParcelID'")
            .arg(purchase ? QStringLiteral("EKBeleg") : QStringLiteral("VKBeleg")),
        ol::kOpenStatic, ol::kLockReadOnly);
    // One row is enough: the query already filters on class and field.
    return !found.isEOF();
  } catch (const Error&) {
    // Only Error is caught; another exception type would reach the caller.
    return false;
  }
}

}  // namespace zamo
