#pragma once

// Reads of reference data answered from memory within one span of work (the import of one
// order): the same price-list header, tax table row or user-field list is asked for again and
// again by every position, and in production each ask is a round trip to the server.
//
// The invariant: a held answer is never older than the last write this process sent that could
// have changed it. While a HeldReads lives, a read-only query is held when it is a single SELECT
// whose every table is one of the tables the span names (and that calls no function whose result
// changes by itself, such as GetDate). The next identical query on the same connection (same
// text, same parameters, compared exactly) gets a fresh record set of the held rows, without a
// statement. Held answers are forgotten
// - for a table, when a statement that names it is executed, or opened other than as a plain
//   SELECT (INSERT, UPDATE, DELETE ...), on any connection of the process, and when a record set
//   of that table writes a row;
// - all of them, on a rollback (a write undone may have been read meanwhile), on a statement that
//   may change the schema or run a procedure, and when the outermost span ends.
// Writes of other processes are not seen: a span must be one in which reference data may be taken
// as it was at its first read (one order).
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/values/variant.h"

namespace zamo::db {

class ConnectionCore;
struct RecordsetState;

// One span. Spans may nest; the tables held are those of every open span, and the outermost
// span's end forgets every held answer. Single-threaded, as the program is.
class HeldReads {
 public:
  // tables: the names (letter case ignored, without owner) whose reads may be held.
  explicit HeldReads(const QStringList& tables);
  ~HeldReads();
  HeldReads(const HeldReads&) = delete;
  HeldReads& operator=(const HeldReads&) = delete;
};

// What Connection and Recordset call; nothing else should. Outside a span each is a no-op.
namespace held {

// Before a query opens: forgets what a statement that may write could change, and gives the held
// answer to a read-only query as a fresh read-only set, or null when none is held.
std::unique_ptr<RecordsetState> opening(const std::shared_ptr<ConnectionCore>& core, const QString& sql,
                                        const QList<Variant>& parameters, bool readOnly);
// After a read-only query opened: keeps its answer when it may be held.
void opened(const std::shared_ptr<ConnectionCore>& core, const QString& sql, const QList<Variant>& parameters,
            const RecordsetState& answer);
// A statement (or batch) is about to be executed.
void executing(const QString& sql);
// A record set is about to write a row of the table.
void writingRow(const QString& table);
// A transaction was rolled back.
void rolledBack();

}  // namespace held

}  // namespace zamo::db
