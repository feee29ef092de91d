#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/values/variant.h"

namespace zamo {

// User-defined fields: columns an installation adds to the ERP's tables and registers in the
// ERP's USysClassFields (Class, Field, Type, Size). An order element named like such a field
// carries its value: for the classes "Artikel" and "ArtikelBezeichnung" an element of the current
// order position, for every other class one of the order head, both read with the order constants
// mapping (order_field_hooks.h). An empty value never changes anything.
//
// Type codes: 1 Boolean (written -1/0), 3 Integer (16-bit), 4 Long (32-bit), 5 Currency (a text
// holding "." is read by its leading number with "." as decimal point), 8 Date (the date helper),
// 10 Text (cut to Size characters). Every other code is neither written nor compared.
//
// `table` must be a plain table name (else the call fails); `filter` is an SQL condition on the
// table's key columns that the caller writes, text values as SQL literals; the Mandant condition
// is added here. Neither holds outside values unquoted. Require a login (oMandant).

// Writes the user-defined fields of `className` from the current order into the first row of
// `table` that the filter selects, all columns in one update. Traces
// "Benutzerdefinierte Felder verarbeiten: Klasse=<class> / Tabelle=<table> / Filter=<filter>".
// True when the row was found and saved. False without a line when the class has no fields or no
// row matches. Any failure (a value the conversion or the column refuses, a failed query or save)
// logs "FEHLER: Update Benutzerfelder (UserFieldsClass) <number>/<description>(Tabelle:<table>,
// Filter:<filter>,Feld:<field>,XMLData:<value>)", with payment data in the value masked, and
// returns False; the row then keeps every stored value. Never raises.
bool UserFieldsClass(const QString& className, const QString& table, const QString& filter);

// Whether any user-defined field of `className` with a non-empty order value differs from the
// first row of `table` that the filter selects: Boolean, number, currency and date fields compared
// after conversion to their type (a stored NULL date differs from every order date), text fields
// with gbFieldChanged on the order value cut to Size. False when the class has no fields or no row
// matches. Failures raise zamo::Error to the caller.
bool gbUserFieldsChanged(const QString& className, const QString& table, const QString& filter);

// A user-defined field as USysClassFields registers it.
struct UserField {
  QString name;
  int type = 0;
  int size = 0;
};

// The fields USysClassFields registers for `className`, in the order the database returns them.
// Failures raise zamo::Error.
QList<UserField> userFieldList(const QString& className);

// An order value as a field of that type receives it (the conversions above); nothing for a type
// code that is not written. A value the conversion refuses raises its zamo::Error.
std::optional<Variant> userFieldValue(const UserField& field, const QString& value);

// Whether USysClassFields registers `field` for `className`. Failures raise zamo::Error.
bool gbUserFieldExists(const QString& className, const QString& field);

// Whether a value is the clear marker: exactly "#EMPTY#" (letter case counts, no blanks).
bool gbIsEmptyMarker(const QString& value);

// Whether an order value asks for a change of a stored value: never for an empty order value;
// for the clear marker only when the stored value is not empty; else when the two texts differ in
// an exact comparison (letter case counts, nothing trimmed).
bool gbFieldChanged(const QString& orderValue, const QString& storedValue);

}  // namespace zamo
