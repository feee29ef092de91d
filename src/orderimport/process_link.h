#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

namespace ol {
class Document;
}

// The process link of a new document, as the link step leaves it for the steps after it.
struct ProcessLink {
  // The earlier document that the order's reference (or the open-process search) found; 0 when
  // none.
  std::int32_t belId = 0;
  // The process that the reference or the open-process search found; 0 when none. It is kept
  // when no link could be made (a pre-sales type), so that the reset after the save still sees
  // the referenced process.
  std::int32_t vorId = 0;
  // The open-process mode that applies to the order (its UseLastOpenVorID, else the setting).
  std::int16_t openProcessMode = 0;
  // Whether the document was made to join the process `vorId`.
  bool linked = false;
};

// The open-process mode of the current order: its element UseLastOpenVorID when given (so that 0
// switches a setting of 1 off), else the setting UseLastOpenVorID of [SellOrderImport]. An
// element that is no number raises what the conversion raises.
std::int16_t openProcessMode();

// Makes the new sales document join an existing process and fills `link` (reset first). Needs a
// login, the current order and a document type set on the document.
//
// With RefTransactionID given: gnFindDocument (RefTransactionID, RefDocType) finds the earlier
// document and its process. Not found: "WARNUNG: kein Vorgang zu angegebener
// Referenz-Bestellnummer gefunden: " + reference. Found while the document's type is a pre-sales
// type (base code "VP..."): "WARNUNG: Vorgangszuordnung nicht möglich, Belegart ist ohne Vorgang,
// RefTransactionID: " + reference, and no link, but `link.vorId` keeps the process found.
// Otherwise the document joins that process (taking the earlier document's positions over),
// refers to the earlier document and takes the process's matchcode, after the line "Vorgang
// gefunden zu angegebener Referenz-Bestellnummer: (" + ShopID + ")" + reference + ", Vorgang: " +
// process.
//
// Without a reference, in open-process mode 1 or 2: a pre-sales type gets "WARNUNG:
// Vorgangszuordnung nicht möglich, Belegart ist ohne Vorgang" and no link; otherwise, when the
// account has both a newest document in an open process (gnLastBelID) and a newest open process
// (gnLastVorID), the document joins that process ("Beleg wird dem letzten offenen Vorgang
// zugeordnet, Vorgang: " + process); else nothing happens, silently.
//
// Other modes without a reference: nothing but the mode. When the ERP refuses to link the
// document, zamo::Error carries its first error entry; errors of the look-ups and the document
// reach the caller too.
void SetBelegProcessLink(ol::Document& document, const QString& account, ProcessLink& link);

// Makes the new purchase document a follow-up of the purchase document that RefTransactionID names
// and fills `link` (reset first); the open-process mode plays no part. Without a reference nothing
// happens. gnFindDocument (RefTransactionID, RefDocType, purchase) finds the document and its
// process. Not found: "WARNUNG: kein EK-Vorgang zu angegebener Referenz-Bestellnummer gefunden: "
// + reference, and no link. Found without a process: no line, no link. Otherwise, after "EK-Vorgang
// gefunden zu angegebener Referenz-Bestellnummer: (" + ShopID + ")" + reference + ", Vorgang: " +
// process, the document joins that process (with the year of its document date, where a sales
// document gives its document year), taking over the positions of the document found, is
// connected to it, takes the process's matchcode and refers to it. A link the ERP refuses raises
// zamo::Error with its first error entry, as for sales documents.
void SetEKBelegProcessLink(ol::Document& document, ProcessLink& link);

// Whether the document gets its surcharges: not when it joined a process under an open-process
// mode above 1.
bool processLinkAllowsSurcharges(const ProcessLink& link);

// After the document is stored: when the order gives RefTransactionID and the process that the
// reference found (`link.vorId`, linked or not) is fulfilled, sets it back to not fulfilled and
// logs "Beleg mit Referenz, Vorgang auf nicht Erfüllt zurückgesetzt, Vorgang: " + process.
// Nothing otherwise. Failures of the process table are skipped silently (gbGetGGErfuellt,
// gbSetGGErfuellt).
void ResetReferencedProcess(const ProcessLink& link);

}  // namespace zamo
