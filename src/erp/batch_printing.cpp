/*
 * Picks a print process for an ERP document, fills the print queue from that process's forms and
 * then releases the queue rows in steps until the document can be closed as printed. The functions
 * keep nothing in memory between calls: the process TAN and the rows of KHKDruckbelegeKennzeichen
 * carry the state. The queue must be prepared before it is advanced, because a document without
 * pending rows counts as finished and gets the printed status.
 */
#include "erp/batch_printing.h"

#include <QList>
#include <optional>

#include "erp/lookup_support.h"
#include "erp/order_field_hooks.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document_type.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// These codes go into Typ of the print processes and of the queue rows, so a sales and a purchase
// document with the same BelID keep separate queues.
constexpr int kSalesKind = 4000;
constexpr int kPurchaseKind = 4100;
constexpr int kBatchMode = 3;
constexpr int kStatusQueued = 1;
constexpr int kStatusPrinted = 2;
// Width of Mitarbeiter and StatusBearbeiter.
constexpr int kUserWidth = 50;

int kindCode(bool sales) { return sales ? kSalesKind : kPurchaseKind; }
QString documentTable(bool sales) { return sales ? QStringLiteral("KHKVKBelege") : QStringLiteral("KHKEKBelege"); }
Variant loggedInMandantNumber() { return Variant::fromInt16(loggedInMandant().number()); }
Variant loginUser() { return Variant(cfg.OLUser.left(kUserWidth)); }

// The statement with its parameters written in as literals, for the trace line.
QString withParameters(const QString& sql, const QList<Variant>& parameters) {
  // Each question mark takes the next parameter as quoted text, numbers included; marks beyond the
  // list stay. Inserted text is not scanned again, so a question mark inside a value uses up no
  // parameter. The result serves the log only, as the statement itself runs with bound parameters.
  QString out;
  qsizetype next = 0;
  for (const QChar c : sql) {
    if (c == u'?' && next < parameters.size()) {
      out += oConvertHelper.sqlText(oConvertHelper.toText(parameters.at(next++)));
    } else {
      out += c;
    }
  }
  return out;
}

// The kind the ERP's document type catalogue gives a document type; 0 when the type is unknown.
int documentTypeKind(bool sales, const QString& code) {
  const std::optional<ol::DocumentType> type =
      ol::DocumentTypeCatalogue().find(loggedInMandant(), sales ? ol::kSalesDocument : ol::kPurchaseDocument, code);
  // 0 lies outside both sets of kinds in booksTurnover, so an unknown type leaves the account
  // alone.
  return type ? type->kind() : 0;
}

bool booksTurnover(bool sales, int kind) {
  if (sales) return kind >= 4 && kind <= 7;
  return kind == 2 || kind == 3 || kind == 10 || kind == 11;
}

// Releases one queue row: 1, 2, 3 become 4, 5, 6; other flags stay.
void release(db::Recordset& row) {
  const std::int16_t flag = oConvertHelper.toInt(row.value(QStringLiteral("Druckkennzeichen")));
  // A row raised to 4 or 5 still matches the pending query and still holds back a later waiting
  // row; only 6 drops out of both.
  if (flag >= 1 && flag <= 3) row[QStringLiteral("Druckkennzeichen")] = Variant::fromInt16(static_cast<std::int16_t>(flag + 3));
  row.update();
}

// Reads the current row, so callers test isEOF first.
bool waits(const db::Recordset& row) { return oConvertHelper.toBool(row.value(QStringLiteral("Warten"))); }

