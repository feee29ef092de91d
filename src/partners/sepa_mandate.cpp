/*
 * Records a SEPA mandate for a customer's bank connection as a mandate row and a version row, and
 * sets the customer's other active mandates inactive. gbCreateSepaMandate gathers its arguments in
 * one MandateRequest, which the steps share, and stops early when the connection already has a
 * mandate of that number. Otherwise the mandate row comes first, because its id goes into the
 * version row and also exempts the new mandate from the deactivation at the end. The writing runs
 * inside a transaction, and an Error from any step is logged and turned into false.
 */
#include "partners/sepa_mandate.h"

#include <optional>

#include "erp/lookup_support.h"
#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/date_helper.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "partners/partner_support.h"
#include "platform/db/connection.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// Values of the column AktivierungsStatus, used both for new rows and for finding and switching
// off older ones.
constexpr std::int16_t kActive = 2;
constexpr std::int16_t kInactive = 0;
const QString kUnknownAddress = QStringLiteral("xxxxx");

// What one call works with; `number` is the mandate number with its placeholder replaced.
struct MandateRequest {
  // gbCreateSepaMandate fills the members by position, so their order must match the initialiser
  // there. Neighbours such as `iban` and `bic` have the same type, and swapping them would still
  // compile.
  QString account;
  std::int32_t addressId;
  std::int32_t connectionId;
  QString number;
  QString iban;
  QString bic;
  QString country;
  std::int16_t sepaDebitType;
  std::int16_t mandateType;

  // The common middle part of the log lines, for example "M-10001 für Kunde 10001".
  QString forCustomer() const { return number + QStringLiteral(" für Kunde ") + account; }
};

Variant mandantKey() { return Variant::fromInt16(loggedInMandant().number()); }

// Looks for mandates of that number on the connection; true when there are some (after their lines).
bool mandateExists(const MandateRequest& r) {
  // The number is stored with the version and the status with the mandate, hence the join. Only
  // the given connection is searched, so the same number on another connection does not count as
  // existing. A mandate with several versions of that number appears once for each of them.
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT KHKSepaLsMandat.Id, KHKSepaLsMandatVersion.MandatsNummer, "
                     "KHKSepaLsMandat.AktivierungsStatus FROM KHKSepaLsMandat INNER JOIN KHKSepaLsMandatVersion ON "
                     "KHKSepaLsMandat.Mandant=KHKSepaLsMandatVersion.Mandant AND "
                     "KHKSepaLsMandat.Id=KHKSepaLsMandatVersion.MandatId WHERE KHKSepaLsMandat.Mandant=? AND "
                     "KHKSepaLsMandat.BankverbindungID=? AND KHKSepaLsMandatVersion.MandatsNummer=? "
                     "ORDER BY KHKSepaLsMandat.Id"),
      {mandantKey(), Variant(static_cast<int>(r.connectionId)), Variant(r.number)}, ol::kOpenStatic,
      ol::kLockReadOnly);
  if (rs.isEOF()) return false;
  WriteLogExtended(gsLogFile, QStringLiteral("Vorhandene SEPA-Mandate ") + r.forCustomer() + QStringLiteral(" gefunden"));
  // Every row is visited, so each active one gets its own line. The warning about an inactive
  // mandate is written only when none of the rows is active.
  bool active = false;
  for (; !rs.isEOF(); rs.moveNext()) {
    if (oConvertHelper.toInt(rs.value(2)) != kActive) continue;
    active = true;
    WriteLog(gsLogFile,
             QStringLiteral("Vorhandenes aktives SEPA-Mandat ") + r.forCustomer() + QStringLiteral(" gefunden, keine Änderung"));
  }
  if (!active) {
    WriteLog(gsLogFile, QStringLiteral("WARNUNG: Es existiert ein inaktives SEPA-Mandat ") + r.forCustomer() +
                            QStringLiteral(", bitte prüfen! (Bankverbindung mit SEPA-Lastschrift, IBAN ") +
                            maskPaymentValue(r.iban) + u')');
  }
  // An inactive mandate counts as existing too: it is reported but neither activated nor replaced.
  return true;
}

