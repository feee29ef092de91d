#pragma once

#include <QString>

namespace zamo {

// Masks payment data in text that a log line or a mail is about to show, so that neither a card
// number nor an IBAN leaves the order file in readable form. Each one keeps only its last four
// digits or letters; every other digit or letter of it becomes "*", blanks and dashes stay, so the
// text keeps its length and layout.
//
// - An IBAN: two letters, two digits, then 11 to 30 letters or digits, single blanks allowed
//   between them, standing on its own (no letter or digit right before or after it). Letter case
//   is ignored.
// - A card number: a run of at least 13 digits in which single blanks or dashes may stand between
//   two digits, not part of a longer digit run. Runs longer than the 19 digits of a card are
//   masked as well, since they may hold one. Other long numbers of that shape (long order or
//   article numbers, GTINs) are masked too: the mask errs on the safe side.
//
// Everything else comes back unchanged; the empty text gives the empty text.
QString maskPaymentData(const QString& text);

}  // namespace zamo
