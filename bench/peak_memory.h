#pragma once

// The memory figures of this process that the benchmarks report, from /proc/self.
#include <QByteArray>
#include <QFile>
#include <cstring>

namespace zamo::bench {

// A figure in kilobytes of /proc/self/status ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
inline long statusKb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(key)) {
      return line.mid(static_cast<qsizetype>(std::strlen(key))).trimmed().split(' ').first().toLong();
    }
  }
  return -1;
}

// Restarts the high-water mark of the resident memory (VmHWM) at the current size, so that a peak
// read later belongs to what ran in between. False when the system refused.
inline bool restartPeakMemory() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (!clear.open(QIODevice::WriteOnly)) return false;
  const bool written = clear.write("5") == 1;
  clear.close();
  return written;
}

}  // namespace zamo::bench
