#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/values/variant.h"

namespace zamo::db {

class Recordset;
struct RecordsetState;

// ADO's lock kinds. ReadOnly gives a read-only set; every other kind an updatable one whose
// Update writes at once (optimistic: the row is addressed by its key, and a row that has gone
// meanwhile makes Update fail with errors::kRowNotFound).
enum class LockType { ReadOnly = 1, Pessimistic = 2, Optimistic = 3, BatchOptimistic = 4 };

// One column of the current row of a record set. A handle: it stays bound to its record set and
// column, and reads and writes the current row at the time of the call. It must not outlive the
// Recordset object, nor be used after that object was moved.
class Field {
 public:
  QString name() const;
  // ADO's data type code of the column (column_type.h, namespace ado).
  int type() const;
  // ADO's DefinedSize: characters of a text column, bytes of a number.
  std::int64_t definedSize() const;
  // The value of the current row, or the pending value of an edit. Raises
  // errors::kNoCurrentRecord on EOF, BOF or a deleted row.
  Variant value() const;
  operator Variant() const { return value(); }
  // Assignment as Recordset::setValue does it.
  void setValue(const Variant& value);
  Field& operator=(const Variant& value) {
    setValue(value);
    return *this;
  }
  // Assigning one field to another would copy a handle, not a value; say value() instead.
  Field& operator=(const Field&) = delete;
  Field(const Field&) = default;

 private:
  friend class Recordset;
  friend class Fields;
  Field(Recordset* recordset, int index) : m_recordset(recordset), m_index(index) {}

  Recordset* m_recordset;
  int m_index;
};

// The fields of a record set, by position (0-based) or by name ignoring letter case; a name or
// position that is not there raises errors::kItemNotFound.
class Fields {
 public:
  int count() const;
  Field item(int index) const;
  Field item(const QString& name) const;
  Field operator[](int index) const { return item(index); }
  Field operator[](const QString& name) const { return item(name); }

 private:
  friend class Recordset;
  explicit Fields(Recordset* recordset) : m_recordset(recordset) {}
  Recordset* m_recordset;
};

// A buffered record set: every row is read when it opens, so the connection is free for other
// statements at once, and the rows stay as they were read (changes by others are not seen).
// Columns keep the order of the query (SELECT * the table's order).
//
// ADO names and theirs here:
//   EOF, BOF                       isEOF(), isBOF()        (EOF is a C macro)
//   MoveFirst, MoveNext            moveFirst(), moveNext()
//   RecordCount                    recordCount()
//   Fields.Count, Fields(i), Fields("Name")   fields().count(), field(i), field("Name")
//   rs!Name = v, rs("Name") = v    rs["Name"] = v, rs.setValue("Name", v)
//   Field.Name/Type/DefinedSize/Value         name()/type()/definedSize()/value()
//   AddNew, Update, CancelUpdate, Delete      addNew(), update(), cancelUpdate(), deleteCurrent()
//   Close                          close()
//
// Editing follows ADO: assigning a field starts an edit of the current row; update() writes it
// (an UPDATE of the assigned columns, addressed by the primary key, or the rowid on SQLite), and
// so does moving to another row. addNew() appends a row and makes it current; update() inserts
// it with only the assigned columns, so column defaults fill the rest, and reads it back when the
// database can name it (rowid, or a primary key that was assigned). cancelUpdate() drops pending
// edits (and the appended row); close() and destruction drop them too. deleteCurrent() deletes
// at once; the row stays current but unreadable until the next move.
//
// Every assignment is checked against the column: an unknown name raises errors::kItemNotFound,
// a text longer than the declared width errors::kTruncated, a number outside the column's range
// error 6, a value of the wrong kind error 13, a column that is no plain column of the table
// (an expression) errors::kNotUpdatable.
class Recordset {
 public:
  Recordset();
  ~Recordset();
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  bool isOpen() const;
  void close();
  bool isUpdatable() const;

  bool isEOF() const;
  // True only for a set without rows (there is no movePrevious).
  bool isBOF() const;
  // Writes a pending edit first; on EOF raises errors::kNoCurrentRecord.
  void moveNext();
  void moveFirst();
  int recordCount() const;

  Fields fields() { return Fields(this); }
  Field field(int index) { return fields().item(index); }
  Field field(const QString& name) { return fields().item(name); }
  Field operator[](int index) { return field(index); }
  Field operator[](const QString& name) { return field(name); }
  Variant value(int index) const;
  Variant value(const QString& name) const;
  void setValue(int index, const Variant& value);
  void setValue(const QString& name, const Variant& value);

  void addNew();
  void update();
  void cancelUpdate();
  void deleteCurrent();
  // Whether an edit or a new row waits for update().
  bool editPending() const;

 private:
  friend class Connection;
  friend class Field;
  friend class Fields;
  explicit Recordset(std::unique_ptr<RecordsetState> state);
  RecordsetState& state() const;
  int indexOf(const QString& name) const;
  int checkedIndex(int index) const;

  std::unique_ptr<RecordsetState> m_state;
};

}  // namespace zamo::db
