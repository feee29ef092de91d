/*
 * Brings order values into columns that an installation has registered for itself, and tells
 * whether the stored values differ from the order's. Both tasks take the field list from
 * USysClassFields, open one row through openTarget and fetch each text through orderValue.
 * UserFieldsClass then converts with userFieldValue and saves, while gbUserFieldsChanged compares
 * with differs. The two conversions must agree for each type code, so a new code belongs in
 * handledType, differs and userFieldValue alike.
 */
#include "erp/user_fields.h"

#include <QList>
#include <optional>

#include "erp/lookup_support.h"
#include "erp/order_field_hooks.h"
#include "foundation/convert_helper.h"
#include "foundation/date_helper.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"
#include "platform/values/number_text.h"

namespace zamo {
namespace {

const QString kEmptyMarker = QStringLiteral("#EMPTY#");

// These numbers are stored in the Type column of USysClassFields, so they cannot be renumbered
// here alone.
enum FieldType { kBoolean = 1, kInteger = 3, kLong = 4, kCurrency = 5, kDate = 8, kText = 10 };

// The type codes that are written and compared; the others are left alone.
bool handledType(int type) {
  return type == kBoolean || type == kInteger || type == kLong || type == kCurrency || type == kDate || type == kText;
}

// The row the caller's filter names, within the current Mandant.
db::Recordset openTarget(const QString& table, const QString& filter, int lockType) {
  // A table name cannot be a bound parameter and is joined into the SQL text, so it has to be
  // checked first.
  requirePlainName(table);
  QString sql = QStringLiteral("SELECT * FROM %1 WHERE Mandant = ?").arg(table);
  // The parentheses keep an OR inside the Mandant condition: "A=1 OR B=2" becomes "Mandant = ? AND
  // (A=1 OR B=2)". Without them the second half would match rows of other Mandanten.
  if (!filter.trimmed().isEmpty()) sql += QStringLiteral(" AND (%1)").arg(filter);
  const int cursor = lockType == ol::kLockReadOnly ? ol::kOpenStatic : ol::kOpenDynamic;
  return mandantDatabase().openRecordset(sql, {Variant::fromInt16(loggedInMandant().number())}, cursor, lockType);
}

QString orderValue(const QString& className, const QString& field) {
  if (className == QLatin1String("Artikel") || className == QLatin1String("ArtikelBezeichnung")) {
    return orderFieldHooks().positionField(field, true, false);
  }
  return orderFieldHooks().headField(field, true);
}

Currency currencyOf(const QString& text) {
  // "12.50" is read with the point as decimal sign; a text without a point, such as "12,50", is
  // left to the converter.
  if (text.contains(u'.')) return oConvertHelper.toCurrency(Variant(leadingNumber(text)));
  return oConvertHelper.toCurrency(Variant(text));
}

bool differs(const UserField& field, const Variant& stored, const QString& value) {
  const Variant order(value);
  // Both sides are converted first, so a mere difference in spelling is no change: a stored
  // currency of 12.5 equals the order text "12.50".
  switch (field.type) {
    case kBoolean: return oConvertHelper.toBool(stored) != oConvertHelper.toBool(order);
    case kInteger: return oConvertHelper.toInt(stored) != oConvertHelper.toInt(order);
    case kLong: return oConvertHelper.toLong(stored) != oConvertHelper.toLong(order);
    case kCurrency: return oConvertHelper.toCurrency(stored) != currencyOf(value);
    case kDate:
      // A column without a date differs from any date the order gives.
      if (oConvertHelper.isEmpty(stored)) return true;
      return oDateHelper.toDate(stored) != oDateHelper.toDate(order);
    // Cut as userFieldValue cuts on writing. With size 5, the order text "ABCDEFG" matches a
    // stored "ABCDE"; uncut, it would be reported as changed after every save.
    case kText: return gbFieldChanged(value.left(field.size), oConvertHelper.toText(stored));
    default: return false;
  }
}

}  // namespace

QList<UserField> userFieldList(const QString& className) {
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT Field, Type, Size FROM USysClassFields WHERE Class = ?"), {Variant(className)},
      ol::kOpenStatic, ol::kLockReadOnly);
  QList<UserField> fields;
  for (; !rs.isEOF(); rs.moveNext()) {
    // Values are read by position, so the column order in the SELECT and the member order of
    // UserField must stay in step.
    fields.append({oConvertHelper.toText(rs.value(0)), oConvertHelper.toInt(rs.value(1)), oConvertHelper.toLong(rs.value(2))});
  }
  return fields;
}

