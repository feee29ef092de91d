/*
 * Moves a document's open item through posting, payment and write-off, all of it kept in database
 * rows. Posting creates the item and its invoice posting and stores the posting number in the
 * document; paying and writing off go back from the document through that number to the item, so
 * posting has to come first. Each of these operations joins a transaction that is already running
 * or opens and commits its own. The prepayment functions are separate from this: one prepares the
 * user columns, and the other fills them and needs them registered beforehand.
 */
#include "platform/officeline/open_items.h"

#include <optional>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document_tables.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

// Flags are stored as -1 for true, and the payment sum in openItemOf compares with exactly that
// value, so a payment written with 1 would not be counted.
constexpr std::int16_t kTrue = -1;

// Turns the null pointer for an unknown class into an error, so callers can use the returned table
// names without a check.
const DocumentTables& tablesOf(int documentClass) {
  const DocumentTables* tables = DocumentTables::forClass(documentClass);
  if (tables == nullptr) raise(errors::kInvalidArgument, QStringLiteral("Belegklasse %1 ist unbekannt").arg(documentClass));
  return *tables;
}

// Only an invalid date is replaced, by today at midnight; a valid one is stored with whatever time
// it carries.
QDateTime dayOf(const QDateTime& date) { return date.isValid() ? date : QDateTime(QDate::currentDate(), QTime(0, 0)); }

// A posting number or an open item number: the counters know their tables' number columns, so
// numbers entered by other means are never handed out again.
std::int32_t nextNumber(Mandant& mandant, const QString& table, const QString& column) {
  // Creates the counter row on first use, starting at 0; with the row present the SELECT yields
  // nothing and the counter keeps its value. It has to run before nextId, which is asked for the
  // same table.
  mandant.database().execute(
      QStringLiteral("INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) SELECT ?, ?, 0 WHERE NOT EXISTS "
                     "(SELECT 1 FROM ZamoIdCounters WHERE TableName = ?)"),
      {Variant(table), Variant(column), Variant(table)});
  return mandant.nextId(table);
}

// Snapshot of one open item, read before a change is made. The rest still due is amount - paid;
// nothing here is updated when a posting is added.
struct OpenItem {
  QString account;
  std::int32_t number = 0;
  Currency amount;  // of the invoice posting
  Currency paid;    // sum of the payment postings
  bool bookedOut = false;
};

// Goes from the document's FibuTAN to the invoice posting with that number, and from there to the
// account and item number under which all postings of the item are found. An item already booked
// out is refused here, so both callers share that check.
OpenItem openItemOf(Mandant& mandant, int documentClass, std::int32_t documentId) {
  const DocumentTables& t = tablesOf(documentClass);
  const Variant number = Variant::fromInt16(mandant.number());
  db::Recordset head = mandant.database().openRecordset(
      QStringLiteral("SELECT FibuTAN FROM %1 WHERE Mandant = ? AND BelID = ?").arg(t.heads), {number, Variant(documentId)},
      kOpenStatic, kLockReadOnly);
  if (head.isEOF()) raise(errors::kInvalidArgument, QStringLiteral("Beleg %1 nicht gefunden").arg(documentId));
  db::Recordset posting = mandant.database().openRecordset(
      QStringLiteral("SELECT n.KtoKo, n.OPNr, n.Betrag, h.IstAusgebucht FROM KHKOPNebensatz n INNER JOIN KHKOPHauptsatz h "
                     "ON h.Mandant = n.Mandant AND h.KtoKo = n.KtoKo AND h.OPNr = n.OPNr WHERE n.Mandant = ? AND n.Tan = ?"),
      {number, head.value(0)}, kOpenStatic, kLockReadOnly);
  // A FibuTAN of 0 or less means the document was never posted; a number without a matching
  // posting and item row is treated the same way. The check must precede the reads from posting
  // below.
  if (head.value(0).toInt32() <= 0 || posting.isEOF()) {
    raise(errors::kInvalidArgument, QStringLiteral("Beleg %1 ist nicht gebucht").arg(documentId));
  }
  OpenItem item;
  item.account = posting.value(0).toText();
  item.number = posting.value(1).toInt32();
  item.amount = posting.value(2).toCurrency();
  item.bookedOut = posting.value(3).toInt32() != 0;
  // Only rows flagged as payments are summed, which leaves out the invoice posting and the posting
  // of a write-off.
  db::Recordset paid = mandant.database().openRecordset(
      QStringLiteral("SELECT SUM(Betrag) FROM KHKOPNebensatz WHERE Mandant = ? AND KtoKo = ? AND OPNr = ? AND IstZahlung = -1"),
      {number, Variant(item.account), Variant(item.number)}, kOpenStatic, kLockReadOnly);
  // SUM over no rows gives NULL, so an item without payments needs this step to count as paid 0.
  item.paid = paid.value(0).isNull() ? Currency() : paid.value(0).toCurrency();
  if (item.bookedOut) raise(errors::kInvalidArgument, QStringLiteral("Offener Posten von Beleg %1 ist ausgebucht").arg(documentId));
  return item;
}

