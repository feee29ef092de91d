/*
 * Creates ERP sessions and closes them per application. createSession checks the request, logs in
 * against the system database, opens the company database and registers the finished session with
 * the application server, which closeApplication later searches by name. The server holds sessions
 * weakly, so the caller's pointer keeps a session alive. Refusals and errors while opening end up
 * in m_errors with a null result; a null database pointer raises instead.
 */
#include "platform/officeline/ol_globals.h"

#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/ol_server.h"
#include "platform/officeline/ol_session.h"
#include "platform/officeline/system_database.h"
#include "platform/officeline/test_hooks.h"

namespace zamo::ol {
namespace {

bool isKnownApplication(const QString& application) {
  return application == QLatin1String("Abf") || application == QLatin1String("Rewe") ||
         application == QLatin1String("AddOn");
}

}  // namespace

void OLApplicationServer::closeApplication(const QString& application, bool /*flag*/) {
  enterFaultPoint(FaultPoint::CloseApplication, QStringLiteral("CloseApplication(%1)").arg(application));
  // The list is rebuilt without the closed sessions and without those whose owners have let go of
  // them. The locked pointer keeps a session alive while it is being closed.
  QList<std::pair<QString, std::weak_ptr<OLSession>>> kept;
  for (const auto& [name, weak] : m_sessions) {
    const std::shared_ptr<OLSession> session = weak.lock();
    if (!session) continue;
    // Letter case is ignored here, while createSession accepts only the exact names: closing "abf"
    // also closes sessions of "Abf".
    if (name.compare(application, Qt::CaseInsensitive) == 0) {
      session->close();
    } else {
      kept.append({name, weak});
    }
  }
  m_sessions = kept;
}

void OLApplicationServer::add(const QString& application, const std::shared_ptr<OLSession>& session) {
  m_sessions.append({application, session});
}

void OLGlobals::setCurrentMandant(std::shared_ptr<Mandant> mandant) {
  // Runs before the assignment, so if it raises, the previous Mandant stays current.
  enterFaultPoint(FaultPoint::SetCurrentMandant,
                  mandant ? QStringLiteral("SetCurrentMandant(%1)").arg(mandant->number())
                          : QStringLiteral("SetCurrentMandant(Nothing)"));
  m_mandant = std::move(mandant);
}

std::shared_ptr<OLSession> OLGlobals::createSession(const OLServerDatabase* database, const QString& application,
                                                    const QString& user, const QString& password,
                                                    std::intptr_t /*windowHandle*/) {
  // Entries of an earlier attempt are dropped first, so the list describes this call only.
  m_errors.clear();
  if (auto refusal = enterFaultPoint(FaultPoint::CreateSession, QStringLiteral("CreateSession(%1)").arg(application), true)) {
    for (const QString& entry : refusal->entries) m_errors.add(entry);
    return nullptr;
  }
  // Stands outside the try block, so this error reaches the caller and is not turned into an
  // entry.
  if (!database) raise(errors::kInvalidArgument, QStringLiteral("Kein Datenbankobjekt für die Sitzung"));
  if (!isKnownApplication(application)) {
    m_errors.add(QStringLiteral("Unbekannte Anwendung '%1'").arg(application));
    return nullptr;
  }
  if (database->systemConnection.isEmpty()) {
    m_errors.add(QStringLiteral("Der Katalog nennt keine Systemdatenbank"));
    return nullptr;
  }
  try {
    SystemDatabase system = SystemDatabase::open(database->systemConnection, true);
    // The login is checked before the company database is opened, so a refused user causes no
    // access to it.
    if (!system.checkLogin(user, password)) {
      m_errors.add(QString::fromUtf8(kLoginRefusedText));
      return nullptr;
    }
    db::Connection company = openCompanyDatabase(database->connection, true);
    auto session = std::make_shared<OLSession>(
        application, user, std::make_shared<OLDatabase>(database->name, std::move(company), database->connection),
        std::make_shared<OLDatabase>(QStringLiteral("System"), system.connection(), database->systemConnection));
    // Registered last, so a failed attempt leaves no entry with the server.
    m_applications.add(application, session);
    return session;
  } catch (const Error& e) {
    m_errors.add(e.description());
    return nullptr;
  }
}

}  // namespace zamo::ol
