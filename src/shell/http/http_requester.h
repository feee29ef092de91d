#pragma once

#include <QPointer>
#include <QString>

#include "shell/http/http_server.h"
#include "shell/http/requester_auth.h"

namespace zamo::http {

// The HTTP requester: the web shop, or any program that knows its credentials, asks the ERP for
// stock figures and prices, runs an SQL statement, or starts the import, the export or the stock
// export, by requests whose parameters stand in the request line; the replies are plain text. It
// is the HTTP server "ZAMO HTTP-Requester" (http_server.h) on HTTPRequesterPort at
// HTTPBindAddress, answering only the callers that HTTPRequesterAllowedAddresses lets through,
// keeping its share of connections open (kRequesterConnections: 384 under a limit of 1,024 open
// files, up to 1,024; 8 without a request head from one address).
//
// One request, in this order:
// 1. Authentication on the whole request text (requester_auth.h), by the server, whatever Host
//    the request names (the server does not refuse foreign Hosts for the requester: its callers
//    may use any name of the machine, and without the credentials a request gets nothing). A
//    failure is answered with 401 and "ERROR: ZAMO HTTP-Requester - access denied" after the
//    failed-login delay, the wrong answers of one address one after another, a delay apart; a
//    request of an address whose places for wrong answers are all taken waits unread for one
//    (http_server.h); no login, no logout. The right credentials are answered at once, whatever
//    the address's failures. The delay holds back only the wrong answers: other callers, runs and
//    the scheduler go on meanwhile.
// 2. While a run is in progress (gbJobRunning) or the configuration window is open
//    (gbConfigOpen): 405 and "ERROR: ZAMO HTTP-Requester - " with the reason; no login, no logout.
// 3. The ERP login, not forced (under PermanentLogin only its dash line); a failure gives 405 and
//    "ERROR: ZAMO HTTP-Requester - OL Login failed", without logout.
// 4. ProcessRequest on the parameter region; the reply goes out with 405 when it begins with
//    "ERROR" (letter case ignored), else 200.
// 5. After the reply is sent: the logout, not forced, with its log lines.
// The request holds a run's course (shell/job_running_guard.h) from the login to the logout, also
// past the ends of the runs it starts, so that no other starter (the web interface, the buttons,
// the own-port queue) logs in, out or starts a run in between.

// The server's name in its log lines and replies, and the name of its window for gbIsFormLoaded.
inline constexpr char kRequesterServerName[] = "ZAMO HTTP-Requester";
inline constexpr char kRequesterWindowName[] = "frmHTTPRequester";

// The reply to an authenticated request's parameter region, under its ERP login; never raises.
// The function is the parameter function, letter case ignored:
// - GETLB, GETLBV, GETLBD, GETPREIS: requester_queries.h; SQL: requester_sql.h.
// - STARTIMPORT, IMPORT: the import run and the status feedback rule under the request's login
//   (shell/import_sequence.h, runImportUnderLogin); the reply is the run log gsRunLog.
// - STARTEXPORT, EXPORT and STARTEXPORTSTOCK, EXPORTSTOCK: the logout without log lines (the
//   export run logs in and out itself), then gbExport; the reply is gsRunLog.
// - anything else: "ERROR: ZAMO HTTP-Requester - Function not supported".
// An error that a function raises gives "ERROR: ZAMO HTTP-Requester - Unknown Error: " + number +
// "/" + description.
QString ProcessRequest(const QString& parameterRegion);

// Whether a reply of the requester, head and body as its connection brought them, refuses the
// request only for the moment: a run was in progress, or the configuration open, when it came.
// The same request sent once that is over is answered.
bool isMomentaryRefusal(const QByteArray& reply);

// The controller that starts and stops the requester (the program's start with
// HTTPRequesterAutostart, the main window's menu). One instance for the program's lifetime.
class clsHTTPRequester {
 public:
  clsHTTPRequester() = default;
  clsHTTPRequester(const clsHTTPRequester&) = delete;
  clsHTTPRequester& operator=(const clsHTTPRequester&) = delete;

  // Starts the requester with copies of HTTPRequesterUser and HTTPRequesterPassword (changed
  // settings count from the next start). Refused with a "FEHLER:" line and the dash line, leaving
  // everything as it was, when user or password is empty or HTTPRequesterAllowedAddresses holds
  // an entry that is no address or subnet. A port that cannot be taken gives the server's
  // "FEHLER:" line and leaves the requester stopped. A running requester is started anew.
  void bStart();
  // Stops the requester ("ZAMO HTTP-Requester beendet"); nothing when it is not running. It may
  // be called while one of its requests is answered: that request ends normally.
  void bStop();
  // Started and not stopped since (and listening).
  bool bRunning() const { return m_running; }

  // The port it listens on; 0 when it does not.
  quint16 port() const;
  // The server, for tests that shorten its limits; created on first use.
  HttpServer& server();
  // How long the answer to a failed authentication is held back, and how far apart the wrong
  // answers of one address go out; one second unless a test changes it.
  void setFailedLoginDelay(int milliseconds);

 private:
  HttpReply handle(const HttpRequest& request);

  QPointer<HttpServer> m_server;
  RequesterCredentials m_credentials;
  int m_failedLoginDelayMs = 1000;
  bool m_running = false;
};

// The program's requester, created on first use.
clsHTTPRequester& oHTTPRequester();

// Makes bStart and bStop of the shell's hooks (shell/shell_hooks.h) start and stop the program's
// requester, for the scheduler loop's start, and lets the runs' POST commands reach it
// (own_port_sender.h). Called once by the program's main.
void installHTTPRequester();

}  // namespace zamo::http
