#pragma once

// The processor time of this process that the benchmarks report beside the wall time, and both
// for one piece of work.
#include <sys/resource.h>

#include <QElapsedTimer>

namespace zamo::bench {

// User and system time of this process so far, in seconds: what the machine's load disturbs least.
inline double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The wall and the processor seconds that one piece of work took.
struct Took {
  double seconds = 0;
  double cpuSeconds = 0;
};

template <class Work>
Took timed(Work&& work) {
  QElapsedTimer timer;
  timer.start();
  const double cpu = cpuSeconds();
  work();
  return Took{timer.nsecsElapsed() / 1e9, cpuSeconds() - cpu};
}

}  // namespace zamo::bench
