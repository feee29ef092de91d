#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace zamo::test {

// Whether some open of the file holds its lock (the hold that the program's writers keep on their
// working files), tried as a sweep of another process would: from an open of its own, letting go
// at once.
inline bool isHeld(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int rc = 0;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  const bool held = rc != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// A process of its own that holds the locks of the files as a writer of the program holds its
// working file (an instance stopped in the middle of a write, beside the test's process), until it
// is killed. It dies with the test's process.
class HoldingProcess {
 public:
  explicit HoldingProcess(const QStringList& paths) {
    QList<QByteArray> encoded;
    for (const QString& path : paths) encoded << QFile::encodeName(path);
    int ready[2];
    if (::pipe(ready) != 0) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    m_pid = ::fork();
    if (m_pid < 0) {
      ADD_FAILURE() << "no process";
      return;
    }
    if (m_pid == 0) {
      // Only calls that are safe after a fork.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::close(ready[0]);
      for (const QByteArray& path : encoded) {
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      }
      const char held = 'h';
      if (::write(ready[1], &held, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    // Waits as long as the child needs: it answers or ends, and its end closes the pipe.
    char answer = 0;
    ssize_t got = 0;
    do {
      got = ::read(ready[0], &answer, 1);
    } while (got < 0 && errno == EINTR);
    ::close(ready[0]);
    if (got != 1) {
      ADD_FAILURE() << "the holding process did not take its locks";
      kill();
    }
  }
  ~HoldingProcess() { kill(); }
  HoldingProcess(const HoldingProcess&) = delete;
  HoldingProcess& operator=(const HoldingProcess&) = delete;

  // Kills the process and waits until it is gone, and its locks with it.
  void kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
};

}  // namespace zamo::test
