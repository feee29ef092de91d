#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace zamo::service {

// Turns SIGTERM and SIGINT into calls on the event loop. The signal handler only writes the
// signal's number into a pipe (nothing else is safe inside a handler); a socket notifier on the
// pipe's other end calls `onSignal` with that number the next time the event loop lets events run
// (QCoreApplication::processEvents or exec). So a stop arrives between the steps of a run, like a
// click, never inside one.
//
// One object at a time may exist: its handlers replace those that were installed before it, and
// its destructor puts them back. An application object must exist before it is made. When the
// pipe cannot be made, the handlers are not installed and the signals keep their default action
// (the process ends); installed() tells which.
class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void(int signalNumber)> onSignal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  bool installed() const { return m_installed; }

 private:
  void drain();

  std::function<void(int)> m_onSignal;
  std::unique_ptr<QSocketNotifier> m_notifier;
  bool m_installed = false;
};

}  // namespace zamo::service
