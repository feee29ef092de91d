#pragma once

namespace zamo {

namespace ol {
class Document;
class DocumentPosition;
}  // namespace ol

// The user-defined fields of new documents and their positions, filled from the current order:
// an element named like a field that USysClassFields registers for the class carries its value,
// converted by the field's type as erp/user_fields.h states (1 Boolean, 3 Integer, 4 Long,
// 5 Currency, 8 Date, 10 Text cut to Size; other types are never written). A field whose element
// is missing or empty keeps what the ERP set. The fields are taken in the order the database
// returns them.
//
// Neither catches anything: a failed query, a conversion the value does not fit, a field the
// document object refuses, or a registered name that is no plain column name (zamo::Error 5)
// reaches the caller, whose error handling decides. Both require a login and a loaded order.

// The head fields of class "EKBeleg" with `purchase`, else "VKBeleg", from the elements of the
// order head (with the order constants mapping).
void SetBelegUserFields(ol::Document& document, bool purchase);

// The fields of class "EKBelegPosition" while gbEKBeleg is set, else "VKBelegPosition", from the
// elements of the current order position (with the order constants mapping; of repeated elements
// the last one counts).
void SetPositionUserFields(ol::DocumentPosition& position);

}  // namespace zamo
