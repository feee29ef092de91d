/*
 * Carries signals into the Qt event loop through a non-blocking pipe. The constructor makes pipe
 * and notifier before it installs the handlers, and the destructor goes the opposite way. The pipe
 * lives at file scope because a signal handler receives no object pointer.
 */
#include "platform/service/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace zamo::service {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// The pipe between the handler and the notifier: [0] read, [1] write. Only the handler and the
// one TerminationSignals object touch it.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[sizeof(kSignals) / sizeof(kSignals[0])];

extern "C" void forwardSignal(int signalNumber) {
  // The handler can run between a failed call and the interrupted code's look at errno, so write
  // must not leave its own value there.
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  // A full pipe already holds a pending stop; losing this byte loses nothing.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { drain(); });

  struct sigaction action {};
  action.sa_handler = forwardSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
  m_installed = true;
}

TerminationSignals::~TerminationSignals() {
  if (m_installed) {
    // Handlers go back before the pipe closes; otherwise a late signal would write to a closed or
    // reused descriptor.
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  }
  m_notifier.reset();
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void TerminationSignals::drain() {
  unsigned char bytes[16];
  for (;;) {
    // Reads until the pipe is empty, when the non-blocking read fails with EAGAIN and ends the
    // loop.
    const ssize_t got = ::read(g_pipe[0], bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) {
      if (m_onSignal) m_onSignal(bytes[i]);
    }
  }
}

}  // namespace zamo::service
