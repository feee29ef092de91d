// Checking and storing a document: the check, and the one transaction that gives it its id,
// number and process and writes its rows.
#include <optional>

#include "platform/db/connection.h"
#include "platform/db/row_batch.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/document_tables.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/number_range.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/stored_values.h"
#include "platform/officeline/test_hooks.h"

namespace zamo::ol {
namespace {

// PosType of a process line that an article position opens.
constexpr std::int16_t kArticleProcessLine = 1;

// The prefix selects one of the head row's three address blocks: "A0" with "Name1" fills the
// column A0Name1. Account, address number and contact are not part of the block; writeHead sets
// them itself.
void writeAddress(db::Recordset& row, const QString& prefix, const DocumentAddress& address) {
  row[prefix + QStringLiteral("Anrede")] = storedText(address.title);
  row[prefix + QStringLiteral("Name1")] = storedText(address.name1);
  row[prefix + QStringLiteral("Name2")] = storedText(address.name2);
  row[prefix + QStringLiteral("Zusatz")] = storedText(address.name3);
  row[prefix + QStringLiteral("Strasse")] = storedText(address.street);
  row[prefix + QStringLiteral("PLZ")] = storedText(address.zipCode);
  row[prefix + QStringLiteral("Ort")] = storedText(address.city);
  row[prefix + QStringLiteral("Land")] = storedText(address.country);
}

// Copies the head's fields into the row that store() has opened. Ids, document number, type code
// and totals are left to store(). Period, year and currency must be filled in before this runs,
// since the row takes whatever the head holds at that moment.
void writeHead(db::Recordset& row, const DocumentHead& h) {
  row[QStringLiteral("Belegdatum")] = storedDate(h.date);
  row[QStringLiteral("Periode")] = Variant(h.period);
  row[QStringLiteral("Belegjahr")] = Variant::fromInt16(h.documentYear);
  row[QStringLiteral("Benutzer")] = storedText(h.user);
  row[QStringLiteral("Belegstatus")] = Variant::fromInt16(h.state);

  row[QStringLiteral("A0Empfaenger")] = storedText(h.recipientAccount);
  row[QStringLiteral("A0AdressNr")] = Variant(h.addressNumber);
  row[QStringLiteral("A0Ansprechpartner")] = Variant(h.contact);
  writeAddress(row, QStringLiteral("A0"), h.mainAddress);
  row[QStringLiteral("A1AdressNr")] = Variant(h.deliveryAddressNumber);
  row[QStringLiteral("A1Ansprechpartner")] = Variant(h.deliveryContact);
  writeAddress(row, QStringLiteral("A1"), h.deliveryAddress);
  row[QStringLiteral("A2Empfaenger")] = storedText(h.invoiceRecipient);
  row[QStringLiteral("A2Ansprechpartner")] = Variant(h.invoiceContact);
  writeAddress(row, QStringLiteral("A2"), h.invoiceAddress);
  row[QStringLiteral("IstInteressent")] = storedFlag(h.prospect);
  row[QStringLiteral("InteressentKto")] = storedText(h.prospectAccount);

  row[QStringLiteral("Matchcode")] = storedText(h.matchcode);
  row[QStringLiteral("Referenztext")] = storedText(h.referenceText);
  row[QStringLiteral("Referenznummer")] = storedText(h.referenceNumber);
  row[QStringLiteral("Kopftext")] = storedText(h.headText);
  row[QStringLiteral("Fusstext")] = storedText(h.footText);
  row[QStringLiteral("Memo")] = storedText(h.memo);
  row[QStringLiteral("RefBelID")] = Variant(h.referencedDocument);
  row[QStringLiteral("VorgaengerBelID")] = Variant(h.predecessorDocument);
  row[QStringLiteral("Verknuepfung")] = Variant::fromInt16(h.linkFlag);

  row[QStringLiteral("WKz")] = storedText(h.currencyCode);
  row[QStringLiteral("Kurs")] = Variant(h.exchangeRate);
  row[QStringLiteral("Preiskennzeichen")] = storedFlag(h.pricesIncludeTax);
  row[QStringLiteral("Besteuerung")] = Variant::fromInt16(h.taxation);
  row[QStringLiteral("EULand")] = storedText(h.euCountry);
  row[QStringLiteral("EUUStID")] = storedText(h.euVatId);
  row[QStringLiteral("Preisliste")] = Variant(h.priceList);
  row[QStringLiteral("Rabattsatz")] = Variant(h.customerDiscount);
  row[QStringLiteral("Zahlungskond")] = storedText(h.paymentCondition);
  // The array counts from 0 and the columns from 1, so discounts.at(0) goes to Rabatt1,
  // RabattBetrag1, RabattIstBetrag1 and RabattText1.
  for (int n = 0; n < 3; ++n) {
    const DocumentDiscount& discount = h.discounts.at(n);
    const QString number = QString::number(n + 1);
    row[QStringLiteral("Rabatt") + number] = Variant(discount.percent);
    row[QStringLiteral("RabattBetrag") + number] = Variant(discount.amount);
    row[QStringLiteral("RabattIstBetrag") + number] = storedFlag(discount.isAmount);
    row[QStringLiteral("RabattText") + number] = storedText(discount.text);
  }

  row[QStringLiteral("Versand")] = storedText(h.carrier);
  row[QStringLiteral("Lieferbedingung")] = storedText(h.deliveryCondition);
  row[QStringLiteral("Liefertermin")] = storedDate(h.deliveryDate);
  row[QStringLiteral("LieferterminKz")] = Variant(h.deliveryDateKey);
  row[QStringLiteral("Sprache")] = storedText(h.language);
  row[QStringLiteral("Formularvariante")] = storedText(h.formVariant);
  row[QStringLiteral("Vertreter")] = storedText(h.representative);
  row[QStringLiteral("Auswertungskennzeichen")] = storedText(h.analysisFlag);
  row[QStringLiteral("Kostenstelle")] = storedText(h.costCentre);
  row[QStringLiteral("Kostentraeger")] = storedText(h.costObjective);
  row[QStringLiteral("Buchungskreis")] = Variant(h.journal);
  row[QStringLiteral("Geschaeftsart")] = storedText(h.intraBusinessType);
  row[QStringLiteral("Verkehrszweig")] = storedText(h.intraTrafficType);
}

}  // namespace

// Adds an error when the recipient cannot be used. A prospect has no account to test, so its
// address row must exist in the Mandant; otherwise accountRefusal gives the reason, and an empty
// text means the account is accepted.
void Document::checkRecipient() {
  if (m_head.prospect) {
    const std::int32_t found = m_mandant->database().count(
        QStringLiteral("KHKAdressen"),
        QStringLiteral("Mandant = %1 AND Adresse = %2").arg(m_mandant->number()).arg(m_head.addressNumber));
    if (m_head.addressNumber < 1 || found == 0) {
      m_errors.add(QStringLiteral("Interessent: Adresse %1 nicht gefunden").arg(m_head.addressNumber));
    }
    return;
  }
  const QString refusal = accountRefusal(m_head.recipientAccount);
  if (!refusal.isEmpty()) m_errors.add(refusal);
}

// A document without positions gets a warning, which does not make check() fail, so store() and
// storePositions must cope with a count of 0. Titles, sums and texts pass without an article.
void Document::checkPositions() {
  if (m_positions.count() == 0) {
    m_errors.add(QStringLiteral("Der Beleg hat keine Positionen"), OLErrorCollection::Severity::Warning);
  }
  for (int i = 1; i <= m_positions.count(); ++i) {
    const DocumentPosition& position = *m_positions.item(i);
    if (position.fields().kind == kArticlePosition && position.article().articleNumber.isEmpty()) {
      m_errors.add(QStringLiteral("Position %1: kein Artikel gesetzt").arg(position.fields().positionNumber));
    }
  }
}

// Gathers the findings of all its tests in the error list instead of stopping at the first, so the
// caller sees them together. Only a refusal by the test hook ends it early. The list is emptied
// first, so entries a caller wants to keep have to be copied before the call.
bool Document::check() {
  requireChangeable();
  m_errors.clear();
  if (auto refusal = enterFaultPoint(FaultPoint::CheckDocument, QStringLiteral("CheckDocument"), true)) {
    reportRefusal(*refusal, m_errors);
    return false;
  }
  const DocumentTables& t = tables();
  if (!m_type) m_errors.add(QStringLiteral("Keine Belegart gesetzt"));
  if (!m_head.date.isValid()) m_errors.add(QStringLiteral("Kein Belegdatum gesetzt"));
  checkRecipient();
  checkPositions();

  OLDatabase& database = m_mandant->database();
  // currency() is called just for the error it raises when the currency is unknown; its result is
  // not used. Without a code and without a valid date the lookup is left out, and the missing date
  // is already reported. Any other error, such as a failing database, passes on to the caller.
  if (!m_head.currencyCode.isEmpty() || m_head.date.isValid()) {
    try {
      currency();
    } catch (const Error& e) {
      if (e.number() != errors::kCurrencyNotFound) throw;
      m_errors.add(m_head.currencyCode.isEmpty() ? QStringLiteral("Der Mandant hat keine Währung für den Beleg")
                                                 : QStringLiteral("Währung '%1' ist unbekannt").arg(m_head.currencyCode));
    }
  }
  // A process id of 0 means that store() opens a new process, so there is no row to look for yet.
  if (m_head.processId != 0 &&
      database.count(t.processes, QStringLiteral("Mandant = %1 AND VorID = %2")
                                      .arg(m_mandant->number())
                                      .arg(m_head.processId)) == 0) {
    m_errors.add(QStringLiteral("Vorgang %1 nicht gefunden").arg(m_head.processId));
  }
  // Sales and purchase documents share one column for these two fields (shopOrderIdColumn in
  // store()), which takes the one that belongs to the document's side. A value in the other field
  // would be dropped on storing, so it is refused here.
  if (isPurchase() ? !m_head.webCommerceId.isEmpty() : !m_head.assignee.isEmpty()) {
    m_errors.add(isPurchase() ? QStringLiteral("Einkaufsbelege haben keine WebCommerceID")
                              : QStringLiteral("Verkaufsbelege haben keinen Zessionar"));
  }
  return m_errors.errorCount() == 0;
}

// Runs check, recalculation, payment entries and due dates before store() opens its transaction,
// so a refusal there leaves no rows of the document behind. Failures raised as Error in the last
// two stages become an entry in the list and the answer false; errors raised by check() or
// recalculate() reach the caller.
bool Document::save() {
  requireInitialized();
  m_errors.clear();
  if (auto refusal = enterFaultPoint(FaultPoint::SaveDocument, QStringLiteral("SaveDocument"), true)) {
    reportRefusal(*refusal, m_errors);
    return false;
  }
  // This test has to come before check(), whose requireChangeable would raise for a stored
  // document where save() answers false with an entry.
  if (isStored()) {
    m_errors.add(QStringLiteral("Der Beleg %1 ist bereits gespeichert").arg(m_documentId));
    return false;
  }
  if (!check()) return false;
  // After a passed check the list holds no errors, just entries such as the warning about missing
  // positions. They are put back after a successful recalculation, so the caller still finds them
  // whatever recalculate() does to the list.
  const OLErrorCollection warnings = m_errors;
  if (!recalculate()) return false;
  m_errors = warnings;
  try {
    paymentEntries();
    computeDueDates();
  } catch (const Error& e) {
    m_errors.add(e.description());
    return false;
  }
  // store() fills process id, period, year and currency into the head before its rows are
  // complete. If it fails, the copy brings the old values back. Otherwise a process id that was 0
  // would stay set, and the next check() would look for a process whose insert may not have been
  // committed.
  const DocumentHead unsaved = m_head;
  try {
    store();
  } catch (const Error& e) {
    m_head = unsaved;
    m_documentId = 0;
    m_documentNumber = 0;
    m_errors.add(e.description());
    return false;
  }
  return true;
}

// Writes the document in the order ids, number, process, link, head, positions, payment entries
// and surcharges. Expects a checked and recalculated document, as save() provides, because the
// totals are written as they stand. Raises on failure and leaves it to save() to restore the head.
void Document::store() {
  Mandant& mandant = *m_mandant;
  const DocumentTables& t = tables();
  db::Connection& connection = mandant.database().connection();
  std::optional<db::TransactionGuard> transaction;
  // When the caller already has a transaction open, the rows join it and the caller decides on the
  // commit. A guard is created, and committed below, just when there is none.
  if (!connection.inTransaction()) transaction.emplace(connection);

  // The ids of the head, a new process, the positions and their new process positions, drawn in
  // one write. It comes first, which gives this transaction the database's write lock before the
  // number range is read.
  int newProcessPositions = 0;
  // This condition must match the one under which storePositions takes a new process position. If
  // more were taken there than are counted here, it would use ids that were not drawn.
  for (int i = 1; i <= m_positions.count(); ++i) {
    const DocumentPosition& position = *m_positions.item(i);
    if (position.fields().kind == kArticlePosition && position.processPositionId() == 0) ++newProcessPositions;
  }
  QList<IdRequest> requests{{t.heads, 1}};
  if (m_head.processId == 0) requests.append({t.processes, 1});
  if (newProcessPositions > 0) requests.append({t.processPositions, newProcessPositions});
  if (m_positions.count() > 0) requests.append({t.positions, m_positions.count()});
  const QList<std::int32_t> ids = mandant.nextIds(requests);
  const std::int32_t id = ids.front();
  // ids holds the first id of each requested block, in request order, so these lines must repeat
  // the conditions and the order above. A new process with three positions, two of them articles
  // without a process position, requests blocks of 1, 1, 2 and 3 and reads ids[0] to ids[3]. With
  // an existing process the second block is absent and the later ones move up by one.
  qsizetype drawn = 1;
  const std::int32_t newProcessId = m_head.processId == 0 ? ids[drawn++] : 0;
  const std::int32_t firstProcessPosition = newProcessPositions > 0 ? ids[drawn++] : 0;
  const std::int32_t firstPosition = m_positions.count() > 0 ? ids[drawn++] : 0;
  if (m_head.period == 0) m_head.period = mandant.period(m_head.date);
  if (m_head.documentYear == 0) {
    // A year given with the period takes precedence over the year of the document date. It must be
    // settled before the document number is drawn, which takes the year as an argument.
    m_head.documentYear =
        static_cast<std::int16_t>(m_head.periodYear > 0 ? m_head.periodYear : m_head.date.date().year());
  }
  if (m_head.currencyCode.isEmpty()) fillCurrency(QString());
  const std::int32_t number = drawDocumentNumber(connection, mandant.number(), t, typeCode(), m_head.documentYear);

  const Variant mandantNumber = Variant::fromInt16(mandant.number());
  // A new process takes the document's matchcode when it has none of its own. An existing process
  // keeps its matchcode unless the head names a new one.
  if (m_head.processId == 0) {
    m_head.processId = newProcessId;
    const QString matchcode = m_head.processMatchcode.isEmpty() ? m_head.matchcode : m_head.processMatchcode;
    connection.execute(
        QStringLiteral("INSERT INTO %1 (Mandant, VorID, Empfaenger, Matchcode, GGErfuellt) VALUES (?, ?, ?, ?, 0)")
            .arg(t.processes),
        {mandantNumber, Variant(m_head.processId), storedText(m_head.recipientAccount), storedText(matchcode)});
  } else if (!m_head.processMatchcode.isEmpty()) {
    connection.execute(QStringLiteral("UPDATE %1 SET Matchcode = ? WHERE Mandant = ? AND VorID = ?").arg(t.processes),
                       {Variant(m_head.processMatchcode), mandantNumber, Variant(m_head.processId)});
  }
  connection.execute(QStringLiteral("INSERT INTO %1 (Mandant, BelID, VorID) VALUES (?, ?, ?)").arg(t.processLinks),
                     {mandantNumber, Variant(id), Variant(m_head.processId)});

  // The condition matches no row; the query just supplies the table's columns, so that addNew can
  // build the new row.
  db::Recordset row =
      connection.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE 1 = 2").arg(t.heads), {}, db::LockType::Optimistic);
  row.addNew();
  row[QStringLiteral("Mandant")] = mandantNumber;
  row[QStringLiteral("BelID")] = Variant(id);
  row[QStringLiteral("Belegnummer")] = Variant(number);
  row[QStringLiteral("Belegkennzeichen")] = Variant(typeCode());
  writeHead(row, m_head);
  row[QStringLiteral("Nettobetrag")] = Variant(m_netTotal);
  row[QStringLiteral("Steuerbetrag")] = Variant(m_taxTotal);
  row[QStringLiteral("Bruttobetrag")] = Variant(m_grossTotal);
  row[t.shopOrderIdColumn] = storedText(isPurchase() ? m_head.assignee : m_head.webCommerceId);
  m_userFields.writeTo(row);
  row.update();
  storePositions(id, firstPosition, firstProcessPosition);
  storePaymentEntries(id);
  storeSurcharges(id);

  // Document and positions receive their ids after everything is written. After a failed save the
  // positions therefore still report their old process position id, and a new attempt counts and
  // draws for them again.
  if (transaction) transaction->commit();
  m_documentId = id;
  m_documentNumber = number;
  for (int i = 1; i <= m_positions.count(); ++i) {
    DocumentPosition& position = *m_positions.item(i);
    // storePositions appended one pair per position in document order, so entry i - 1 belongs to
    // position i: first the position id, then the process position id.
    position.setStored(m_storedPositionIds.at(i - 1).first, m_storedPositionIds.at(i - 1).second);
  }
}

// Writes one row per position and opens or updates the process positions behind the article lines.
// The two first ids begin blocks that store() drew large enough; the counters run through them in
// document order. The head's process id must be set already, as new process positions refer to it.
void Document::storePositions(std::int32_t documentId, std::int32_t firstPosition, std::int32_t firstProcessPosition) {
  Mandant& mandant = *m_mandant;
  const DocumentTables& t = tables();
  db::Connection& connection = mandant.database().connection();
  const Variant mandantNumber = Variant::fromInt16(mandant.number());
  const bool delivering = m_type && m_type->deliveringFlag();
  // Emptied before the early return, so pairs from an earlier attempt do not linger for a document
  // without positions.
  m_storedPositionIds.clear();
  if (m_positions.count() == 0) return;
  std::int32_t nextProcessPosition = firstProcessPosition;
  std::int32_t nextPosition = firstPosition;
  // New process positions and the stock rows of all positions go in together at the end; nothing
  // in between reads them.
  db::RowBatch processPositions(connection, t.processPositions,
                                {QStringLiteral("Mandant"), QStringLiteral("VorPosID"), QStringLiteral("VorID"),
                                 QStringLiteral("Artikelnummer"), QStringLiteral("AuspraegungID"),
                                 QStringLiteral("Mengeneinheit"), QStringLiteral("Bestellt"), QStringLiteral("Geliefert"),
                                 QStringLiteral("GGBestellt"), QStringLiteral("GGGeliefert"), QStringLiteral("PosType")});
  stock::StockRows stockRows(connection, mandant.number(), t.documentClass);
  db::Recordset row = connection.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE 1 = 2").arg(t.positions), {},
                                               db::LockType::Optimistic);
  for (int i = 1; i <= m_positions.count(); ++i) {
    const DocumentPosition& position = *m_positions.item(i);
    const PositionFields& f = position.fields();
    // Stays 0 for a title, sum or text line that the document opens, and is stored that way in
    // VorPosID.
    std::int32_t processPosition = position.processPositionId();
    if (f.kind == kArticlePosition) {
      if (processPosition == 0) {
        processPosition = nextProcessPosition++;
        // The GG pair repeats Bestellt and Geliefert under the names the status feedback reads.
        const Variant ordered(f.quantity);
        // A delivering document counts its quantity as delivered at once: 5 pieces give ordered 5
        // and delivered 5, on other documents ordered 5 and delivered 0.
        const Variant delivered(delivering ? f.quantity : Currency());
        processPositions.add({mandantNumber, Variant(processPosition), Variant(m_head.processId),
                              Variant(position.article().articleNumber), Variant(position.article().variantId),
                              storedText(f.unit), ordered, delivered, ordered, delivered,
                              Variant::fromInt16(kArticleProcessLine)});
      } else if (delivering) {
        // The line continues an existing process position, so its quantity is added to what was
        // delivered before and the ordered quantity stays: 2 delivered plus 3 here gives 5. Adding
        // within the statement also lets several lines of one process position sum up.
        connection.execute(QStringLiteral("UPDATE %1 SET Geliefert = Geliefert + ?, GGGeliefert = GGGeliefert + ? "
                                          "WHERE Mandant = ? AND VorPosID = ?")
                               .arg(t.processPositions),
                           {Variant(f.quantity), Variant(f.quantity), mandantNumber, Variant(processPosition)});
      }
    }
    const std::int32_t positionId = nextPosition++;
    row.addNew();
    row[QStringLiteral("Mandant")] = mandantNumber;
    row[QStringLiteral("BelPosID")] = Variant(positionId);
    row[QStringLiteral("BelID")] = Variant(documentId);
    row[QStringLiteral("VorPosID")] = Variant(processPosition);
    // Position holds the place in the document, counted from 1 over all kinds. It is independent
    // of the positionNumber text, which callers can set freely.
    row[QStringLiteral("Position")] = Variant(i);
    position.writeTo(row);
    row.update();
    stockRows.add(positionId, position.stockLocations(), position.m_components);
    m_storedPositionIds.append({positionId, processPosition});
  }
  // Both batches have to be flushed before returning, while store() has yet to commit, so that
  // their rows belong to the same transaction as the head.
  processPositions.flush();
  stockRows.flush();
}

}  // namespace zamo::ol
