#pragma once

#include <QString>

#include "platform/values/variant.h"

namespace zamo {

// What the customer and supplier procedures share. Everything here needs a login (oMandant) and
// raises zamo::Error 91 without one, or a database error, for the caller's own handler.

// A head field of the current order passed through the order constants (gsXMLData with the
// mapping on), as every procedure of the resolution reads the order. Never raises.
QString orderValue(const QString& name);

// "Mandant=" and the current Mandant number: the first condition of every query on company data.
QString mandantCondition();

// The column of the first row that "SELECT TOP 1 column FROM table WHERE condition ORDER BY
// orderBy" returns, so that a condition several rows meet always gives the same one. Empty when
// no row matches; Null when the row holds NULL. The condition is SQL text with its values quoted.
Variant firstValue(const QString& column, const QString& table, const QString& condition, const QString& orderBy);

// ShopID followed by the order's TransactionID, the order number that log lines quote.
QString shopOrderNumber();

// A text that shall match only itself inside a LIKE pattern ("%", "_", "[" and "\\" escaped), and
// the clause that must follow such a pattern. Both are the same in every SQL dialect.
QString likeEscaped(const QString& text);
QString likeEscapeClause();

// The first `width` characters of the text, then trimmed: the cut for ERP text columns.
QString cutText(const QString& text, int width);

}  // namespace zamo
