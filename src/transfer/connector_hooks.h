#pragma once

#include <QString>
#include <functional>

namespace zamo {

// What the export run and the status feedback hand to the shop connector, which a later piece of
// the program brings (the order fetch's own connector calls are in shell/fetch_hooks.h).
// With the connector switched off (`PlentyHTTPAddress` empty) each member does what the connector
// bridge itself does then: the line "PLENTY-Connector deaktiviert, PlentyHTTPAddress nicht
// konfiguriert" and the result for "not available". With it switched on, each member stands for
// work it cannot do and fails visibly with a "FEHLER: ... nicht verfügbar" line, so that nothing
// is counted as handed over that was not.
struct ConnectorHooks {
  // AddCategories(first, second): hands the two texts (the output files of article export
  // profiles 1 and 2) to the connector. True when handed over. Default: false.
  std::function<bool(const QString& first, const QString& second)> AddCategories;
  // AddProducts(file, folder): hands the output file of article export profile 3 and the folder
  // of upload directory 1 to the connector's AddItems. True when handed over. Default: false.
  std::function<bool(const QString& file, const QString& folder)> AddProducts;
  // UpdateStock(file): hands the stock file to the connector's UpdateStockItems; the connector's
  // answer ("OK" on success, compared without regard to case), an empty text when the connector
  // is not available, or a text beginning "FEHLER:" that the caller logs. Default: the empty text
  // when switched off, else "FEHLER: PLENTY-Connector UpdateStock nicht verfügbar" (not logged).
  std::function<QString(const QString& file)> UpdateStock;
  // SetOrderStatus(orderId, status, deliveryService, trackingNumber): sets the status of one
  // order in the shop. True when the connector took it. Default: false.
  std::function<bool(const QString& orderId, const QString& status, const QString& deliveryService,
                     const QString& trackingNumber)>
      SetOrderStatus;
};

// The installed hooks; every member is callable.
ConnectorHooks& connectorHooks();

// Puts the defaults back.
void resetConnectorHooks();

}  // namespace zamo
