#pragma once

namespace zamo {

// The service's own restart, under systemd: the program ends cleanly and the service manager
// starts it anew, because the unit restarts on the exit status service::kRestartExitStatus. No
// script is written and no command runs.
//
// Callers: the scheduler loop at ServiceRestartTime, the ERP login after its last failed attempt
// in service mode, and the restart page of the web interface.

// In service mode: traces "Service-Restart ...", writes a notice to the journal and ends the
// program as the service's stop event does (ShellHooks::ServiceStop): a run in progress finishes
// the file in hand first and takes no other, and no run starts afterwards. Main then ends with
// the restart exit status. A second call adds nothing. Outside service mode there is no service
// manager to start the program again: the request is refused with "WARNUNG: Service-Restart
// abgelehnt, das Programm läuft nicht als Service" and nothing else happens.
void ServiceRestart();

// Whether a restart was requested since the start (or the last resetServiceRestart).
bool serviceRestartRequested();

// Forgets a restart request (program start, tests).
void resetServiceRestart();

}  // namespace zamo
