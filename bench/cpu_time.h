#pragma once

// The processor time of this process that the benchmarks report beside the wall time.
#include <sys/resource.h>

namespace zamo::bench {

// User and system time of this process so far, in seconds: what the machine's load disturbs least.
inline double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace zamo::bench
