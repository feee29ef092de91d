/*
 * Raises the process's soft descriptor limit with getrlimit and setrlimit, and reads it afresh on
 * request. Once the limits have been read, a later failure still returns them, so the reason
 * stands beside the limit that remains in effect.
 */
#include "platform/service/open_files_limit.h"

#include <sys/resource.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace zamo::service {

OpenFilesLimit raiseOpenFilesLimit() {
  OpenFilesLimit result;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    result.failure = QString::fromLocal8Bit(std::strerror(errno));
    return result;
  }
  result.soft = limit.rlim_cur;
  result.hard = limit.rlim_max;
  rlim_t target = limit.rlim_max;
  if (target == RLIM_INFINITY) {
    // The kernel takes no more descriptors than nr_open, whatever the hard limit says.
    QFile most(QStringLiteral("/proc/sys/fs/nr_open"));
    bool read = most.open(QIODevice::ReadOnly);
    // toULongLong sets read anew, so the one flag covers both a file that does not open and text
    // that is no number.
    const qulonglong value = read ? most.readAll().trimmed().toULongLong(&read) : 0;
    if (!read || value == 0) {
      result.failure = QStringLiteral("/proc/sys/fs/nr_open nicht lesbar");
      return result;
    }
    target = static_cast<rlim_t>(value);
  }
  // Already at the target, for example 4096 of 4096: nothing to set.
  if (limit.rlim_cur >= target) return result;
  limit.rlim_cur = target;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    result.failure = QString::fromLocal8Bit(std::strerror(errno));
    return result;
  }
  result.soft = target;
  return result;
}

std::uint64_t openFilesSoftLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace zamo::service
