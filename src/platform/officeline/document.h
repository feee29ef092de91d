#pragma once

#include <QDateTime>
#include <QList>
#include <array>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/officeline/currency_object.h"
#include "platform/officeline/document_head.h"
#include "platform/officeline/document_positions.h"
#include "platform/officeline/document_type.h"
#include "platform/officeline/error_collection.h"
#include "platform/officeline/payment_entries.h"
#include "platform/officeline/surcharges.h"
#include "platform/officeline/user_field_values.h"
#include "platform/values/variant.h"

namespace zamo::ol {

class Mandant;
struct DocumentTables;

// The ERP's document object: one sales (class 4000) or purchase (class 4100) document, built in
// memory and stored in one transaction by save(). Its life:
//
//   Document doc;  doc.initialize(mandant, kSalesDocument);
//   doc.setDocumentType(code, date, periodYear);  doc.head().period = ...; doc.head().user = ...;
//   doc.setAccount("10000")  (or prospect mode: setProspectMode, head().addressNumber,
//                             takeOverAddress, setProspectAccount, head().recipientAccount)
//   doc.head()... ; doc.applyAutoTexts(); doc.setUserField(...); process links ...
//   positions (DocumentPosition: attach, initialize, bSetArtikel, fields(), then
//   doc.positions().append(position));  doc.recalculate();
//   payment entries (doc.paymentEntries().item(i)..., doc.takeOverPaymentEntries(true, true));
//   surcharges (Surcharge: initialize(doc), fields(), then doc.surcharges().add(surcharge));
//   doc.check();  doc.park() or not;  doc.save();
//   doc.documentId(), documentNumber(), documentYear(), typeCode(), recipientAccount()
//
// Operations that the ERP lets refuse answer false and leave their reasons in errors(), which
// each of them empties first; the document is then unchanged. Calls on a document that is not
// initialised, and failures outside the operation's own checks, raise zamo::Error. Nothing
// reaches the database before save(); a document that save() stored is read-only afterwards.
//
// The document keeps the Mandant object alive. Not copyable; the order import holds it by
// shared pointer (oBeleg).
class Document {
 public:
  Document();
  // Detaches the positions it holds.
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Makes the document an empty document of the class for the Mandant. False for a class other
  // than 4000 and 4100 (and when a test hook refuses). A second call starts anew.
  bool initialize(std::shared_ptr<Mandant> mandant, int documentClass);
  bool isInitialized() const { return m_mandant != nullptr; }
  int documentClass() const { return m_documentClass; }
  bool isPurchase() const;
  Mandant& mandant() const;

  // Sets the document type by its code (letter case ignored), with the document date (kept as it
  // is when invalid) and the period year. False for a code the catalogue does not know for the
  // class.
  bool setDocumentType(const QString& code, const QDateTime& date, std::int32_t periodYear);
  // The type's code as the catalogue spells it; empty before a type is set.
  QString typeCode() const;
  // The type object; none before a type is set.
  const std::optional<DocumentType>& documentType() const { return m_type; }

  // Makes an account the document's recipient. Refused (false, document unchanged) when the
  // Mandant has no account of that number, when it is of the wrong kind (a creditor on a sales
  // document, a debtor on a purchase document) or inactive. Otherwise fills from the account row
  // and its address row: recipient account, address number, main address, the delivery address
  // as a copy of it (with the same address number), taxation with EU country and VAT id,
  // currency (the Mandant's own of the document period when the account names none; then the
  // exchange rate of the period), gross-price flag, payment condition, price list, discount rate,
  // carrier, delivery condition, representative, language and cost centre. Leaves prospect mode.
  bool setAccount(const QString& account);

  // Prospect mode: the document is made for an address (head().addressNumber) instead of an
  // account.
  void setProspectMode(bool prospect) { m_head.prospect = prospect; }
  bool isProspect() const { return m_head.prospect; }
  // Takes the address head().addressNumber over: main address, the delivery address as a copy,
  // language, and the Mandant's currency when the document has none. False when the number is
  // below 1 or names no address of the Mandant.
  bool takeOverAddress();
  // The account a prospect document is booked on (the Mandant's prospect-account setting, as
  // text); stored as given. Always true.
  bool setProspectAccount(const QString& account);

