/*
 * Gives a cursor over rows held in memory and writes edits of the current row back to one table.
 * Access goes through state(), which refuses a closed set, and works on one shared RecordsetState.
 * Assigned values gather in pending while edit says whether they belong to a changed or an added
 * row; update() turns them into an UPDATE or INSERT and copies them into the buffer only after the
 * statement succeeded. Moving on or adding a row calls update() first, so a failed write stops the
 * move. Positions count the rows still listed, while row ids address their cells and survive
 * deletions.
 */
#include "platform/db/recordset.h"

#include <QStringList>

#include "platform/db/db_errors.h"
#include "platform/db/held_reads.h"
#include "platform/db/recordset_state.h"

namespace zamo::db {
namespace {

[[noreturn]] void noCurrentRecord() {
  throw Error(errors::kNoCurrentRecord,
              QStringLiteral("Entweder BOF oder EOF ist True, oder der aktuelle Datensatz wurde gelöscht. Der "
                             "angeforderte Vorgang benötigt einen aktuellen Datensatz."));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Field and Fields

QString Field::name() const { return m_recordset->state().columns[static_cast<std::size_t>(m_index)].name; }

int Field::type() const { return m_recordset->state().columns[static_cast<std::size_t>(m_index)].type.adoType; }

std::int64_t Field::definedSize() const {
  return m_recordset->state().columns[static_cast<std::size_t>(m_index)].type.definedSize;
}

Variant Field::value() const { return m_recordset->value(m_index); }

void Field::setValue(const Variant& value) { m_recordset->setValue(m_index, value); }

int Fields::count() const { return m_recordset->state().visible; }

// The index is checked when the handle is made, so a wrong one raises here and not at the first
// read.
Field Fields::item(int index) const { return Field(m_recordset, m_recordset->checkedIndex(index)); }

Field Fields::item(const QString& name) const { return Field(m_recordset, m_recordset->indexOf(name)); }

// ---------------------------------------------------------------------------------------------
// Recordset

Recordset::Recordset() = default;
// The destructor and the moves are defined here because the header only declares RecordsetState,
// and unique_ptr needs the complete type to delete it.
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::Recordset(std::unique_ptr<RecordsetState> state) : m_state(std::move(state)) {}

// A default-constructed or moved-from object has no state at all and raises the same error as a
// closed one.
RecordsetState& Recordset::state() const {
  if (!m_state || m_state->closed) {
    throw Error(errors::kClosed, QStringLiteral("Der Vorgang ist für ein geschlossenes Objekt nicht zulässig."));
  }
  return *m_state;
}

bool Recordset::isOpen() const { return m_state && !m_state->closed; }

// The state object stays with closed set, so later calls raise through state() instead of meeting
// a null pointer. Rows and pending values are dropped unwritten, and this set's share of the
// connection core is released. A second close does no harm.
void Recordset::close() {
  if (!m_state) return;
  m_state->closed = true;
  m_state->rows = RowBuffer(1);
  m_state->pending.clear();
  m_state->core.reset();
}

bool Recordset::isUpdatable() const { return state().notUpdatable.isEmpty(); }

int Recordset::indexOf(const QString& name) const {
  const RecordsetState& s = state();
  // The keys of byName are lower case, so the name must be lowered the same way to be found.
  const auto it = s.byName.constFind(name.toLower());
  if (it == s.byName.constEnd()) {
    throw Error(errors::kItemNotFound,
                QStringLiteral("Das Feld '%1' ist in der Datensatzgruppe nicht vorhanden.").arg(name));
  }
  return *it;
}

int Recordset::checkedIndex(int index) const {
  // The bound is visible, not columns.size(): hidden key columns lie behind the visible ones and
  // cannot be reached by number.
  if (index < 0 || index >= state().visible) {
    throw Error(errors::kItemNotFound,
                QStringLiteral("Ein Feld Nr. %1 ist in der Datensatzgruppe nicht vorhanden.").arg(index));
  }
  return index;
}

bool Recordset::isEOF() const {
  const RecordsetState& s = state();
  // While a deleted row is current the set is not at its end, even if that row was the last; the
  // next moveNext() clears the flag and lets EOF show.
  return !s.currentDeleted && s.position >= s.rows.size();
}

bool Recordset::isBOF() const {
  const RecordsetState& s = state();
  return !s.currentDeleted && s.rows.size() == 0;
}

// A pending edit is written before the position changes, so if update() raises, the cursor stays
// on the row with its edit intact. After an added row is written the step leads to EOF, because
// that row is the last one.
void Recordset::moveNext() {
  RecordsetState& s = state();
  if (s.edit != RecordsetState::Edit::None) update();
  if (s.currentDeleted) {
    // The rows behind the deleted one moved up by one.
    s.currentDeleted = false;
    // Position already names the following row. With rows A, B, C and B deleted at position 1, the
    // order is A, C, and position 1 is now C; counting up would skip it.
    return;
  }
  if (s.position >= s.rows.size()) noCurrentRecord();
  ++s.position;
}

// An empty set raises nothing here: position 0 is then already EOF.
void Recordset::moveFirst() {
  RecordsetState& s = state();
  if (s.edit != RecordsetState::Edit::None) update();
  s.currentDeleted = false;
  s.position = 0;
}

// A row appended by addNew() counts from that moment, before it is written.
int Recordset::recordCount() const { return state().rows.size(); }

Variant Recordset::value(int index) const {
  const RecordsetState& s = state();
  if (index < 0 || index >= s.visible) checkedIndex(index);  // raises
  if (s.currentDeleted || s.position >= s.rows.size()) noCurrentRecord();
  // The edit test must come first, since pending is empty when no edit runs and may not be indexed
  // then.
  if (s.edit != RecordsetState::Edit::None && s.pending[static_cast<std::size_t>(index)]) {
    return *s.pending[static_cast<std::size_t>(index)];
  }
  // The position is translated to a row id first, as the two differ once a row in front has been
  // removed.
  return s.rows.value(s.rows.rowId(s.position), index);
}

Variant Recordset::value(const QString& name) const { return value(indexOf(name)); }

void Recordset::setValue(const QString& name, const Variant& value) { setValue(indexOf(name), value); }

void Recordset::setValue(int index, const Variant& value) {
  RecordsetState& s = state();
  checkedIndex(index);
  const ColumnInfo& column = s.columns[static_cast<std::size_t>(index)];
  if (!s.notUpdatable.isEmpty()) throw Error(errors::kNotUpdatable, s.notUpdatable);
  if (s.currentDeleted || s.position >= s.rows.size()) noCurrentRecord();
  // Both negative markers are refused, -1 for an expression and kRowid for the rowid column, so
  // neither gets into the SET or INSERT list.
  if (s.baseColumn[static_cast<std::size_t>(index)] < 0) {
    throw Error(errors::kNotUpdatable,
                QStringLiteral("Das Feld '%1' ist keine Spalte der Tabelle '%2' und kann nicht geändert werden")
                    .arg(column.name, s.table));
  }
  // The value is converted before any edit starts, so a refused value leaves the row without an
  // edit, or an edit already running as it was.
  Variant coerced = coerceForColumn(value, column.type, column.name);
  if (s.edit == RecordsetState::Edit::None) {
    s.edit = RecordsetState::Edit::Change;
    // One slot per column, hidden ones included, so that pending and columns share their indexes.
    // An empty slot means not assigned, which differs from a slot holding Null.
    s.pending.assign(s.columns.size(), std::nullopt);
  }
  s.pending[static_cast<std::size_t>(index)] = std::move(coerced);
}

bool Recordset::editPending() const { return state().edit != RecordsetState::Edit::None; }

void Recordset::addNew() {
  RecordsetState& s = state();
  if (!s.notUpdatable.isEmpty()) throw Error(errors::kNotUpdatable, s.notUpdatable);
  // An earlier edit is written before the position is saved, so a failure leaves no appended row
  // behind.
  if (s.edit != RecordsetState::Edit::None) update();
  s.positionBeforeAdd = s.position;
  s.currentDeleted = false;
  s.rows.appendRow();
  // With three rows and position 1, the new row gets position 3 and positionBeforeAdd keeps 1;
  // cancelUpdate() removes position 3 and returns to 1.
  s.position = s.rows.size() - 1;
  s.edit = RecordsetState::Edit::Add;
  s.pending.assign(s.columns.size(), std::nullopt);
}

void Recordset::cancelUpdate() {
  RecordsetState& s = state();
  if (s.edit == RecordsetState::Edit::Add) {
    // The appended row exists only in the buffer, so no statement is needed. It must be removed
    // while position still points at it.
    s.rows.removeAt(s.position);
    s.position = s.positionBeforeAdd;
  }
  s.edit = RecordsetState::Edit::None;
  s.pending.clear();
}

namespace {

QString quoted(const RecordsetState& s, const QString& name) { return SqlDialect(s.dialect).quoteName(name); }

QString columnSql(const RecordsetState& s, const QString& baseName) {
  return baseName == QLatin1String("rowid") ? baseName : quoted(s, baseName);
}

// The SQL for a value to write into a column: "?" with the value into parameters, or for a
// binary column the checked "0x..." text as a literal of the dialect.
QString valueSql(const RecordsetState& s, std::size_t column, const Variant& value, QList<Variant>& parameters) {
  const ValueKind kind = s.columns[column].type.kind;
  if (kind == ValueKind::Binary && value.type() == VarType::String) {
    // The text's "0x" prefix is cut off: "0x1F" becomes X'1F' on SQLite and 0x1F elsewhere. This
    // branch adds nothing to parameters, so that list can be shorter than the list of columns.
    const QString hex = value.toText().mid(2);
    return s.dialect == Dialect::Sqlite ? QStringLiteral("X'%1'").arg(hex) : QStringLiteral("0x") + hex;
  }
  // A bit column holds 1 for true, as on SQL Server (a Boolean parameter alone travels as -1).
  parameters << (kind == ValueKind::Boolean && value.type() == VarType::Boolean ? Variant(value.toBool() ? 1 : 0)
                                                                                : value);
  return QStringLiteral("?");
}

// "key = ?" for each key column of the row, with the values into parameters.
QString keyCondition(const RecordsetState& s, std::uint32_t row, QList<Variant>& parameters) {
  QStringList parts;
  for (int k : s.keyColumns) {
    const Variant v = s.rows.value(row, k);
    const QString name = columnSql(s, s.baseName[static_cast<std::size_t>(k)]);
    // In SQL "= NULL" is never true, so a null key part needs IS NULL and takes no parameter. Keys
    // 7 and Null give one "= ?" and one "IS NULL", with 7 as the only parameter.
    if (v.isNull()) {
      parts << name + QStringLiteral(" IS NULL");
    } else {
      parts << name + QStringLiteral(" = ?");
      parameters << v;
    }
  }
  return parts.join(QStringLiteral(" AND "));
}

[[noreturn]] void rowNotFound(const QString& table) {
  throw Error(errors::kRowNotFound,
              QStringLiteral("Die Zeile in '%1' wurde zum Aktualisieren nicht gefunden. Sie wurde seit dem Lesen "
                             "gelöscht oder ihr Schlüssel geändert.")
                  .arg(table));
}

// Writes only the assigned columns. The buffer is touched after the statement succeeded, so a
// failure leaves the values as read along with the pending ones.
void writeChange(RecordsetState& s, Backend& backend) {
  const std::uint32_t row = s.rows.rowId(s.position);
  QStringList sets;
  QList<Variant> parameters;
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    if (!s.pending[i]) continue;
    sets << columnSql(s, s.baseName[i]) + QStringLiteral(" = ") + valueSql(s, i, *s.pending[i], parameters);
  }
  if (sets.isEmpty()) return;
  held::writingRow(s.table);
  // The key values follow the SET values in parameters, as their marks do in the statement. They
  // come from the buffer, not from pending, so a changed key column still finds the row under its
  // old key.
  const QString where = keyCondition(s, row, parameters);
  const QString sql =
      QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quoted(s, s.table), sets.join(QStringLiteral(", ")), where);
  if (backend.execute(sql, parameters) == 0) rowNotFound(s.table);
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    if (s.pending[i]) s.rows.setValue(row, static_cast<int>(i), *s.pending[i]);
  }
}

// Inserts the assigned columns, puts them into the buffer row and then tries to replace them with
// what the database stored. Without a read-back the buffer keeps the assigned values, and
// unassigned columns stay Null.
void writeNew(RecordsetState& s, Backend& backend) {
  const std::uint32_t row = s.rows.rowId(s.position);
  // One value per table column; two result columns of one table column give the later value.
  QStringList names;
  std::vector<std::size_t> sources;
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    if (!s.pending[i]) continue;
    const QString name = columnSql(s, s.baseName[i]);
    const qsizetype at = names.indexOf(name);
    if (at >= 0) {
      // If result columns 0 and 2 both come from one table column and hold "a" and "b", names
      // keeps one entry and its source changes from 0 to 2, so "b" is inserted.
      sources[static_cast<std::size_t>(at)] = i;
    } else {
      names << name;
      sources.push_back(i);
    }
  }
  QStringList marks;
  QList<Variant> values;
  QList<Variant> parameters;
  for (std::size_t i : sources) {
    values << *s.pending[i];
    marks << valueSql(s, i, *s.pending[i], parameters);
  }
  // An added row with no assigned field is still inserted, with defaults throughout; an empty
  // column list would not be valid SQL.
  const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(s, s.table))
                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(quoted(s, s.table), names.join(QStringLiteral(", ")),
                                                 marks.join(QStringLiteral(", ")));
  // The row is read back, so that defaults and values the database filled in show.
  QStringList select;
  std::vector<int> target;
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    // Expressions have no table column to read back. Since they are left out, target records which
    // result column each selected one belongs to.
    if (s.baseName[i].isEmpty()) continue;
    select << columnSql(s, s.baseName[i]);
    target.push_back(static_cast<int>(i));
  }
  held::writingRow(s.table);
  ResultSet stored;
  if (backend.returnsWrittenRows() && !select.isEmpty()) {
    // SQLite hands the stored row back from the insert itself (the stand-in's tables have no
    // triggers that change a row after it is inserted).
    stored = backend.query(sql + QStringLiteral(" RETURNING ") + select.join(QStringLiteral(", ")), parameters);
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
      if (s.pending[i]) s.rows.setValue(row, static_cast<int>(i), *s.pending[i]);
    }
  } else {
    backend.execute(sql, parameters);
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
      if (s.pending[i]) s.rows.setValue(row, static_cast<int>(i), *s.pending[i]);
    }
    // Elsewhere by the key when every key column was assigned, or on SQLite by the rowid it just
    // gave out; else the row shows what was assigned.
    QStringList conditions;
    parameters.clear();
    for (int k : s.keyColumns) {
      const QString name = columnSql(s, s.baseName[static_cast<std::size_t>(k)]);
      const qsizetype at = names.indexOf(name);
      // One unassigned key column makes the whole key useless, because the remaining conditions
      // could match other rows.
      if (at < 0) {
        conditions.clear();
        break;
      }
      conditions << name + QStringLiteral(" = ?");
      // The value is taken from values, which runs parallel to names; parameters may lack entries
      // for binary literals.
      parameters << values[at];
    }
    if (conditions.isEmpty()) {
      if (backend.dialect() != Dialect::Sqlite) return;
      // Key values collected before the missing key column was met must go, as the rowid condition
      // has no mark for them.
      parameters.clear();
      conditions << QStringLiteral("rowid = last_insert_rowid()");
    }
    if (select.isEmpty()) return;
    try {
      stored = backend.query(
          QStringLiteral("SELECT %1 FROM %2 WHERE %3")
              .arg(select.join(QStringLiteral(", ")), quoted(s, s.table), conditions.join(QStringLiteral(" AND "))),
          parameters);
    } catch (const Error&) {
      // The insert has already succeeded. An error passed on from here would leave the edit
      // pending, and another update() would insert the row twice.
      return;
    }
  }
  // Without exactly one row there is no certain match, so the assigned values stay.
  if (stored.rows.size() != 1) return;
  const std::uint32_t source = stored.rows.rowId(0);
  for (std::size_t j = 0; j < target.size(); ++j) {
    s.rows.setValue(row, target[j], stored.rows.value(source, static_cast<int>(j)));
  }
}

}  // namespace

