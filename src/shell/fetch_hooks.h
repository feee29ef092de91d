#pragma once

#include <QString>
#include <functional>

namespace zamo {

// What the order fetch needs of the shop connector, which a later piece of the program brings.
// Until it is installed the members stand in for work they cannot do, so each one fails visibly:
// an import run configured for the connector shows errors instead of reporting "no new orders" as
// if the connector had been asked.
struct FetchHooks {
  // gbPlentyInit(log): creates and logs in the connector; true when a logged-in connector is
  // available. Default: logs "FEHLER: PLENTY-Connector Initialisierung nicht verfügbar" and
  // returns false.
  std::function<bool(bool log)> gbPlentyInit;
  // GetOrders(): the open orders of the connector as the text of an order file; empty when the
  // connector is not available or has no open orders. Default: logs
  // "FEHLER: PLENTY-Connector GetOrders nicht verfügbar" and returns the empty text.
  std::function<QString()> GetOrders;
};

// The installed hooks; every member is callable.
FetchHooks& fetchHooks();

// Puts the defaults back.
void resetFetchHooks();

}  // namespace zamo
