/*
 * Frames a status sweep around the passes its caller hands in. Two start tests may end it before
 * any work; after them come the busy flag, the start line, the passes and one closing line. The
 * outcome of the passes (true, false or an Error) picks that closing line and the result.
 */
#include "statusfeedback/status_sweep.h"

#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

void logSweepLine(const QString& line) { WriteLog(gsLogFile, line, true); }

bool isSet(const QString& setting) { return !oConvertHelper.isEmpty(Variant(setting)); }

}  // namespace

bool runStatusSweep(const StatusSweepTexts& texts, const std::function<bool()>& passes) {
  if (cfg.UseReweClient) {
    logSweepLine(
        QStringLiteral("FEHLER: Office Line Anmeldung über Rechnungswesen, Belegstatus-Aktualisierung nicht möglich"));
    return false;
  }
  // One filled setting is enough to start the sweep.
  if (!isSet(cfg.XMLHTTPStatusChangeDelivered) && !isSet(cfg.XMLHTTPStatusChangeInvoiced) &&
      !isSet(cfg.XMLHTTPStatusChangeOPBalanced)) {
    return true;
  }

  // Set only after both start tests, so the returns above have nothing to release.
  gbJobRunning = true;
  logSweepLine(texts.start);
  try {
    if (!passes()) {
      logSweepLine(texts.stop);
      endJobRunning();
      return false;
    }
  } catch (const Error& e) {
    logSweepLine(QStringLiteral("FEHLER: %1 %2/%3").arg(texts.errorName).arg(e.number()).arg(e.description()));
    endJobRunning();
    return false;
  }
  logSweepLine(texts.end);
  endJobRunning();
  return true;
}

}  // namespace zamo
