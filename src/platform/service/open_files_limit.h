#pragma once

#include <QString>
#include <cstdint>

namespace zamo::service {

// The limit of open files (descriptors) of the program. Many systems start a process with a soft
// limit of 1,024 and a far higher hard limit; the program's sockets, databases, log files and
// children's pipes share it, so it takes what the hard limit allows.

struct OpenFilesLimit {
  std::uint64_t soft = 0;  // the soft limit in effect afterwards
  std::uint64_t hard = 0;
  QString failure;         // why the soft limit could not be raised; empty when it is the hard limit
};

// Raises this process's soft limit of open files (RLIMIT_NOFILE) to its hard limit; an unlimited
// hard limit counts as the system's most (/proc/sys/fs/nr_open). Processes started afterwards
// inherit it. Never raises: a failure (a system-call filter that forbids it, say) leaves the limit
// as it was and says why.
OpenFilesLimit raiseOpenFilesLimit();

// This process's soft limit of open files as it is now; 0 when it cannot be read, the largest
// number for an unlimited one.
std::uint64_t openFilesSoftLimit();

}  // namespace zamo::service
