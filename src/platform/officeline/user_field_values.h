#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "platform/values/variant.h"

namespace zamo::db {
class Connection;
class Recordset;
}  // namespace zamo::db

namespace zamo::ol {

// The user-defined fields set on a document or position object, to be saved with its row: each
// a column the installation added and registered in USysClassFields for the object's class.
class UserFieldValues {
 public:
  // Sets a field of className (letter case of the name ignored; a second set replaces the
  // first). A field USysClassFields does not register for the class raises
  // errors::kUnknownUserField. The value is converted by the registered type: 1 Boolean (-1/0),
  // 3 Integer, 4 Long, 5 Currency, 8 Date (a blank value is NULL), 10 Text; other types keep the
  // value as given. A value the conversion cannot take raises its error (13, 6, 94).
  void set(db::Connection& connection, const QString& className, const QString& name, const Variant& value);
  // The value set for the field; Empty when none was set.
  Variant value(const QString& name) const;
  // Assigns every field set to the current row of an updatable record set, by its registered
  // name; a column the table lacks raises what the record set raises.
  void writeTo(db::Recordset& row) const;
  bool isEmpty() const { return m_values.isEmpty(); }
  void clear() { m_values.clear(); }

 private:
  QList<std::pair<QString, Variant>> m_values;
};

}  // namespace zamo::ol