// Adds one row to an existing item under a fresh posting number. The item row itself is not
// touched, so callers book it out separately.
void addPosting(Mandant& mandant, const OpenItem& item, bool payment, const QDateTime& date, Currency amount) {
  mandant.database().execute(
      QStringLiteral("INSERT INTO KHKOPNebensatz (Mandant, Tan, KtoKo, OPNr, IstZahlung, Buchungsdatum, Betrag) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)"),
      {Variant::fromInt16(mandant.number()), Variant(nextNumber(mandant, QStringLiteral("KHKOPNebensatz"), QStringLiteral("Tan"))),
       Variant(item.account), Variant(item.number), Variant::fromInt16(payment ? kTrue : 0), Variant(dayOf(date)),
       Variant(amount)});
}

void bookOut(Mandant& mandant, const OpenItem& item) {
  mandant.database().execute(
      QStringLiteral("UPDATE KHKOPHauptsatz SET IstAusgebucht = -1 WHERE Mandant = ? AND KtoKo = ? AND OPNr = ?"),
      {Variant::fromInt16(mandant.number()), Variant(item.account), Variant(item.number)});
}

}  // namespace

// Writes the item, its invoice posting and the document's FibuTAN as one unit. The class is
// resolved before a transaction is opened, so an unknown class fails without touching the
// database.
std::int32_t postToAccounting(Mandant& mandant, int documentClass, std::int32_t documentId, const QDateTime& date) {
  const DocumentTables& t = tablesOf(documentClass);
  const Variant number = Variant::fromInt16(mandant.number());
  std::optional<db::TransactionGuard> transaction;
  // With a transaction already running the optional stays empty and the commit at the end is
  // skipped; committing is then left to the caller.
  if (!mandant.database().connection().inTransaction()) transaction.emplace(mandant.database().connection());
  db::Recordset head = mandant.database().openRecordset(
      QStringLiteral("SELECT A0Empfaenger, Bruttobetrag, FibuTAN FROM %1 WHERE Mandant = ? AND BelID = ?").arg(t.heads),
      {number, Variant(documentId)}, kOpenStatic, kLockReadOnly);
  if (head.isEOF()) raise(errors::kInvalidArgument, QStringLiteral("Beleg %1 nicht gefunden").arg(documentId));
  // A second posting would give the document another item and overwrite the number that leads to
  // the first one.
  if (head.value(2).toInt32() > 0) raise(errors::kInvalidArgument, QStringLiteral("Beleg %1 ist bereits gebucht").arg(documentId));
  OpenItem item;
  item.account = head.value(0).toText();
  item.number = nextNumber(mandant, QStringLiteral("KHKOPHauptsatz"), QStringLiteral("OPNr"));
  mandant.database().execute(QStringLiteral("INSERT INTO KHKOPHauptsatz (Mandant, KtoKo, OPNr, IstAusgebucht) VALUES (?, ?, ?, 0)"),
                             {number, Variant(item.account), Variant(item.number)});
  const std::int32_t tan = nextNumber(mandant, QStringLiteral("KHKOPNebensatz"), QStringLiteral("Tan"));
  mandant.database().execute(
      QStringLiteral("INSERT INTO KHKOPNebensatz (Mandant, Tan, KtoKo, OPNr, IstZahlung, Buchungsdatum, Betrag) "
                     "VALUES (?, ?, ?, ?, 0, ?, ?)"),
      {number, Variant(tan), Variant(item.account), Variant(item.number), Variant(dayOf(date)), head.value(1)});
  // This number is the only link from the document to its item; without it openItemOf would report
  // the document as not posted.
  mandant.database().execute(QStringLiteral("UPDATE %1 SET FibuTAN = ? WHERE Mandant = ? AND BelID = ?").arg(t.heads),
                             {Variant(tan), number, Variant(documentId)});
  if (transaction) transaction->commit();
  return tan;
}

