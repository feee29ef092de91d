#pragma once

#include <QString>
#include <vector>

namespace zamo::db {

// One entry of a SELECT list.
struct SelectItem {
  enum class Kind { Star, Column, Expression };
  Kind kind = Kind::Expression;
  QString qualifier;  // table name or alias in front of the column or "*", unquoted; may be empty
  QString column;     // the table column a Column item names, unquoted
};

// What an updatable record set needs to know of its SELECT: whether it reads one table, which,
// and where each result column comes from.
struct SelectShape {
  // A plain SELECT of one table: no DISTINCT, join, GROUP BY, HAVING or UNION.
  bool singleTable = false;
  QString table;  // without owner and quotes
  QString alias;  // unquoted; empty when the table has none
  std::vector<SelectItem> items;
  // Offset in the SQL text right behind the last item, where further columns can be added.
  int itemsEnd = -1;
};

// Reads the shape of a SELECT statement (T-SQL or SQLite); singleTable is false for anything
// that is no plain single-table SELECT.
SelectShape analyzeSelect(const QString& sql);

}  // namespace zamo::db
