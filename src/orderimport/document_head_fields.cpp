/*
 * Carries the head-level elements of the current order onto a document's head. Apart from the
 * exchange rate, a field changes only when its element is given, so defaults already on the head
 * survive. Codes that refer to master data are checked first, and an unknown one is usually
 * skipped with a warning, though analysis flags and representatives can be created instead. The
 * setters share the document rather than passing values: contacts and the sales memo need the
 * address number, and the currency needs the period, so both must be on the head beforehand.
 */
#include "orderimport/document_head_fields.h"

#include <functional>

#include "erp/accounting_lookups.h"
#include "erp/master_data_lookups.h"
#include "foundation/convert_helper.h"
#include "foundation/date_helper.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "orderimport/order_elements.h"
#include "orderimport/position_support.h"
#include "partners/partner_support.h"
#include "partners/representatives.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document.h"
#include "platform/officeline/mandant.h"

namespace zamo {
namespace {

// Group types of KHKGruppen that head fields name.
constexpr std::int32_t kLanguageGroup = 2;
constexpr std::int32_t kAnalysisFlagGroup = 52;
constexpr std::int32_t kJournalGroup = 10000;
constexpr std::int32_t kCarrierGroup = 40008;
constexpr std::int32_t kDeliveryConditionGroup = 40011;

// Applied to the analysis flag and journal codes before their existence check; the codes that go
// through setGroupCode are checked and stored uncut.
constexpr int kGroupCodeWidth = 10;
// Reference widths for sales documents; purchase documents have their own, wider limits below.
constexpr int kReferenceWidth = 20;
constexpr int kPurchaseReferenceTextWidth = 80;
constexpr int kPurchaseReferenceNumberWidth = 50;
constexpr int kProcessMatchcodeWidth = 50;

const QString kContentPlaceholder = QStringLiteral("$CONTENT$");

// Writes a trace line through the extended log, in contrast to the warnings, which go through
// WriteLog.
void step(const QString& line) { WriteLogExtended(gsLogFile, line); }

bool given(const QString& value) { return positions::isGiven(value); }

// Shared warning for a code without a master record. The value is raw order text, so it is masked
// before it reaches the log.
void skipped(const QString& what, const QString& value) {
  WriteLog(gsLogFile,
           QStringLiteral("WARNUNG: ") + what + QStringLiteral(" '") + maskPaymentData(value) +
               QStringLiteral("' nicht gefunden, Angabe wurde übersprungen"),
           true);
}

// A group code element: set into `target` when the group exists, else skipped with the warning.
void setGroupCode(const QString& element, std::int32_t type, bool shared, const QString& what, QString& target) {
  const QString value = orderValue(element);
  if (!given(value)) return;
  if (gbGroupExists(value, type, shared)) {
    target = value;
  } else {
    skipped(what, value);
  }
}

// A text element with every LF written as CR LF; "$CONTENT$" stands for the default, which is
// read only when the placeholder is there.
void setText(const QString& element, QString& target, const std::function<QString()>& defaultText,
             const QString& defaultStepLine) {
  const QString value = orderValue(element);
  if (!given(value)) return;
  // The search is case-sensitive: "$content$" is not recognised and stays in the text as written.
  if (!value.contains(kContentPlaceholder)) {
    target = positions::withCrLf(value);
    return;
  }
  // The default goes in before the line ends are converted, so its own line feeds are converted as
  // well. With a default of "B", the element "A $CONTENT$" gives "A B".
  target = positions::withCrLf(oConvertHelper.replace(value, kContentPlaceholder, defaultText()));
  step(defaultStepLine);
}

// The contact of the document's address with the number the element gives; 0 when there is none.
std::int32_t contactOfAddress(const QString& element, std::int32_t address) {
  // Converted to a number first, so the condition below is built from integers and not from order
  // text.
  const std::int32_t number = oConvertHelper.toLong(Variant(orderValue(element)));
  return positions::mandantLookup(QStringLiteral("Nummer"), QStringLiteral("KHKAnsprechpartner"),
                                  QStringLiteral("Adresse=%1 AND Nummer=%2").arg(address).arg(number))
      .toInt32();
}

// Unlike the other group codes, an unknown analysis flag can be created, provided the order also
// gives a description. Without one, or when creation fails, the field stays as it was and no line
// is written here.
void setAnalysisFlag(ol::DocumentHead& head) {
  const QString value = orderValue(QStringLiteral("AnalysisFlag"));
  if (!given(value)) return;
  const QString code = cutText(value, kGroupCodeWidth);
  if (gbGroupExists(code, kAnalysisFlagGroup, false)) {
    head.analysisFlag = code;
    step(QStringLiteral("Auswertungskennzeichen gesetzt: ") + head.analysisFlag);
    return;
  }
  const QString description = orderValue(QStringLiteral("AnalysisFlagDescription"));
  // The order of the two tests matters: creation is attempted only once a description is known to
  // be there.
  if (!given(description) || !gbCreateGroup(code, description, kAnalysisFlagGroup)) return;
  WriteLog(gsLogFile, QStringLiteral("Neues Auswertungskennzeichen Kontokorrent wurde angelegt: ") + code, true);
  head.analysisFlag = code;
}

// The journal is checked as a group code but stored on the head as an integer.
void setJournal(ol::DocumentHead& head) {
  const QString value = orderValue(QStringLiteral("Journal"));
  if (!given(value)) return;
  if (!gbGroupExists(cutText(value, kGroupCodeWidth), kJournalGroup, false)) {
    skipped(QStringLiteral("Buchungskreis/Journal"), value);
    return;
  }
  head.journal = oConvertHelper.toInt(Variant(value));
  step(QStringLiteral("Buchungskreis/Journal gesetzt: ") + QString::number(head.journal));
}

}  // namespace

// Settles the currency first and the rate second, because the rate depends on the final currency.
// With orderRate false the order's ExchangeRate is ignored and the stored rate applies.
void SetBelegCurrency(ol::Document& document, bool orderRate) {
  ol::DocumentHead& head = document.head();
  const QString currency = orderValue(QStringLiteral("Currency"));
  if (given(currency) && currency != head.currencyCode) document.setCurrency(currency);
  // The own currency is taken for the document's period, so the period must be set before this
  // call.
  const QString own = document.mandant().currency(head.period).code();
  // A document in the own currency needs no rate; the one on the head is left alone, even if the
  // order gives an ExchangeRate.
  if (head.currencyCode.compare(own, Qt::CaseInsensitive) == 0) return;
  const QString rateText = orderValue(QStringLiteral("ExchangeRate"));
  if (orderRate && given(rateText)) {
    const Currency rate = oConvertHelper.toCurrency(Variant(rateText));
    // Only a positive rate is accepted. An ExchangeRate of 0 or below falls through to the stored
    // rate, so it can't end up on the document.
    if (rate > Currency()) {
      head.exchangeRate = rate.toDouble();
      return;
    }
  }
  head.exchangeRate = gnCurrencyRate(head.currencyCode, head.period);
}

void SetBelegPriceMode(ol::Document& document) {
  const QString value = orderValue(QStringLiteral("BelPriceIsGross"));
  // Any number other than 0 switches to gross prices, so 1 and 2 act alike; 0 switches to net, and
  // a missing element keeps the current mode.
  if (given(value)) document.head().pricesIncludeTax = oConvertHelper.toInt(Variant(value)) != 0;
}

void SetBelegShipping(ol::Document& document) {
  ol::DocumentHead& head = document.head();
  setGroupCode(QStringLiteral("CarrierCode"), kCarrierGroup, false, QStringLiteral("Versandart"), head.carrier);
  setGroupCode(QStringLiteral("DeliveryCode"), kDeliveryConditionGroup, false, QStringLiteral("Lieferbedingung"),
               head.deliveryCondition);
  const QString date = orderValue(QStringLiteral("DeliveryDate"));
  // Text that is no date is passed over without a warning, leaving the date and its key as they
  // were.
  if (given(date) && oDateHelper.isDate(Variant(date))) {
    head.deliveryDate = oDateHelper.toDate(Variant(date));
    // The key is derived from the date just stored; the two must be changed together or they
    // contradict each other.
    head.deliveryDateKey = oDateHelper.deliveryDateKey(head.deliveryDate);
  }
  // The language is the one group looked up with the shared flag set.
  setGroupCode(QStringLiteral("Language"), kLanguageGroup, true, QStringLiteral("Belegsprache"), head.language);
}

void SetBelegCostCentres(ol::Document& document) {
  ol::DocumentHead& head = document.head();
  // The table holds references to the head's fields, so assigning to a target writes straight into
  // the document. It must not outlive the head.
  const struct {
    const char* element;
    QString& target;
    QString stepLine;
    QString what;
  } fields[] = {
      {"CostCentre", head.costCentre, QStringLiteral("Kostenstelle gesetzt: "), QStringLiteral("Beleg-Kostenstelle")},
      {"CostObjective", head.costObjective, QStringLiteral("Kostenträger gesetzt: "),
       QStringLiteral("Beleg-Kostenträger")},
  };
  for (const auto& field : fields) {
    const QString value = orderValue(QString::fromLatin1(field.element));
    if (!given(value)) continue;
    if (gbCostCentreExists(value)) {
      field.target = value;
      step(field.stepLine + field.target);
    } else {
      skipped(field.what, value);
    }
  }
}

void SetBelegPayCond(ol::Document& document) {
  const QString value = orderValue(QStringLiteral("BelOLPayCond"));
  if (!given(value)) return;
  if (gbPayCondExists(value)) {
    document.head().paymentCondition = value;
  } else {
    skipped(QStringLiteral("Zahlungskondition"), value);
  }
}

// All three contacts are looked up under the document's one address number, including those for
// delivery and invoice. A number that exists only under another address is therefore not found.
void SetVKBelegContacts(ol::Document& document) {
  ol::DocumentHead& head = document.head();
  const struct {
    const char* element;
    std::int32_t& target;
  } contacts[] = {{"AspID", head.contact}, {"DAAspID", head.deliveryContact}, {"ReAspID", head.invoiceContact}};
  for (const auto& contact : contacts) {
    const QString element = QString::fromLatin1(contact.element);
    if (!orderElementGiven(element)) continue;
    const std::int32_t number = contactOfAddress(element, head.addressNumber);
    // A result of 0 means no such contact; the contact already on the head is kept, without a
    // warning.
    if (number > 0) contact.target = number;
  }
}

void SetVKBelegProcessMatchcode(ol::Document& document) {
  const QString value = orderValue(QStringLiteral("ProcessMatchcode"));
  if (given(value)) document.head().processMatchcode = value.left(kProcessMatchcodeWidth);
}

// Sets the deviating recipient in two stages: the account once it is known to exist, then its
// address. If the account has no address number or the address row is missing, the recipient stays
// set and the invoice address keeps its earlier content.
void SetVKBelegInvoiceRecipient(ol::Document& document) {
  const QString account = orderValue(QStringLiteral("InvoiceDebNo"));
  if (!given(account)) return;
  if (!gbDebitorExists(account)) {
    WriteLog(gsLogFile,
             QStringLiteral("WARNUNG: Abw. Rechnungsempfänger '") + maskPaymentData(account) +
                 QStringLiteral("' nicht gefunden, Angabe wurde übersprungen"),
             true);
    return;
  }
  ol::DocumentHead& head = document.head();
  head.invoiceRecipient = account;
  const std::int32_t address =
      positions::mandantLookup(QStringLiteral("Adresse"), QStringLiteral("KHKKontokorrent"),
                               QStringLiteral("Kto=") + oConvertHelper.sqlText(account))
          .toInt32();
  if (address <= 0) return;
  db::Recordset row = document.mandant().database().openRecordset(
      QStringLiteral("SELECT Anrede, Name1, Name2, LieferZusatz, LieferStrasse, LieferPLZ, LieferOrt, LieferLand "
                     "FROM KHKAdressen WHERE Mandant = ? AND Adresse = ?"),
      {Variant::fromInt16(document.mandant().number()), Variant(address)}, ol::kOpenStatic, ol::kLockReadOnly);
  if (row.isEOF()) return;
  ol::DocumentAddress& to = head.invoiceAddress;
  // Columns are read by position, so these indexes must follow the SELECT list above. Street,
  // postcode, city and country come from the Liefer columns, and LieferZusatz fills the third name
  // line.
  to.title = row.value(0).toText();
  to.name1 = row.value(1).toText();
  to.name2 = row.value(2).toText();
  to.name3 = row.value(3).toText();
  to.street = row.value(4).toText();
  to.zipCode = row.value(5).toText();
  to.city = row.value(6).toText();
  to.country = row.value(7).toText();
}

void SetVKBelegTexts(ol::Document& document) {
  ol::DocumentHead& head = document.head();
  const QString refText = orderValue(QStringLiteral("RefText"));
  if (given(refText)) head.referenceText = cutText(refText, kReferenceWidth);
  const QString refNo = orderValue(QStringLiteral("RefNo"));
  if (given(refNo)) head.referenceNumber = cutText(refNo, kReferenceWidth);

  // These are the texts on the head at entry, and they replace the placeholder, so the defaults
  // must be loaded before this call. A second call would nest: "A $CONTENT$" over "B" gives "A B",
  // then "A A B".
  const QString typeHeadText = head.headText;
  const QString typeFootText = head.footText;
  setText(QStringLiteral("HeaderText"), head.headText, [&] { return typeHeadText; },
          QStringLiteral("Default Beleg-Kopftext bleibt erhalten (Parameter $CONTENT$)"));
  setText(QStringLiteral("FooterText"), head.footText, [&] { return typeFootText; },
          QStringLiteral("Default Beleg-Fusstext bleibt erhalten (Parameter $CONTENT$)"));
  setText(
      QStringLiteral("OrderMemo"), head.memo,
      [&] {
        // This query runs only if the memo contains the placeholder, as setText calls the function
        // at that point alone.
        return positions::mandantLookup(QStringLiteral("Memo"), QStringLiteral("KHKAdressen"),
                                        QStringLiteral("Adresse=%1").arg(head.addressNumber))
            .toText();
      },
      QStringLiteral("Belegmemo aus Kundenstamm eingesetzt (Parameter $CONTENT$)"));
}

void SetVKBelegFormVariant(ol::Document& document) {
  const QString value = orderValue(QStringLiteral("FormVariant"));
  if (given(value)) document.head().formVariant = value;
}

// Tries the cheapest match first: an existing number, then the matchcode, then a new
// representative. A matchcode hit outranks the number the order asked for: if 12 is unknown and
// the matchcode belongs to 7, the document gets 7.
void SetVKBelegRepresentative(ol::Document& document) {
  const QString representative = orderValue(QStringLiteral("Representative"));
  const QString matchcode = orderValue(QStringLiteral("RepMatchcode"));
  QString number;
  if (given(representative)) {
    if (gbRepExists(representative)) {
      document.head().representative = representative;
      return;
    }
    // Creation needs a matchcode, so an unknown number without one ends here and the head keeps
    // its representative.
    if (!given(matchcode)) {
      WriteLog(gsLogFile,
               QStringLiteral("WARNUNG: Vertreter '") + maskPaymentData(representative) +
                   QStringLiteral("' nicht gefunden, Anlage nicht möglich ohne Vertreter-Matchcode, Angabe wurde "
                                  "übersprungen"),
               true);
      return;
    }
    number = gsRepNoByMatchcode(matchcode);
    if (number.isEmpty()) {
      QString wanted = representative;
      number = gsCreateRepresentative(wanted);
    }
  } else if (given(matchcode)) {
    number = gsRepNoByMatchcode(matchcode);
    if (number.isEmpty()) {
      // No number was requested, so an empty one is handed over and the returned number is the one
      // used.
      QString next;
      number = gsCreateRepresentative(next);
    }
  } else {
    return;
  }
  // Reached with an empty number only after both the matchcode search and the creation came back
  // empty.
  if (number.isEmpty()) {
    WriteLog(gsLogFile,
             QStringLiteral("WARNUNG: Vertreter-Neuanlage '") + maskPaymentData(matchcode) +
                 QStringLiteral("' fehlgeschlagen, Angabe wurde übersprungen"),
             true);
    return;
  }
  document.head().representative = number;
}

void SetVKBelegBookingFields(ol::Document& document) {
  ol::DocumentHead& head = document.head();
  setAnalysisFlag(head);
  SetBelegCostCentres(document);
  setJournal(head);
  // The two Intra values are stored as given; no existence check takes place here.
  const QString businessType = orderValue(QStringLiteral("IntraBusinessType"));
  if (given(businessType)) head.intraBusinessType = businessType;
  const QString trafficType = orderValue(QStringLiteral("IntraTrafficType"));
  if (given(trafficType)) head.intraTrafficType = trafficType;
}

// Purchase counterpart of the sales texts. The placeholder is not expanded here, so "$CONTENT$"
// would stay in the text literally, and head and foot texts replace what was there.
void SetEKBelegTexts(ol::Document& document) {
  ol::DocumentHead& head = document.head();
  const QString mail = orderValue(QStringLiteral("EMail"));
  // This replaces any memo on the head, so it must come before the order memo, which is appended.
  if (given(mail)) head.memo = QStringLiteral("E-Mail: ") + mail;
  const QString memo = orderValue(QStringLiteral("OrderMemo"));
  if (given(memo)) {
    const QString text = positions::withCrLf(memo);
    // With both elements given, the memo is the mail line, a line break and the order text.
    // Without EMail, the order text is appended to whatever memo the head already holds.
    head.memo = head.memo.isEmpty() ? text : head.memo + QStringLiteral("\r\n") + text;
  }

  const QString refText = orderValue(QStringLiteral("RefText"));
  if (given(refText)) head.referenceText = cutText(refText, kPurchaseReferenceTextWidth);
  const QString refNo = orderValue(QStringLiteral("RefNo"));
  if (given(refNo)) head.referenceNumber = cutText(refNo, kPurchaseReferenceNumberWidth);
  const QString headText = orderValue(QStringLiteral("HeaderText"));
  if (given(headText)) head.headText = positions::withCrLf(headText);
  const QString footText = orderValue(QStringLiteral("FooterText"));
  if (given(footText)) head.footText = positions::withCrLf(footText);
}

}  // namespace zamo
