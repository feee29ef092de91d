/*
 * Keeps the answers of repeatable SELECTs in memory while at least one HeldReads span is open.
 * opening() looks for a held answer and returns a copy, opened() stores a fresh one, and
 * executing(), writingRow() and rolledBack() drop what a change may have made stale. Statements
 * are sorted by their tokens alone, and in doubt answers are forgotten rather than kept. All of it
 * shares one process-wide Store without a lock, so the calls must not overlap between threads.
 */
#include "platform/db/held_reads.h"

#include <QHash>
#include <QSet>
#include <vector>

#include "platform/db/connection_core.h"
#include "platform/db/recordset_state.h"
#include "platform/db/sql_tokenizer.h"
#include "platform/db/tsql_rewrites.h"

namespace zamo::db {
namespace {

// What a statement text is to the held answers.
struct Shape {
  // Holdable answers may be kept; Read is neither kept nor drops anything in opening(). Write
  // drops the answers that read a table it names, WriteAnything drops them all.
  enum class Kind { Holdable, Read, Write, WriteAnything } kind = Kind::Read;
  QSet<QString> tables;  // Holdable: the tables it reads (lower case)
  QSet<QString> names;   // every name the text holds (lower case)
};

struct Answer {
  std::weak_ptr<ConnectionCore> core;  // a connection that went may leave its address to a new one
  QList<Variant> parameters;
  QSet<QString> tables;
  std::vector<ColumnInfo> columns;
  QHash<QString, int> byName;
  QString notUpdatable;
  int rowCount = 0;
  std::vector<Variant> cells;  // row after row
};

struct Store {
  int depth = 0;
  QHash<QString, int> tables;  // lower case -> spans that name it
  QHash<QString, Shape> shapes;
  QHash<QString, std::vector<Answer>> answers;  // by statement text
  // Must equal the sum of all list lengths in answers, so each place that adds or removes an
  // answer adjusts it too.
  int answerCount = 0;
};

// Enough for every reference read of an order many times over; past it nothing more is held.
constexpr int kMostAnswers = 2000;
// A limit for one answer, not for the store: 3 columns by 7000 rows make 21000 cells and are not
// held.
constexpr int kMostCells = 20000;
constexpr qsizetype kMostShapes = 2048;

Store& store() {
  static Store s;
  return s;
}

bool isWriteWord(const sql::Token& t) {
  return t.isWordIn({"INSERT", "UPDATE", "DELETE", "MERGE", "TRUNCATE", "INTO", "CREATE", "ALTER", "DROP", "GRANT",
                     "DENY", "REVOKE", "DECLARE", "SET"});
}

// Functions and values whose result changes without a write.
bool isVolatile(const sql::Token& t) {
  // The token text includes its quotes. SQLite's date functions read 'now' as the current time, so
  // such a SELECT can answer differently each time.
  if (t.kind == sql::TokenKind::String) return t.text.compare(QLatin1StringView("'now'"), Qt::CaseInsensitive) == 0;
  return t.isWordIn({"GETDATE", "GETUTCDATE", "SYSDATETIME", "SYSUTCDATETIME", "CURRENT_TIMESTAMP", "CURRENT_DATE",
                     "CURRENT_TIME", "NEWID", "RAND", "RANDOM", "RANDOMBLOB", "SCOPE_IDENTITY", "IDENT_CURRENT",
                     "@@IDENTITY", "@@ROWCOUNT", "LAST_INSERT_ROWID", "CHANGES", "TOTAL_CHANGES"});
}

// Sorts a statement by its words without running it. The names are collected before the early
// returns, because a Write is matched against the answers by names, while tables is filled only
// for a plain SELECT.
Shape shapeOf(const QString& sql) {
  const std::vector<sql::Token> tokens = sql::tokenize(sql);
  Shape shape;
  const sql::Token* first = nullptr;
  bool writes = false;
  bool procedure = false;
  bool holdable = true;
  for (const sql::Token& t : tokens) {
    if (!t.significant()) continue;
    if (!first) first = &t;
    procedure = procedure || t.isWordIn({"EXEC", "EXECUTE"});
    // A semicolon counts as a write because another statement may follow it. Even "SELECT a FROM
    // t;" is therefore a Write and is not held.
    if (isWriteWord(t) || t.isPunct(';')) writes = true;
    if (isVolatile(t)) holdable = false;
    if (t.isName()) shape.names.insert(t.name().toLower());
  }
  const bool select = first && first->isWord(QLatin1StringView("SELECT"));
  const bool plain = first && first->isWordIn({"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE", "TRUNCATE"});
  // A query that begins with WITH ends here as well, since its first word is not in the list, and
  // so it drops all answers. Text without a significant token is a Read and drops none.
  if (!first || !plain || procedure || sql::mayChangeSchema(sql)) {
    // A procedure or another statement (a batch that begins with DECLARE, a call written without
    // EXEC ...) may write any table.
    shape.kind = first ? Shape::Kind::WriteAnything : Shape::Kind::Read;
    return shape;
  }
  if (!select || writes) {
    shape.kind = Shape::Kind::Write;
    return shape;
  }
  const tsql::TokenEditor editor(tokens);
  for (const TableRef& ref : tsql::tableRefs(editor)) {
    // A derived table or a table-valued function: what it reads is not told by a name here.
    if (ref.table.isEmpty()) holdable = false;
    shape.tables.insert(ref.table.toLower());
  }
  // A SELECT that names no table must not be held: heldTables() is true for an empty set, and no
  // write could ever be matched to its answer.
  shape.kind = holdable && !shape.tables.isEmpty() ? Shape::Kind::Holdable : Shape::Kind::Read;
  return shape;
}

// The reference lasts until a later call adds a shape, which may clear or move the entries. The
// forget functions touch only the answers, so a shape can be passed to them.
const Shape& cachedShape(const QString& sql) {
  Store& s = store();
  auto it = s.shapes.find(sql);
  if (it == s.shapes.end()) {
    if (s.shapes.size() >= kMostShapes) s.shapes.clear();
    it = s.shapes.insert(sql, shapeOf(sql));
  }
  return *it;
}

void forgetAll() {
  store().answers.clear();
  store().answerCount = 0;
}

// Works with names, not only tables: a column called like a table also drops that table's answers,
// which costs a query but never leaves a stale one. Emptied lists are removed so that
// answers.isEmpty() stays a valid shortcut.
void forgetNaming(const QSet<QString>& names) {
  Store& s = store();
  for (auto it = s.answers.begin(); it != s.answers.end();) {
    std::vector<Answer>& list = *it;
    const auto before = list.size();
    std::erase_if(list, [&](const Answer& a) { return a.tables.intersects(names); });
    s.answerCount -= static_cast<int>(before - list.size());
    it = list.empty() ? s.answers.erase(it) : std::next(it);
  }
}

void forgetFor(const Shape& shape) {
  if (shape.kind == Shape::Kind::WriteAnything) return forgetAll();
  if (shape.kind == Shape::Kind::Write) forgetNaming(shape.names);
}

bool heldTables(const QSet<QString>& tables) {
  for (const QString& t : tables) {
    if (!store().tables.contains(t)) return false;
  }
  return true;
}

}  // namespace

HeldReads::HeldReads(const QStringList& tables) {
  Store& s = store();
  ++s.depth;
  for (const QString& t : tables) ++s.tables[t.toLower()];
}

HeldReads::~HeldReads() {
  Store& s = store();
  // Tables named by an inner span stay in force until the last open span ends. Shapes are kept
  // even then, as they depend only on the statement text.
  if (--s.depth == 0) {
    s.tables.clear();
    forgetAll();
  }
}

namespace held {

// Null means the caller has to send the query itself. A statement that writes drops the affected
// answers here, whatever readOnly says; a held answer is given out only for a read-only opening.
std::unique_ptr<RecordsetState> opening(const std::shared_ptr<ConnectionCore>& core, const QString& sql,
                                        const QList<Variant>& parameters, bool readOnly) {
  Store& s = store();
  if (s.depth == 0) return nullptr;
  const Shape& shape = cachedShape(sql);
  if (shape.kind != Shape::Kind::Holdable) {
    forgetFor(shape);
    return nullptr;
  }
  const auto found = s.answers.constFind(sql);
  if (!readOnly || found == s.answers.cend()) return nullptr;
  for (const Answer& a : *found) {
    // lock() gives null once the connection is gone, so its answers never match a live core.
    if (a.core.lock() != core || a.parameters != parameters) continue;
    auto state = std::make_unique<RecordsetState>();
    state->core = core;
    state->dialect = core->dialect();
    state->columns = a.columns;
    state->visible = static_cast<int>(a.columns.size());
    state->byName = a.byName;
    state->notUpdatable = a.notUpdatable;
    const int width = state->visible;
    state->rows = RowBuffer(width);
    for (int r = 0; r < a.rowCount; ++r) {
      const std::uint32_t row = state->rows.appendRow();
      // Cells lie row after row: with width 3, row 2 and column 1 are at index 7. Copying them
      // gives each caller its own buffer, so its changes do not reach the held answer.
      for (int c = 0; c < width; ++c) state->rows.setValue(row, c, a.cells[static_cast<std::size_t>(r * width + c)]);
    }
    return state;
  }
  return nullptr;
}

void opened(const std::shared_ptr<ConnectionCore>& core, const QString& sql, const QList<Variant>& parameters,
            const RecordsetState& answer) {
  Store& s = store();
  if (s.depth == 0 || s.answerCount >= kMostAnswers) return;
  const Shape& shape = cachedShape(sql);
  // Each table read must be named by an open span; one that is not named keeps the answer from
  // being held.
  if (shape.kind != Shape::Kind::Holdable || !heldTables(shape.tables)) return;
  const int width = static_cast<int>(answer.columns.size());
  const int rows = answer.rows.size();
  // Only answers whose columns are all visible are held, since opening() sets visible to the full
  // column count. The product is taken in 64 bits so that it cannot overflow before the
  // comparison; after it, rows * width fits an int.
  if (answer.visible != width || static_cast<qint64>(rows) * width > kMostCells) return;
  Answer a;
  a.core = core;
  a.parameters = parameters;
  a.tables = shape.tables;
  a.columns = answer.columns;
  a.byName = answer.byName;
  a.notUpdatable = answer.notUpdatable;
  a.rowCount = rows;
  a.cells.reserve(static_cast<std::size_t>(rows * width));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < width; ++c) a.cells.push_back(answer.rows.value(answer.rows.rowId(r), c));
  }
  s.answers[sql].push_back(std::move(a));
  ++s.answerCount;
}

// To be called for statements that do not go through opening(). Even a SELECT drops the answers of
// the tables it names here.
void executing(const QString& sql) {
  if (store().depth == 0 || store().answers.isEmpty()) return;
  const Shape& shape = cachedShape(sql);
  // Whatever a statement sent for execution is, the tables it names may be written.
  if (shape.kind == Shape::Kind::WriteAnything) return forgetAll();
  forgetNaming(shape.names);
}

// For a row written through a record set, where the table is known by name and there is no
// statement text to examine.
void writingRow(const QString& table) {
  if (store().depth == 0 || store().answers.isEmpty()) return;
  forgetNaming({table.toLower()});
}

// A rollback can undo changes in any table, and answers read during the transaction may show them,
// so none is kept.
void rolledBack() {
  if (store().depth > 0) forgetAll();
}

}  // namespace held
}  // namespace zamo::db
