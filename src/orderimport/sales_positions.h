#pragma once

#include <QString>

namespace zamo {

namespace ol {
class Document;
}

// Adds the positions of the current order (its Pos elements) to the sales document being built.
// True when every order position went through, also when the order has none (a warning line).
// On a failing position, `errorText` receives its error text (a later failure overwrites an
// earlier one); it stays unchanged when nothing fails. `stockFlag` is the stock flag of the
// document's type: serial numbers and batches are assigned only while it is set.
//
// A document that already holds positions (taken over from a referenced document) has each order
// position looked for among them first (group positions by text kind and LineNo, article positions
// by article number ignoring letter case, variant and a given LineNo); a position found is updated
// and not added again. Other order positions become new article, text, group-title or group-sum
// positions.
//
// An order position that cannot become a position (no article number and no text, an article that
// cannot be found, created, configured or set) ends the call with false unless ParkOnError is set;
// the positions added before stay in the document. With ParkOnError it becomes a text position
// naming the faulty article, and the call goes on. A serial number or batch that cannot be
// assigned never stops the call. An error raised anywhere ends it at once with the log line
// "FEHLER: Artikelposition an Beleg anfügen ('<ArticleNo>') , <number>-<description>" and that
// text behind "Unbekannter Fehler: " as the error text. Never raises.
bool AddVKBelegPositions(ol::Document& document, QString& errorText, bool& stockFlag);

}  // namespace zamo
