/*
 * Answers browser requests with HTML pages and controls the server that receives them. A request's
 * function name selects the action; import and export run to their end before their page is built,
 * so the page can report the outcome. A restart in service mode is instead handed back with the
 * reply as a follow-up action. The server object is created on first use and kept in one shared
 * slot, while a separate flag records whether the interface is loaded.
 */
#include "shell/http/web_interface.h"

#include <QCoreApplication>
#include <QPointer>

#include "erp/ol_login.h"
#include "foundation/file_utils.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/http/web_page.h"
#include "shell/export_run.h"
#include "shell/import_sequence.h"
#include "shell/job_running_guard.h"
#include "shell/service_restart.h"

namespace zamo::http {
namespace {

const QString kServerName = QString::fromLatin1(kWebServerName);
const QString kErrorStart = QStringLiteral("ERROR: ZAMO HTTP-Service - ");
const QString kRestartRefused =
    QStringLiteral("WARNUNG: Service-Restart abgelehnt, das Programm läuft nicht als Service");

// The two exports share runExportSequence and differ in its stock flag; the import has a sequence
// of its own.
enum class WebRun { Import, Export, StockExport };

QString pageFor(const QString& message, const QString& text = QString()) { return BuildWebPage(message, text); }

// The export run as the web interface starts it: its own login first, which is how a failed
// login is noticed before anything starts; then the export run, which logs in and out itself.
// False when the login failed.
bool runExportSequence(bool stock) {
  // The guard is a local object, so it lasts through both logins and the export and ends on each
  // way out: a failed login, a raised error or the normal return.
  JobRunningGuard busy;
  if (!gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, cfg.OLPassword, false)) return false;
  gbOLLogout(false, false);
  gbExport(stock);
  gbOLLogout(true, false);
  return true;
}

QString runPage(WebRun run) {
  if (gbJobRunning) {
    return pageFor(kErrorStart + QStringLiteral("Es läuft bereits ein Import oder Export, Funktion nicht gestartet"));
  }
  if (gbConfigOpen) {
    return pageFor(kErrorStart + QStringLiteral("Die Konfiguration ist geöffnet, Funktion nicht gestartet"));
  }
  // The error counter is not reset for a run, so the run's share is the difference: 12 before and
  // 15 after give " - 3 Fehler".
  const std::uint64_t errorsBefore = errorLinesLogged();
  const bool loggedIn = run == WebRun::Import ? runImportSequence() : runExportSequence(run == WebRun::StockExport);
  if (!loggedIn) return pageFor(kErrorStart + QStringLiteral("Office Line Login fehlgeschlagen"));
  const std::uint64_t errors = errorLinesLogged() - errorsBefore;

  QString message = run == WebRun::Import   ? QStringLiteral("Funktion: Import")
                    : run == WebRun::Export ? QStringLiteral("Funktion: Export")
                                            : QStringLiteral("Funktion: Lager-Export");
  // With ExtendedLogging and no errors the message gets no suffix; the run log below it shows the
  // course instead.
  if (errors > 0) {
    message += QStringLiteral(" - ") + QString::number(errors) + QStringLiteral(" Fehler");
  } else if (!cfg.ExtendedLogging) {
    message += QStringLiteral(" - OK");
  }
  return pageFor(message, cfg.ExtendedLogging ? gsRunLog : QString());
}

HttpReply answerFunction(const QString& function) {
  // The comparisons below are exact, so a new function name must be written there in upper case to
  // match. The unchanged spelling is still needed for the final error page.
  const QString name = function.toUpper();
  if (name == QLatin1String("LOG") || name == QLatin1String("SHOWLOG")) {
    return {0, pageFor(QStringLiteral("Funktion: Log anzeigen"), gsReadTextFile(gsLogFile)), {}};
  }
  if (name == QLatin1String("STARTIMPORT") || name == QLatin1String("IMPORT")) return {0, runPage(WebRun::Import), {}};
  if (name == QLatin1String("STARTEXPORT") || name == QLatin1String("EXPORT")) return {0, runPage(WebRun::Export), {}};
  if (name == QLatin1String("STARTEXPORTSTOCK") || name == QLatin1String("EXPORTSTOCK")) {
    return {0, runPage(WebRun::StockExport), {}};
  }
  if (name == QLatin1String("RESTART") || name == QLatin1String("SERVICERESTART")) {
    if (!gbServiceMode) {
      // Nothing would start the program again: ServiceRestart refuses with its warning line, and
      // the page says the same instead of announcing a restart that does not come.
      ServiceRestart();
      return {0, pageFor(QStringLiteral("Funktion: Dienst-Neustart"), kRestartRefused), {}};
    }
    // The restart ends this process: the page goes out first.
    return {0, pageFor(QStringLiteral("Funktion: Dienst-Neustart"), QStringLiteral("Neustart wird ausgeführt...")),
            [] { ServiceRestart(); }};
  }
  if (name == QLatin1String("SUPPORT")) {
    return {0, pageFor(QStringLiteral("Brightmoor Support: ") + cfg.SupportEMailAddress), {}};
  }
  return {0, pageFor(kErrorStart + QStringLiteral("Funktion '") + function + QStringLiteral("' nicht unterstützt")), {}};
}

HttpReply answerRequest(const HttpRequest& request) { return ProcessWebRequest(request.parameterRegion); }

// A QPointer turns null when its object is destroyed, so once the application object has deleted
// the server the slot reads as empty instead of dangling.
QPointer<HttpServer>& serverSlot() {
  static QPointer<HttpServer> server;
  return server;
}

// Kept apart from listening: after a failed start the interface is loaded but does not listen.
bool& loaded() {
  static bool isLoaded = false;
  return isLoaded;
}

}  // namespace

HttpReply ProcessWebRequest(const QString& parameterRegion) {
  try {
    return answerFunction(GetQueryParam(parameterRegion, QStringLiteral("function")));
  } catch (const std::exception& error) {
    return {0, pageFor(unknownErrorText(kServerName, error)), {}};
  }
}

// The QCoreApplication must exist before the first call; without it instance() returns null and
// the server would have no owner.
HttpServer& webInterfaceServer() {
  QPointer<HttpServer>& server = serverSlot();
  if (server.isNull()) {
    // Owned by the application object, so that its sockets close before the event system goes.
    server = new HttpServer({{kServerName, QStringLiteral("text/html;charset=ISO-8859-1")}, true}, answerRequest,
                            QCoreApplication::instance());
  }
  return *server;
}

bool loadWebInterface() {
  if (loaded()) return webInterfaceListening();
  // Set before the start, so a failed start also counts as loaded. To try the port again, call
  // unloadWebInterface first, which clears the flag, and then load once more.
  loaded() = true;
  return webInterfaceServer().start(cfg.HTTPWebservicePort, cfg.HTTPBindAddress);
}

void unloadWebInterface() {
  if (!loaded()) return;
  loaded() = false;
  webInterfaceServer().stop();
}

// Looks at the slot directly, because webInterfaceServer() would create a server just to answer
// the question.
bool webInterfaceListening() { return !serverSlot().isNull() && serverSlot()->isListening(); }

quint16 webInterfacePort() { return webInterfaceListening() ? serverSlot()->port() : 0; }

}  // namespace zamo::http
