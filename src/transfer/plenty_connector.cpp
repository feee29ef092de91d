/*
 * Keeps one logged-in connector object and runs the shop operations through it. Each operation
 * first calls gbPlentyInit(false), which returns at once while the object exists and otherwise
 * loads a module and logs in, so callers need no set-up call. An Error thrown by the module is
 * caught here, turned into text with the password masked, and ends as a false, empty or error-text
 * result. An operation that fails after the login leaves the object in place, so the next call
 * reuses it.
 */
#include "transfer/plenty_connector.h"

#include <QFile>
#include <memory>

#include "foundation/log.h"
#include "foundation/password_mask.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/plenty/connector_module.h"
#include "platform/values/error.h"
#include "transfer/order_constants.h"

namespace zamo {
namespace {

// Hands out the owner itself by reference, so that callers can fill or reset it. It starts null,
// which gbPlentyInit reads as "not logged in".
std::unique_ptr<ConnectorModule>& connector() {
  static std::unique_ptr<ConnectorModule> object;
  return object;
}

void logShown(const QString& text) { WriteLog(gsLogFile, maskPassword(text, cfg.PlentyPassword), true); }

void logProgress(const QString& text, bool visible) {
  if (visible) {
    logShown(text);
  } else {
    // This branch does not mask, so a text passed here must not quote the module or the settings;
    // the calls below pass fixed strings.
    WriteLogExtended(gsLogFile, text);
  }
}

// Number 5 with description "Timeout" gives prefix + "5/Timeout". The masking happens here, not
// only in logShown, because UpdateStock returns this text to its caller without logging it.
QString errorText(const QString& prefix, const Error& error) {
  return maskPassword(prefix + QString::number(error.number()) + u'/' + error.description(), cfg.PlentyPassword);
}

// The connector object of the first module file that loads; none when neither does. A file
// that is missing or cannot be loaded counts as "not registered": the next name is tried.
std::unique_ptr<ConnectorModule> createConnector() {
  for (const QString& name : connectorModuleFileNames()) {
    const QString path = programFolder() + u'/' + name;
    if (!QFile::exists(path)) continue;
    try {
      return ConnectorModule::load(path);
    } catch (const Error&) {
    }
  }
  return nullptr;
}

}  // namespace

bool gbPlentyInit(bool visible) {
  std::unique_ptr<ConnectorModule>& object = connector();
  // Existence stands for a completed login, so every failure path below must leave the pointer
  // null.
  if (object) return true;
  if (cfg.PlentyHTTPAddress.isEmpty()) {
    logShown(QStringLiteral("PLENTY-Connector deaktiviert, PlentyHTTPAddress nicht konfiguriert"));
    return false;
  }
  try {
    logProgress(QStringLiteral("PLENTY-Connector wird Initialisiert"), visible);
    object = createConnector();
    if (!object) {
      logShown(QStringLiteral("FEHLER: PLENTY-Connector Initialisierung: Connector-Objekt kann nicht initialisiert werden"));
      return false;
    }
    // The object is already stored in the static at this point. Without the reset after a refused
    // login, the next call would find it and report true.
    if (!object->InitConnector(cfg.PlentyHTTPAddress, cfg.PlentyUser, cfg.PlentyPassword)) {
      object.reset();
      logShown(QStringLiteral("FEHLER: PLENTY-Connector Initialisierung: Authentifizierung fehlgeschlagen, bitte "
                              "PlentyAddress und Zugangsdaten prüfen"));
      return false;
    }
    logProgress(QStringLiteral("PLENTY-Connector Initialisierung: OK"), visible);
    return true;
  } catch (const Error& error) {
    object.reset();
    logShown(errorText(QStringLiteral("FEHLER: PLENTY-Connector Initialisierung: Unbekannter Fehler "), error));
    return false;
  }
}

QString GetOrders() {
  if (!gbPlentyInit(false)) return QString();
  try {
    const QString orders = connector()->GetOrderString(cfg.PlentyOrderStatusOpen);
    // The text is taken before the object is destroyed. When GetOrderString throws, this line is
    // skipped.
    connector().reset();
    return orders;
  } catch (const Error& error) {
    logShown(errorText(QStringLiteral("FEHLER: Plenty-Connector GetOrders: "), error));
    return QString();
  }
}

bool AddCategories(const QString& first, const QString& second) {
  if (!gbPlentyInit(false)) return false;
  try {
    connector()->AddCategories(first, second);
    return true;
  } catch (const Error& error) {
    logShown(errorText(QStringLiteral("FEHLER: Plenty-Connector AddCategories: "), error));
    return false;
  }
}

bool AddProducts(const QString& first, const QString& second) {
  if (!gbPlentyInit(false)) return false;
  try {
    connector()->AddItems(first, second);
    return true;
  } catch (const Error& error) {
    logShown(errorText(QStringLiteral("FEHLER: PLENTY-Connector AddProducts: "), error));
    return false;
  }
}

QString UpdateStock(const QString& text) {
  if (!gbPlentyInit(false)) return QString();
  try {
    return maskPassword(connector()->UpdateStockItems(text), cfg.PlentyPassword);
  } catch (const Error& error) {
    return errorText(QStringLiteral("FEHLER: PLENTY-Connector UpdateStock: "), error);
  }
}

bool SetOrderStatus(const QString& orderId, const QString& status, const QString& deliveryService,
                    const QString& trackingNumber) {
  if (!gbPlentyInit(false)) return false;
  try {
    const QString service = trackingNumber.isEmpty()
                                ? deliveryService
                                : gsOrderConstant(QStringLiteral("PlentyDeliveryService"), deliveryService);
    QString value = status;
    // Status "7.1" is sent as "7,1"; the replacement works on a copy because the parameter is
    // const.
    value.replace(u'.', u',');
    connector()->SetOrder(orderId, value, service, trackingNumber);
    return true;
  } catch (const Error& error) {
    logShown(errorText(QStringLiteral("FEHLER: PLENTY-Connector SetOrderStatus: "), error));
    return false;
  }
}

void resetPlentyConnector() { connector().reset(); }

}  // namespace zamo
