#pragma once

#include <QString>

#include "shell/http/http_server.h"

namespace zamo::http {

// The web interface: a person with a browser looks at the current log and starts the import, the
// export, the stock export or a restart of the service, without a login. It is the HTTP server
// "ZAMO HTTP-Service" (http_server.h) on HTTPWebservicePort at HTTPBindAddress, and every answer
// is one page (web_page.h) sent with status 200; only a request without "http" gets 400.
//
// The function is the parameter function of the request, letter case ignored:
// - LOG, SHOWLOG: "Funktion: Log anzeigen" and the current log file.
// - STARTIMPORT, IMPORT: the import sequence (shell/import_sequence.h: login, gbImport, status
//   feedback rule, logout).
// - STARTEXPORT, EXPORT and STARTEXPORTSTOCK, EXPORTSTOCK: login, logout without log lines (the
//   export run logs in itself), gbExport, logout with logging; the run's course is held
//   throughout (shell/job_running_guard.h), so no request that arrives meanwhile starts a run.
//   A run page's message is "Funktion: Import", "Funktion: Export" or "Funktion: Lager-Export"
//   followed by the run's error lines: without ExtendedLogging " - OK" when the run wrote none,
//   else " - <n> Fehler"; with ExtendedLogging the same count when there were errors, and the run
//   log as the page's text. A run is refused, with a page whose message begins "ERROR: ZAMO
//   HTTP-Service - " and without login or logout, while another run is in progress (gbJobRunning)
//   and while the configuration editor is open (gbConfigOpen); a failed login gives "ERROR: ZAMO
//   HTTP-Service - Office Line Login fehlgeschlagen" and starts nothing.
// - RESTART, SERVICERESTART: in service mode "Funktion: Dienst-Neustart" with "Neustart wird
//   ausgeführt...", sent first; then ServiceRestart (shell/service_restart.h) runs. Outside service
//   mode ServiceRestart refuses at once (its WARNUNG line) and the page's text is that warning:
//   "WARNUNG: Service-Restart abgelehnt, das Programm läuft nicht als Service".
// - SUPPORT: "Brightmoor Support: " and SupportEMailAddress.
// - anything else, also no function: "ERROR: ZAMO HTTP-Service - Funktion '" + the name as the
//   request wrote it + "' nicht unterstützt".
// An error that a function raises gives the page "ERROR: ZAMO HTTP-Service - Unknown Error: " +
// number + "/" + description.

// The server's name in its log lines, replies and the window registry of gbIsFormLoaded.
inline constexpr char kWebServerName[] = "ZAMO HTTP-Service";
inline constexpr char kWebWindowName[] = "frmHTTPService";

// The answer to one request's parameter region (http_request.h); never raises.
HttpReply ProcessWebRequest(const QString& parameterRegion);

// Loads the web interface: it starts listening on HTTPWebservicePort at HTTPBindAddress. The main
// window loads it (shell/ui). Once loaded it stays loaded: a second call does nothing, also when
// the first could not take the port (its "FEHLER:" line was written once). True when it listens.
bool loadWebInterface();

// Unloads the web interface: it stops listening ("ZAMO HTTP-Service beendet"). Nothing happens
// when it is not loaded.
void unloadWebInterface();

// Whether the web interface listens.
bool webInterfaceListening();

// The port it listens on; 0 when it does not.
quint16 webInterfacePort();

// The server, for tests that shorten its limits; created on first use.
HttpServer& webInterfaceServer();

}  // namespace zamo::http
