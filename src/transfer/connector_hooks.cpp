/*
 * Holds the process-wide connector hooks and their defaults, none of which hands anything over.
 * Each default first asks whether the connector is switched off, which logs its own line, and
 * otherwise reports that the operation is not available. Callers reach the hooks through one
 * shared object that can be replaced member by member or reset.
 */
#include "transfer/connector_hooks.h"

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"

namespace zamo {
namespace {

// The connector bridge answers every call with this line while no address is configured.
bool connectorSwitchedOff() {
  if (!cfg.PlentyHTTPAddress.isEmpty()) return false;
  WriteLog(gsLogFile, QStringLiteral("PLENTY-Connector deaktiviert, PlentyHTTPAddress nicht konfiguriert"));
  return true;
}

// Returns false either way; only the logged line differs, so one call never logs both.
bool unavailable(const QString& operation) {
  if (connectorSwitchedOff()) return false;
  logNotAvailable(QStringLiteral("PLENTY-Connector ") + operation);
  return false;
}

ConnectorHooks defaults() {
  ConnectorHooks hooks;
  hooks.AddCategories = [](const QString&, const QString&) { return unavailable(QStringLiteral("AddCategories")); };
  hooks.AddProducts = [](const QString&, const QString&) { return unavailable(QStringLiteral("AddProducts")); };
  hooks.UpdateStock = [](const QString&) {
    // Answers with text instead of a bool, so it cannot go through unavailable().
    if (connectorSwitchedOff()) return QString();
    return QStringLiteral("FEHLER: PLENTY-Connector UpdateStock nicht verfügbar");
  };
  hooks.SetOrderStatus = [](const QString&, const QString&, const QString&, const QString&) {
    return unavailable(QStringLiteral("SetOrderStatus"));
  };
  return hooks;
}

}  // namespace

ConnectorHooks& connectorHooks() {
  static ConnectorHooks hooks = defaults();
  return hooks;
}

void resetConnectorHooks() { connectorHooks() = defaults(); }

}  // namespace zamo
