/*
 * Opens and closes the ERP session and keeps oMandant, the object the lookups work on, in step
 * with it. gbOLLogin hands a call to LoginCall, whose run() repeats attempts() after unexpected
 * errors. Each attempt reuses the current session or builds one in freshSession, then creates the
 * Mandant object and publishes it in oMandant as its last step. Failures travel two ways: as an
 * Error up to run(), or, in add-on mode once a session was requested, as a value returned by
 * Steps. PermanentLogin turns unforced logins and logouts into mere log lines, including the
 * logouts made inside the login itself.
 */
#include "erp/ol_login.h"

#include <QFileInfo>
#include <memory>
#include <optional>

#include "erp/erp_hooks.h"
#include "erp/erp_state.h"
#include "foundation/error_file.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/officeline/catalogue.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_globals.h"
#include "platform/officeline/ol_server.h"
#include "platform/officeline/ol_session.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// Decides the application name passed to createSession: "AddOn", "Rewe" or "Abf".
enum class LoginMode { AddOn, Accounting, Standard };

void logLine(const QString& text) { WriteLog(gsLogFile, text, true); }
void trace(const QString& text) { WriteLogExtended(gsLogFile, text); }

// Steps that need the server raise this when it was not created. In the skip mode that makes them
// skipped steps instead of calls through a null pointer.
[[noreturn]] void objectNotSet() {
  throw Error(errors::kObjectNotSet, QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt"));
}

// Runs the ERP steps of one login call. Outside the skip-on-failure mode a failing step raises on
// to the call's handler for unexpected failures. In that mode a failing step has no effect and
// the next one runs; run() hands the failure back for the steps that look at it.
class Steps {
 public:
  // Switched on in requestSession for the add-on mode and not switched off again, so it also
  // covers the later attempts of the same LoginCall.
  bool skipOnFailure = false;

  template <class Step>
  std::optional<Error> run(Step&& step) {
    if (!skipOnFailure) {
      step();
      return std::nullopt;
    }
    try {
      step();
      return std::nullopt;
    } catch (const Error& e) {
      return e;
    }
  }
};

class LoginCall {
 public:
  LoginCall(const QString& database, std::int16_t mandant, const QString& user, const QString& password)
      : m_database(database), m_mandant(mandant), m_user(user), m_password(password) {
    // The add-on client takes precedence when both settings are on.
    if (cfg.UseThirdPartyClient) {
      m_mode = LoginMode::AddOn;
    } else if (cfg.UseReweClient) {
      m_mode = LoginMode::Accounting;
    } else {
      m_mode = LoginMode::Standard;
    }
  }

  bool run();

 private:
  void attempts();
  void freshSession();
  std::shared_ptr<ol::OLSession> requestSession(ol::OLServerDatabase* database);
  void mandantStepFailed(int attempt, const Error& failure);
  void logoutInHandler();

  int retries() const { return cfg.OLLoginRetries < 1 ? 1 : cfg.OLLoginRetries; }
  QString successLine() const {
    return m_mode == LoginMode::AddOn ? QStringLiteral("Office Line Anmeldung (Third-Party-Client): OK")
                                      : QStringLiteral("Office Line Anmeldung: OK");
  }

  QString m_database;
  std::int16_t m_mandant;
  QString m_user;
  QString m_password;
  LoginMode m_mode = LoginMode::Standard;
  Steps m_steps;
  bool m_result = false;
  int m_unexpectedFailures = 0;
};

// Retries are nested: attempts() has its own rounds, and an error that leaves it starts them all
// again. With OLLoginRetries 3, the first three such errors wait and start over and the fourth
// ends the login.
bool LoginCall::run() {
  for (;;) {
    try {
      attempts();
      break;
    } catch (const Error& e) {
      logLine(QStringLiteral("FEHLER: Office Line Anmeldung: %1/%2").arg(e.number()).arg(e.description()));
      logoutInHandler();
      m_result = false;
      ++m_unexpectedFailures;
      if (m_unexpectedFailures <= retries()) {
        WaitSeconds(cfg.OLLoginRetryWait, true);
        continue;
      }
      // Reached when the retries are used up. The restart is asked for in service mode and for
      // negative error numbers only.
      if (e.number() < 0 && gbServiceMode) erpHooks().serviceRestart();
      break;
    }
  }
  trace(QStringLiteral("Login-Ende"));
  return m_result;
}

// The handler's own logout must not carry a second failure out of the login: the login reports
// by its result, and its callers do not expect an error from it.
void LoginCall::logoutInHandler() {
  try {
    gbOLLogout(false, false);
  } catch (const Error& e) {
    logLine(QStringLiteral("FEHLER: Office Line Anmeldung: %1/%2").arg(e.number()).arg(e.description()));
  }
}

void LoginCall::attempts() {
  for (int attempt = 1; attempt <= retries(); ++attempt) {
    trace(QStringLiteral("Login-Versuch:%1").arg(attempt));
    // A current session is kept and just the Mandant object is made anew. freshSession returns
    // nothing; it reports failure by leaving no current session, which is why the session is read
    // again below.
    if (!olGlobals().currentSession()) freshSession();

    const std::shared_ptr<ol::OLSession> session = olGlobals().currentSession();
    if (!session) continue;

    // Outside the skip mode a failing step raises past this point to run(), so `failure` can be
    // filled in add-on mode only. When both steps fail, the error of createMandant is the one
    // reported.
    std::optional<Error> failure = m_steps.run([] { olGlobals().setCurrentMandant(nullptr); });
    if (auto created = m_steps.run([&] { olGlobals().setCurrentMandant(session->createMandant(m_mandant)); })) {
      failure = created;
    }
    if (!failure) {
      // Set after both steps succeeded, so the lookups do not get a half-made login.
      oMandant = olGlobals().currentMandant();
      logLine(gsDashLine());
      logLine(successLine());
      m_result = true;
      return;
    }
    mandantStepFailed(attempt, *failure);
  }
}

// Clears what an earlier login left, in the same order as gbOLLogout but without its
// PermanentLogin test and without releasing the OL globals, which are needed right away for the
// new session.
void LoginCall::freshSession() {
  m_steps.run([] { oMandant.reset(); });
  m_steps.run([] { olGlobals().setCurrentMandant(nullptr); });
  m_steps.run([] { olGlobals().setCurrentSession(nullptr); });
  for (const char* application : {"Abf", "Rewe", "AddOn"}) {
    m_steps.run([&] { olGlobals().applications().closeApplication(QString::fromLatin1(application), false); });
  }

  trace(QStringLiteral("OLServer initialisieren"));
  std::unique_ptr<ol::OLServer> server;
  m_steps.run([&] { server = std::make_unique<ol::OLServer>(ol::catalogueFilePath(programFolder())); });
  trace(QStringLiteral("OLServer Error-Collection initialisieren"));
  // Hands the server the global error collection, whose entries are examined after the session
  // request.
  m_steps.run([&] {
    if (!server) objectNotSet();
    server->initialize(&olGlobals().errors());
  });
  trace(QStringLiteral("OL Datenbank setzen"));
  std::shared_ptr<ol::OLServerDatabase> database;
  m_steps.run([&] {
    if (!server) objectNotSet();
    database = server->database(m_database);
  });
  // Also reached when an earlier step was skipped after a failure, since `database` is then still
  // null.
  if (!database) {
    logLine(QStringLiteral("FEHLER: Office Line Anmeldung: Datenbank '%1' nicht gefunden").arg(m_database));
    m_result = false;
    return;
  }

  const std::shared_ptr<ol::OLSession> session = requestSession(database.get());
  m_steps.run([&] { olGlobals().setCurrentSession(session); });

  const QStringList entries = olGlobals().errors().entries();
  // Entries in the collection count as a failed login even if a session was returned. They are
  // logged before the logout, which releases the OL globals.
  if (!entries.isEmpty()) {
    for (const QString& entry : entries) logLine(QStringLiteral("FEHLER: Office Line Anmeldung: ") + entry);
    m_steps.run([] { gbOLLogout(false, false); });
    m_result = false;
  }
}

std::shared_ptr<ol::OLSession> LoginCall::requestSession(ol::OLServerDatabase* database) {
  std::shared_ptr<ol::OLSession> session;
  switch (m_mode) {
    case LoginMode::AddOn: {
      // Must be on before createSession: a refusal then leaves `session` null, and the details are
      // taken from the error collection below.
      m_steps.skipOnFailure = true;
      const std::intptr_t window = erpHooks().logWindowHandle ? erpHooks().logWindowHandle() : 0;
      m_steps.run([&] {
        session = olGlobals().createSession(database, QStringLiteral("AddOn"), m_user, m_password, window);
      });
      if (!session) {
        const QStringList entries = olGlobals().errors().entries();
        // The skipped step's own error is not looked at, so without entries there is no reason to
        // give and a general line is logged instead.
        if (entries.isEmpty()) {
          logLine(QStringLiteral("FEHLER: Office Line Anmeldung (Third-Party-Client-CreateSession): unbekannter "
                                 "Fehler, evtl. Code-Sicherheits-Problem"));
        }
        for (const QString& entry : entries) {
          logLine(QStringLiteral("FEHLER: Office Line Anmeldung (Third-Party-Client-CreateSession): ") + entry);
        }
      }
      break;
    }
    // Here and in the standard mode createSession is called directly, so its error goes up to
    // run().
    case LoginMode::Accounting:
      logLine(QStringLiteral("WARNUNG: Office Line Anmeldung über Rechnungswesen, keine Belegimport möglich!"));
      session = olGlobals().createSession(database, QStringLiteral("Rewe"), m_user, m_password, 0);
      break;
    case LoginMode::Standard:
      session = olGlobals().createSession(database, QStringLiteral("Abf"), m_user, m_password, 0);
      break;
  }
  return session;
}

void LoginCall::mandantStepFailed(int attempt, const Error& failure) {
  logLine(QStringLiteral("FEHLER: Office Line Anmeldung (Third-Party-Client): ") + failure.description());
  // Drops the session so that the next attempt builds a fresh one; with PermanentLogin set it
  // stays and is used again.
  m_steps.run([] { gbOLLogout(false, false); });
  m_result = false;
  const QString line = QStringLiteral("FEHLER: Office Line Anmeldung fehlgeschlagen (%1.Versuch)").arg(attempt);
  WriteErrorFile(gsErrorFile, line, -1);
  logLine(line);
  WaitSeconds(cfg.OLLoginRetryWait, true);
  DoEvents();
}

}  // namespace

