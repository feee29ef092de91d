#pragma once

#include <QString>
#include <QStringList>

namespace zamo {

// The most UPDATE statements of the marks that one transaction holds. The ERP's server keeps the
// locks of a transaction on the rows it touched up to a few thousand rows and then locks the whole
// table; a transaction of this size stays within row locks and lasts a moment, so an ERP user who
// edits an article or a document meanwhile waits for one such transaction at most.
inline constexpr qsizetype kMarksPerTransaction = 1000;

// The marks that an export profile with an UPDATE line sets on the records it exports (the
// order-status export's documents, the article export's articles).
//
// Invariant: a record counts as exported in the ERP only when the file that holds it has its final
// name, and no transaction is open on the Mandant's connection while the file is written. The
// writer fills the profile's UPDATE line for each record it writes and keeps the statement here
// (keep), running nothing: a line that cannot be filled fails the writer, and so the profile,
// before the rename. The run renames the file and only then runs the kept statements (write), in
// transactions of at most kMarksPerTransaction statements each. Every other way out (a failing
// writer, a failing rename, a program that ends meanwhile) runs none, and a failure or a kill
// between two transactions leaves the later records unmarked: the next run exports them again.
// No record is ever marked without its file.
//
// One object per profile and run; it must not outlive the login. Without an UPDATE line every call
// does nothing.
class ExportMarks {
 public:
  // How a kept statement is run.
  enum class Statements {
    // As written, a batch of several too (the database layer's execute).
    AsWritten,
    // Exactly one statement; a second one behind it is refused (executeOneStatement).
    One,
  };

  // updateSql: the profile's UPDATE line, empty for none. traceName begins the trace lines of the
  // transactions: "<traceName> Transaktion gestartet" and so on.
  ExportMarks(QString updateSql, QString traceName, Statements statements = Statements::AsWritten);
  ExportMarks(const ExportMarks&) = delete;
  ExportMarks& operator=(const ExportMarks&) = delete;

  // Whether the profile has an UPDATE line.
  bool active() const { return !m_updateSql.isEmpty(); }
  const QString& updateSql() const { return m_updateSql; }

  // Keeps the filled UPDATE statement of a written record, to be run once the file has its name.
  void keep(const QString& statement);

  // Runs the kept statements once the export's file has its final name, in order, in transactions
  // of at most kMarksPerTransaction statements on the Mandant's connection: each transaction is
  // traced "<traceName> Transaktion gestartet" and "<traceName> Transaktion ausgeführt", each
  // statement "Update-Befehl wird ausgeführt: <statement>". A transaction that fails (a statement
  // or its commit) is rolled back ("<traceName> Transaktion verworfen"), logged "FEHLER:
  // <exportName>: " and the database's reason, and ends the call: the records of it and of every
  // later transaction stay unmarked, the file keeps its name. On SQLite it pauses between two
  // transactions, letting window messages run, so that a connection waiting for the write lock
  // gets it. True when every statement was run and committed (also when none was kept). Raises
  // nothing; keeps nothing afterwards.
  bool write(const QString& exportName);

  // Forgets the kept statements: the file they stand for did not get its name.
  void discard() { m_kept.clear(); }

 private:
  // Runs and commits statements [first, first + count) in one transaction; rolls it back and
  // raises what the database raised when one fails.
  void writeTransaction(const QStringList& statements, qsizetype first, qsizetype count);

  QString m_updateSql;
  QString m_traceName;
  Statements m_statements;
  QStringList m_kept;
};

}  // namespace zamo
