#pragma once

#include <cstdint>
#include <functional>

namespace zamo {

// What the ERP login needs from pieces above it: the service restart and the log window. The
// start procedure and the windows install real handlers; until then every member keeps its
// default, so tests and headless runs need none of them.
struct ErpHooks {
  // Restarts the program's service (ServiceRestart of the shell, which the start procedure
  // installs); the login calls it in service mode only. The default does nothing: without the
  // start procedure there is no service to restart.
  std::function<void()> serviceRestart;
  // The handle of the log window, which add-on logins pass to the ERP. The log window fills it;
  // the default is 0.
  std::function<std::intptr_t()> logWindowHandle;
};

// The installed hooks; every member is callable.
ErpHooks& erpHooks();

// Puts the defaults back.
void resetErpHooks();

}  // namespace zamo
