// The kill test's step library, loaded into the program with LD_PRELOAD. It wraps the C library's
// calls that change a file, counts those in the watched places by place, kind and class, writes a
// trace line for each and kills its own process with SIGKILL instead of making the one call
// ZAMO_KILL_AT names. That reaches every step of a run exactly, however short the moment between
// two of them, where a kill from outside only hits what it happens to catch.
//
// A step is a call that changes a file. A call that cannot change one is no step: it is neither
// counted nor traced, nor can it kill (an unlink of a name that is not there, a link or a
// no-replace rename onto a name that is, an open that neither creates nor truncates, a write of
// nothing), since a kill there tests nothing a kill at the call before would not. What the file
// system alone decides (a full disk, a refused right) shows only in the call's result: a step
// whose call failed gets a "failed" line after it.
//
// It runs inside the program and beside the sanitizer's interceptors, which resolve their real
// functions early and so may call ours before any constructor has run: everything initialises on
// first use, nothing here allocates, throws or uses the C++ runtime (the library needs libc alone),
// and its own file work goes through raw system calls so that it never counts itself.
//
// The environment, read once:
//   ZAMO_KILL_PLACES  lines "name<TAB>glob", "name<TAB>glob<TAB>marker" or
//                     "name<TAB>glob<TAB>marker<TAB>until": a file whose absolute, lexically
//                     normalised path matches the glob (fnmatch, FNM_PATHNAME) lies in the first
//                     such place; a place with a marker takes part only once a log line held the
//                     marker, and with `until` no more once a later line held that; meanwhile its
//                     files fall to the next place that matches, if any. Lines with one name share
//                     its counts.
//   ZAMO_KILL_FINAL   lines of globs on base names: a step on such a name is "final", else "aside".
//   ZAMO_KILL_LOG     a glob of the log file: each write to it is one log line, scanned for the
//                     markers; no call on it is a step.
//   ZAMO_KILL_TRACE   the file the trace lines are appended to.
//   ZAMO_KILL_AT      "place kind class n": the n-th such call kills instead of happening.
// A trace line: "step|kill<TAB>place<TAB>kind<TAB>class<TAB>count<TAB>loglines<TAB>path", written
// before the call, and "failed<TAB>place<TAB>kind<TAB>class<TAB>count" after a step's call that
// failed; a malformed variable gives "error<TAB>what" there and on stderr, and then nothing is
// counted.
#undef _FORTIFY_SOURCE
// An optimised build would otherwise get glibc's inline definitions of some of the functions
// defined here.
#ifndef __NO_INLINE__
#define __NO_INLINE__ 1
#endif
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sched.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

// The fortified entry points of open, which no header declares without _FORTIFY_SOURCE.
extern "C" {
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int dirfd, const char* path, int flags);
int __openat64_2(int dirfd, const char* path, int flags);
int __fprintf_chk(FILE* stream, int flag, const char* format, ...);
int __vfprintf_chk(FILE* stream, int flag, const char* format, va_list args);
}

