#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/backend.h"
#include "platform/db/connection_core.h"

namespace zamo::db {

// Everything a Recordset holds; Connection fills it when it opens one.
struct RecordsetState {
  enum class Edit { None, Change, Add };
  static constexpr int kRowid = -2;  // baseColumn of the hidden rowid column

  std::shared_ptr<ConnectionCore> core;
  Dialect dialect = Dialect::Sqlite;
  std::vector<ColumnInfo> columns;  // the visible ones first, then hidden key columns
  int visible = 0;
  QHash<QString, int> byName;  // lower-case name -> first column of that name
  RowBuffer rows{1};
  int position = 0;
  bool currentDeleted = false;
  bool closed = false;

  // Updating; notUpdatable says why edits are refused, empty when they are allowed.
  QString notUpdatable;
  QString table;
  std::vector<int> baseColumn;    // per column: index into the table's columns, kRowid, or -1
  std::vector<QString> baseName;  // per column: the table column's name ("rowid"), or empty
  std::vector<int> keyColumns;    // columns that address a row
  Edit edit = Edit::None;
  std::vector<std::optional<Variant>> pending;
  int positionBeforeAdd = 0;
};

}  // namespace zamo::db
