#pragma once

#include <QString>

namespace zamo {

// An order of DocType "UPDATE" (sales) or "EKUPDATE" (purchase) builds no document: it changes
// the document that its RefTransactionID names (gnFindDocument, restricted to the type codes of
// RefDocType). Only a document that carries this shop's order id can be changed: its shop order
// id column (erp/shop_order_id_column.h) must hold an id beginning with ShopID, so that a
// document id or a year and number cannot reach a document of another shop or one made in the
// ERP.
//
// With SetProcessClosed 1 the process of the document is marked fulfilled. Otherwise the pairs
// UpdateField<n> / UpdateValue<n> (n = 1 to 30; a pair counts when both are given) name head
// columns of KHKVKBelege or KHKEKBelege and their new values; "#EMPTY#" empties a column (NULL
// for a date). Only text columns (ADO types 200, 201) and date columns (7, 133, 135) are written,
// and never the columns that tie the document to its type, its partner, its creator or its shop
// order (isProtectedHeadColumn); every other pair gets an error line of its own and the rest are
// still written, all at once at the end.
//
// Returns true when the process was marked, when no pair was complete, or when the head row was
// found and every pair was handled (refused pairs included). Returns false, after an error line,
// when the document or its process is not found, the document belongs to no order of this shop,
// the head row is missing, or anything raised (an unknown column, a text too long for its column,
// a row changed meanwhile): then nothing is written. Needs a login (oMandant) and the current
// order; never raises.
bool UpdateBelegFromOrder(bool purchase);

// Whether a head column may never be written by an update order: the keys and type of the
// document (Mandant, BelID, Belegkennzeichen), its partners (every column whose name ends in
// "Empfaenger", InteressentKto), who made and handled it (Benutzer, StatusBearbeiter) and the
// shop order id columns (USER_ZAMOWebCommerceID, WebCommerceID, Zessionar). Letter case and
// blanks around the name are ignored.
bool isProtectedHeadColumn(const QString& column);

}  // namespace zamo
