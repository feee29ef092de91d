#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "erp/shop_order_id_column.h"
#include "platform/db/dialect.h"
#include "platform/values/variant.h"

namespace zamo {

namespace ol {
class Document;
}

// The shop order id of a document (erp/shop_order_id_column.h says where it is kept). Everything
// here needs a login (oMandant).

// The id as it is stored once the status feedback has added its flags: the id, "|" and seven
// flag characters.
QString shopOrderIdWithFlags(const QString& orderId);

// Puts the current order's shop order id on a new sales document: into the user field when it is
// registered, and then, when USER_BestellEMail is registered too and the order gives EMail, that
// address into USER_BestellEMail. Without the user field it writes the line "FEHLER: USER_Feld
// ZAMOWebCommerceID nicht vorhanden, dies ist ab Version 6.2 (Evolution 2014) erforderlich" and
// keeps the id in WebCommerceID, where the already-imported check looks for it then. Failures
// raise zamo::Error.
void SetVKBelegShopOrderId(ol::Document& document);

// Whether the current order's shop order id (ShopID + TransactionID) still fits the column of the
// class (shopOrderIdColumn) once the status feedback has added its flags. When it does not, logs
// "FEHLER: Shop-Bestellnummer '<id>' ist zu lang für <table>.<column> (<n> Zeichen mit
// Statuskennzeichen, höchstens <width>), Beleg wird nicht angelegt" and answers false: the
// document is not to be built, since the feedback could never record its states. A column
// without a declared width takes any id. Failures of the database raise zamo::Error.
bool shopOrderIdFits(bool purchase);

// Puts the current order's shop order id on a new purchase document: into the user field when it
// is registered for "EKBeleg", else into Zessionar, without a line either way. Failures raise
// zamo::Error.
void SetEKBelegShopOrderId(ol::Document& document);

// The result of the already-imported check. It is never a Boolean: a check that failed must be
// told apart from both answers.
enum class AlreadyImported {
  No,           // no document of the current Mandant carries the id
  Yes,          // at least one does, alone or followed by "|" and status flags
  CheckFailed,  // the check could not be made (logged); the order must be neither imported nor
                // skipped as imported
};

// Whether a document of the current Mandant carries the shop order id `orderId` (the import run
// passes ShopID followed by the TransactionID): purchase documents while gbEKBeleg is set, else
// sales documents, in the column shopOrderIdColumn names and, with the user field, in the former
// column too (an order imported before the field appeared and delivered again after it is no new
// order). A stored id matches when it equals
// orderId (letter case ignored, as the database compares) or begins with orderId and "|"; "%",
// "_", "'" and "[" in orderId match only themselves. One read-only query that does not wait for
// other writers, shaped so that an index on (Mandant, column) serves it. Any failure writes
// "FEHLER: gbBelegIDVorhanden <number>/<description> - Prüfung fehlegschlagen" and gives
// CheckFailed. Never raises.
AlreadyImported gbBelegIDVorhanden(const QString& orderId);

// The statement gbBelegIDVorhanden runs, with its parameters in order: for the column and then
// the former column (when there is one), the rows whose column equals the id, then those within
// the range of the id followed by "|" (on SQL Server the same range as a LIKE prefix, which the
// server seeks by itself).
struct AlreadyImportedQuery {
  QString sql;
  QList<Variant> parameters;
};
AlreadyImportedQuery alreadyImportedQuery(const ShopOrderIdColumn& where, const QString& orderId,
                                          std::int16_t mandant, db::Dialect dialect);

}  // namespace zamo