QString gsDashLine() { return QString(70, u'-'); }

bool gbOLLogin(const QString& database, std::int16_t mandant, const QString& user, const QString& password, bool force) {
  // Returns true without looking at oMandant, so with PermanentLogin set the login that first
  // fills it has to be forced.
  if (!force && cfg.PermanentLogin) {
    logLine(gsDashLine());
    return true;
  }
  return LoginCall(database, mandant, user, password).run();
}

bool gbOLLogout(bool logIt, bool force) {
  if (!force && cfg.PermanentLogin) {
    logLine(gsDashLine());
    return true;
  }
  // oMandant is emptied first: if a later step raises, the lookups already see that nobody is
  // logged in.
  oMandant.reset();
  olGlobals().setCurrentMandant(nullptr);
  olGlobals().setCurrentSession(nullptr);
  for (const char* application : {"Abf", "Rewe", "AddOn"}) {
    olGlobals().applications().closeApplication(QString::fromLatin1(application), false);
  }
  // Comes after the other ERP steps because they still work through olGlobals().
  releaseOLGlobals();
  if (logIt) {
    logLine(QStringLiteral("Office Line Logout: OK"));
    logLine(gsDashLine());
  }
  return true;
}

QString databaseNotFoundWhere(const QString& database) {
  const QString file = ol::catalogueFilePath(programFolder());
  try {
    // Asked before loading, so that a missing file gets its own message instead of ending in the
    // handler's empty text.
    if (!QFileInfo::exists(file)) return QStringLiteral("Katalogdatei nicht gefunden: ") + file;
    if (ol::Catalogue::load(file).databaseConnection(database)) return QString();
    return QStringLiteral("nicht im Katalog ") + file;
  } catch (const Error&) {
    return QString();
  }
}

Variant gsMandantProperty(std::int32_t number) {
  // Tests oMandant itself instead of calling loggedInMandant, which would raise error 91.
  if (!oMandant) return Variant(QString());
  try {
    return oMandant->property(number, QStringLiteral("*"));
  } catch (const Error&) {
    return Variant();
  }
}

}  // namespace zamo
