/*
 * Decides whether a stored order may move LastOrderID, from the fetch setting and a flag the
 * import run sets per file.
 */
#include "orderimport/last_order_id.h"

#include "foundation/settings.h"

namespace zamo {
namespace {

bool& orderFileFromShopFetch() {
  // Starts false, so a file nobody announced does not count as fetched.
  static bool fromShopFetch = false;
  return fromShopFetch;
}

}  // namespace

bool shopOrdersFetched() { return !cfg.SellOrderImport.XMLHTTPAddress.isEmpty(); }

void setOrderFileFromShopFetch(bool fromShopFetch) { orderFileFromShopFetch() = fromShopFetch; }

bool storedOrderMovesLastOrderID() { return !shopOrdersFetched() || orderFileFromShopFetch(); }

}  // namespace zamo
