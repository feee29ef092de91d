#pragma once

#include <QString>

namespace zamo {

namespace ol {
class DocumentPosition;
}

// Turns a position whose article could not be used into a text position that tells the user what
// the current order position asked for, so that the document can be parked and finished by hand.
// Its text, lines separated by CR LF: "Fehlerhafte oder fehlende Artikelnummer: " + articleNo
// (empty allowed); each non-empty ArticleText1 to ArticleText4 of the order position, every LF in
// it made CR LF; "Menge:" + Quantity; "Preis:" + Price (both as the order file writes them, empty
// when missing). Sets the position kind to text. Always true; an error of the position object
// reaches the caller.
bool SetPositionErrorText(const QString& articleNo, ol::DocumentPosition& position);

}  // namespace zamo
