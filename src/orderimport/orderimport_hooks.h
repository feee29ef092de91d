#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace zamo {

namespace ol {
class Document;
class DocumentPosition;
}  // namespace ol

// What the order document import needs from pieces that are not built yet: one member per piece,
// named after the function it stands for. A member that stands for work fails visibly where that
// work would be done for the order at hand; none reports success for work it did not do. Every
// member is callable; tests reset them.
struct OrderImportHooks {
  // --- Positions: stock and accessories. A default that cannot report
  // failure through its result raises zamo::Error kPieceNotAvailable, which the position import
  // reports as its unexpected error: the order fails.

  // Puts the stock place named by the position's StockLocation on an article position (or on
  // the components of a part list), of sales and purchase positions alike. Default: nothing without StockLocation; with one, raises
  // "Lagerplatz setzen nicht verfügbar: " + StockLocation.
  std::function<void(ol::DocumentPosition& position, const QString& articleNo)> SetPositionStockLocation;
  // Attach the order's serial numbers and batch to the position's stock entry, of sales and
  // purchase positions alike (gbEKBeleg tells them apart); false with `errorText` set when one
  // cannot be attached (no log line). Defaults: true where nothing is to be attached (stock flag
  // off, or the article needs no serial numbers; for batches: needs no batch, or a sales order
  // gives no BatchNo, which a purchase order must give); otherwise they log "FEHLER: " + the
  // error text "Seriennummern zuordnen nicht verfügbar: " (or "Chargen zuordnen nicht verfügbar: ")
  // + position number + "/" + article number, and return false.
  std::function<bool(ol::DocumentPosition& position, bool stockFlag, QString& errorText)> AssignSerialNumbers;
  std::function<bool(ol::DocumentPosition& position, bool stockFlag, QString& errorText)> AssignBatch;
  // Appends the automatic accessories of the position's article after it. Called only when the
  // order position asks for accessories; `suppress` set means the routine adds nothing. Default:
  // nothing when suppressed or when the position holds no article; otherwise raises
  // "Zubehör-Artikel anfügen nicht verfügbar: " + article number.
  std::function<void(ol::Document& document, ol::DocumentPosition& position, bool suppress)> AddAutomaticAccessories;
  // --- end of the sales positions' members

  // --- The document imports' later pieces. Where the piece would do work for the current
  // order, a default raises zamo::Error kPieceNotAvailable ("<name> nicht verfügbar"): before the
  // document is stored that ends the import through its error tail with nothing stored, after it
  // the import logs the line and goes on. Where the piece would do nothing, the default does
  // nothing.
  //
  // DUMMY orders: updates the order's articles and answers the shop; true when handled. Default:
  // ImportDummyOrder of dummy_orders.h.
  std::function<bool(QString& account, bool statusFeedback)> ImportDummyOrder;
  // --- end of the sales document import's members
};

// The error number the defaults above raise: the runtime's "component cannot create the object",
// as the missing piece would report it.
inline constexpr int kPieceNotAvailable = 429;

// The installed hooks.
OrderImportHooks& orderImportHooks();

// Puts the defaults back.
void resetOrderImportHooks();

}  // namespace zamo
