#pragma once

#include <QString>

namespace zamo {

// An order whose DocType is "DUMMY" makes no document: its positions only bring their articles
// into the ERP (ImportUpdateArticles, articleimport/article_matching.h), and the shop gets an
// answer about the customer, after which it deletes the dummy order. The sales document import
// calls it for the current order instead of building a document; `account` is its account
// argument.
//
// False when the article update failed (it logged why); nothing is sent then. Otherwise true,
// also when the answer could not be sent (that is logged with "FEHLER: "): the order counts as
// handled. Nothing is sent without `statusFeedback` or while XMLHTTPStatusChange is empty.
//
// The answer is XMLHTTPStatusChange with $XMLHTTPUser$, $XMLHTTPPassword$, $ORDERNR$ (the order's
// TransactionID) and $SALDO$ (the account's balance today, URL-encoded) filled in, then
// "&delete=1&A0Empfaenger=" and the URL-encoded account, then, when XMLHTTPKontokorrentUserFields
// names columns of KHKKontokorrent, "&" + column + "=" + the URL-encoded value of the account's
// row for each of them in the list's order (nothing without a row). A template beginning "POST:"
// is sent by POST without that prefix, any other fetched by GET; the log line tells the outcome
// with the order number ShopID + TransactionID, and the password never reaches a line.
// The column list enters the statement only when every entry (blanks around it trimmed) is a plain
// column name; otherwise "FEHLER: XMLHTTPKontokorrentUserFields ..." is logged and no answer is
// sent (the result stays true, as for a failed answer, and the shop keeps the order).
//
// Errors of the ERP (an unknown column, a lost connection) reach the caller as zamo::Error.
bool ImportDummyOrder(QString& account, bool statusFeedback);

}  // namespace zamo