namespace {

enum Kind { kOpen, kWrite, kRename, kRemove, kKindCount };
const char* const kKindNames[kKindCount] = {"open", "write", "rename", "remove"};

constexpr int kMaxEntries = 64;
constexpr int kMaxFinals = 64;
constexpr size_t kPathCap = 4096;

struct Entry {
  const char* name;
  const char* glob;
  const char* marker;  // null: the place takes part from the start
  size_t markerSize;
  const char* until;  // null: the place takes part to the end once it began
  size_t untilSize;
  int place;  // the index of its name among the distinct names
  std::atomic<bool> armed;
  std::atomic<bool> ended;
};

// The configuration, written once by configure() before `g_state` turns ready, read-only after.
struct Config {
  bool active;  // the variables were read without a fault and name at least one place
  int traceFd;
  Entry entries[kMaxEntries];
  int entryCount;
  const char* placeNames[kMaxEntries];
  int placeCount;
  const char* finals[kMaxFinals];
  int finalCount;
  const char* logGlob;
  bool killSet;
  int killPlace;
  int killKind;
  bool killFinal;
  long killCount;
};

// Constant-initialised, as everything here: a call may come before the library's initialisers run.
constinit Config g_config{};
constinit char g_text[1 << 16]{};  // the variables' texts, split in place
constinit std::atomic<long> g_logLines{0};

// The counts, and the lock around counting and writing a trace line: the trace then holds each
// kind's calls in the order of their numbers, and a kill, which never gives the lock back, is its
// last line.
constinit long g_counts[kMaxEntries][kKindCount][2]{};
constinit std::atomic_flag g_stepLock = ATOMIC_FLAG_INIT;

constinit std::atomic<int> g_state{0};  // 0 not read, 1 being read, 2 ready
constinit std::atomic<long> g_readingThread{0};

long threadId() { return syscall(SYS_gettid); }

void rawWrite(int fd, const char* text, size_t size) {
  while (size > 0) {
    const long n = syscall(SYS_write, fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

// A line of text built in a fixed buffer; what does not fit is cut.
struct Line {
  char text[kPathCap + 512];
  size_t size = 0;
  void add(const char* part, size_t n) {
    for (size_t i = 0; i < n && size < sizeof text - 1; ++i) {
      // A path's newline would end the line early.
      text[size++] = part[i] == '\n' ? '?' : part[i];
    }
  }
  void add(const char* part) { add(part, strlen(part)); }
  void add(long number) {
    char digits[24];
    size_t n = 0;
    unsigned long value = number < 0 ? 0UL - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    if (number < 0) digits[n++] = '-';
    while (n > 0) add(&digits[--n], 1);
  }
  void end() { text[size++] = '\n'; }
};

void reportError(const char* what, const char* detail) {
  Line line;
  line.add("error\t");
  line.add(what);
  if (detail != nullptr) {
    line.add(": ");
    line.add(detail);
  }
  line.end();
  if (g_config.traceFd >= 0) rawWrite(g_config.traceFd, line.text, line.size);
  rawWrite(STDERR_FILENO, line.text, line.size);
  g_config.active = false;
}

// Copies a variable into g_text; null when it is not set or empty.
char* copyVariable(const char* name, size_t& used, bool& tooLong) {
  const char* value = getenv(name);
  if (value == nullptr || *value == '\0') return nullptr;
  const size_t size = strlen(value);
  if (used + size + 1 > sizeof g_text) {
    tooLong = true;
    return nullptr;
  }
  char* copy = g_text + used;
  memcpy(copy, value, size + 1);
  used += size + 1;
  return copy;
}

bool hasBlank(const char* text) { return strpbrk(text, " \t\r\n") != nullptr; }

// Splits `text` at `separator` in place: the next piece, or null at the end.
char* nextPiece(char*& text, char separator) {
  if (text == nullptr) return nullptr;
  char* piece = text;
  char* end = strchr(text, separator);
  if (end != nullptr) {
    *end = '\0';
    text = end + 1;
  } else {
    text = nullptr;
  }
  return piece;
}

// False, with the error reported, when the text is malformed.
bool readPlaces(char* text) {
  Config& c = g_config;
  while (char* line = nextPiece(text, '\n')) {
    if (*line == '\0') continue;
    const size_t lineSize = strlen(line);
    char* rest = line;
    char* name = nextPiece(rest, '\t');
    char* glob = nextPiece(rest, '\t');
    char* marker = nextPiece(rest, '\t');
    char* until = nextPiece(rest, '\t');
    if (glob == nullptr || rest != nullptr || *name == '\0' || hasBlank(name) || glob[0] != '/' ||
        (marker != nullptr && *marker == '\0') || (until != nullptr && *until == '\0')) {
      for (size_t i = 0; i < lineSize; ++i) {
        if (line[i] == '\0') line[i] = '\t';
      }
      reportError("ZAMO_KILL_PLACES: not \"name<TAB>/glob[<TAB>marker[<TAB>until]]\"", line);
      return false;
    }
    if (c.entryCount == kMaxEntries) {
      reportError("ZAMO_KILL_PLACES: too many places", nullptr);
      return false;
    }
    Entry& entry = c.entries[c.entryCount++];
    entry.name = name;
    entry.glob = glob;
    entry.marker = marker;
    entry.markerSize = marker != nullptr ? strlen(marker) : 0;
    entry.until = until;
    entry.untilSize = until != nullptr ? strlen(until) : 0;
    entry.place = -1;
    for (int i = 0; i < c.placeCount; ++i) {
      if (strcmp(c.placeNames[i], name) == 0) entry.place = i;
    }
    if (entry.place < 0) {
      entry.place = c.placeCount;
      c.placeNames[c.placeCount++] = name;
    }
  }
  return true;
}

bool readFinals(char* text) {
  Config& c = g_config;
  while (char* glob = nextPiece(text, '\n')) {
    if (*glob == '\0') continue;
    if (strchr(glob, '/') != nullptr) {
      reportError("ZAMO_KILL_FINAL: a glob on base names holds '/'", glob);
      return false;
    }
    if (c.finalCount == kMaxFinals) {
      reportError("ZAMO_KILL_FINAL: too many globs", nullptr);
      return false;
    }
    c.finals[c.finalCount++] = glob;
  }
  return true;
}

bool readKillAt(char* text) {
  Config& c = g_config;
  char* rest = text;
  char* place = nextPiece(rest, ' ');
  char* kind = nextPiece(rest, ' ');
  char* finalText = nextPiece(rest, ' ');
  char* count = nextPiece(rest, ' ');
  bool ok = count != nullptr && rest == nullptr;
  if (ok) {
    c.killPlace = -1;
    for (int i = 0; i < c.placeCount; ++i) {
      if (strcmp(c.placeNames[i], place) == 0) c.killPlace = i;
    }
    c.killKind = -1;
    for (int i = 0; i < kKindCount; ++i) {
      if (strcmp(kKindNames[i], kind) == 0) c.killKind = i;
    }
    c.killFinal = strcmp(finalText, "final") == 0;
    char* end = nullptr;
    errno = 0;
    c.killCount = strtol(count, &end, 10);
    ok = c.killPlace >= 0 && c.killKind >= 0 && (c.killFinal || strcmp(finalText, "aside") == 0) && *count >= '1' &&
         *count <= '9' && *end == '\0' && errno == 0;
  }
  if (!ok) {
    // The text was split in place: report it from the environment.
    reportError("ZAMO_KILL_AT: not \"<known place> open|write|rename|remove final|aside <n>\"", getenv("ZAMO_KILL_AT"));
    return false;
  }
  c.killSet = true;
  return true;
}

void configure() {
  Config& c = g_config;
  c.traceFd = -1;
  size_t used = 0;
  bool tooLong = false;
  const char* trace = getenv("ZAMO_KILL_TRACE");
  if (trace != nullptr && *trace != '\0') {
    const long fd = syscall(SYS_openat, AT_FDCWD, trace, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      reportError("ZAMO_KILL_TRACE: cannot open", trace);
      return;
    }
    c.traceFd = static_cast<int>(fd);
  }
  char* places = copyVariable("ZAMO_KILL_PLACES", used, tooLong);
  char* finals = copyVariable("ZAMO_KILL_FINAL", used, tooLong);
  char* log = copyVariable("ZAMO_KILL_LOG", used, tooLong);
  char* killAt = copyVariable("ZAMO_KILL_AT", used, tooLong);
  if (tooLong) {
    reportError("ZAMO_KILL_*: the variables are too long", nullptr);
    return;
  }
  if (!readPlaces(places) || !readFinals(finals)) return;
  if (log != nullptr && log[0] != '/') {
    reportError("ZAMO_KILL_LOG: not an absolute glob", log);
    return;
  }
  c.logGlob = log;
  if (killAt != nullptr && !readKillAt(killAt)) return;
  c.active = c.entryCount > 0;
}

// True once the configuration is read and names places. A call that arrives while the same thread
// reads it (none should: reading calls nothing that is wrapped) passes through uncounted.
bool active() {
  int state = g_state.load(std::memory_order_acquire);
  if (state == 0 && g_state.compare_exchange_strong(state, 1, std::memory_order_acq_rel)) {
    g_readingThread.store(threadId(), std::memory_order_relaxed);
    configure();
    g_state.store(2, std::memory_order_release);
    return g_config.active;
  }
  if (state == 1) {
    if (g_readingThread.load(std::memory_order_relaxed) == threadId()) return false;
    while (g_state.load(std::memory_order_acquire) != 2) sched_yield();
  }
  return g_config.active;
}

__attribute__((constructor)) void readConfigurationAtLoad() { active(); }

// Paths.

// The file behind `fd` as /proc shows it, when it is a file (pipes and sockets show no path).
bool fdPath(int fd, char* out) {
  if (fd < 0) return false;
  char link[32] = "/proc/self/fd/";
  char digits[12];
  size_t n = 0;
  for (unsigned value = static_cast<unsigned>(fd); n == 0 || value > 0; value /= 10) {
    digits[n++] = static_cast<char>('0' + value % 10);
  }
  size_t at = strlen(link);
  while (n > 0) link[at++] = digits[--n];
  link[at] = '\0';
  const long size = syscall(SYS_readlinkat, AT_FDCWD, link, out, kPathCap - 1);
  if (size <= 0) return false;
  out[size] = '\0';
  return out[0] == '/';
}

// Removes ".", ".." and empty components in place; `path` is absolute.
void normalise(char* path) {
  char* out = path;  // the result so far, never longer than what was read
  const char* in = path;
  while (*in != '\0') {
    while (*in == '/') ++in;
    if (*in == '\0') break;
    const char* end = in;
    while (*end != '\0' && *end != '/') ++end;
    const size_t size = static_cast<size_t>(end - in);
    if (size == 1 && in[0] == '.') {
    } else if (size == 2 && in[0] == '.' && in[1] == '.') {
      while (out > path && *--out != '/') {
      }
    } else {
      *out++ = '/';
      memmove(out, in, size);
      out += size;
    }
    in = end;
  }
  if (out == path) *out++ = '/';
  *out = '\0';
}

// "/proc/self/fd/N" as a whole: the file behind N.
bool procFd(const char* path, int& fd) {
  static const char kPrefix[] = "/proc/self/fd/";
  if (strncmp(path, kPrefix, sizeof kPrefix - 1) != 0) return false;
  const char* digits = path + sizeof kPrefix - 1;
  if (*digits == '\0') return false;
  long n = 0;
  for (const char* d = digits; *d != '\0'; ++d) {
    if (*d < '0' || *d > '9' || n > 1000000) return false;
    n = n * 10 + (*d - '0');
  }
  fd = static_cast<int>(n);
  return true;
}

// The absolute, normalised path of `path` taken relative to `dirfd` as the *at calls do.
bool resolvePath(int dirfd, const char* path, char* out) {
  if (path == nullptr || *path == '\0') return false;
  int fd = -1;
  if (procFd(path, fd)) {
    if (!fdPath(fd, out)) return false;
  } else if (path[0] == '/') {
    const size_t size = strlen(path);
    if (size >= kPathCap) return false;
    memcpy(out, path, size + 1);
  } else {
    if (dirfd == AT_FDCWD) {
      if (syscall(SYS_getcwd, out, kPathCap) <= 0 || out[0] != '/') return false;
    } else if (!fdPath(dirfd, out)) {
      return false;
    }
    const size_t base = strlen(out);
    const size_t size = strlen(path);
    if (base + 1 + size >= kPathCap) return false;
    out[base] = '/';
    memcpy(out + base + 1, path, size + 1);
  }
  normalise(out);
  return true;
}

bool isLog(const char* path) {
  return g_config.logGlob != nullptr && fnmatch(g_config.logGlob, path, FNM_PATHNAME) == 0;
}

// The place `path` lies in, or -1. A place whose marker has not come yet, or whose end has,
// holds nothing.
int placeOf(const char* path) {
  for (int i = 0; i < g_config.entryCount; ++i) {
    const Entry& entry = g_config.entries[i];
    if (entry.marker != nullptr && !entry.armed.load(std::memory_order_acquire)) continue;
    if (entry.until != nullptr && entry.ended.load(std::memory_order_acquire)) continue;
    if (fnmatch(entry.glob, path, FNM_PATHNAME) == 0) return entry.place;
  }
  return -1;
}

bool isFinal(const char* path) {
  const char* slash = strrchr(path, '/');
  const char* base = slash != nullptr ? slash + 1 : path;
  for (int i = 0; i < g_config.finalCount; ++i) {
    if (fnmatch(g_config.finals[i], base, 0) == 0) return true;
  }
  return false;
}

// Counting.

void lockSteps() {
  while (g_stepLock.test_and_set(std::memory_order_acquire)) sched_yield();
}

[[noreturn]] void killSelf() {
  for (;;) syscall(SYS_kill, syscall(SYS_getpid), SIGKILL);
}

// A step counted before its call, for the line that says its call failed: `place` -1 for a call
// that is no step.
struct Step {
  int place = -1;
  Kind kind = kOpen;
  bool finalName = false;
  long count = 0;
};

void addKey(Line& line, const Step& step) {
  line.add(g_config.placeNames[step.place]);
  line.add("\t");
  line.add(kKindNames[step.kind]);
  line.add(step.finalName ? "\tfinal\t" : "\taside\t");
  line.add(step.count);
}

// Counts a step in `place`, writes its trace line and, when it is the one to kill, kills the
// process before the caller makes the call.
Step countStep(int place, Kind kind, bool finalName, const char* path) {
  Config& c = g_config;
  lockSteps();
  Step step;
  step.place = place;
  step.kind = kind;
  step.finalName = finalName;
  step.count = ++g_counts[place][kind][finalName ? 1 : 0];
  const bool kill =
      c.killSet && c.killPlace == place && c.killKind == kind && c.killFinal == finalName && c.killCount == step.count;
  if (c.traceFd >= 0) {
    Line line;
    line.add(kill ? "kill\t" : "step\t");
    addKey(line, step);
    line.add("\t");
    line.add(g_logLines.load(std::memory_order_acquire));
    line.add("\t");
    line.add(path);
    line.end();
    rawWrite(c.traceFd, line.text, line.size);
  }
  if (kill) killSelf();
  g_stepLock.clear(std::memory_order_release);
  return step;
}

// A log line's bytes: the places whose marker they hold take part from now on, those whose end
// they hold no more.
void armMarkers(const void* data, size_t size) {
  if (data == nullptr) return;
  for (int i = 0; i < g_config.entryCount; ++i) {
    Entry& entry = g_config.entries[i];
    if (entry.marker == nullptr || entry.ended.load(std::memory_order_acquire)) continue;
    if (!entry.armed.load(std::memory_order_acquire)) {
      if (memmem(data, size, entry.marker, entry.markerSize) != nullptr) {
        entry.armed.store(true, std::memory_order_release);
      }
    } else if (entry.until != nullptr && memmem(data, size, entry.until, entry.untilSize) != nullptr) {
      entry.ended.store(true, std::memory_order_release);
    }
  }
}

// The bookkeeping must not change errno, which the caller may read after a call that succeeded.
struct KeepErrno {
  int saved = errno;
  ~KeepErrno() { errno = saved; }
};

// After the call of a step: a call that failed changed nothing, which the trace must tell.
void settle(const Step& step, bool succeeded) {
  if (step.place < 0 || succeeded) return;
  KeepErrno keep;
  lockSteps();
  if (g_config.traceFd >= 0) {
    Line line;
    line.add("failed\t");
    addKey(line, step);
    line.end();
    rawWrite(g_config.traceFd, line.text, line.size);
  }
  g_stepLock.clear(std::memory_order_release);
}

// What the file system holds under a path, not following a last symbolic link.
struct Look {
  bool exists = false;
  bool folder = false;
  off_t size = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

Look fromStat(const struct stat& status) {
  Look look;
  look.exists = true;
  look.folder = S_ISDIR(status.st_mode);
  look.size = status.st_size;
  look.device = status.st_dev;
  look.inode = status.st_ino;
  return look;
}

Look lookAt(const char* resolved) {
  struct stat status;
  if (fstatat(AT_FDCWD, resolved, &status, AT_SYMLINK_NOFOLLOW) != 0) return Look();
  return fromStat(status);
}

Look lookAtFd(int fd) {
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) return Look();
  return fromStat(status);
}

Step stepOnFile(Kind kind, const char* path) {
  if (isLog(path)) return Step();
  const int place = placeOf(path);
  if (place < 0) return Step();
  return countStep(place, kind, isFinal(path), path);
}

// A call that makes a new file under a name it picks itself (mkstemp and its kin).
Step stepOnNewFile(int dirfd, const char* path) {
  KeepErrno keep;
  if (!active()) return Step();
  char resolved[kPathCap];
  if (!resolvePath(dirfd, path, resolved)) return Step();
  return stepOnFile(kOpen, resolved);
}

// How a write call's data reaches the log's marker scan.
struct Data {
  const void* bytes = nullptr;  // the bytes written, when known
  size_t size = 0;
  const struct iovec* iov = nullptr;
  int iovCount = 0;
  bool line = false;     // the call writes text: to the log it is a line
  bool nothing = false;  // the call writes no byte
};

Step stepOnFd(Kind kind, int fd, const Data& data) {
  KeepErrno keep;
  if (!active()) return Step();
  char path[kPathCap];
  if (!fdPath(fd, path)) return Step();
  if (isLog(path)) {
    if (!data.line) return Step();
    // A marker split between two buffers of one line is missed: the log writes whole lines.
    armMarkers(data.bytes, data.size);
    for (int i = 0; i < data.iovCount; ++i) armMarkers(data.iov[i].iov_base, data.iov[i].iov_len);
    g_logLines.fetch_add(1, std::memory_order_acq_rel);
    return Step();
  }
  if (data.nothing) return Step();
  const int place = placeOf(path);
  if (place < 0) return Step();
  return countStep(place, kind, isFinal(path), path);
}

Data written(const void* bytes, size_t size) {
  Data data;
  data.bytes = bytes;
  data.size = size;
  data.line = true;
  data.nothing = bytes != nullptr && size == 0;
  return data;
}

Data gathered(const struct iovec* iov, int count) {
  Data data;
  data.iov = iov;
  data.iovCount = count > 0 ? count : 0;
  data.line = true;
  size_t total = 0;
  for (int i = 0; i < data.iovCount; ++i) total += iov[i].iov_len;
  data.nothing = total == 0;
  return data;
}

// A call that writes `size` bytes it takes from elsewhere (sendfile, copy_file_range).
Data copied(size_t size) {
  Data data;
  data.nothing = size == 0;
  return data;
}

// A call that sets a file's size: it changes the file only when the size differs.
Step stepOnResize(int fd, off_t length) {
  KeepErrno keep;
  if (!active()) return Step();
  Data data;
  data.nothing = lookAtFd(fd).size == length;
  return stepOnFd(kWrite, fd, data);
}

// A call that makes room up to `end` without writing: it changes the file only when that lies
// beyond the file's end.
Step stepOnGrow(int fd, off_t end) {
  KeepErrno keep;
  if (!active()) return Step();
  Data data;
  data.nothing = end <= lookAtFd(fd).size;
  return stepOnFd(kWrite, fd, data);
}

Step stepOnTruncatePath(const char* path, off_t length) {
  KeepErrno keep;
  if (!active()) return Step();
  char resolved[kPathCap];
  if (!resolvePath(AT_FDCWD, path, resolved)) return Step();
  const Look look = lookAt(resolved);
  if (!look.exists || look.folder || look.size == length) return Step();
  return stepOnFile(kWrite, resolved);
}

// Output a stream holds in its buffer, which fflush or fclose writes (glibc's FILE).
bool hasPendingOutput(FILE* stream) { return stream != nullptr && stream->_IO_write_ptr > stream->_IO_write_base; }

Step stepOnStream(FILE* stream, const Data& data) {
  if (stream == nullptr) return Step();
  return stepOnFd(kWrite, fileno(stream), data);
}

bool opensForWriting(int flags) {
  return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

bool takesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// Whether an open with these flags changes the file: it makes a new one, or it cuts one that holds
// bytes.
bool openChanges(const char* resolved, int flags) {
  const Look look = lookAt(resolved);
  if (!look.exists) return (flags & O_CREAT) != 0;
  if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) return false;
  return (flags & O_TRUNC) != 0 && !look.folder && look.size > 0;
}

Step stepOnOpen(int dirfd, const char* path, int flags) {
  KeepErrno keep;
  if (!opensForWriting(flags) || !active()) return Step();
  char resolved[kPathCap];
  if (!resolvePath(dirfd, path, resolved)) return Step();
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    // An unnamed file in the folder: what the program later links into it.
    static const char kUnnamed[] = "/#tmpfile";
    const size_t size = strlen(resolved);
    if (size + sizeof kUnnamed > kPathCap) return Step();
    memcpy(resolved + (size > 1 ? size : 0), kUnnamed, sizeof kUnnamed);
  } else if (!openChanges(resolved, flags)) {
    return Step();
  }
  return stepOnFile(kOpen, resolved);
}

// Null-safe, for the parameters that the headers declare never null and callers still pass null.
size_t textSize(const char* text) { return text != nullptr ? strlen(text) : 0; }
bool isEmpty(const char* text) { return text != nullptr && *text == '\0'; }

bool modeWrites(const char* mode) { return mode != nullptr && strpbrk(mode, "wa+") != nullptr; }

// The open flags of a stream's mode.
int modeFlags(const char* mode) {
  if (mode == nullptr) return 0;
  int flags = strchr(mode, '+') != nullptr ? O_RDWR : O_WRONLY;
  if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
  if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
  if (strchr(mode, 'x') != nullptr) flags |= O_EXCL;
  return flags;
}

Step stepOnRemove(int dirfd, const char* path) {
  KeepErrno keep;
  if (!active()) return Step();
  char resolved[kPathCap];
  if (!resolvePath(dirfd, path, resolved)) return Step();
  const Look look = lookAt(resolved);
  if (!look.exists || look.folder) return Step();
  return stepOnFile(kRemove, resolved);
}

// How a rename or link treats a name that is taken.
enum Move { kReplacing, kNotReplacing, kExchanging };

// The file the old name of a move stands for.
Look moveSource(int oldDir, const char* oldPath, bool oldIsFd) {
  if (oldIsFd) return lookAtFd(oldDir);
  int fd = -1;
  if (oldPath != nullptr && procFd(oldPath, fd)) return lookAtFd(fd);
  char resolved[kPathCap];
  if (!resolvePath(oldDir, oldPath, resolved)) return Look();
  return lookAt(resolved);
}

// A rename or link: the place and the class come from the new name; from the old one when the new
// one lies in no place. A move that cannot happen (its file is not there, its name is taken where
// it may not be replaced, or old and new name are one file) is no step.
Step stepOnMove(int oldDir, const char* oldPath, int newDir, const char* newPath, bool oldIsFd, Move move) {
  KeepErrno keep;
  if (!active()) return Step();
  char target[kPathCap];
  char source[kPathCap];
  const bool hasTarget = resolvePath(newDir, newPath, target);
  const bool hasSource = oldIsFd ? fdPath(oldDir, source) : resolvePath(oldDir, oldPath, source);
  const Look from = moveSource(oldDir, oldPath, oldIsFd);
  const Look to = hasTarget ? lookAt(target) : Look();
  if (!from.exists) return Step();
  if (move == kNotReplacing && to.exists) return Step();
  if (move == kExchanging && !to.exists) return Step();
  if (move == kReplacing && to.exists && to.device == from.device && to.inode == from.inode) return Step();
  if (hasTarget) {
    if (isLog(target)) return Step();
    const int place = placeOf(target);
    if (place >= 0) return countStep(place, kRename, isFinal(target), target);
  }
  if (hasSource) return stepOnFile(kRename, source);
  return Step();
}

// freopen writes what the old stream holds, then opens the new file (or the same one again).
Step stepOnReopen(const char* path, const char* mode, FILE* stream) {
  KeepErrno keep;
  if (hasPendingOutput(stream)) settle(stepOnStream(stream, Data()), true);
  if (!modeWrites(mode) || !active()) return Step();
  char resolved[kPathCap];
  const bool found =
      path != nullptr ? resolvePath(AT_FDCWD, path, resolved) : stream != nullptr && fdPath(fileno(stream), resolved);
  if (!found || !openChanges(resolved, modeFlags(mode))) return Step();
  return stepOnFile(kOpen, resolved);
}

// Each real function is looked up on its first call; two threads that race store the same address.
void* lookUp(std::atomic<void*>& slot, const char* name) {
  void* address = slot.load(std::memory_order_acquire);
  if (address == nullptr) {
    address = dlsym(RTLD_NEXT, name);
    slot.store(address, std::memory_order_release);
  }
  return address;
}

}  // namespace

#define ZK_REAL(name)                                                   \
  static constinit std::atomic<void*> zkSlot{nullptr};                  \
  auto real = reinterpret_cast<decltype(&name)>(lookUp(zkSlot, #name)); \
  if (real == nullptr) {                                                \
    errno = ENOSYS;                                                     \
  }

#define ZK_CALL(failure, ...) (real != nullptr ? real(__VA_ARGS__) : (failure))

// Makes the call of a step and settles it: `succeeded` judges the call's result `result`.
#define ZK_STEP(step, type, failure, succeeded, ...)   \
  const Step zkStep = (step);                           \
  type const result = ZK_CALL(failure, __VA_ARGS__);    \
  settle(zkStep, (succeeded));                          \
  return result

extern "C" {

// Opening for writing.

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (takesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  ZK_REAL(open);
  ZK_STEP(stepOnOpen(AT_FDCWD, path, flags), int, -1, result >= 0, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (takesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  ZK_REAL(open64);
  ZK_STEP(stepOnOpen(AT_FDCWD, path, flags), int, -1, result >= 0, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (takesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  ZK_REAL(openat);
  ZK_STEP(stepOnOpen(dirfd, path, flags), int, -1, result >= 0, dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (takesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  ZK_REAL(openat64);
  ZK_STEP(stepOnOpen(dirfd, path, flags), int, -1, result >= 0, dirfd, path, flags, mode);
}

int __open_2(const char* path, int flags) {
  ZK_REAL(__open_2);
  ZK_STEP(stepOnOpen(AT_FDCWD, path, flags), int, -1, result >= 0, path, flags);
}

int __open64_2(const char* path, int flags) {
  ZK_REAL(__open64_2);
  ZK_STEP(stepOnOpen(AT_FDCWD, path, flags), int, -1, result >= 0, path, flags);
}

int __openat_2(int dirfd, const char* path, int flags) {
  ZK_REAL(__openat_2);
  ZK_STEP(stepOnOpen(dirfd, path, flags), int, -1, result >= 0, dirfd, path, flags);
}

int __openat64_2(int dirfd, const char* path, int flags) {
  ZK_REAL(__openat64_2);
  ZK_STEP(stepOnOpen(dirfd, path, flags), int, -1, result >= 0, dirfd, path, flags);
}

int creat(const char* path, mode_t mode) {
  ZK_REAL(creat);
  ZK_STEP(stepOnOpen(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC), int, -1, result >= 0, path, mode);
}

int creat64(const char* path, mode_t mode) {
  ZK_REAL(creat64);
  ZK_STEP(stepOnOpen(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC), int, -1, result >= 0, path, mode);
}

// mkstemp and its kin create their file through the C library's own open, which no wrapper of
// open sees (libzip makes its temporary archive with it): the step names the template.
int mkstemp(char* pattern) {
  ZK_REAL(mkstemp);
  ZK_STEP(stepOnNewFile(AT_FDCWD, pattern), int, -1, result >= 0, pattern);
}

int mkstemp64(char* pattern) {
  ZK_REAL(mkstemp64);
  ZK_STEP(stepOnNewFile(AT_FDCWD, pattern), int, -1, result >= 0, pattern);
}

int mkostemp(char* pattern, int flags) {
  ZK_REAL(mkostemp);
  ZK_STEP(stepOnNewFile(AT_FDCWD, pattern), int, -1, result >= 0, pattern, flags);
}

int mkostemp64(char* pattern, int flags) {
  ZK_REAL(mkostemp64);
  ZK_STEP(stepOnNewFile(AT_FDCWD, pattern), int, -1, result >= 0, pattern, flags);
}

int mkstemps(char* pattern, int suffixSize) {
  ZK_REAL(mkstemps);
  ZK_STEP(stepOnNewFile(AT_FDCWD, pattern), int, -1, result >= 0, pattern, suffixSize);
}

int mkostemps(char* pattern, int suffixSize, int flags) {
  ZK_REAL(mkostemps);
  ZK_STEP(stepOnNewFile(AT_FDCWD, pattern), int, -1, result >= 0, pattern, suffixSize, flags);
}

FILE* fopen(const char* path, const char* mode) {
  ZK_REAL(fopen);
  ZK_STEP(modeWrites(mode) ? stepOnOpen(AT_FDCWD, path, modeFlags(mode)) : Step(), FILE*, nullptr,
          result != nullptr, path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  ZK_REAL(fopen64);
  ZK_STEP(modeWrites(mode) ? stepOnOpen(AT_FDCWD, path, modeFlags(mode)) : Step(), FILE*, nullptr,
          result != nullptr, path, mode);
}

FILE* freopen(const char* path, const char* mode, FILE* stream) {
  ZK_REAL(freopen);
  ZK_STEP(stepOnReopen(path, mode, stream), FILE*, nullptr, result != nullptr, path, mode, stream);
}

FILE* freopen64(const char* path, const char* mode, FILE* stream) {
  ZK_REAL(freopen64);
  ZK_STEP(stepOnReopen(path, mode, stream), FILE*, nullptr, result != nullptr, path, mode, stream);
}

// Writing through a file descriptor.

ssize_t write(int fd, const void* buffer, size_t size) {
  ZK_REAL(write);
  ZK_STEP(stepOnFd(kWrite, fd, written(buffer, size)), ssize_t, -1, result > 0, fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  ZK_REAL(pwrite);
  ZK_STEP(stepOnFd(kWrite, fd, written(buffer, size)), ssize_t, -1, result > 0, fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset) {
  ZK_REAL(pwrite64);
  ZK_STEP(stepOnFd(kWrite, fd, written(buffer, size)), ssize_t, -1, result > 0, fd, buffer, size, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  ZK_REAL(writev);
  ZK_STEP(stepOnFd(kWrite, fd, gathered(iov, count)), ssize_t, -1, result > 0, fd, iov, count);
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset) {
  ZK_REAL(pwritev);
  ZK_STEP(stepOnFd(kWrite, fd, gathered(iov, count)), ssize_t, -1, result > 0, fd, iov, count, offset);
}

ssize_t pwritev64(int fd, const struct iovec* iov, int count, off64_t offset) {
  ZK_REAL(pwritev64);
  ZK_STEP(stepOnFd(kWrite, fd, gathered(iov, count)), ssize_t, -1, result > 0, fd, iov, count, offset);
}

ssize_t pwritev2(int fd, const struct iovec* iov, int count, off_t offset, int flags) {
  ZK_REAL(pwritev2);
  ZK_STEP(stepOnFd(kWrite, fd, gathered(iov, count)), ssize_t, -1, result > 0, fd, iov, count, offset, flags);
}

ssize_t pwritev64v2(int fd, const struct iovec* iov, int count, off64_t offset, int flags) {
  ZK_REAL(pwritev64v2);
  ZK_STEP(stepOnFd(kWrite, fd, gathered(iov, count)), ssize_t, -1, result > 0, fd, iov, count, offset, flags);
}

int ftruncate(int fd, off_t length) noexcept {
  ZK_REAL(ftruncate);
  ZK_STEP(stepOnResize(fd, length), int, -1, result == 0, fd, length);
}

int ftruncate64(int fd, off64_t length) noexcept {
  ZK_REAL(ftruncate64);
  ZK_STEP(stepOnResize(fd, length), int, -1, result == 0, fd, length);
}

int truncate(const char* path, off_t length) noexcept {
  ZK_REAL(truncate);
  ZK_STEP(stepOnTruncatePath(path, length), int, -1, result == 0, path, length);
}

int truncate64(const char* path, off64_t length) noexcept {
  ZK_REAL(truncate64);
  ZK_STEP(stepOnTruncatePath(path, length), int, -1, result == 0, path, length);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
  ZK_REAL(fallocate);
  ZK_STEP(stepOnFd(kWrite, fd, Data()), int, -1, result == 0, fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
  ZK_REAL(fallocate64);
  ZK_STEP(stepOnFd(kWrite, fd, Data()), int, -1, result == 0, fd, mode, offset, length);
}

// SQLite grows its files with posix_fallocate, which reaches the kernel inside the C library.
int posix_fallocate(int fd, off_t offset, off_t length) {
  ZK_REAL(posix_fallocate);
  ZK_STEP(stepOnGrow(fd, offset + length), int, ENOSYS, result == 0, fd, offset, length);
}

int posix_fallocate64(int fd, off64_t offset, off64_t length) {
  ZK_REAL(posix_fallocate64);
  ZK_STEP(stepOnGrow(fd, offset + length), int, ENOSYS, result == 0, fd, offset, length);
}

ssize_t copy_file_range(int inFd, off64_t* inOffset, int outFd, off64_t* outOffset, size_t size, unsigned int flags) {
  ZK_REAL(copy_file_range);
  ZK_STEP(stepOnFd(kWrite, outFd, copied(size)), ssize_t, -1, result > 0, inFd, inOffset, outFd, outOffset, size,
          flags);
}

ssize_t sendfile(int outFd, int inFd, off_t* offset, size_t count) noexcept {
  ZK_REAL(sendfile);
  ZK_STEP(stepOnFd(kWrite, outFd, copied(count)), ssize_t, -1, result > 0, outFd, inFd, offset, count);
}

ssize_t sendfile64(int outFd, int inFd, off64_t* offset, size_t count) noexcept {
  ZK_REAL(sendfile64);
  ZK_STEP(stepOnFd(kWrite, outFd, copied(count)), ssize_t, -1, result > 0, outFd, inFd, offset, count);
}

// Writing through a stream: its buffer reaches the file through the C library's own write, which
// the wrappers above never see.

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
  ZK_REAL(fwrite);
  ZK_STEP(stepOnStream(stream, written(buffer, size * count)), size_t, 0, result > 0, buffer, size, count, stream);
}

size_t fwrite_unlocked(const void* buffer, size_t size, size_t count, FILE* stream) {
  ZK_REAL(fwrite_unlocked);
  ZK_STEP(stepOnStream(stream, written(buffer, size * count)), size_t, 0, result > 0, buffer, size, count, stream);
}

int fputs(const char* string, FILE* stream) {
  ZK_REAL(fputs);
  ZK_STEP(stepOnStream(stream, written(string, textSize(string))), int, EOF, result != EOF, string, stream);
}

int fputs_unlocked(const char* string, FILE* stream) {
  ZK_REAL(fputs_unlocked);
  ZK_STEP(stepOnStream(stream, written(string, textSize(string))), int, EOF, result != EOF, string, stream);
}

int fputc(int c, FILE* stream) {
  ZK_REAL(fputc);
  const char byte = static_cast<char>(c);
  ZK_STEP(stepOnStream(stream, written(&byte, 1)), int, EOF, result != EOF, c, stream);
}

int putc(int c, FILE* stream) {
  ZK_REAL(putc);
  const char byte = static_cast<char>(c);
  ZK_STEP(stepOnStream(stream, written(&byte, 1)), int, EOF, result != EOF, c, stream);
}

int fputc_unlocked(int c, FILE* stream) {
  ZK_REAL(fputc_unlocked);
  const char byte = static_cast<char>(c);
  ZK_STEP(stepOnStream(stream, written(&byte, 1)), int, EOF, result != EOF, c, stream);
}

int putc_unlocked(int c, FILE* stream) {
  ZK_REAL(putc_unlocked);
  const char byte = static_cast<char>(c);
  ZK_STEP(stepOnStream(stream, written(&byte, 1)), int, EOF, result != EOF, c, stream);
}

// Formatted output: a line to the log, whose text is not known before the call.
int vfprintf(FILE* stream, const char* format, va_list args) {
  ZK_REAL(vfprintf);
  ZK_STEP(stepOnStream(stream, written(nullptr, 0)), int, -1, result > 0, stream, format, args);
}

int fprintf(FILE* stream, const char* format, ...) {
  static constinit std::atomic<void*> slot{nullptr};
  auto real = reinterpret_cast<decltype(&vfprintf)>(lookUp(slot, "vfprintf"));
  const Step step = stepOnStream(stream, written(nullptr, 0));
  if (real == nullptr) {
    errno = ENOSYS;
    settle(step, false);
    return -1;
  }
  va_list args;
  va_start(args, format);
  const int result = real(stream, format, args);
  va_end(args);
  settle(step, result > 0);
  return result;
}

int __vfprintf_chk(FILE* stream, int flag, const char* format, va_list args) {
  ZK_REAL(__vfprintf_chk);
  ZK_STEP(stepOnStream(stream, written(nullptr, 0)), int, -1, result > 0, stream, flag, format, args);
}

int __fprintf_chk(FILE* stream, int flag, const char* format, ...) {
  static constinit std::atomic<void*> slot{nullptr};
  auto real = reinterpret_cast<decltype(&__vfprintf_chk)>(lookUp(slot, "__vfprintf_chk"));
  const Step step = stepOnStream(stream, written(nullptr, 0));
  if (real == nullptr) {
    errno = ENOSYS;
    settle(step, false);
    return -1;
  }
  va_list args;
  va_start(args, format);
  const int result = real(stream, flag, format, args);
  va_end(args);
  settle(step, result > 0);
  return result;
}

// fflush(NULL) flushes every stream: it stays uncounted, the program names its streams.
int fflush(FILE* stream) {
  ZK_REAL(fflush);
  ZK_STEP(hasPendingOutput(stream) ? stepOnStream(stream, Data()) : Step(), int, EOF, result == 0, stream);
}

int fclose(FILE* stream) {
  ZK_REAL(fclose);
  ZK_STEP(hasPendingOutput(stream) ? stepOnStream(stream, Data()) : Step(), int, EOF, result == 0, stream);
}

// Renaming and linking.

int rename(const char* from, const char* to) noexcept {
  ZK_REAL(rename);
  ZK_STEP(stepOnMove(AT_FDCWD, from, AT_FDCWD, to, false, kReplacing), int, -1, result == 0, from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
  ZK_REAL(renameat);
  ZK_STEP(stepOnMove(fromDir, from, toDir, to, false, kReplacing), int, -1, result == 0, fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept {
  ZK_REAL(renameat2);
  const Move move = (flags & RENAME_EXCHANGE) != 0    ? kExchanging
                    : (flags & RENAME_NOREPLACE) != 0 ? kNotReplacing
                                                      : kReplacing;
  ZK_STEP(stepOnMove(fromDir, from, toDir, to, false, move), int, -1, result == 0, fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) noexcept {
  ZK_REAL(link);
  ZK_STEP(stepOnMove(AT_FDCWD, from, AT_FDCWD, to, false, kNotReplacing), int, -1, result == 0, from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept {
  ZK_REAL(linkat);
  const bool fromFd = (flags & AT_EMPTY_PATH) != 0 && isEmpty(from);
  ZK_STEP(stepOnMove(fromDir, from, toDir, to, fromFd, kNotReplacing), int, -1, result == 0, fromDir, from, toDir, to,
          flags);
}

// Removing.

int unlink(const char* path) noexcept {
  ZK_REAL(unlink);
  ZK_STEP(stepOnRemove(AT_FDCWD, path), int, -1, result == 0, path);
}

int unlinkat(int dirfd, const char* path, int flags) noexcept {
  ZK_REAL(unlinkat);
  ZK_STEP((flags & AT_REMOVEDIR) == 0 ? stepOnRemove(dirfd, path) : Step(), int, -1, result == 0, dirfd, path, flags);
}

// A folder's removal is no step: stepOnRemove passes folders over.
int remove(const char* path) noexcept {
  ZK_REAL(remove);
  ZK_STEP(stepOnRemove(AT_FDCWD, path), int, -1, result == 0, path);
}

}  // extern "C"
