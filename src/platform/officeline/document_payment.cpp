// The document's payment entries: built from its payment condition, taken over with their due
// dates, stored with the document.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_tables.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/stored_values.h"
#include "platform/officeline/test_hooks.h"

namespace zamo::ol {
namespace {

// Puts a day count into the text form the entries hold, so 30 becomes "1;30". computeDueDates
// turns such texts back into numbers with paymentDays.
QString dayText(int days) { return QStringLiteral("1;%1").arg(days); }

}  // namespace

// Builds the entries on first use and again once the head's payment condition differs from the one
// they were built for. Such a rebuild replaces the whole list, so changes a caller made to the old
// entries are lost. A stored document gets its list back as it is.
PaymentEntries& Document::paymentEntries() {
  requireInitialized();
  if (!isStored() && (!m_paymentEntries.m_built || m_paymentEntries.m_condition != m_head.paymentCondition)) {
    buildPaymentEntries();
  }
  return m_paymentEntries;
}

// An empty or unknown condition leaves an empty list. That still counts as built, so the database
// is not asked again until the condition changes.
void Document::buildPaymentEntries() {
  QList<PaymentEntry> entries;
  if (!m_head.paymentCondition.isEmpty()) {
    db::Recordset condition = m_mandant->database().connection().openRecordset(
        QStringLiteral("SELECT Zahlungskond, Nettotage, Skontotage, Skonto FROM KHKZahlungskonditionen "
                       "WHERE Zahlungskond = ?"),
        {Variant(m_head.paymentCondition)});
    if (!condition.isEOF()) {
      PaymentEntry entry;
      entry.paymentCondition = condition.value(0).toText();
      entry.netDays = dayText(condition.value(1).toInt32());
      entry.discountDays = dayText(condition.value(2).toInt32());
      entry.discountPercent = condition.value(3).toCurrency();
      entries.append(entry);
    }
  }
  m_paymentEntries.m_items = entries;
  m_paymentEntries.m_condition = m_head.paymentCondition;
  m_paymentEntries.m_built = true;
}

void Document::takeOverPaymentEntries(bool /*flag1*/, bool /*flag2*/) {
  requireChangeable();
  enterFaultPoint(FaultPoint::TakeOverPaymentEntries, QStringLiteral("TakeOverPaymentEntries"));
  // Called for its side effect: the list has to match the head's current condition before due
  // dates are put on it.
  paymentEntries();
  computeDueDates();
}

void Document::computeDueDates() {
  // The dates are computed on a copy that is assigned back after the loop, so an error raised at a
  // later entry leaves the held entries as they were.
  QList<PaymentEntry> entries = m_paymentEntries.m_items;
  for (int i = 0; i < entries.size(); ++i) {
    PaymentEntry& entry = entries[i];
    const QString which = QStringLiteral("Zahlungskonditionen-Eintrag %1: ").arg(i + 1);
    // Both day texts are read before the flag is looked at, so an entry without the flag has its
    // texts parsed too but keeps its dates.
    const int netDays = paymentDays(entry.netDays, which + QStringLiteral("Nettotage"));
    const int discountDays = paymentDays(entry.discountDays, which + QStringLiteral("Skontotage"));
    if (!entry.flag) continue;
    // The entry's own value date goes before the document date. From 10 March, 30 net days give 9
    // April; 0 discount days give no discount date, and without a valid start both dates are
    // invalid.
    const QDateTime from = entry.valueDate.isValid() ? entry.valueDate : m_head.date;
    entry.netDueDate = from.isValid() ? from.addDays(netDays) : QDateTime();
    entry.discountDueDate = from.isValid() && discountDays > 0 ? from.addDays(discountDays) : QDateTime();
  }
  m_paymentEntries.m_items = entries;
}

// Writes the entries as they stand and neither builds nor dates them, so takeOverPaymentEntries
// has to run first if due dates are to be stored.
void Document::storePaymentEntries(std::int32_t documentId) {
  if (m_paymentEntries.count() == 0) return;  // nothing to write: no statement
  db::Connection& connection = m_mandant->database().connection();
  // The condition is never true: the recordset comes back without rows and only supplies the
  // columns for addNew.
  db::Recordset row = connection.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE 1 = 2").arg(tables().paymentEntries),
                                               {}, db::LockType::Optimistic);
  for (int i = 1; i <= m_paymentEntries.count(); ++i) {
    const PaymentEntry& entry = m_paymentEntries.item(i);
    row.addNew();
    row[QStringLiteral("Mandant")] = Variant::fromInt16(m_mandant->number());
    row[QStringLiteral("BelID")] = Variant(documentId);
    row[QStringLiteral("Zeile")] = Variant(i);
    row[QStringLiteral("Aktiv")] = storedFlag(entry.flag);
    row[QStringLiteral("Zahlungskond")] = storedText(entry.paymentCondition);
    row[QStringLiteral("Nettotage")] = storedText(entry.netDays);
    row[QStringLiteral("Skontotage")] = storedText(entry.discountDays);
    row[QStringLiteral("Skonto")] = Variant(entry.discountPercent);
    row[QStringLiteral("Valuta")] = storedDate(entry.valueDate);
    row[QStringLiteral("FaelligNetto")] = storedDate(entry.netDueDate);
    row[QStringLiteral("FaelligSkonto")] = storedDate(entry.discountDueDate);
    row[QStringLiteral("KKGesellschaft")] = storedText(entry.cardCompany);
    row[QStringLiteral("KKNummer")] = storedText(entry.cardNumber);
    row[QStringLiteral("KKGueltigkeit")] = Variant::fromInt16(entry.cardValidity);
    row[QStringLiteral("KKInhaber")] = storedText(entry.cardHolder);
    row[QStringLiteral("KKGenehmigung")] = storedText(entry.approvalCode);
    row.update();
  }
}

}  // namespace zamo::ol
