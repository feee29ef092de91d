#pragma once

#include <QString>
#include <QStringList>

namespace zamo {

// Masks payment data in text that a log line or a mail is about to show, so that neither a card
// number nor a bank account leaves the order file in readable form, while order numbers, dates
// and prices stay readable. What is masked keeps only its last four digits or letters; every other
// digit or letter of it becomes "*", blanks and dashes stay, so the text keeps its length and
// layout. Masked are:
//
// - The payment values of the current order (orderPaymentData), wherever they stand on their own
//   (no letter or digit right before or after), letter case ignored: as given, without blanks and
//   dashes, as digits only, and as digits without leading zeros (the forms the bank step quotes).
// - An IBAN: two letters, two digits, then letters or digits, single blanks allowed between them,
//   standing on its own, 15 to 34 letters and digits long and passing the IBAN check (ISO 7064
//   mod 97). Where the text goes on behind it in a group of its own ("DE89... Bank"), the longest
//   stretch that passes the check is masked.
// - A card number: a run of digits in which single blanks or dashes may stand between two digits,
//   not part of a longer digit run, with 13 to 19 digits that pass the card check (Luhn). A run of
//   another length, or one failing the check, is no card number (order numbers such as
//   "302-1234567-1234567" stay readable).
//
// The current order's TransactionID is never masked: a match that lies within one of its
// occurrences, together with the letters and digits glued to it (the ShopID in front), stays.
// Everything else comes back unchanged; the empty text gives the empty text.
QString maskPaymentData(const QString& text);

// One payment value (an IBAN, an account number) that a line quotes on its own, masked whole as
// maskPaymentData masks what it finds: every letter or digit but the last four becomes "*". For
// values the order does not give as such (an account number taken from an IBAN).
QString maskPaymentValue(const QString& value);

// The payment data of the order being processed: the values of its card and bank elements (the
// card holder's name among them), of its contacts' birth dates, and its TransactionID. Empty
// values are ignored; values of up to four characters mask nothing.
struct OrderPaymentData {
  QString transactionId;
  QStringList values;
};

// Replaces the order whose payment data maskPaymentData knows; the order file reader sets it for
// every order it makes current, and an empty one while none is. resetFoundationState empties it.
void setOrderPaymentData(const OrderPaymentData& data);
const OrderPaymentData& orderPaymentData();

}  // namespace zamo
