#pragma once

#include <functional>

namespace zamo::ui {

// Runs one step of a window's event handler. The handlers skip a failing step and go on with the
// next one, and no exception may cross Qt's event dispatch; so a zamo::Error or any other
// exception is caught here and logged (shown in the list) as "FEHLER: " + handler + ": " + number
// + "-" + description, so that the failure is not lost.
void guardedStep(const char* handler, const std::function<void()>& step);

}  // namespace zamo::ui
