/*
 * Answers authenticated HTTP requests with stock, price or SQL results, or with the log of an
 * import or export run. The installed hooks start and stop one requester, whose server is created
 * at the first start that passes the configuration checks. For a request, handle turns it away
 * while a run or the configuration is open, else takes the run guard, logs in, lets ProcessRequest
 * pick the function and hands the server a reply with the logout attached.
 */
#include "shell/http/http_requester.h"

#include <QCoreApplication>
#include <memory>

#include "erp/ol_login.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/export_run.h"
#include "shell/http/caller_filter.h"
#include "shell/http/own_port_sender.h"
#include "shell/http/requester_queries.h"
#include "shell/http/requester_sql.h"
#include "shell/import_sequence.h"
#include "shell/job_running_guard.h"
#include "shell/shell_hooks.h"

namespace zamo::http {
namespace {

const QString kServerName = QString::fromLatin1(kRequesterServerName);
const QString kRequesterErrorStart = QStringLiteral("ERROR: ZAMO HTTP-Requester - ");

// Must stay below kRequesterErrorStart, since constants of one file are initialised in the order
// they stand. isMomentaryRefusal compares whole bodies with these two texts; plain ASCII gives the
// same bytes in Latin-1 and Windows-1252.
const QString kRunRefusal = kRequesterErrorStart + QStringLiteral("an import or export is running, request refused");
const QString kConfigRefusal = kRequesterErrorStart + QStringLiteral("the configuration is open, request refused");

void logShown(const QString& line) { WriteLog(gsLogFile, line, true); }

QString answerFunction(const QString& region) {
  // Upper case makes function=getlbv reach stockReply as GETLBV; a missing parameter gives an
  // empty name and ends at the last return.
  const QString function = GetQueryParam(region, QStringLiteral("function")).toUpper();
  if (function == QLatin1String("GETLB") || function == QLatin1String("GETLBV") || function == QLatin1String("GETLBD")) {
    return stockReply(function, region);
  }
  if (function == QLatin1String("GETPREIS")) return priceReply(region);
  if (function == QLatin1String("SQL")) return sqlReply(region);
  if (function == QLatin1String("STARTIMPORT") || function == QLatin1String("IMPORT")) {
    runImportUnderLogin();
    return gsRunLog;
  }
  // The flag also chooses the run: EXPORTSTOCK leads to gbExport(true), EXPORT to gbExport(false).
  const bool stock = function == QLatin1String("STARTEXPORTSTOCK") || function == QLatin1String("EXPORTSTOCK");
  if (stock || function == QLatin1String("STARTEXPORT") || function == QLatin1String("EXPORT")) {
    // The export run logs in and out itself; the request's course stays held (handle).
    gbOLLogout(false, false);
    gbExport(stock);
    return gsRunLog;
  }
  return kRequesterErrorStart + QStringLiteral("Function not supported");
}

}  // namespace

// Compares the body, not the status, because a failed login is answered with 405 too. A reply
// without an empty line counts as no refusal.
bool isMomentaryRefusal(const QByteArray& reply) {
  const qsizetype headEnd = reply.indexOf("\n\n");
  if (headEnd < 0) return false;
  const QByteArray body = reply.mid(headEnd + 2);
  return body == kRunRefusal.toLatin1() || body == kConfigRefusal.toLatin1();
}

// A std::exception becomes reply text here, so handle still returns its reply with the logout
// attached; that text goes out with status 0, as 200 OK.
QString ProcessRequest(const QString& parameterRegion) {
  try {
    return answerFunction(parameterRegion);
  } catch (const std::exception& error) {
    return unknownErrorText(kServerName, error);
  }
}

// Both refusals come before the guard and the login, so a refused request leaves nothing to
// release or log out.
HttpReply clsHTTPRequester::handle(const HttpRequest& request) {
  // The server has checked the credentials (server()).
  if (gbJobRunning) return {405, kRunRefusal, {}};
  if (gbConfigOpen) return {405, kConfigRefusal, {}};

  // The course is held until after the logout that follows the reply.
  auto busy = std::make_shared<JobRunningGuard>();
  // On failure the only reference to the guard ends with this return, and no logout is attached.
  if (!gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, cfg.OLPassword, false)) {
    return {405, kRequesterErrorStart + QStringLiteral("OL Login failed"), {}};
  }
  const QString reply = ProcessRequest(request.parameterRegion);
  // The captured busy keeps the guard alive for as long as the function exists; without it the
  // guard would end when handle returns, before the logout.
  return {0, reply, [busy] { gbOLLogout(true, false); }};
}