// The signature date the order gives: today when it gives none, or one in the future (with a
// warning). A text that names no date raises.
QDateTime signatureDate(const MandateRequest& r) {
  const QDateTime today = todayDate();
  const QString given = orderValue(QStringLiteral("DebBankSEPAMandatSigDate"));
  if (oConvertHelper.isEmpty(given)) return today;
  const QDateTime date = oDateHelper.toDate(Variant(given));
  // Compares calendar days without the time, so a signature given for 14:30 today is not in the
  // future although todayDate() may carry an earlier time.
  if (date.date() <= today.date()) return date;
  WriteLog(gsLogFile, QStringLiteral("WARNUNG: angegebenes Signierungsdatum ") + given + QStringLiteral(" zu SEPA-Mandat ") +
                          r.forCustomer() +
                          QStringLiteral(" liegt in der Zukunft, dies ist nicht möglich, es wurde das heutige "
                                         "Tagesdatum eingesetzt!"));
  return today;
}

// Opens a table only for adding to it: the condition on Id 0 brings the columns without loading
// the stored mandates. The table name is joined into the text because a parameter cannot stand for
// a table name; the callers pass fixed names.
db::Recordset emptyTable(const QString& table) {
  return mandantDatabase().openRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE Id=0 AND Mandant=?"),
                                         {mandantKey()}, ol::kOpenDynamic, ol::kLockOptimistic);
}

// Returns the id of the mandate and hands back the id for its version through `versionId`;
// addVersion needs both.
std::int32_t addMandate(const MandateRequest& r, std::int32_t& versionId) {
  WriteLogExtended(gsLogFile, QStringLiteral("Anlage SEPA-Mandat ") + r.forCustomer() + QStringLiteral(" (KHKSepaLsMandat)"));
  ol::Mandant& mandant = loggedInMandant();
  db::Recordset row = emptyTable(QStringLiteral("KHKSepaLsMandat"));
  const std::int32_t id = mandant.nextId(QStringLiteral("KHKSepaLsMandat"), 1);
  versionId = mandant.nextId(QStringLiteral("KHKSepaLsMandatVersion"), 1);
  row.addNew();
  row[QStringLiteral("Id")] = Variant(static_cast<int>(id));
  row[QStringLiteral("Mandant")] = Variant::fromInt16(mandant.number());
  row[QStringLiteral("BankverbindungID")] = Variant(static_cast<int>(r.connectionId));
  row[QStringLiteral("Land")] = Variant::fromInt16(1);
  // signatureDate raises when the order's text names no date. That happens before update(), so the
  // mandate row is then not saved.
  row[QStringLiteral("SignierungsDatum")] = Variant(signatureDate(r));
  // A type of 0 means that none was given and is stored as 2; other values are stored unchanged,
  // so 1 stays 1.
  row[QStringLiteral("Mandatstyp")] = Variant::fromInt16(r.mandateType == 0 ? 2 : r.mandateType);
  // The argument and the column count differently: 1 is stored as 0, and every other value, such
  // as 0 or 2, as 1.
  row[QStringLiteral("Lastschrifttyp")] = Variant::fromInt16(r.sepaDebitType == 1 ? 0 : 1);
  row[QStringLiteral("AktivierungsStatus")] = Variant::fromInt16(kActive);
  row.update();
  row.close();
  return id;
}

