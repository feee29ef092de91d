/*
 * Drives one export run: the caller's functions supply each profile and do its work, while the
 * loop here keeps the order, the skips and the log lines. Errors are caught per profile, so one
 * failure leaves the later profiles their turn. Only Error is caught; another exception ends the
 * run without its end line.
 */
#include "transfer/export_profile_run.h"

#include "foundation/file_utils.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "platform/values/error.h"

namespace zamo {

void ExportRunTexts::logEmptySelect() const {
  WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + errorName + QStringLiteral(", SQL-Selektion fehlerhaft"));
}

void ExportRunTexts::logUnknownFormat(const QString& format) const {
  WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + errorName +
                          QStringLiteral(", Exportformat nicht definiert oder unbekannt ") + format);
}

bool runExportProfiles(const ExportProfileLoop& loop) {
  // With first = 3 and profile 3 not configured the run ends here, even when profile 4 is
  // configured.
  if (loop.guardFirst && !loop.profile(loop.first).configured()) return false;
  auto show = [&loop](const QString& text) {
    if (loop.showExportTime) loop.showExportTime(text);
  };
  WriteLog(gsLogFile, loop.texts.startLine);
  show(loop.texts.runningText);
  auto logFailure = [&loop](const Error& e) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + loop.texts.errorName + QStringLiteral(": ") + e.description());
  };
  if (loop.beforeProfiles) {
    try {
      // Has its own try, so that the profiles still run after a failed preparation.
      loop.beforeProfiles();
    } catch (const Error& e) {
      logFailure(e);
    }
  }
  for (int n = loop.first; n <= loop.last; ++n) {
    DoEvents();
    // Checked after DoEvents, so that a stop requested by a message handled there takes effect
    // before the next profile starts.
    if (gbStopRequested) return false;
    const ExportProfile profile = loop.profile(n);
    if (!profile.configured()) continue;
    if (!gbFileExists(profile.DataCfgFile)) {
      WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + loop.texts.errorName +
                              QStringLiteral(", Export-Konfigurationsdatei '") + profile.DataCfgFile +
                              QStringLiteral("' nicht vorhanden"));
      continue;
    }
    try {
      loop.runProfile(profile);
    } catch (const Error& e) {
      logFailure(e);
    }
  }
  show(QString());
  WriteLog(gsLogFile, loop.texts.endLine);
  return true;
}

}  // namespace zamo
