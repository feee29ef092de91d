#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/module/shared_module.h"

struct ZamoConnector;

namespace zamo {

// The file names of the shop connector module in the program's folder, in the order they are
// tried.
QStringList connectorModuleFileNames();

// One connector object of a loaded connector module (connector_api.h). Every operation raises
// zamo::Error with the module's error number and description when the module reports an error;
// an error without description gets "Connector-Fehler". Owns the module: it is unloaded after the
// object was destroyed.
class ConnectorModule {
 public:
  // Loads the module at `absolutePath` and creates a connector object. Raises zamo::Error
  // kModuleNotLoaded when the file cannot be loaded, lacks an operation or was built for another
  // interface version, and the module's error when creating fails.
  static std::unique_ptr<ConnectorModule> load(const QString& absolutePath);
  ~ConnectorModule();
  ConnectorModule(const ConnectorModule&) = delete;
  ConnectorModule& operator=(const ConnectorModule&) = delete;

  // True when the login was accepted.
  bool InitConnector(const QString& address, const QString& user, const QString& password);
  QString GetOrderString(const QString& status);
  void AddCategories(const QString& first, const QString& second);
  void AddItems(const QString& first, const QString& second);
  QString UpdateStockItems(const QString& text);
  void SetOrder(const QString& orderId, const QString& status, const QString& deliveryService,
                const QString& trackingNumber);

 private:
  struct Api;
  ConnectorModule();

  SharedModule m_module;
  std::unique_ptr<Api> m_api;
  ZamoConnector* m_connector = nullptr;
};

}  // namespace zamo
