/*
 * Wraps the connector's C functions in a class with Qt strings and exceptions. Loading opens the
 * shared library, resolves its functions into a table and creates one connector object; the
 * operations then call through that table. Each one passes its texts as UTF-8, takes over what the
 * module hands out and turns a non-zero result into an Error. The module's texts go back through
 * its own free function, since it allocated them.
 */
#include "platform/plenty/connector_module.h"

#include <QByteArray>

#include "platform/plenty/connector_api.h"
#include "platform/values/error.h"

namespace zamo {

QStringList connectorModuleFileNames() {
  return {QStringLiteral("ComWrapperNS.ComWrapper.so"), QStringLiteral("ZAMOPlentyComWrapperNS.ComWrapper.so")};
}

// The types are taken from the declarations in connector_api.h, so a changed signature there shows
// up as a compile error at the calls here. The table is filled once in load and not changed
// afterwards.
struct ConnectorModule::Api {
  decltype(&zamo_connector_destroy) destroy = nullptr;
  decltype(&zamo_connector_init) init = nullptr;
  decltype(&zamo_connector_get_order_string) getOrderString = nullptr;
  decltype(&zamo_connector_add_categories) addCategories = nullptr;
  decltype(&zamo_connector_add_items) addItems = nullptr;
  decltype(&zamo_connector_update_stock_items) updateStockItems = nullptr;
  decltype(&zamo_connector_set_order) setOrder = nullptr;
  decltype(&zamo_connector_free_text) freeText = nullptr;
};

namespace {

void check(int number, char* description, ModuleFreeText freeText) {
  checkModuleResult(number, description, freeText, QStringLiteral("Connector-Fehler"));
}

}  // namespace

ConnectorModule::ConnectorModule() : m_api(std::make_unique<Api>()) {}

std::unique_ptr<ConnectorModule> ConnectorModule::load(const QString& absolutePath) {
  // The constructor is private, which std::make_unique cannot reach, so the object is created with
  // new. From here on a raised error destroys it and with it the module.
  std::unique_ptr<ConnectorModule> loaded(new ConnectorModule);
  SharedModule& module = loaded->m_module;
  module.open(absolutePath, "zamo_connector_api_version", ZAMO_CONNECTOR_API_VERSION);
  Api& api = *loaded->m_api;
  api.destroy = module.function<decltype(api.destroy)>("zamo_connector_destroy");
  api.init = module.function<decltype(api.init)>("zamo_connector_init");
  api.getOrderString = module.function<decltype(api.getOrderString)>("zamo_connector_get_order_string");
  api.addCategories = module.function<decltype(api.addCategories)>("zamo_connector_add_categories");
  api.addItems = module.function<decltype(api.addItems)>("zamo_connector_add_items");
  api.updateStockItems = module.function<decltype(api.updateStockItems)>("zamo_connector_update_stock_items");
  api.setOrder = module.function<decltype(api.setOrder)>("zamo_connector_set_order");
  // Resolved before the object is created, because checking the result of create already needs it.
  api.freeText = module.function<decltype(api.freeText)>("zamo_connector_free_text");
  const auto create = module.function<decltype(&zamo_connector_create)>("zamo_connector_create");
  char* description = nullptr;
  ZamoConnector* connector = nullptr;
  check(create(&connector, &description), description, api.freeText);
  // A module may report success and still deliver no object; this keeps the operations from ever
  // being called with a null connector.
  if (connector == nullptr) throw Error(kModuleNotLoaded, absolutePath + QStringLiteral(": kein Connector-Objekt"));
  loaded->m_connector = connector;
  return loaded;
}

ConnectorModule::~ConnectorModule() {
  // The pointer is still null when load gave up early. The body runs before the members are
  // destroyed, so the module is still loaded during this call.
  if (m_connector != nullptr) m_api->destroy(m_connector);
}

bool ConnectorModule::InitConnector(const QString& address, const QString& user, const QString& password) {
  char* description = nullptr;
  int accepted = 0;
  // The temporary byte arrays live until the end of the full expression, so the pointers are valid
  // during the call but not after it.
  const int number = m_api->init(m_connector, address.toUtf8().constData(), user.toUtf8().constData(),
                                 password.toUtf8().constData(), &accepted, &description);
  check(number, description, m_api->freeText);
  // A refused login is not an error: the result number is 0 and the caller gets false.
  return accepted != 0;
}

QString ConnectorModule::GetOrderString(const QString& status) {
  char* description = nullptr;
  char* orders = nullptr;
  const int number = m_api->getOrderString(m_connector, status.toUtf8().constData(), &orders, &description);
  // Taken over before the check, which may raise; otherwise a text delivered along with an error
  // would never be given back.
  const QString text = takeModuleText(orders, m_api->freeText);
  check(number, description, m_api->freeText);
  return text;
}

void ConnectorModule::AddCategories(const QString& first, const QString& second) {
  char* description = nullptr;
  const int number =
      m_api->addCategories(m_connector, first.toUtf8().constData(), second.toUtf8().constData(), &description);
  check(number, description, m_api->freeText);
}

void ConnectorModule::AddItems(const QString& first, const QString& second) {
  char* description = nullptr;
  const int number = m_api->addItems(m_connector, first.toUtf8().constData(), second.toUtf8().constData(), &description);
  check(number, description, m_api->freeText);
}

QString ConnectorModule::UpdateStockItems(const QString& text) {
  char* description = nullptr;
  char* answer = nullptr;
  const int number = m_api->updateStockItems(m_connector, text.toUtf8().constData(), &answer, &description);
  const QString result = takeModuleText(answer, m_api->freeText);
  check(number, description, m_api->freeText);
  // A refusal by the shop arrives here as the answer text and does not raise, so callers have to
  // compare it with "OK".
  return result;
}

void ConnectorModule::SetOrder(const QString& orderId, const QString& status, const QString& deliveryService,
                               const QString& trackingNumber) {
  char* description = nullptr;
  const int number = m_api->setOrder(m_connector, orderId.toUtf8().constData(), status.toUtf8().constData(),
                                     deliveryService.toUtf8().constData(), trackingNumber.toUtf8().constData(),
                                     &description);
  check(number, description, m_api->freeText);
}

}  // namespace zamo
