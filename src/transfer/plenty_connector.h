#pragma once

#include <QString>

namespace zamo {

// The bridge to the shop connector module (platform/plenty): one program-wide connector object,
// absent at start. gbPlentyInit loads the module from the program's folder (its two file names in
// order, by absolute path only) and logs in with the [Plenty] settings. The object is dropped
// after a successful GetOrders, after a refused login and after an error during the login, so the
// next operation loads and logs in anew; otherwise it lives until the program ends (or
// resetPlentyConnector).
//
// Every operation but gbPlentyInit first calls gbPlentyInit(false) and returns its "not
// available" result when that gives false. Every operation catches its own errors and writes
// its line ("FEHLER: ... " + number + "/" + description); nothing raises. PlentyPassword is
// masked in every line that quotes the module (foundation/password_mask.h).

// True when a logged-in connector object is available. With `visible` the progress lines
// ("PLENTY-Connector wird Initialisiert", "PLENTY-Connector Initialisierung: OK") are log lines
// shown in the list, else trace lines; the error lines and the "deaktiviert" line of an empty
// PlentyHTTPAddress are always shown.
bool gbPlentyInit(bool visible);

// The open orders (PlentyOrderStatusOpen) as the text of an order file; empty when the connector
// is not available or on an error (the object then stays).
QString GetOrders();

// Hands the two texts to the connector's AddCategories; true when it took them.
bool AddCategories(const QString& first, const QString& second);

// Hands the two texts to the connector's AddItems; true when it took them.
bool AddProducts(const QString& first, const QString& second);

// Hands the text to the connector's UpdateStockItems: its answer ("OK" on success), the empty
// text when the connector is not available, or on an error the text "FEHLER: PLENTY-Connector
// UpdateStock: " + number + "/" + description, which is not logged here (the caller logs it).
QString UpdateStock(const QString& text);

// Sets the status of one order. With a tracking number the delivery service is mapped through
// section PlentyDeliveryService of the order constants file, else passed as received; every "."
// of the status becomes ",". True when the connector took it.
bool SetOrderStatus(const QString& orderId, const QString& status, const QString& deliveryService,
                    const QString& trackingNumber);

// Drops the connector object and unloads the module (tests; the program keeps it to the end).
void resetPlentyConnector();

}  // namespace zamo
