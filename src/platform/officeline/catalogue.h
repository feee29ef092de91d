#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace zamo::ol {

// The catalogue file OLServer.ini: where the ERP's system database lies and which name stands for
// which company database. Format (UTF-8, ";" or "#" begins a comment line):
//
//   [System]
//   Connection=sqlite:OLSystem.db
//
//   [Databases]
//   OLDemo=sqlite:OLDemo.db
//
// Connections are the database layer's connection texts ("sqlite:<path>", "odbc:<connection
// string>"); a relative SQLite path is relative to the catalogue's folder. Section and key names
// ignore letter case; the first of two equal keys wins.
class Catalogue {
 public:
  // The catalogue in file. A missing file gives an empty catalogue that save() creates; a file
  // that exists but cannot be read raises zamo::Error errors::kDatabaseUnavailable.
  static Catalogue load(const QString& file);

  const QString& file() const { return m_file; }

  // The system database's connection, resolved; empty when the catalogue names none.
  QString systemConnection() const;
  void setSystemConnection(const QString& target);

  // The connection of a database name (ignoring letter case), resolved; nothing when the
  // catalogue does not have the name.
  std::optional<QString> databaseConnection(const QString& name) const;
  // The name as the catalogue spells it; empty when it is not there.
  QString databaseName(const QString& name) const;
  QStringList databaseNames() const;
  // Adds the name or replaces its connection.
  void setDatabase(const QString& name, const QString& target);

  // Writes the file atomically (a temp file renamed over the old one). A name or value holding
  // CR, LF or NUL, a name holding "=" or "[", or a file that cannot be written raises
  // zamo::Error errors::kInvalidArgument or errors::kDatabaseUnavailable.
  void save() const;

 private:
  QString resolve(const QString& target) const;

  QString m_file;
  QString m_system;
  QList<std::pair<QString, QString>> m_databases;
};

// The catalogue file to use: the file named by the environment variable ZAMO_OLSERVER_INI when it
// is set, else OLServer.ini in programFolder.
QString catalogueFilePath(const QString& programFolder);

// The file path of a SQLite connection text, or empty for any other kind of connection.
QString sqliteFileOf(const QString& target);

}  // namespace zamo::ol
