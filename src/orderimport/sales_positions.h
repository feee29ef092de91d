#pragma once

#include <QString>

namespace zamo {

namespace ol {
class Document;
}

// Adds the positions of the current order (its Pos elements) to the sales document being built.
// True when every order position went through, also when the order has none. On a failing
// position, `errorText` receives its error text (a later failure overwrites an earlier one);
// `stockFlag` is the stock flag of the document's type.
bool AddVKBelegPositions(ol::Document& document, QString& errorText, bool& stockFlag);

}  // namespace zamo
