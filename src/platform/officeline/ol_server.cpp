/*
 * Turns a catalogue name into the connection texts of a company database and its system database;
 * the catalogue is read once, at construction, and lookups work on that copy.
 */
#include "platform/officeline/ol_server.h"

#include "platform/officeline/test_hooks.h"

namespace zamo::ol {

OLServer::OLServer(const QString& catalogueFile) : m_catalogue(Catalogue::load(catalogueFile)) {}

bool OLServer::initialize(OLErrorCollection* errors) {
  enterFaultPoint(FaultPoint::InitializeServer, QStringLiteral("InitializeServer"));
  m_errors = errors;
  return true;
}

std::shared_ptr<OLServerDatabase> OLServer::database(const QString& name) {
  // A true result from the fault point ends the call as if the catalogue lacked the name.
  if (enterFaultPoint(FaultPoint::FindDatabase, QStringLiteral("FindDatabase(%1)").arg(name), true)) return nullptr;
  const auto connection = m_catalogue.databaseConnection(name);
  if (!connection) return nullptr;
  return std::make_shared<OLServerDatabase>(
      OLServerDatabase{m_catalogue.databaseName(name), *connection, m_catalogue.systemConnection()});
}

}  // namespace zamo::ol
