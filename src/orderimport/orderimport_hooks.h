#pragma once

#include <QString>
#include <functional>

namespace zamo {

// A moment of the order document import that tests may take over. Every member is callable;
// tests reset them.
struct OrderImportHooks {
  // DUMMY orders: updates the order's articles and answers the shop; true when handled. Default:
  // ImportDummyOrder of dummy_orders.h.
  std::function<bool(QString& account, bool statusFeedback)> ImportDummyOrder;
};

// The installed hooks.
OrderImportHooks& orderImportHooks();

// Puts the defaults back.
void resetOrderImportHooks();

}  // namespace zamo