void closePrintStatus(std::int32_t documentId, bool sales) {
  ol::OLDatabase& database = mandantDatabase();
  db::Recordset document = database.openRecordset(
      QStringLiteral("SELECT Mandant, BelID, Status, StatusDatum, StatusBearbeiter, Belegkennzeichen, A0Empfaenger "
                     "FROM %1 WHERE BelID = ? AND Mandant = ?")
          .arg(documentTable(sales)),
      {Variant(documentId), loggedInMandantNumber()}, ol::kOpenDynamic, ol::kLockOptimistic);
  // A document that is not found ends here, before the account is touched.
  if (document.isEOF()) return;
  const QDateTime today = todayDate();
  document[QStringLiteral("Status")] = Variant::fromInt16(kStatusPrinted);
  document[QStringLiteral("StatusDatum")] = Variant(today);
  document[QStringLiteral("StatusBearbeiter")] = loginUser();
  document.update();

  const QString docType = oConvertHelper.toText(document.value(QStringLiteral("Belegkennzeichen")));
  // The status is saved by now, so a failure from here on does not take it back unless the caller
  // holds a transaction.
  if (!booksTurnover(sales, documentTypeKind(sales, docType))) return;
  database.execute(
      QStringLiteral("UPDATE KHKKontokorrent SET LetzterUmsatz = ? WHERE Mandant = ? AND Kto = ? AND KtoArt = ?"),
      {Variant(today), loggedInMandantNumber(), document.value(QStringLiteral("A0Empfaenger")),
       Variant(sales ? QStringLiteral("D") : QStringLiteral("K"))});
}

}  // namespace

std::int32_t gnBatchPrintProcess(const QString& docType, bool sales, bool extendedPrintControl) {
  const QString element = orderFieldHooks().headField(QStringLiteral("PrintProcess"), true);
  // Stays without a value only when the order gives no name and the setting reads AUTO; the
  // statement then gets no condition on Bezeichnung.
  std::optional<QString> pattern;
  if (!oConvertHelper.isEmpty(Variant(element))) {
    pattern = element;
  } else if (cfg.OLPrintProcess.toUpper() != QLatin1String("AUTO")) {
    pattern = cfg.OLPrintProcess;
  }

  // The join yields a process once per matching form, which DISTINCT folds into one row.
  // IstStandard is selected although it is not read, because SQL Server sorts a DISTINCT result
  // only by selected columns.
  QString sql = QStringLiteral(
                    "SELECT DISTINCT p.TAN, b.IstStandard FROM KHKDruckprozesse2 p "
                    "INNER JOIN KHKDruckprozesseDruckbelege2 d ON d.DruckprozessTAN = p.TAN "
                    "INNER JOIN KHKDruckprozesseBelegarten2 b ON b.DruckprozessTAN = p.TAN "
                    "WHERE p.Typ = %1 AND IsNull(p.Variante, '') = '' AND d.Druckmodus = %2 AND b.Belegkennzeichen = ?")
                    .arg(kindCode(sales))
                    .arg(kBatchMode);
  // The order must follow the question marks: the type code first, then the name pattern.
  QList<Variant> parameters{Variant(docType)};
  if (pattern) {
    sql += QStringLiteral(" AND p.Bezeichnung LIKE ?");
    parameters << Variant(*pattern);
  }
  // TAN decides between equal IstStandard values, so repeated calls pick the same process.
  sql += QStringLiteral(" ORDER BY b.IstStandard, p.TAN");

  db::Recordset rs = mandantDatabase().openRecordset(sql, parameters, ol::kOpenStatic, ol::kLockReadOnly);
  if (!rs.isEOF()) return oConvertHelper.toLong(rs.value(0));
  WriteLogExtended(gsLogFile, QStringLiteral("Stapel-Druckprozess konnte nicht ermittelt werden (Erweiterte Drucksteuerung:") +
                                  oConvertHelper.toText(Variant(extendedPrintControl)) + QStringLiteral(")SQL-Abfrage: ") +
                                  withParameters(sql, parameters));
  return 0;
}