// Reads the item inside the transaction that also adds the payment, then decides from the old sum
// plus this payment whether the item is settled.
bool payOpenItem(Mandant& mandant, int documentClass, std::int32_t documentId, const QDateTime& date,
                 std::optional<Currency> amount) {
  std::optional<db::TransactionGuard> transaction;
  if (!mandant.database().connection().inTransaction()) transaction.emplace(mandant.database().connection());
  const OpenItem item = openItemOf(mandant, documentClass, documentId);
  // Without an amount the rest is paid: an item of 100 with 30 paid gets a payment of 70. If
  // nothing is left the rest is 0 and the next check refuses it.
  const Currency payment = amount.value_or(item.amount - item.paid);
  if (!(payment > Currency())) raise(errors::kInvalidArgument, QStringLiteral("Ungültiger Zahlbetrag"));
  addPosting(mandant, item, true, date, payment);
  // With 100 due and 30 paid, a payment of 50 leaves the item open because 100 > 80, while 70
  // settles it because 100 > 100 is false. An overpayment settles it too.
  const bool settled = !(item.amount > item.paid + payment);
  if (settled) bookOut(mandant, item);
  if (transaction) transaction->commit();
  return settled;
}

void writeOffOpenItem(Mandant& mandant, int documentClass, std::int32_t documentId, const QDateTime& date) {
  std::optional<db::TransactionGuard> transaction;
  if (!mandant.database().connection().inTransaction()) transaction.emplace(mandant.database().connection());
  const OpenItem item = openItemOf(mandant, documentClass, documentId);
  // The rest is posted without the payment flag, so a write-off never shows up as money received.
  addPosting(mandant, item, false, date, item.amount - item.paid);
  bookOut(mandant, item);
  if (transaction) transaction->commit();
}

// Column and registration are checked separately for each field, so a call can complete a field
// that has only one of the two, and repeating the call adds nothing.
void addPrepaymentFields(OLDatabase& company) {
  const struct {
    const char* field;
    const char* type;
    int typeCode;
    int size;
  } fields[] = {{"USER_VorkasseBezahlt", "varchar(50) COLLATE NOCASE NULL CHECK(length(USER_VorkasseBezahlt) <= 50)", 10, 50},
                {"USER_VorkasseZahlbetrag", "money NULL", 5, 0}};
  std::optional<db::TransactionGuard> transaction;
  if (!company.connection().inTransaction()) transaction.emplace(company.connection());
  for (const auto& f : fields) {
    const QString field = QString::fromLatin1(f.field);
    // The condition is never true: the query returns no rows but still delivers the column names,
    // which are compared without regard to letter case.
    db::Recordset shape = company.openRecordset(QStringLiteral("SELECT * FROM KHKVKBelege WHERE 1 = 2"), kOpenStatic, kLockReadOnly);
    bool present = false;
    for (int i = 0; i < shape.fields().count(); ++i) present = present || shape.field(i).name().compare(field, Qt::CaseInsensitive) == 0;
    if (!present) company.execute(QStringLiteral("ALTER TABLE KHKVKBelege ADD COLUMN %1 %2").arg(field, QString::fromLatin1(f.type)));
    if (company.count(QStringLiteral("USysClassFields"), QStringLiteral("Class = 'VKBeleg' AND Field = '%1'").arg(field)) == 0) {
      company.execute(QStringLiteral("INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('VKBeleg', ?, ?, ?)"),
                      {Variant(field), Variant(f.typeCode), Variant(f.size)});
    }
  }
  if (transaction) transaction->commit();
}

void markPrepaymentPaid(Mandant& mandant, std::int32_t documentId, const QString& paid, Currency amount) {
  // The registration is checked before the UPDATE, which would otherwise name a column the table
  // may not have.
  if (mandant.database().count(QStringLiteral("USysClassFields"),
                               QStringLiteral("Class = 'VKBeleg' AND Field = 'USER_VorkasseBezahlt'")) == 0) {
    raise(errors::kInvalidArgument, QStringLiteral("Benutzerfeld USER_VorkasseBezahlt ist nicht angelegt"));
  }
  if (paid.isEmpty()) raise(errors::kInvalidArgument, QStringLiteral("Vorkasse bezahlt: kein Wert"));
  // The count of changed rows doubles as the existence check: 0 means no sales document of this
  // Mandant has the id.
  if (mandant.database().execute(QStringLiteral("UPDATE KHKVKBelege SET USER_VorkasseBezahlt = ?, USER_VorkasseZahlbetrag = ? "
                                                "WHERE Mandant = ? AND BelID = ?"),
                                 {Variant(paid), Variant(amount), Variant::fromInt16(mandant.number()), Variant(documentId)}) == 0) {
    raise(errors::kInvalidArgument, QStringLiteral("Beleg %1 nicht gefunden").arg(documentId));
  }
}

}  // namespace zamo::ol
