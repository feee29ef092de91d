#pragma once

#include <QString>

namespace zamo {

// Account numbers and number ranges of new customers (debtors) and suppliers (creditors).
//
// A range start (OLFirstDebNo, OLFirstKredNo and their EU and Other variants, chosen by the
// country class of the order's Country as template accounts are) is written in one of three ways:
// ending with "*" (the part before it is a fixed prefix), beginning with a letter (the letter and
// the next character are fixed) or beginning with a digit (that digit is fixed). Every account of
// a range has the length of the base template setting (OLTemplateDebNo or OLTemplateKredNo).
// The range test and the range pattern know the debtor ranges only and take two characters only
// when the range start begins with a capital "D": the range start K1000 counts new numbers under
// "K1" but tests shop numbers against "K".

// The next free account number for a new debtor (creditor false) or creditor of the current order:
// one above the highest account of the kind in the range (same prefix and length), or the range's
// prefix filled with "0" to the template length when the range has none yet. A number that an
// account of the Mandant already holds, of either kind, is skipped by counting on. A number that
// would leave the range (lose its prefix or grow longer) gives the empty text and the error line
// "FEHLER: Nächste Debitoren-Kontonummer (...) liegt außerhalb des Nummernkreises ..." naming the
// range setting. Empty as well without a range start when the highest number begins with a digit,
// and on any failure, which it traces (extended log only).
QString gsNextKtoNo(bool creditor);

// Whether a customer number sent by the shop lies in the debtor range of the current order: true
// for an empty number, without a range start, or when the number begins with the range prefix
// (letter case counts). Failures raise to the caller.
bool gbDebNoInRange(const QString& customerNumber);

// The debtor range of the current order as a LIKE pattern: the range prefix with its own "%", "_",
// "[" and "\" escaped, followed by "%"; "%" alone without a range start. The pattern needs the
// dialect's escape clause (db::SqlDialect::likeEscapeClause) behind it. Failures raise to the
// caller.
QString gsKtoRangePrefix();

}  // namespace zamo
