#pragma once

#include <QString>

namespace zamo {

// The marks that an export profile with an UPDATE line sets on the records it exports (the
// order-status export's documents, the article export's articles).
//
// Invariant: a record counts as exported in the ERP only when the file that holds it has its final
// name. The writer runs the profile's UPDATEs inside one transaction on the Mandant's connection
// and leaves it open; the run commits it only after the rename (commit), and every other way out
// (a failing writer, a failing rename, an exception, a program that ends meanwhile) rolls it back,
// so the next run exports those records again.
//
// One object per profile and run; it must not outlive the login. Without an UPDATE line every call
// does nothing. The export fills and runs the UPDATE line itself, on the Mandant's connection.
class ExportMarks {
 public:
  // updateSql: the profile's UPDATE line, empty for none. traceName begins the trace lines of the
  // transaction: "<traceName> Transaktion gestartet" and so on.
  ExportMarks(QString updateSql, QString traceName);
  // Rolls back what is still open (rollback).
  ~ExportMarks();
  ExportMarks(const ExportMarks&) = delete;
  ExportMarks& operator=(const ExportMarks&) = delete;

  // Whether the profile has an UPDATE line.
  bool active() const { return !m_updateSql.isEmpty(); }
  const QString& updateSql() const { return m_updateSql; }

  // Begins the transaction and traces "<traceName> Transaktion gestartet"; nothing when it is open
  // already. Raises what the database raises.
  void begin();

  // Commits and traces "<traceName> Transaktion ausgeführt"; nothing when none is open. Raises what
  // the database raises; the transaction is then still open, for rollback.
  void commit();

  // Commits once the export's file has its final name: a failed commit rolls back and logs
  // "FEHLER: <exportName>: " and the database's reason instead of raising, since the file keeps its
  // name and its records stay unmarked for the next run.
  void commitOrLog(const QString& exportName);

  // Rolls back an open transaction and traces "<traceName> Transaktion verworfen"; nothing when
  // none is open. Raises nothing.
  void rollback() noexcept;

 private:
  QString m_updateSql;
  QString m_traceName;
  bool m_open = false;
};

}  // namespace zamo
