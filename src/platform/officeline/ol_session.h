#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/officeline/ol_database.h"

namespace zamo::ol {

class Mandant;

// A session of one ERP application (its name "Abf", "Rewe" or "AddOn") for one user on one
// catalogue database. Made by OLGlobals::createSession after the user's password was checked.
class OLSession {
 public:
  OLSession(QString application, QString user, std::shared_ptr<OLDatabase> company, std::shared_ptr<OLDatabase> system);

  const QString& application() const { return m_application; }
  const QString& user() const { return m_user; }
  OLDatabase& database() { return *m_company; }
  bool isClosed() const { return m_closed; }
  // Ends the session: createMandant refuses afterwards. Mandant objects made before keep working.
  void close() { m_closed = true; }

  // The Mandant object of a Mandant number of the session's database. The further arguments of
  // the ERP's call (0, an empty object, an omitted one) carry nothing here. Raises
  // errors::kSessionClosed on a closed session and errors::kMandantNotFound when the system
  // database does not register that Mandant for the database.
  std::shared_ptr<Mandant> createMandant(std::int16_t number);

 private:
  QString m_application;
  QString m_user;
  std::shared_ptr<OLDatabase> m_company;
  std::shared_ptr<OLDatabase> m_system;
  bool m_closed = false;
};

}  // namespace zamo::ol
