#include "statusfeedback/sales_status_sweep.h"

#include "erp/lookup_support.h"
#include "erp/user_fields.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/db/recordset.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "statusfeedback/delivery_pass.h"
#include "statusfeedback/status_feedback_hooks.h"

namespace zamo {
namespace {

void logLine(const QString& line) { WriteLog(gsLogFile, line, true); }

bool isSet(const QString& setting) { return !oConvertHelper.isEmpty(Variant(setting)); }

// Runs the passes in order; false as soon as one found STOP.
bool runPasses() {
  if (runDeliveryPass() == SweepPass::End::Stopped) return false;
  StatusFeedbackHooks& hooks = statusFeedbackHooks();
  if (!hooks.invoicedFulfilledPass()) return false;
  if (!hooks.openItemPass()) return false;
  if (gbUserFieldExists(QStringLiteral("VKBeleg"), QStringLiteral("USER_VorkasseBezahlt")) && !hooks.prepaymentPass()) {
    return false;
  }
  return true;
}

}  // namespace

bool gbSetBelegeStatusChange() {
  if (cfg.UseReweClient) {
    logLine(QStringLiteral("FEHLER: Office Line Anmeldung über Rechnungswesen, Belegstatus-Aktualisierung nicht möglich"));
    return false;
  }
  if (!isSet(cfg.XMLHTTPStatusChangeDelivered) && !isSet(cfg.XMLHTTPStatusChangeInvoiced) &&
      !isSet(cfg.XMLHTTPStatusChangeOPBalanced)) {
    return true;
  }

  gbJobRunning = true;
  logLine(QStringLiteral("HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung wird geprüft..."));
  try {
    if (!runPasses()) {
      gbJobRunning = false;
      logLine(QStringLiteral("STOP Abbruch HTTP-XML Status Belegstatus-Aktualisierung --------------------------------"));
      return false;
    }
  } catch (const Error& e) {
    gbJobRunning = false;
    logLine(QStringLiteral("FEHLER: gbSetBelegeStatusChange %1/%2").arg(e.number()).arg(e.description()));
    return false;
  }
  logLine(QStringLiteral("HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung abgeschlossen"));
  gbJobRunning = false;
  return true;
}

bool HasParcelIDField(bool purchase) {
  try {
    db::Recordset found = mandantDatabase().openRecordset(
        QStringLiteral("SELECT * FROM USysClassFields WHERE Class='%1' AND Field='USER_ParcelID'")
            .arg(purchase ? QStringLiteral("EKBeleg") : QStringLiteral("VKBeleg")),
        ol::kOpenStatic, ol::kLockReadOnly);
    return !found.isEOF();
  } catch (const Error&) {
    return false;
  }
}

}  // namespace zamo
