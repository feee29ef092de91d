/*
 * Builds up a document in memory: its class and type, recipient, addresses, currency, texts, user
 * fields and its links to earlier documents. Changing calls first pass a guard that refuses an
 * uninitialised or already stored document, and refusals are decided before the head is touched.
 * Choosing an account or address copies database rows into the head, so later changes to those
 * rows do not reach it. Currency and exchange rate depend on the head's period or date, which
 * therefore have to be set before the account.
 */
#include "platform/officeline/document.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/document_tables.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/test_hooks.h"

namespace zamo::ol {
namespace {

// The columns of an address row that a document address takes over, in the order of
// DocumentAddress.
const char* const kAddressColumns = "a.Anrede, a.Name1, a.Name2, a.LieferZusatz, a.LieferStrasse, a.LieferPLZ, "
                                    "a.LieferOrt, a.LieferLand, a.Sprache";

DocumentAddress addressOf(const db::Recordset& row) {
  return DocumentAddress{row.value(QStringLiteral("Anrede")).toText(),
                         row.value(QStringLiteral("Name1")).toText(),
                         row.value(QStringLiteral("Name2")).toText(),
                         row.value(QStringLiteral("LieferZusatz")).toText(),
                         row.value(QStringLiteral("LieferStrasse")).toText(),
                         row.value(QStringLiteral("LieferPLZ")).toText(),
                         row.value(QStringLiteral("LieferOrt")).toText(),
                         row.value(QStringLiteral("LieferLand")).toText()};
}

}  // namespace

Document::Document() = default;
// The positions are shared objects that a caller may still hold. Clearing them in the body
// detaches them while all other members of the document still exist.
Document::~Document() { m_positions.clear(); }

bool Document::isPurchase() const { return m_documentClass == kPurchaseDocument; }

Mandant& Document::mandant() const {
  requireInitialized();
  return *m_mandant;
}

// The pointer is not null here, because initialize() keeps a class only after forClass() has found
// its tables.
const DocumentTables& Document::tables() const {
  requireInitialized();
  return *DocumentTables::forClass(m_documentClass);
}

void Document::requireInitialized() const {
  if (!m_mandant) raise(errors::kNotInitialized, QStringLiteral("Der Beleg ist nicht initialisiert"));
}

// A document id other than 0 marks the document as stored. Only initialize() sets it back to 0, so
// that call is the way to reuse the object.
void Document::requireChangeable() const {
  requireInitialized();
  if (isStored()) {
    raise(errors::kDocumentStored, QStringLiteral("Der Beleg %1 ist bereits gespeichert").arg(m_documentId));
  }
}

bool Document::initialize(std::shared_ptr<Mandant> mandant, int documentClass) {
  m_errors.clear();
  if (!mandant) raise(errors::kInvalidArgument, QStringLiteral("Kein Mandant für den Beleg"));
  if (auto refusal = enterFaultPoint(FaultPoint::InitializeDocument,
                                     QStringLiteral("InitializeDocument(%1)").arg(documentClass), true)) {
    reportRefusal(*refusal, m_errors);
    return false;
  }
  if (!DocumentTables::forClass(documentClass)) {
    m_errors.add(QStringLiteral("Unbekannte Belegklasse %1").arg(documentClass));
    return false;
  }
  // The checks that can refuse lie above this line, so a refused call leaves the previous document
  // in place apart from its error entries.
  m_mandant = std::move(mandant);
  m_documentClass = documentClass;
  m_type.reset();
  m_head = DocumentHead();
  m_userFields.clear();
  m_documentId = 0;
  m_documentNumber = 0;
  m_positions.clear();
  m_paymentEntries.m_items.clear();
  m_paymentEntries.m_condition.clear();
  m_paymentEntries.m_built = false;
  m_surcharges.clear();
  m_discountBases = {};
  m_netTotal = m_taxTotal = m_grossTotal = Currency();
  m_taxLines.clear();
  return true;
}

// The type is looked up into a local first, so an unknown code keeps the former type and date. A
// new date does not refresh an exchange rate already filled; that takes another setAccount() or
// setCurrency().
bool Document::setDocumentType(const QString& code, const QDateTime& date, std::int32_t periodYear) {
  requireChangeable();
  m_errors.clear();
  std::optional<DocumentType> type = DocumentTypeCatalogue().find(*m_mandant, m_documentClass, code);
  if (!type) {
    m_errors.add(QStringLiteral("Belegart '%1' ist unbekannt").arg(code));
    return false;
  }
  m_type = std::move(type);
  if (date.isValid()) m_head.date = date;
  m_head.periodYear = periodYear;
  return true;
}

QString Document::typeCode() const { return m_type ? m_type->code() : QString(); }

// Goes through all rows with this number, because one number can exist for several account kinds.
// If 10000 is both a creditor and a debtor, a sales document skips the creditor row and judges the
// debtor row alone. The wrong kind is reported only when no row of the right kind turns up. The
// caller must have checked that the document is initialised.
QString Document::accountRefusal(const QString& account) const {
  if (account.trimmed().isEmpty()) return QStringLiteral("Kein Konto angegeben");
  db::Recordset rows = m_mandant->database().connection().openRecordset(
      QStringLiteral("SELECT KtoArt, Aktiv FROM KHKKontokorrent WHERE Mandant = ? AND Kto = ?"),
      {Variant::fromInt16(m_mandant->number()), Variant(account)});
  bool otherKind = false;
  for (; !rows.isEOF(); rows.moveNext()) {
    if (rows.value(0).toText().compare(tables().accountKind, Qt::CaseInsensitive) != 0) {
      otherKind = true;
    } else if (!rows.value(1).toBool()) {
      return QStringLiteral("Konto '%1' ist nicht aktiv").arg(account);
    } else {
      return QString();
    }
  }
  if (otherKind) {
    return isPurchase() ? QStringLiteral("Konto '%1' ist kein Kreditorenkonto").arg(account)
                        : QStringLiteral("Konto '%1' ist kein Debitorenkonto").arg(account);
  }
  return QStringLiteral("Konto '%1' nicht gefunden").arg(account);
}

bool Document::setAccount(const QString& account) {
  requireChangeable();
  m_errors.clear();
  if (auto refusal = enterFaultPoint(FaultPoint::SetDocumentAccount, QStringLiteral("SetAccount(%1)").arg(account), true)) {
    reportRefusal(*refusal, m_errors);
    return false;
  }
  // This check also guarantees the row that fillFromAccount() reads without testing for an empty
  // result.
  const QString refusal = accountRefusal(account);
  if (!refusal.isEmpty()) {
    m_errors.add(refusal);
    return false;
  }
  fillFromAccount(account);
  return true;
}

// The outer join keeps an account whose address row is missing; an inner join would return no row
// and lose the account's own fields too.
void Document::fillFromAccount(const QString& account) {
  db::Recordset row = m_mandant->database().connection().openRecordset(
      QStringLiteral("SELECT k.Kto, k.Adresse, k.Besteuerung, k.EULand, k.EUUStID, k.Wkz, k.Preiskennzeichen, "
                     "k.Zahlungskond, k.Preisliste, k.Rabattsatz, k.Versand, k.Lieferbedingung, k.Vertreter, "
                     "k.Kostenstelle, %1 FROM KHKKontokorrent k LEFT OUTER JOIN KHKAdressen a "
                     "ON a.Mandant = k.Mandant AND a.Adresse = k.Adresse "
                     "WHERE k.Mandant = ? AND k.Kto = ? AND k.KtoArt = ?")
          .arg(QString::fromLatin1(kAddressColumns)),
      {Variant::fromInt16(m_mandant->number()), Variant(account), Variant(tables().accountKind)});
  DocumentHead& h = m_head;
  h.prospect = false;
  h.recipientAccount = row.value(QStringLiteral("Kto")).toText();
  h.addressNumber = row.value(QStringLiteral("Adresse")).toInt32();
  // Contacts are reset so that those of an earlier recipient do not stay with the new account.
  h.contact = 0;
  h.mainAddress = addressOf(row);
  h.deliveryAddressNumber = h.addressNumber;
  h.deliveryContact = 0;
  h.deliveryAddress = h.mainAddress;
  h.taxation = row.value(QStringLiteral("Besteuerung")).toInt16();
  h.euCountry = row.value(QStringLiteral("EULand")).toText();
  h.euVatId = row.value(QStringLiteral("EUUStID")).toText();
  h.pricesIncludeTax = row.value(QStringLiteral("Preiskennzeichen")).toBool();
  h.paymentCondition = row.value(QStringLiteral("Zahlungskond")).toText();
  h.priceList = row.value(QStringLiteral("Preisliste")).toInt32();
  h.customerDiscount = row.value(QStringLiteral("Rabattsatz")).toCurrency();
  h.carrier = row.value(QStringLiteral("Versand")).toText();
  h.deliveryCondition = row.value(QStringLiteral("Lieferbedingung")).toText();
  h.representative = row.value(QStringLiteral("Vertreter")).toText();
  h.language = row.value(QStringLiteral("Sprache")).toText();
  h.costCentre = row.value(QStringLiteral("Kostenstelle")).toText();
  fillCurrency(row.value(QStringLiteral("Wkz")).toText());
}

// A period set in the head wins over the one derived from the date. The result is 0 when the head
// has neither, which fillCurrency() takes as no period known yet.
std::int32_t Document::effectivePeriod() const {
  if (m_head.period != 0) return m_head.period;
  return m_head.date.isValid() ? m_mandant->period(m_head.date) : 0;
}

CurrencyObject Document::currency() const {
  requireInitialized();
  // The own currency is not cached, because it depends on the period, and callers can change that
  // through head() without touching the code.
  if (m_head.currencyCode.isEmpty()) return m_mandant->currency(effectivePeriod());
  // Every line and every total asks for it; the code changes only when the head is filled.
  if (!m_currency || m_currency->code().compare(m_head.currencyCode, Qt::CaseInsensitive) != 0) {
    m_currency = m_mandant->currencyByCode(m_head.currencyCode);
  }
  return *m_currency;
}

// The guard sits here because fillCurrency() has none; its other callers have already passed it.
void Document::setCurrency(const QString& code) {
  requireChangeable();
  fillCurrency(code);
}

// With EUR as own currency, an empty code gives EUR at 1.0, and USD with a newest stored rate of
// 1.25 gives USD at 1.25. A foreign currency without a stored rate keeps 1.0, so a rate of 1 does
// not prove that the currency is the own one.
void Document::fillCurrency(const QString& code) {
  const std::int32_t period = effectivePeriod();
  QString own;
  if (period != 0) {
    try {
      own = m_mandant->currency(period).code();
    } catch (const Error& e) {
      // A period without an own currency is tolerated and leaves the own code empty; other errors,
      // such as a failing database, go on to the caller.
      if (e.number() != errors::kCurrencyNotFound) throw;
    }
  }
  m_head.currencyCode = code.isEmpty() ? own : code;
  m_head.exchangeRate = 1.0;
  // Without a known own currency there is nothing a stored rate could relate to, so the rate stays
  // 1.
  if (own.isEmpty() || m_head.currencyCode.compare(own, Qt::CaseInsensitive) == 0) return;
  const double rate = storedExchangeRate(*m_mandant, m_head.currencyCode, period);
  if (rate > 0) m_head.exchangeRate = rate;
}

// Works from head().addressNumber, which must be set before the call. It does not switch prospect
// mode on and leaves the recipient account alone.
bool Document::takeOverAddress() {
  requireChangeable();
  m_errors.clear();
  db::Recordset row = m_mandant->database().connection().openRecordset(
      QStringLiteral("SELECT %1 FROM KHKAdressen a WHERE a.Mandant = ? AND a.Adresse = ?")
          .arg(QString::fromLatin1(kAddressColumns)),
      {Variant::fromInt16(m_mandant->number()), Variant(m_head.addressNumber)});
  if (m_head.addressNumber < 1 || row.isEOF()) {
    m_errors.add(QStringLiteral("Adresse %1 nicht gefunden").arg(m_head.addressNumber));
    return false;
  }
  m_head.mainAddress = addressOf(row);
  m_head.deliveryAddressNumber = m_head.addressNumber;
  m_head.deliveryAddress = m_head.mainAddress;
  m_head.language = row.value(QStringLiteral("Sprache")).toText();
  // A currency chosen earlier is kept; only an empty one is filled with the own currency of the
  // period.
  if (m_head.currencyCode.isEmpty()) fillCurrency(QString());
  return true;
}

bool Document::setProspectAccount(const QString& account) {
  requireChangeable();
  m_head.prospectAccount = account;
  return true;
}

// The type's texts replace what the head holds, so texts of the caller's own have to be set after
// this call.
void Document::applyAutoTexts() {
  requireChangeable();
  if (!m_type) return;
  if (!m_type->headText().isEmpty()) m_head.headText = m_type->headText();
  if (!m_type->footText().isEmpty()) m_head.footText = m_type->footText();
}

void Document::setUserField(const QString& name, const Variant& value) {
  requireChangeable();
  m_userFields.set(m_mandant->database().connection(), tables().userFieldClass, name, value);
}

Variant Document::userField(const QString& name) const { return m_userFields.value(name); }

bool Document::linkToProcess(std::int32_t sourceDocumentId, const QString& /*typeCode*/, const QDateTime& /*date*/,
                             std::int32_t year, int /*mode*/, bool takeOverPositions) {
  requireChangeable();
  m_errors.clear();
  if (auto refusal = enterFaultPoint(FaultPoint::LinkToProcess,
                                     QStringLiteral("LinkToProcess(%1, %2)").arg(sourceDocumentId).arg(year), true)) {
    reportRefusal(*refusal, m_errors);
    return false;
  }
  // If the source is linked to several processes, the one with the highest id is joined.
  db::Recordset link = m_mandant->database().connection().openRecordset(
      QStringLiteral("SELECT TOP 1 VorID FROM %1 WHERE Mandant = ? AND BelID = ? ORDER BY VorID DESC")
          .arg(tables().processLinks),
      {Variant::fromInt16(m_mandant->number()), Variant(sourceDocumentId)});
  // Only the link table is asked, so a source that is not stored and one without a process get the
  // same refusal.
  if (link.isEOF()) {
    m_errors.add(QStringLiteral("Beleg %1 gehört zu keinem Vorgang").arg(sourceDocumentId));
    return false;
  }
  m_head.processId = link.value(0).toInt32();
  if (takeOverPositions) appendSourcePositions(sourceDocumentId);
  return true;
}

// The order by Position matters beyond display: a delivery note names its quantities by 1-based
// position, so another order would put them on the wrong lines. The open row set is handed to each
// new position, which must take over the current row before the loop moves on.
void Document::appendSourcePositions(std::int32_t sourceDocumentId) {
  db::Recordset rows = m_mandant->database().connection().openRecordset(
      QStringLiteral("SELECT * FROM %1 WHERE Mandant = ? AND BelID = ? ORDER BY Position").arg(tables().positions),
      {Variant::fromInt16(m_mandant->number()), Variant(sourceDocumentId)});
  for (; !rows.isEOF(); rows.moveNext()) {
    auto position = std::make_shared<DocumentPosition>();
    position->takeOver(*this, rows);
    m_positions.add(position);
  }
}

// Looks only in the head table of the document's own class, so a sales document cannot be
// connected to a purchase document. It records the predecessor alone; the process and the
// positions come from linkToProcess().
bool Document::connectToDocument(std::int32_t sourceDocumentId, int /*mode*/) {
  requireChangeable();
  m_errors.clear();
  const std::int32_t found = m_mandant->database().count(
      tables().heads, QStringLiteral("Mandant = %1 AND BelID = %2").arg(m_mandant->number()).arg(sourceDocumentId));
  if (found == 0) {
    m_errors.add(QStringLiteral("Beleg %1 nicht gefunden").arg(sourceDocumentId));
    return false;
  }
  m_head.predecessorDocument = sourceDocumentId;
  return true;
}

}  // namespace zamo::ol