HttpServer& clsHTTPRequester::server() {
  if (m_server.isNull()) {
    // Owned by the application object, so that its sockets close before the event system goes.
    // Every request authenticates, so the Host its caller names is not looked at: the shop
    // reaches the machine under names that the program cannot know.
    m_server = new HttpServer({{kServerName, QStringLiteral("text/plain;charset=ISO-8859-1")},
                               false,
                               false,
                               0,
                               kMaxConnectionsPerPeer,
                               kRequesterConnections},
                              [this](const HttpRequest& request) { return handle(request); },
                              QCoreApplication::instance());
    // Reads m_credentials through this at each check, so a later bStart changes them for a server
    // that already exists.
    m_server->setAuthenticator([this](const HttpRequest& request) { return authenticate(request.text, m_credentials); },
                               m_failedLoginDelayMs);
  }
  return *m_server;
}

void clsHTTPRequester::bStart() {
  if (oConvertHelper.isEmpty(Variant(cfg.HTTPRequesterUser)) || oConvertHelper.isEmpty(Variant(cfg.HTTPRequesterPassword))) {
    logShown(QStringLiteral("FEHLER: ZAMO HTTP-Requester kann nur mit Angabe von Benutzer und Passwort gestartet werden"));
    logShown(gsDashLine());
    return;
  }
  // One invalid address refuses the whole start, so the server never listens with part of the
  // configured list.
  QStringList invalid;
  const CallerFilter callers = CallerFilter::parse(cfg.HTTPRequesterAllowedAddresses, invalid);
  if (!invalid.isEmpty()) {
    logShown(QStringLiteral("FEHLER: ZAMO HTTP-Requester nicht gestartet, HTTPRequesterAllowedAddresses enthält ungültige "
                            "Adressen: ") +
             invalid.join(QStringLiteral(", ")));
    logShown(gsDashLine());
    return;
  }
  // Credentials and filter are set before start opens the port, so the first connection already
  // meets them.
  m_credentials = {cfg.HTTPRequesterUser, cfg.HTTPRequesterPassword};
  HttpServer& http = server();
  http.setCallerFilter(callers);
  m_running = http.start(cfg.HTTPRequesterPort, cfg.HTTPBindAddress);
}

void clsHTTPRequester::bStop() {
  if (!m_server.isNull()) m_server->stop();
  m_running = false;
}

// Kept in the field as well, because server() passes it on when the server is created later.
void clsHTTPRequester::setFailedLoginDelay(int milliseconds) {
  m_failedLoginDelayMs = milliseconds;
  if (!m_server.isNull()) m_server->setFailedLoginDelay(milliseconds);
}

quint16 clsHTTPRequester::port() const { return m_server.isNull() ? 0 : m_server->port(); }

clsHTTPRequester& oHTTPRequester() {
  static clsHTTPRequester requester;
  return requester;
}

// The hooks fetch the requester only when they run, so storing them does not create it.
void installHTTPRequester() {
  ShellHooks& hooks = shellHooks();
  hooks.bStart = [] { oHTTPRequester().bStart(); };
  hooks.bStop = [] { oHTTPRequester().bStop(); };
  installOwnPortSender();
}

}  // namespace zamo::http