void addVersion(const MandateRequest& r, std::int32_t mandateId, std::int32_t versionId) {
  const QString table = QStringLiteral(" (KHKSepaLsMandatVersion)");
  WriteLogExtended(gsLogFile, QStringLiteral("Anlage SEPA-Mandat ") + r.forCustomer() + table);
  ol::Mandant& mandant = loggedInMandant();
  db::Recordset row = emptyTable(QStringLiteral("KHKSepaLsMandatVersion"));
  row.addNew();
  row[QStringLiteral("Id")] = Variant(static_cast<int>(versionId));
  row[QStringLiteral("Mandant")] = Variant::fromInt16(mandant.number());
  // Ties the version to the row that addMandate has saved before.
  row[QStringLiteral("MandatId")] = Variant(static_cast<int>(mandateId));
  row[QStringLiteral("DebitorIBAN")] = Variant(r.iban);
  row[QStringLiteral("DebitorBIC")] = Variant(r.bic);
  row[QStringLiteral("UCI")] = Variant(mandant.property(10014).toText());
  row[QStringLiteral("MandatsNummer")] = Variant(r.number);
  row[QStringLiteral("Aktuell")] = Variant::fromInt16(-1);
  row[QStringLiteral("ErstelltAm")] = Variant(todayDate());

  WriteLogExtended(gsLogFile, QStringLiteral("Anlage SEPA-Mandat Adressdaten übernehmen ") + r.forCustomer() + table);
  // The address is read while the new version row is still being filled; that row is saved only by
  // the update() further down.
  db::Recordset address = mandantDatabase().openRecordset(
      QStringLiteral("SELECT Name1, LieferStrasse, LieferPLZ, LieferOrt FROM KHKAdressen WHERE Mandant=? AND Adresse=?"),
      {mandantKey(), Variant(static_cast<int>(r.addressId))}, ol::kOpenStatic, ol::kLockReadOnly);
  // The target columns stand in the same order as the columns of the select above, since the loop
  // pairs them by index. A change to one list needs the same change to the other.
  const char* columns[] = {"DebitorName", "DebitorStrasse", "DebitorPlz", "DebitorOrt"};
  for (int i = 0; i < 4; ++i) {
    // When the address row is missing, all four columns get the "xxxxx" text. A row that exists is
    // copied as it is.
    row[QLatin1String(columns[i])] = Variant(address.isEOF() ? kUnknownAddress : address.value(i).toText());
  }
  address.close();
  // Only the length is tested: "AT" is kept, while an empty text or a full country name becomes
  // "DE".
  row[QStringLiteral("DebitorLand")] = Variant(r.country.size() == 2 ? r.country : QStringLiteral("DE"));
  QString creditor = mandant.property(1).toText();
  // Keeps what stands before the first comma, so "Name, Ort" becomes "Name"; a text without a
  // comma stays whole. The cut to 50 characters follows afterwards.
  if (const qsizetype comma = creditor.indexOf(u','); comma >= 0) creditor.truncate(comma);
  row[QStringLiteral("CreditorName")] = Variant(creditor.left(50));
  row.update();
  row.close();
}

// Deactivates the active mandates of one connection but the new one, with a memo naming it.
void deactivate(const MandateRequest& r, std::int32_t connectionId, std::int32_t newMandate) {
  // The memo takes the place of whatever the Memo column held before.
  const QString memo = QStringLiteral("ZAMO (") + Variant(clock().now()).toText() +
                       QStringLiteral("): SEPA-Mandat deaktiviert, neues Mandat: ") + r.number;
  // The condition on the active status leaves mandates that were already inactive untouched, so
  // their memo keeps naming the mandate that replaced them. The parameters follow the order of the
  // question marks.
  mandantDatabase().execute(
      QStringLiteral("UPDATE KHKSepaLsMandat SET AktivierungsStatus=?, Memo=? WHERE Mandant=? AND "
                     "AktivierungsStatus=? AND Id<>? AND BankverbindungID=?"),
      {Variant::fromInt16(kInactive), Variant(memo), mandantKey(), Variant::fromInt16(kActive),
       Variant(static_cast<int>(newMandate)), Variant(static_cast<int>(connectionId))});
}