bool gbPrepareBatchPrint(std::int32_t documentId, std::int32_t processId, bool sales, bool /*extendedPrintControl*/) {
  try {
    ol::OLDatabase& database = mandantDatabase();
    // The guard lives inside the try block, so an error destroys it uncommitted before the handler
    // returns. Inside a caller's transaction it stays empty and nothing is committed here.
    std::optional<db::TransactionGuard> transaction;
    if (!database.connection().inTransaction()) transaction.emplace(database.connection());

    const Variant mandant = loggedInMandantNumber();
    const Variant kind(kindCode(sales));
    // Clearing first keeps a repeated preparation from doubling the rows.
    database.execute(QStringLiteral("DELETE FROM KHKDruckbelegeKennzeichen WHERE BelID = ? AND Mandant = ? AND Typ = ?"),
                     {Variant(documentId), mandant, kind});

    // A process without forms leaves the queue empty, and the next gbAdvancePrintState then closes
    // the document at once.
    db::Recordset forms =
        database.openRecordset(QStringLiteral("SELECT * FROM KHKDruckprozesseDruckbelege2 WHERE DruckprozessTAN = ?"),
                               {Variant(processId)}, ol::kOpenStatic, ol::kLockReadOnly);
    // Taken once before the loop, so all rows carry the same date even across midnight.
    const Variant today(todayDate());
    for (; !forms.isEOF(); forms.moveNext()) {
      // Druckmodus becomes the starting flag: a form of mode 3 is queued with 3 and goes to 6 on
      // release, while mode 1 goes only to 4.
      database.execute(
          QStringLiteral("INSERT INTO KHKDruckbelegeKennzeichen (Mandant, BelId, DruckbelegTAN, Berichtname, Druckindex, "
                         "Druckkennzeichen, Warten, Exemplare, Datum, Mitarbeiter, Typ) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {mandant, Variant(documentId), Variant(oConvertHelper.toLong(forms.value(QStringLiteral("Tan")))),
           forms.value(QStringLiteral("Berichtname")), forms.value(QStringLiteral("Druckindex")),
           forms.value(QStringLiteral("Druckmodus")), forms.value(QStringLiteral("Warten")),
           forms.value(QStringLiteral("Exemplare")), today, loginUser(), kind});
    }

    database.execute(QStringLiteral("UPDATE %1 SET Status = ?, Druckprozess = ? WHERE BelID = ? AND Mandant = ?")
                         .arg(documentTable(sales)),
                     {Variant::fromInt16(kStatusQueued), Variant(processId), Variant(documentId), mandant});
    if (transaction) transaction->commit();
    return true;
  } catch (const Error&) {
    return false;
  }
}

bool gbAdvancePrintState(std::int32_t documentId, bool sales, bool /*extendedPrintControl*/) {
  ol::OLDatabase& database = mandantDatabase();
  const QList<Variant> keys{Variant(documentId), loggedInMandantNumber(), Variant(kindCode(sales))};
  // The rows are changed through this recordset, hence the updatable cursor. The sort order
  // matters, as the release stops at the first waiting row.
  db::Recordset pending = database.openRecordset(
      QStringLiteral("SELECT * FROM KHKDruckbelegeKennzeichen WHERE BelId = ? AND Mandant = ? AND Typ = ? "
                     "AND Druckkennzeichen >= 1 AND Druckkennzeichen <= 5 ORDER BY Druckindex"),
      keys, ol::kOpenDynamic, ol::kLockOptimistic);
  if (pending.isEOF()) {
    closePrintStatus(documentId, sales);
    return false;
  }

  // Example: rows 1, 2 and 3 have flags 3, 3 and 2, and row 2 waits. The first call sets row 1 to
  // 6 and stops. The second finds row 2 in front with nothing unfinished before it, sets it to 6
  // and goes on to set row 3 to 5.
  if (waits(pending)) {
    // The test for flags below 6 also catches earlier rows with flag 0, which the pending query
    // leaves out. Rows with the same Druckindex do not hold each other back.
    db::Recordset earlier = database.openRecordset(
        QStringLiteral("SELECT TOP 1 DruckbelegTAN FROM KHKDruckbelegeKennzeichen WHERE BelId = ? AND Mandant = ? "
                       "AND Typ = ? AND Druckkennzeichen < 6 AND Druckindex < ?"),
        keys + QList<Variant>{pending.value(QStringLiteral("Druckindex"))}, ol::kOpenStatic, ol::kLockReadOnly);
    if (!earlier.isEOF()) return false;
    release(pending);
    // Steps past the released row, since its Warten is still set and would end the loop below at
    // once.
    pending.moveNext();
  }
  for (; !pending.isEOF() && !waits(pending); pending.moveNext()) release(pending);
  return false;
}

}  // namespace zamo
