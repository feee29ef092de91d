#pragma once

#include <QString>

namespace zamo {

// Turns the current order of the loaded order file into one purchase document of the ERP for the
// supplier `account`: document type (DocType, else OLDocType), date and period, the account, the
// matchcode (OrderMatchcode, else "ID-Nr: " + ShopID + TransactionID + " (Shop:" + Shopname + ")",
// cut to 50), the follow-up link to the purchase document that RefTransactionID names (whose
// positions it takes over), automatic texts, currency, gross prices, addresses, the shop order id
// (USER_ZAMOWebCommerceID, else Zessionar), memo, texts, shipping, cost centres, payment data,
// positions, discounts, user fields and surcharges; then check, park or save, the log line "EK-Beleg
// wurde angelegt/gespeichert, Belegart: <name> (<code>), Belegnummer: <year>-<number>", batch
// printing of purchase documents and, with `statusFeedback`, the shop confirmation
// (SetShopOrderStatusEK with the TransactionID). Called on the program's one thread with a login
// open, the order selected and gbEKBeleg set, after the supplier resolution and the
// already-imported check.
//
// Positions that fail end the import with nothing stored, unless ParkOnError is set: then, after
// "WARNUNG: Beleg-Positionen konnten nicht korrekt angefügt werden, Beleg wird geparkt", the
// document is parked.
//
// True when the document was saved or parked; from then on a failure of a later step (printing,
// confirmation) is logged and the result stays true. False when nothing was stored, every reason
// logged: an id that with the status flags would not fit its column, a refused initialisation
// ("FEHLER: Beleginitialisierung (EK-Beleg)"), an unknown type, a refused account ("FEHLER:
// Beleginitialisierung, Kunde setzen"), a refused check or save, and any error raised on the way
// ("FEHLER: Belegverarbeitung (EK-Beleg), <number>-<description>"). oBeleg holds the document from
// the account on (see order_document.h); the order field mapping sees it until the call returns.
// Never raises.
bool CreateEKBelegFromOrder(const QString& account, bool statusFeedback);

}  // namespace zamo
