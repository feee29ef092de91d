#pragma once

#include <QList>
#include <QString>

#include <deque>
#include <vector>

#include "transfer/sql_template.h"
#include "transfer/template_text.h"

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
// writer hands over the values that the profile's UPDATE line takes for each record it writes
// (keep), running nothing: they are checked against the line then, so that a line that cannot be
// filled fails the writer, and so the profile, before the rename. The run renames the file and only
// then fills the line with the kept values and runs the statements (write), in transactions of at
// most kMarksPerTransaction statements each. Every other way out (a failing writer, a failing
// rename, a program that ends meanwhile) runs none, and a failure or a kill between two
// transactions leaves the later records unmarked: the next run exports them again. No record is
// ever marked without its file.
//
// The line is cut once at its placeholders, and per record only the values that take a place in it
// are kept, one after the other in one store, a few bytes beside their characters: the statements
// themselves, some hundred bytes each, would hold an export of hundreds of thousands of records
// tens of MB above what it needs for its file.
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

  // Keeps the mark of a written record: the UPDATE line as fillSqlPlaceholders fills it with these
  // placeholders (one whose value the record leaves blank left out, so that it stays as written),
  // to be run once the file has its name. Checked now, filled only then: what stays kept is the
  // values that take a place in the line. False, keeping nothing, when a value stands where only a
  // number can stand. Without an UPDATE line it keeps nothing and gives true.
  bool keep(const QList<TemplateText::Placeholder>& placeholders);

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

  // Forgets the kept marks: the file they stand for did not get its name.
  void discard() { m_kept = Kept(); }

 private:
  // How the line is filled with one list of placeholders (their names, rules and order; values
  // aside): the line cut at the occurrences that take a value.
  struct Fill {
    struct Piece {
      QString text;       // the template's text, for a piece that takes no value
      int value = -1;     // else the value it takes: its index among the record's kept values
      SqlContext context = SqlContext::Code;
    };
    QList<TemplateText::Placeholder> placeholders;  // values left empty
    std::vector<Piece> pieces;
    // Per kept value: the placeholder it belongs to, and whether it stands as a number somewhere.
    std::vector<qsizetype> placeholderOf;
    std::vector<bool> number;
  };

  // The marks kept so far: per record the index of its Fill, then each of its kept values as its
  // length (two units) and its characters. A deque grows without copying what it holds, so that
  // the store never stands twice in memory.
  struct Kept {
    std::deque<char16_t> units;
    qsizetype records = 0;
  };

  // The index of the Fill of these placeholders, cut the first time they come.
  qsizetype fillOf(const QList<TemplateText::Placeholder>& placeholders);
  // The statement of the record that begins at `at`, which then stands at the next one.
  QString nextStatement(std::deque<char16_t>::const_iterator& at) const;
  // Runs and commits the `count` statements from `at` on in one transaction; rolls it back and
  // raises what the database raised when one fails.
  void writeTransaction(std::deque<char16_t>::const_iterator& at, qsizetype count);

  QString m_updateSql;
  QString m_traceName;
  Statements m_statements;
  // Where each character of the line stands, taken once.
  std::vector<SqlContext> m_contexts;
  std::vector<Fill> m_fills;
  Kept m_kept;
};

}  // namespace zamo
