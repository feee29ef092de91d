#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>

#include "platform/values/currency.h"

namespace zamo::ol {

// One payment entry of a document: the terms under which the document is paid, and the card data
// of a card payment. Each field is stored in the column of KHK..BelegeZKD named beside it.
//
// Day fields hold the ERP's day texts: a kind, ";" and the number of days ("1;14"). The document
// checks them when it takes the entries over (Document::takeOverPaymentEntries) and when it is
// saved; the empty text counts as no days.
struct PaymentEntry {
  bool flag = true;               // Aktiv: the entry counts for the document's payment
  QString paymentCondition;       // Zahlungskond
  QString netDays;                // Nettotage
  QString discountDays;           // Skontotage
  Currency discountPercent;       // Skonto, in percent
  QDateTime valueDate;            // Valuta: the days count from it (from the document date when invalid)
  QDateTime netDueDate;           // FaelligNetto: filled by the take-over and the save
  QDateTime discountDueDate;      // FaelligSkonto: the same; invalid without discount days
  QString cardCompany;            // KKGesellschaft (50 characters)
  QString cardNumber;             // KKNummer (20), stored as given: it never reaches a log line here
  std::int16_t cardValidity = 0;  // KKGueltigkeit
  QString cardHolder;             // KKInhaber (50)
  QString approvalCode;           // KKGenehmigung (20)
};

// The payment entries of a document, in document order. Owned by the document
// (Document::paymentEntries), which rebuilds them whenever its payment condition changes.
class PaymentEntries {
 public:
  PaymentEntries() = default;
  PaymentEntries(const PaymentEntries&) = delete;
  PaymentEntries& operator=(const PaymentEntries&) = delete;

  int count() const { return static_cast<int>(m_items.size()); }
  // The entry at a 1-based index; an index outside 1..count() raises errors::kInvalidArgument. A
  // reference stays valid until the entries change in number.
  PaymentEntry& item(int index);
  const PaymentEntry& item(int index) const;
  // Adds an entry (flagged, without condition or terms) at the end and returns it: a further
  // entry of the same document, as the ERP keeps one per part payment.
  PaymentEntry& add();

 private:
  friend class Document;

  QList<PaymentEntry> m_items;
  // The payment condition the entries were built for, once they were.
  QString m_condition;
  bool m_built = false;
};

// The number of days of a day text ("1;14" gives 14; the empty text 0). Raises
// errors::kInvalidArgument, naming `what` and the text, for any other form: a text without ";",
// or a kind or a number of days that is no whole number from 0 on.
int paymentDays(const QString& dayText, const QString& what);

}  // namespace zamo::ol
