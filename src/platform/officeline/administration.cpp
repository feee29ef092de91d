/*
 * Creates, fills and opens the databases that a catalogue file names. Each operation loads the
 * catalogue afresh, looks up the connection in it and then works on the database behind it, so the
 * catalogue file is the only state the operations share. createDatabase may start without that
 * file; the others go through existingCatalogue and raise when it is absent. Both SQL loaders
 * differ only in the connection they hand to runSqlFile.
 */
#include "platform/officeline/administration.h"

#include <QFile>
#include <algorithm>
#include <vector>

#include "platform/db/sql_batch.h"
#include "platform/officeline/catalogue.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/system_database.h"

namespace zamo::ol {
namespace {

// The check has to come first: Catalogue::load answers a missing file with an empty catalogue, so
// a mistyped path would surface later as an unknown database.
Catalogue existingCatalogue(const QString& catalogueFile) {
  if (!QFile::exists(catalogueFile)) {
    raise(errors::kDatabaseUnavailable, QStringLiteral("Katalogdatei nicht gefunden: %1").arg(catalogueFile));
  }
  return Catalogue::load(catalogueFile);
}

SystemDatabase openSystem(const Catalogue& catalogue) {
  if (catalogue.systemConnection().isEmpty()) {
    raise(errors::kDatabaseUnavailable, QStringLiteral("Der Katalog nennt keine Systemdatenbank: %1").arg(catalogue.file()));
  }
  return SystemDatabase::open(catalogue.systemConnection(), false);
}

QString companyConnectionOf(const Catalogue& catalogue, const QString& databaseName) {
  const auto connection = catalogue.databaseConnection(databaseName);
  if (!connection) {
    raise(errors::kDatabaseUnavailable, QStringLiteral("Datenbank '%1' nicht im Katalog").arg(databaseName));
  }
  return *connection;
}

}  // namespace

// The catalogue is saved before either database is opened, so the entry stays when opening one
// raises. Calling again with the same name replaces the connection of that entry instead of adding
// a second one.
void createDatabase(const QString& catalogueFile, const QString& name, const QString& companyConnection) {
  Catalogue catalogue = Catalogue::load(catalogueFile);
  if (catalogue.systemConnection().isEmpty()) catalogue.setSystemConnection(QString::fromUtf8(kDefaultSystemConnection));
  catalogue.setDatabase(name, companyConnection.isEmpty() ? QStringLiteral("sqlite:%1.db").arg(name) : companyConnection);
  catalogue.save();
  openSystem(catalogue);
  // The connection is read back from the catalogue because that resolves a relative path: Demo
  // without a connection is stored as sqlite:Demo.db and opened beside the catalogue file.
  openCompanyDatabase(companyConnectionOf(catalogue, name), false);
}

void setUser(const QString& catalogueFile, const QString& user, const QString& password, int iterations) {
  openSystem(existingCatalogue(catalogueFile)).setUser(user, password, iterations);
}

void setMandant(const QString& catalogueFile, const QString& databaseName, std::int16_t mandant, const QString& name) {
  const Catalogue catalogue = existingCatalogue(catalogueFile);
  const QString spelled = catalogue.databaseName(databaseName);
  // Called only for its check: it raises for a name the catalogue lacks, for which the spelling
  // above is empty. The registration then uses the catalogue's spelling, whatever case the caller
  // typed.
  companyConnectionOf(catalogue, databaseName);
  openSystem(catalogue).setMandant(spelled, mandant, name);
}

namespace {

std::int64_t runSqlFile(db::Connection connection, const QString& sqlFile) {
  QFile in(sqlFile);
  if (!in.open(QIODevice::ReadOnly)) {
    raise(errors::kInvalidArgument, QStringLiteral("SQL-Datei nicht lesbar: %1").arg(sqlFile));
  }
  QString sql = QString::fromUtf8(in.readAll());
  if (sql.startsWith(QChar(0xFEFF))) sql.remove(0, 1);
  // Covers the whole file: an exception from any statement leaves before the commit at the end, so
  // no earlier statement of the file takes effect.
  db::TransactionGuard transaction(connection);
  std::int64_t changed = 0;
  // One statement after the other, so that a failure can name the line a person looks for in a
  // file of many hundred statements. Every statement of such a file ends with ";": a statement
  // written over several lines stays whole wherever its lines break.
  const auto statements = db::sql::splitBatch(db::sql::tokenize(sql), db::sql::StatementEnds::Semicolon);
  for (const std::vector<db::sql::Token>& statement : statements) {
    // Blanks and comments before a statement belong to its tokens, so the first significant one
    // marks where it really begins. A piece without any, such as the rest after the last
    // semicolon, is skipped.
    const auto first = std::find_if(statement.begin(), statement.end(),
                                    [](const db::sql::Token& t) { return t.significant(); });
    if (first == statement.end()) continue;
    const auto significant = std::count_if(statement.begin(), statement.end(),
                                           [](const db::sql::Token& t) { return t.significant(); });
    // A lone GO is a separator for batch tools, not a statement the database could execute.
    if (significant == 1 && first->isWord(QLatin1StringView("GO"))) continue;
    QString text;
    for (const db::sql::Token& t : statement) text += t.text;
    try {
      changed += connection.execute(text);
    } catch (const Error& e) {
      const qsizetype line = QStringView(sql).left(first->start).count(u'\n') + 1;
      throw Error(e.number(), QStringLiteral("Fehler in SQL-Datei %1, Zeile %2: %3")
                                  .arg(sqlFile, QString::number(line), e.description()));
    }
  }
  transaction.commit();
  return changed;
}

}  // namespace

std::int64_t loadSqlFile(const QString& catalogueFile, const QString& databaseName, const QString& sqlFile) {
  const Catalogue catalogue = existingCatalogue(catalogueFile);
  return runSqlFile(openCompanyDatabase(companyConnectionOf(catalogue, databaseName), true), sqlFile);
}

std::int64_t loadSystemSqlFile(const QString& catalogueFile, const QString& sqlFile) {
  return runSqlFile(openSystem(existingCatalogue(catalogueFile)).connection(), sqlFile);
}

std::shared_ptr<Mandant> openMandant(const QString& catalogueFile, const QString& databaseName, std::int16_t mandant) {
  const Catalogue catalogue = existingCatalogue(catalogueFile);
  const QString connection = companyConnectionOf(catalogue, databaseName);
  auto company = std::make_shared<OLDatabase>(catalogue.databaseName(databaseName),
                                              openCompanyDatabase(connection, true), connection);
  auto system = std::make_shared<OLDatabase>(
      QStringLiteral("System"), SystemDatabase::open(catalogue.systemConnection(), true).connection(),
      catalogue.systemConnection());
  return std::make_shared<Mandant>(mandant, company, system);
}

}  // namespace zamo::ol