  // Puts the document type's automatic head and foot texts into the head (a text the type does
  // not have leaves the head's as it is). Nothing before a type is set.
  void applyAutoTexts();

  // A user-defined field of the head by name: one that USysClassFields registers for the class
  // "VKBeleg" (sales) or "EKBeleg" (purchase); another name raises errors::kUnknownUserField. The
  // value is converted by the field's type (1 Boolean as -1/0, 3 Integer, 4 Long, 5 Currency,
  // 8 Date, 10 Text; other types as given), which raises what the conversion raises. Saved into
  // the head column of that name.
  void setUserField(const QString& name, const Variant& value);
  // The value set for a user field; Empty when none was set.
  Variant userField(const QString& name) const;

  // Process links. linkToProcess makes the document join the process of a stored document of its
  // class (sourceDocumentId) and, with takeOverPositions, appends copies of that document's
  // positions, which keep their process positions; the type code, date, year and mode are the
  // ERP's further arguments and change nothing here (the test hooks' journal notes the call as
  // "LinkToProcess(<source id>, <year>)"). False (with an entry, nothing changed) when
  // that document is not stored or belongs to no process. connectToDocument records the document
  // a follow-up document is made from; false when it is not stored.
  bool linkToProcess(std::int32_t sourceDocumentId, const QString& typeCode, const QDateTime& date, std::int32_t year,
                     int mode, bool takeOverPositions);
  bool connectToDocument(std::int32_t sourceDocumentId, int mode);

  // The plain head fields (document_head.h).
  DocumentHead& head() { return m_head; }
  const DocumentHead& head() const { return m_head; }

  // The positions, in document order.
  DocumentPositions& positions() { return m_positions; }
  const DocumentPositions& positions() const { return m_positions; }

  // The payment entries. Whenever head().paymentCondition differs from the condition they were
  // last built for, they are built anew (entries changed or added before are dropped, as the ERP
  // resets them when the condition changes): one flagged entry with the condition's code, its net
  // and discount days as day texts ("1;" and the days) and its discount percentage, the value date
  // left open; no entry for an empty condition or one that KHKZahlungskonditionen does not hold.
  // Failures of the database raise zamo::Error.
  PaymentEntries& paymentEntries();
  // Takes changed payment entries over: checks the day texts of every entry and computes the due
  // dates of the flagged ones (net and discount days after the value date, or after the document
  // date where the entry has none; no discount due date without discount days). A day text of
  // another form than "<kind>;<days>" raises errors::kInvalidArgument, naming it, and changes
  // nothing. The two flags are the ERP's further arguments and change nothing here. A test hook
  // can make it raise (FaultPoint::TakeOverPaymentEntries).
  void takeOverPaymentEntries(bool flag1, bool flag2);

  // The surcharge lines (shipping costs, further charges).
  DocumentSurcharges& surcharges() { return m_surcharges; }
  const DocumentSurcharges& surcharges() const { return m_surcharges; }

  // Sets the document's currency code (the Mandant's own of the document period for an empty
  // code) and with it the exchange rate: 1 for the Mandant's own currency, else the newest rate
  // stored for the currency up to the document period (1 when there is none), as setting the
  // account does. An unknown code is kept as given; check() refuses it.
  void setCurrency(const QString& code);

  // The document's currency: that of its currency code, else the Mandant's own of the document
  // period. Raises errors::kCurrencyNotFound when there is neither.
  CurrencyObject currency() const;

  // Recalculates the document, as save() does before it stores: every position's line; the group
  // sums; the three document discounts, each on what the ones before it left (a percentage gives
  // its amount, rounded to the currency's amount decimals; an amount is taken as set); the taxes
  // per tax code, after the discounts were shared among the tax codes in proportion to their
  // lines and each surcharge line's amount (in the document's price mode; surcharges take no
  // discount) was added to the sum of its tax code: on a net document tax on the net sum, on a
  // gross document the tax contained in the gross sum, each rounded to the amount decimals; and
  // the totals. The flag is the ERP's and changes nothing. False (with an entry) for a position
  // or surcharge whose tax code has no rate, and when a test hook refuses; the totals of the last
  // recalculation stay then.
  bool recalculate(bool flag = true);
  // The base discount n (1 to 3) applied to, as of the last recalculation; 0 for another n.
  Currency discountBase(int n) const;
  Currency netTotal() const { return m_netTotal; }
  Currency taxTotal() const { return m_taxTotal; }
  Currency grossTotal() const { return m_grossTotal; }
  // The taxes of the last recalculation, one line per tax code of the article positions and
  // surcharges, by code.
  struct TaxLine {
    std::int16_t code = 0;
    double rate = 0;
    Currency net;
    Currency tax;
    Currency gross;
  };
  const QList<TaxLine>& taxLines() const { return m_taxLines; }