void Recordset::update() {
  RecordsetState& s = state();
  if (s.edit == RecordsetState::Edit::None) return;
  if (!s.core)
    throw Error(errors::kClosed, QStringLiteral("Der Vorgang ist für ein geschlossenes Objekt nicht zulässig."));
  Backend& backend = s.core->backend();
  if (s.edit == RecordsetState::Edit::Add) {
    writeNew(s, backend);
  } else {
    writeChange(s, backend);
  }
  // Reached only when the write succeeded. After an exception the edit stays pending, and the
  // caller can correct it, try again or call cancelUpdate().
  s.edit = RecordsetState::Edit::None;
  s.pending.clear();
}

void Recordset::deleteCurrent() {
  RecordsetState& s = state();
  if (!s.notUpdatable.isEmpty()) throw Error(errors::kNotUpdatable, s.notUpdatable);
  if (s.currentDeleted || s.position >= s.rows.size()) noCurrentRecord();
  // A row not yet inserted is unknown to the database, so deleting it means dropping it from the
  // buffer, and the cursor returns to its earlier position.
  if (s.edit == RecordsetState::Edit::Add) {
    cancelUpdate();
    return;
  }
  // Unwritten changes are discarded before the DELETE and do not come back if it fails.
  s.edit = RecordsetState::Edit::None;
  s.pending.clear();
  QList<Variant> parameters;
  const QString where = keyCondition(s, s.rows.rowId(s.position), parameters);
  held::writingRow(s.table);
  if (s.core->backend().execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(s, s.table), where), parameters) ==
      0) {
    rowNotFound(s.table);
  }
  // The buffer row goes only after the database reported a deleted row. Position then points at
  // the following row, and the flag keeps that one from being read as current before a move.
  s.rows.removeAt(s.position);
  s.currentDeleted = true;
}

}  // namespace zamo::db
