/*
 * Collects user-defined field values in memory until the owning object saves its row. Setting a
 * value looks the field up in USysClassFields and converts it by the registered type, so writeTo
 * only has to assign what is already checked. The connection is needed for setting alone.
 */
#include "platform/officeline/user_field_values.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

Variant converted(int type, const Variant& value) {
  switch (type) {
    case 1:
      // True is stored as -1, so a value of 5 becomes -1 and not 1.
      return Variant::fromInt16(value.toBool() ? -1 : 0);
    case 3:
      return Variant::fromInt16(value.toInt16());
    case 4:
      return Variant(static_cast<int>(value.toInt32()));
    case 5:
      return Variant(value.toCurrency());
    case 8:
      return value.isBlank() ? Variant::null() : Variant(value.toDateTime());
    case 10:
      return Variant(value.toText());
    default:
      return value;
  }
}

}  // namespace

void UserFieldValues::set(db::Connection& connection, const QString& className, const QString& name,
                          const Variant& value) {
  db::Recordset field = connection.openRecordset(
      QStringLiteral("SELECT Field, Type FROM USysClassFields WHERE Class = ? AND Field = ?"),
      {Variant(className), Variant(name)});
  if (field.isEOF()) {
    raise(errors::kUnknownUserField,
          QStringLiteral("Benutzerdefiniertes Feld '%1' ist für '%2' nicht definiert").arg(name, className));
  }
  // The spelling from the table is kept rather than the caller's, because writeTo uses it as the
  // column name.
  const QString registered = field.value(0).toText();
  // Converted before the list is touched: if the conversion raises, a value set earlier stays as
  // it was.
  const Variant stored = converted(field.value(1).toInt32(), value);
  for (auto& [fieldName, fieldValue] : m_values) {
    if (fieldName.compare(registered, Qt::CaseInsensitive) == 0) {
      fieldValue = stored;
      return;
    }
  }
  m_values.append({registered, stored});
}

Variant UserFieldValues::value(const QString& name) const {
  for (const auto& [fieldName, fieldValue] : m_values) {
    if (fieldName.compare(name, Qt::CaseInsensitive) == 0) return fieldValue;
  }
  return Variant();
}

void UserFieldValues::writeTo(db::Recordset& row) const {
  for (const auto& [fieldName, fieldValue] : m_values) row[fieldName] = fieldValue;
}

}  // namespace zamo::ol
