#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/officeline/error_collection.h"

namespace zamo::ol {

class Mandant;
class OLSession;
struct OLServerDatabase;

// The ERP applications running in this process, by the name their sessions were made with.
class OLApplicationServer {
 public:
  // Closes every session made for that application (names ignore letter case). The flag is the
  // ERP's further argument and changes nothing. Closing an application without sessions does
  // nothing.
  void closeApplication(const QString& application, bool flag);

  void add(const QString& application, const std::shared_ptr<OLSession>& session);

 private:
  QList<std::pair<QString, std::weak_ptr<OLSession>>> m_sessions;
};

// The ERP's process-wide object: the current session and Mandant, the error collection, the
// server of the running applications, and the way to a new session.
class OLGlobals {
 public:
  std::shared_ptr<OLSession> currentSession() const { return m_session; }
  void setCurrentSession(std::shared_ptr<OLSession> session) { m_session = std::move(session); }

  std::shared_ptr<Mandant> currentMandant() const { return m_mandant; }
  // nullptr clears it.
  void setCurrentMandant(std::shared_ptr<Mandant> mandant);

  OLErrorCollection& errors() { return m_errors; }
  OLApplicationServer& applications() { return m_applications; }

  // A session of application ("Abf", "Rewe" or "AddOn") for user on database, or nullptr with
  // the reasons in errors() (which this call empties first): an unknown application, a catalogue
  // without system database, a database that cannot be opened, and an unknown user, an inactive
  // one or a wrong password (all three with the same text, which names neither). The window
  // handle is kept for the ERP's dialogs, of which the stand-in has none. A missing database
  // object raises errors::kInvalidArgument.
  std::shared_ptr<OLSession> createSession(const OLServerDatabase* database, const QString& application,
                                           const QString& user, const QString& password, std::intptr_t windowHandle);

 private:
  std::shared_ptr<OLSession> m_session;
  std::shared_ptr<Mandant> m_mandant;
  OLErrorCollection m_errors;
  OLApplicationServer m_applications;
};

// The text a refused login leaves in the error collection.
inline const char* const kLoginRefusedText = "Anmeldung fehlgeschlagen: Benutzername oder Kennwort ist falsch.";

}  // namespace zamo::ol
