/*
 * Changes one existing document on behalf of an update order. UpdateBelegFromOrder looks up the
 * document and its process, checks that the document belongs to this shop and then takes one of
 * two paths, closeProcess or writeColumns. writeColumns opens the head row with the columns the
 * pairs name, lets assignPair fill the fields and writes the row once at the end. A failed step
 * logs its own line and returns false; raised errors travel up to UpdateBelegFromOrder, which logs
 * them and returns false as well.
 */
#include "orderimport/document_update.h"

#include <QList>
#include <QStringList>
#include <array>
#include <cstdint>

#include "erp/document_lookups.h"
#include "erp/lookup_support.h"
#include "erp/shop_order_id_column.h"
#include "foundation/convert_helper.h"
#include "foundation/date_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/db/column_type.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/officeline/process_object.h"
#include "platform/values/error.h"
#include "transfer/order_fields.h"

namespace zamo {
namespace {

// The highest pair number that is read; UpdateField31 would be ignored without a line.
constexpr int kPairs = 30;
constexpr int kSalesClass = 4000;
constexpr int kPurchaseClass = 4100;
// ADO's adDBDate, which column_type.h does not name.
constexpr int kAdoDBDate = 133;

// Pairs with an empty value are dropped as incomplete, so an order needs this marker to ask for an
// empty column.
const QString kEmptyMarker = QStringLiteral("#EMPTY#");
const QString kPrefix = QStringLiteral("Beleg Update/Aktualisierung");

void logUpdateLine(const QString& line) { WriteLog(gsLogFile, line, true); }
QString errorText(const QString& line) { return QStringLiteral("FEHLER: ") + kPrefix + QStringLiteral(", ") + line; }
void logError(const QString& line) { logUpdateLine(errorText(line)); }

QString orderField(const QString& name) { return gsXMLData(name, true); }

bool hasValue(const QString& value) { return !oConvertHelper.isEmpty(Variant(value)); }

// One column change asked for by the order; number is the n of UpdateField<n>, kept so that log
// lines can point back to the order file.
struct Pair {
  int number = 0;
  QString column;
  QString value;
};

// The complete pairs of the order, in the order of their numbers.
QList<Pair> completePairs() {
  QList<Pair> pairs;
  for (int n = 1; n <= kPairs; ++n) {
    const QString column = orderField(QStringLiteral("UpdateField") + QString::number(n));
    const QString value = orderField(QStringLiteral("UpdateValue") + QString::number(n));
    // Numbers may have gaps: with pairs 1 and 3 complete and value 2 missing, pairs 1 and 3 are
    // returned and 2 is dropped without a line. Pair.number keeps the original 3.
    if (hasValue(column) && hasValue(value)) pairs.append({n, column, value});
  }
  return pairs;
}

// Whether the document carries an order id of this shop in its shop order id column (or, with
// the user field, in the column the ids went to before it existed).
bool carriesThisShopsOrderId(std::int32_t documentId, bool purchase) {
  const ShopOrderIdColumn where = shopOrderIdColumn(purchase);
  const db::SqlDialect dialect = mandantDatabase().connection().sqlDialect();
  QStringList columns{dialect.quoteName(where.column)};
  // The former column is asked for only where one is named, as an empty name would break the
  // statement. The loop below reads by position and so works for one or two columns.
  if (!where.formerColumn.isEmpty()) columns << dialect.quoteName(where.formerColumn);
  db::Recordset row = mandantDatabase().openRecordset(
      QStringLiteral("SELECT %1 FROM %2 WHERE Mandant = ? AND BelID = ?").arg(columns.join(u','), where.table),
      {Variant::fromInt16(loggedInMandant().number()), Variant(documentId)}, ol::kOpenStatic, ol::kLockReadOnly);
  // Without a row there is no proof of ownership, so the answer is no and the document stays
  // untouched.
  if (row.isEOF()) return false;
  for (int i = 0; i < columns.size(); ++i) {
    const QString id = row.value(i).isNull() ? QString() : row.value(i).toText();
    // NULL and empty ids never count. One matching column is enough, and letter case is ignored:
    // with ShopID "AB", the id "ab1001" matches.
    if (!id.isEmpty() && id.startsWith(cfg.ShopID, Qt::CaseInsensitive)) return true;
  }
  return false;
}

// Marks the process that gnFindDocument reported as fulfilled. The reference serves only the log
// lines.
bool closeProcess(const QString& reference, std::int32_t processId, bool purchase) {
  // UpdateBelegFromOrder starts the id at 0, so a document found without a process ends here.
  if (processId < 1) {
    logError(QStringLiteral("VorgangsID konnte aus ReferenzID (") + reference +
             QStringLiteral(") nicht ermittelt werden"));
    return false;
  }
  ol::ProcessObject process;
  // A link to a process row that is not there would otherwise be reported as done.
  if (!process.setFulfilled(loggedInMandant(), processId, purchase ? kPurchaseClass : kSalesClass)) {
    logError(QStringLiteral("Vorgang '") + QString::number(processId) +
             QStringLiteral("' nicht gefunden, ReferenzID: ") + reference);
    return false;
  }
  logUpdateLine((purchase ? QStringLiteral("EK-Beleg") : QStringLiteral("VK-Beleg")) +
                QStringLiteral(" Update/Vorgang '") + QString::number(processId) +
                QStringLiteral("' wurde auf erfüllt gesetzt"));
  return true;
}

bool isDateType(int type) { return type == db::ado::kDate || type == kAdoDBDate || type == db::ado::kDBTimeStamp; }
bool isTextType(int type) { return type == db::ado::kVarChar || type == db::ado::kLongVarChar; }

// A line of a pair, written once it is known whether the row was written.
struct PairLine {
  QString text;
  bool refusal = false;
};

// Assigns one pair to the head row and adds its line; true when the column was assigned.
bool assignPair(db::Recordset& head, const Pair& pair, QList<PairLine>& lines) {
  const QString number = QString::number(pair.number);
  db::Field field = head.field(pair.column);
  // Checks the name as the order writes it and the name the record set reports for the field, so
  // that a different spelling of a protected column is caught by either.
  if (isProtectedHeadColumn(pair.column) || isProtectedHeadColumn(field.name())) {
    lines.append({errorText(QStringLiteral("Feld Nr.") + number + QStringLiteral(" '") + pair.column +
                            QStringLiteral("' - Schlüssel-, Empfänger-, Benutzer- und Shop-Bestellnummer-Felder "
                                           "können nicht aktualisiert werden")),
                  true});
    return false;
  }
  // The marker must match exactly, including letter case; "#empty#" would be written as ordinary
  // text.
  const QString value = pair.value == kEmptyMarker ? QString() : pair.value;
  const int type = field.type();
  if (isDateType(type)) {
    if (value.isEmpty()) {
      // A date column cannot hold an empty text, so the marker becomes NULL here.
      field.setValue(Variant::null());
    } else if (oDateHelper.isDate(Variant(value))) {
      field.setValue(Variant(oDateHelper.toDate(Variant(value))));
    } else {
      // An unreadable date refuses only this pair; the field keeps its value and the other pairs
      // go on.
      lines.append({errorText(QStringLiteral("Datums-Feld Nr.") + number +
                              QStringLiteral(" - Feldinhalt ist kein gültiges Datum")),
                    true});
      return false;
    }
    lines.append({kPrefix + QStringLiteral(" OK, Datums-Feld Nr.") + number + QStringLiteral(" '") + pair.column +
                  QStringLiteral("' wurde mit dem Wert '") + value + QStringLiteral("' aktualisiert")});
    return true;
  }
  if (isTextType(type)) {
    field.setValue(Variant(value));
    lines.append({kPrefix + QStringLiteral(" OK, Feld Nr.") + number + QStringLiteral(" '") + pair.column +
                  QStringLiteral("' wurde mit dem Wert '") + value + QStringLiteral("' aktualisiert")});
    return true;
  }
  // Numbers, flags and other types end here, even if the value would convert.
  lines.append(
      {errorText(QStringLiteral("Feld Nr.") + number + QStringLiteral(" - nur Textfelder oder Datumsfelder können aktualisiert werden")),
       true});
  return false;
}

bool writeColumns(const QString& reference, std::int32_t documentId, bool purchase) {
  const QList<Pair> pairs = completePairs();
  // Having nothing to change counts as success, and the head row is not even opened.
  if (pairs.isEmpty()) {
    WriteLogExtended(gsLogFile, kPrefix + QStringLiteral(" - keine Felder oder Werte für Update vorhanden, True"));
    return true;
  }
  // The names come from the order: as delimited identifiers they can only ever name a column.
  const db::SqlDialect dialect = mandantDatabase().connection().sqlDialect();
  QStringList columns{QStringLiteral("BelID")};
  for (const Pair& pair : pairs) {
    // A column named twice is selected once; its pairs are assigned in turn.
    const QString quoted = dialect.quoteName(pair.column);
    // Compared without regard to case: "Memo" and "memo" give one selected column, and the value
    // of the pair with the higher number is the one that remains.
    if (!columns.contains(quoted, Qt::CaseInsensitive)) columns << quoted;
  }
  // Opened for writing, unlike the read-only check in carriesThisShopsOrderId. The lock is
  // optimistic, so a row changed by somebody else in between surfaces as an error in update().
  db::Recordset head = mandantDatabase().openRecordset(
      QStringLiteral("SELECT %1 FROM %2 WHERE Mandant = ? AND BelID = ?")
          .arg(columns.join(QStringLiteral(", ")), purchase ? QStringLiteral("KHKEKBelege") : QStringLiteral("KHKVKBelege")),
      {Variant::fromInt16(loggedInMandant().number()), Variant(documentId)}, ol::kOpenDynamic, ol::kLockOptimistic);
  if (head.isEOF()) {
    logError(QStringLiteral("Datensatz zu BelegID/ReferenzID '") + reference + QStringLiteral("' nicht gefunden"));
    return false;
  }
  bool assigned = false;
  QList<PairLine> lines;
  try {
    // assignPair must stand left of the "||". The other way round, the first assigned pair would
    // make the rest short-circuit, and they would be neither written nor logged.
    for (const Pair& pair : pairs) assigned = assignPair(head, pair, lines) || assigned;
    // Assigned values stay in the record set until this call, so an error in an earlier pair
    // leaves the stored row as it was. If every pair was refused, there is nothing to write.
    if (assigned) head.update();
  } catch (const Error&) {
    // Nothing was written: the "OK" lines of the pairs before would claim otherwise.
    for (const PairLine& line : lines) {
      if (line.refusal) logUpdateLine(line.text);
    }
    throw;
  }
  for (const PairLine& line : lines) logUpdateLine(line.text);
  // Refused pairs do not turn the result to false; only their lines tell of them.
  return true;
}

}  // namespace

// Shared by assignPair and callers outside. Blanks and case are evened out first, so " belid " is
// protected just like "BelID".
bool isProtectedHeadColumn(const QString& column) {
  static const std::array<QString, 9> kProtected{
      QStringLiteral("Mandant"),          QStringLiteral("BelID"),
      QStringLiteral("Belegkennzeichen"), QStringLiteral("InteressentKto"),
      QStringLiteral("Benutzer"),         QStringLiteral("StatusBearbeiter"),
      QStringLiteral("USER_ZAMOWebCommerceID"), QStringLiteral("WebCommerceID"),
      QStringLiteral("Zessionar"),
  };
  const QString name = column.trimmed();
  // A suffix rule instead of list entries: "A0Empfaenger" and "A1Empfaenger" are both covered,
  // whatever stands in front.
  if (name.endsWith(QLatin1String("Empfaenger"), Qt::CaseInsensitive)) return true;
  for (const QString& protectedName : kProtected) {
    if (name.compare(protectedName, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool UpdateBelegFromOrder(bool purchase) {
  // Covers the lookups too, so that no zamo::Error leaves the function.
  try {
    const QString reference = orderField(QStringLiteral("RefTransactionID"));
    const QString docTypes = orderField(QStringLiteral("RefDocType"));
    std::int32_t processId = 0;
    const std::int32_t documentId = gnFindDocument(reference, docTypes, processId, purchase);
    if (documentId == 0) {
      logError(QStringLiteral("BelegID konnte aus ReferenzID (") + reference + QStringLiteral(") nicht ermittelt werden"));
      return false;
    }
    // Has to come before the choice of mode, since closing a process changes a document's state
    // just as writing columns does.
    if (!carriesThisShopsOrderId(documentId, purchase)) {
      logError(QStringLiteral("Beleg zu ReferenzID (") + reference + QStringLiteral(") ist kein Beleg dieses Shops (") +
               cfg.ShopID + QStringLiteral("), er wird nicht geändert"));
      return false;
    }
    // An empty or missing flag reads 0: the column mode.
    if (oConvertHelper.toInt(Variant(orderField(QStringLiteral("SetProcessClosed")))) == 1) {
      return closeProcess(reference, processId, purchase);
    }
    return writeColumns(reference, documentId, purchase);
  } catch (const Error& error) {
    logError(QString::number(error.number()) + u'-' + error.description());
    return false;
  }
}

}  // namespace zamo
