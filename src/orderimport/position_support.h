#pragma once

#include <QString>

#include "platform/values/currency.h"
#include "platform/values/variant.h"

namespace zamo {

namespace ol {
class Document;
}

// What the steps of the sales position import share. Everything reads the current position of
// the loaded order file (transfer/order_fields.h) and the ERP of the current login.
namespace positions {

// An element of the current order position with the order constants applied; the empty text when
// the position has none. Repeated elements are not joined (the last one counts).
QString posElement(const QString& name);

// Whether an order value is given: not empty by the conversion helper's empty test.
bool isGiven(const QString& value);

// Every LF of the text replaced by CR LF (a CR already in front of it stays: CR CR LF).
QString withCrLf(const QString& text);

// A quantity, price or percentage of the order file: a text holding "." is read by its leading
// number with "." as decimal point; any other text by the German number format. Raises
// zamo::Error 13 for a text without "." that is no number, 6 beyond the currency's range.
Currency orderAmount(const QString& text);

// The column of the first row of the current Mandant's table that the condition (SQL written
// by the caller, values quoted) selects; empty when none. Raises what the database raises, 91
// while not logged in.
Variant mandantLookup(const QString& column, const QString& table, const QString& condition);

// Logs at most the first five error entries of the document's error list, each as
// "FEHLER: " + its text.
void logDocumentErrors(ol::Document& document);

}  // namespace positions
}  // namespace zamo
