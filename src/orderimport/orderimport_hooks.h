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