// Works through the connection of the new mandate first and then the other connections of the same
// address, so that the new mandate is the only active one left on them.
void deactivateOlderMandates(const MandateRequest& r, std::int32_t newMandate) {
  WriteLogExtended(gsLogFile, QStringLiteral("Deaktiviere alte SEPA-Mandate der Bankverbindung des Kunden ") +
                                  r.account + QStringLiteral(" (BankverbindungID=") + QString::number(r.connectionId) +
                                  u')');
  // The id of the new mandate matters here, because its row is already active on this very
  // connection and would otherwise be switched off too.
  deactivate(r, r.connectionId, newMandate);
  db::Recordset others = mandantDatabase().openRecordset(
      QStringLiteral("SELECT Id FROM KHKBankverbindungenD WHERE Mandant=? AND Adresse=? AND Id<>? ORDER BY Id"),
      {mandantKey(), Variant(static_cast<int>(r.addressId)), Variant(static_cast<int>(r.connectionId))},
      ol::kOpenStatic, ol::kLockReadOnly);
  for (; !others.isEOF(); others.moveNext()) {
    const std::int32_t other = oConvertHelper.toLong(others.value(0));
    WriteLogExtended(gsLogFile, QStringLiteral("Deaktiviere alte SEPA-Mandate anderer Bankverbindungen des Kunden ") +
                                    r.account + QStringLiteral(" (BankverbindungID=") + QString::number(other) +
                                    u')');
    deactivate(r, other, newMandate);
  }
  others.close();
}

}  // namespace

// True means that a mandate of that number is on the connection, newly created or found, even an
// inactive one. False means that an Error was raised and logged.
bool gbCreateSepaMandate(const QString& account, std::int32_t addressId, std::int32_t connectionId,
                         const QString& mandateNumber, const QString& iban, const QString& bic, const QString& country,
                         std::int16_t sepaDebitType, std::int16_t mandateType) {
  // An account text containing "Interessent" is no usable number, so the address id takes its
  // place. "$DebNo$-1" becomes "10001-1" for account "10001", and "57-1" for an "Interessent" at
  // address 57.
  const QString placeholderValue =
      account.contains(QLatin1String("Interessent")) ? QString::number(addressId) : account;
  const MandateRequest r{account,
                         addressId,
                         connectionId,
                         oConvertHelper.replace(mandateNumber, QStringLiteral("$DebNo$"), placeholderValue),
                         iban,
                         bic,
                         country,
                         sepaDebitType,
                         mandateType};
  WriteLogExtended(gsLogFile, QStringLiteral("Start Anlage SEPA-Mandat ") + r.forCustomer());
  try {
    // Leaves before a transaction is opened, as nothing is to be written.
    if (mandateExists(r)) return true;
    // Mandate, version and the deactivations stand or fall together.
    db::Connection& connection = mandantDatabase().connection();
    std::optional<db::TransactionGuard> transaction;
    // A transaction of its own is started only when none is running. Inside a caller's transaction
    // the rows become part of that one, and its commit or rollback stays with whoever opened it,
    // also when this function returns false.
    if (!connection.inTransaction()) transaction.emplace(connection);
    std::int32_t versionId = 0;
    const std::int32_t mandateId = addMandate(r, versionId);
    addVersion(r, mandateId, versionId);
    deactivateOlderMandates(r, mandateId);
    // Reached only when all three steps went through; an Error on the way destroys the guard
    // without a commit.
    if (transaction) transaction->commit();
  } catch (const Error& error) {
    // The database's error text can repeat values of the failed row, such as the IBAN, so it is
    // masked before it is logged.
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Anlage SEPA-Mandat ") + r.forCustomer() + QStringLiteral(": ") +
                            QString::number(error.number()) + u'/' + maskPaymentData(error.description()));
    return false;
  }
  // Written after the commit, so a commit that raises an Error is reported as a failure and not as
  // a new mandate.
  WriteLog(gsLogFile, QStringLiteral("Neues SEPA-Mandat ") + r.forCustomer() +
                          QStringLiteral(" wurde angelegt (andere Mandate wurden ggf. Inaktiv gesetzt)"));
  return true;
}

}  // namespace zamo
