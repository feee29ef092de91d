#pragma once

#include <QApplication>

namespace zamo {

// The busy pointer (hourglass) for the lifetime of the object. The windows of the shell use it too.
class BusyPointer {
 public:
  BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyPointer() { QApplication::restoreOverrideCursor(); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace zamo
