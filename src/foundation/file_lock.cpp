/*
 * Takes the lock in the constructor and drops it in the destructor; failures are recorded in the
 * object, not raised, so callers must check state() first.
 */
#include "foundation/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/text/paths.h"

namespace zamo {

ExclusiveFileLock::ExclusiveFileLock(const QString& path) {
  const QByteArray name = QFile::encodeName(text::normalizePath(path));
  if (path.trimmed().isEmpty()) {
    m_error = QStringLiteral("kein Dateiname");
    return;
  }
  m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // The lock itself needs no write access, so a file that may only be read can still be locked.
  if (m_fd < 0) m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (m_fd < 0) {
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  int rc;
  do {
    // A signal may interrupt the call; only that case is retried, since a lock held elsewhere must
    // return at once.
    rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    m_state = State::Held;
  } else if (errno == EWOULDBLOCK) {
    m_state = State::HeldByOther;
  } else {
    m_error = QString::fromLocal8Bit(std::strerror(errno));
  }
}

ExclusiveFileLock::~ExclusiveFileLock() {
  // Closing the descriptor lets go of the lock.
  if (m_fd >= 0) ::close(m_fd);
}

}  // namespace zamo
