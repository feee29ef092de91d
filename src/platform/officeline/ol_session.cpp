/*
 * Makes Mandant objects from the two databases a session holds, as long as the session is open and
 * the system database registers the requested number.
 */
#include "platform/officeline/ol_session.h"

#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/test_hooks.h"

namespace zamo::ol {

OLSession::OLSession(QString application, QString user, std::shared_ptr<OLDatabase> company,
                     std::shared_ptr<OLDatabase> system)
    : m_application(std::move(application)),
      m_user(std::move(user)),
      m_company(std::move(company)),
      m_system(std::move(system)) {}

std::shared_ptr<Mandant> OLSession::createMandant(std::int16_t number) {
  enterFaultPoint(FaultPoint::CreateMandant, QStringLiteral("CreateMandant(%1)").arg(number));
  if (m_closed) raise(errors::kSessionClosed, QStringLiteral("Die Sitzung ist beendet"));
  // The lookup takes the database name together with the number, so a number registered only for
  // another database is refused.
  db::Recordset rs = m_system->connection().openRecordset(
      QStringLiteral("SELECT Name FROM ZamoMandants WHERE DatabaseName = ? AND Mandant = ?"),
      {Variant(m_company->name()), Variant::fromInt16(number)});
  if (rs.isEOF()) {
    raise(errors::kMandantNotFound,
          QStringLiteral("Mandant %1 ist in der Datenbank '%2' nicht vorhanden").arg(number).arg(m_company->name()));
  }
  // Both databases are passed on as shared pointers; close() only sets a flag and touches neither,
  // so earlier Mandant objects are not affected.
  return std::make_shared<Mandant>(number, m_company, m_system);
}

}  // namespace zamo::ol