std::optional<Variant> userFieldValue(const UserField& field, const QString& value) {
  switch (field.type) {
    case kBoolean: return Variant::fromInt16(oConvertHelper.toBool(Variant(value)) ? -1 : 0);
    case kInteger: return Variant::fromInt16(oConvertHelper.toInt(Variant(value)));
    case kLong: return Variant(oConvertHelper.toLong(Variant(value)));
    case kCurrency: return Variant(currencyOf(value));
    case kDate: return Variant(oDateHelper.toDate(Variant(value)));
    case kText: return Variant(oConvertHelper.toText(Variant(value)).left(field.size));
    // No value means "leave the column alone", which is different from writing an empty one.
    default: return std::nullopt;
  }
}

bool UserFieldsClass(const QString& className, const QString& table, const QString& filter) {
  WriteLogExtended(gsLogFile, QStringLiteral("Benutzerdefinierte Felder verarbeiten: Klasse=") + className +
                                  QStringLiteral(" / Tabelle=") + table + QStringLiteral(" / Filter=") + filter);
  // Declared outside the try block so that the handler can name the field in progress. Both are
  // empty if the failure comes before the loop, and hold the last field if update() fails.
  QString field;
  QString value;
  try {
    const QList<UserField> fields = userFieldList(className);
    if (fields.isEmpty()) return false;
    db::Recordset target = openTarget(table, filter, ol::kLockOptimistic);
    if (target.isEOF()) return false;
    for (const UserField& f : fields) {
      field = f.name;
      value = orderValue(className, f.name);
      if (oConvertHelper.isEmpty(Variant(value))) continue;
      // This changes only the open record set; the database sees nothing until update() below.
      if (const std::optional<Variant> v = userFieldValue(f, value)) target[f.name] = *v;
    }
    target.update();
    // Also reached when every field was skipped, so true does not prove that a value changed.
    return true;
  } catch (const Error& e) {
    // Pending assignments die with the record set: the row keeps all its stored values.
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Update Benutzerfelder (UserFieldsClass) %1/%2(Tabelle:%3,Filter:%4,Feld:%5,"
                                       "XMLData:%6)")
                            .arg(e.number())
                            .arg(e.description(), table, filter, field, maskPaymentData(value)));
    return false;
  }
}

bool gbUserFieldsChanged(const QString& className, const QString& table, const QString& filter) {
  const QList<UserField> fields = userFieldList(className);
  if (fields.isEmpty()) return false;
  db::Recordset row = openTarget(table, filter, ol::kLockReadOnly);
  if (row.isEOF()) return false;
  bool changed = false;
  for (const UserField& f : fields) {
    const QString value = orderValue(className, f.name);
    if (oConvertHelper.isEmpty(Variant(value))) continue;
    // Tested before the row is read, so a column of another type is never fetched.
    if (!handledType(f.type)) continue;
    // The loop goes on after a difference, so a later value that cannot be converted still raises.
    if (differs(f, row.value(f.name), value)) changed = true;
  }
  return changed;
}

bool gbUserFieldExists(const QString& className, const QString& field) {
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT Field FROM USysClassFields WHERE Class = ? AND Field = ?"),
      {Variant(className), Variant(field)}, ol::kOpenStatic, ol::kLockReadOnly);
  return !rs.isEOF();
}

bool gbIsEmptyMarker(const QString& value) { return value == kEmptyMarker; }

bool gbFieldChanged(const QString& orderValue, const QString& storedValue) {
  // The order of the tests matters, because the marker must not be compared as ordinary text.
  // Against a stored "A", an empty order value gives false and "#EMPTY#" gives true; against an
  // empty stored value "#EMPTY#" gives false.
  if (oConvertHelper.isEmpty(Variant(orderValue))) return false;
  if (gbIsEmptyMarker(orderValue)) return !oConvertHelper.isEmpty(Variant(storedValue));
  return orderValue != storedValue;
}

}  // namespace zamo