  // Checks whether the document can be stored; false with its reasons in errors(), warnings
  // included (a warning alone does not refuse). Refused: no type, no date, no recipient (an
  // account that setAccount would refuse, or a prospect whose address is missing), an unknown
  // currency, a process that does not exist, a shop order id column of the other class, an
  // article position without article. A document without positions gets a warning.
  bool check();
  // Marks the document parked (state 1); save() stores it.
  void park() { m_head.state = 1; }
  // Checks, recalculates and stores the document in one transaction: a new document id (BelID)
  // from the id counter, the number from the number range of its type and year, the process (a
  // new one with its row, or the linked one), the link row, the head row with its totals and user
  // fields, the positions with theirs, and the process positions: a new one for each article line
  // the document opens (ordered: its quantity; delivered: the same on a delivering type, else 0),
  // and on a delivering type the delivered quantity of a taken-over line raised by its quantity;
  // the payment entries with their due dates (as takeOverPaymentEntries computes them; a day text
  // it refuses refuses the save) and the surcharge lines, each with the document's id. Parked
  // documents are stored alike. False when the check refuses, when the document was stored
  // before, or when the database fails (an entry with the database's text); then nothing of it
  // is stored. A call inside a transaction the caller opened joins it.
  bool save();
  bool isStored() const { return m_documentId != 0; }

  // The entries of the last operation that reported any (errors before warnings).
  OLErrorCollection& errors() { return m_errors; }

  // After a save: the document's id, number and year. 0 before.
  std::int32_t documentId() const { return m_documentId; }
  std::int32_t documentNumber() const { return m_documentNumber; }
  std::int16_t documentYear() const { return m_head.documentYear; }
  const QString& recipientAccount() const { return m_head.recipientAccount; }
  // Name 1 of the main address.
  const QString& recipientName() const { return m_head.mainAddress.name1; }

 private:
  friend class DocumentPosition;
  friend class DocumentPositions;
  friend class DocumentSurcharges;

  const DocumentTables& tables() const;
  void requireInitialized() const;
  void requireChangeable() const;
  // Why the account cannot be the recipient; empty when it can.
  QString accountRefusal(const QString& account) const;
  void fillFromAccount(const QString& account);
  void fillCurrency(const QString& code);
  void checkRecipient();
  void checkPositions();
  void store();
  // The position rows with ids from firstPosition on, and their new process positions from
  // firstProcessPosition on (both drawn by store()).
  void storePositions(std::int32_t documentId, std::int32_t firstPosition, std::int32_t firstProcessPosition);
  void storePaymentEntries(std::int32_t documentId);
  void storeSurcharges(std::int32_t documentId);
  void buildPaymentEntries();
  void computeDueDates();
  void appendSourcePositions(std::int32_t sourceDocumentId);
  std::int32_t effectivePeriod() const;

  std::shared_ptr<Mandant> m_mandant;
  int m_documentClass = 0;
  std::optional<DocumentType> m_type;
  DocumentHead m_head;
  // The currency of m_head.currencyCode, read once (currency()).
  mutable std::optional<CurrencyObject> m_currency;
  UserFieldValues m_userFields;
  OLErrorCollection m_errors;
  std::int32_t m_documentId = 0;
  std::int32_t m_documentNumber = 0;
  DocumentPositions m_positions{*this};
  PaymentEntries m_paymentEntries;
  DocumentSurcharges m_surcharges{*this};
  std::array<Currency, 3> m_discountBases;
  Currency m_netTotal;
  Currency m_taxTotal;
  Currency m_grossTotal;
  QList<TaxLine> m_taxLines;
  // Ids of the positions and their process positions while a save runs, in document order.
  QList<std::pair<std::int32_t, std::int32_t>> m_storedPositionIds;
};

}  // namespace zamo::ol
