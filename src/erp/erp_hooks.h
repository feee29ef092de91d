#pragma once

#include <cstdint>
#include <functional>

namespace zamo {

// What the ERP login needs from pieces above it: the service control, the stop request and the log
// window. Those pieces install real handlers; until then every member keeps its default, so tests
// and headless runs need none of them.
struct ErpHooks {
  // Restarts the program's service (the service restart script). The service piece fills it;
  // the default does nothing.
  std::function<void()> serviceRestart;
  // Whether the service control of the main window reports the service as running. The service
  // control fills it; the default is true (no service control, nothing to wait for).
  std::function<bool()> isServiceRunning;
  // Whether the program was asked to stop (the service's stop event). The service piece fills
  // it; the default is false.
  std::function<bool()> stopRequested;
  // The handle of the log window, which add-on logins pass to the ERP. The log window fills it;
  // the default is 0.
  std::function<std::intptr_t()> logWindowHandle;
};

// The installed hooks; every member is callable.
ErpHooks& erpHooks();

// Puts the defaults back.
void resetErpHooks();

// Calls the installed service restart.
void ServiceRestart();

}  // namespace zamo
