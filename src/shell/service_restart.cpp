/*
 * Turns a restart request into a normal service stop and remembers it in one flag, which
 * serviceRestartRequested reports until resetServiceRestart clears it.
 */
#include "shell/service_restart.h"

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/service/journal.h"
#include "shell/service_control.h"
#include "shell/shell_hooks.h"

namespace zamo {
namespace {

bool g_requested = false;

}  // namespace

void ServiceRestart() {
  if (!gbServiceMode) {
    WriteLog(gsLogFile, QStringLiteral("WARNUNG: Service-Restart abgelehnt, das Programm läuft nicht als Service"));
    return;
  }
  WriteLogExtended(gsLogFile, QStringLiteral("Service-Restart ..."));
  if (g_requested) return;
  // Set before the journal line and the stop, so a further call made while they run returns early.
  g_requested = true;
  service::writeJournal(service::JournalPriority::Notice,
                        serviceDisplayName() + QStringLiteral(": Neustart angefordert, der Dienst wird beendet"));
  shellHooks().ServiceStop();
}

bool serviceRestartRequested() { return g_requested; }

void resetServiceRestart() { g_requested = false; }

}  // namespace zamo
