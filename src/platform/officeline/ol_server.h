#pragma once

#include <QString>
#include <memory>

#include "platform/officeline/catalogue.h"

namespace zamo::ol {

class OLErrorCollection;

// A database of the catalogue as the server hands it out: the name and where the company
// database and the system database lie. Nothing is opened yet; the session opens them.
struct OLServerDatabase {
  QString name;
  QString connection;
  QString systemConnection;
};

// The ERP's server object over the catalogue file (OLServer.ini). Made new for every fresh
// session.
class OLServer {
 public:
  // Reads the catalogue; a missing file is an empty catalogue, an unreadable one raises
  // errors::kDatabaseUnavailable.
  explicit OLServer(const QString& catalogueFile);

  // Binds the server to the error collection its refusals are reported in. Always true.
  bool initialize(OLErrorCollection* errors);

  // The database object of a name (ignoring letter case); nullptr when the catalogue has no such
  // name.
  std::shared_ptr<OLServerDatabase> database(const QString& name);

 private:
  Catalogue m_catalogue;
  OLErrorCollection* m_errors = nullptr;
};

}  // namespace zamo::ol
