// The step library's test program: makes the file operations its arguments name, in order, each
// through the calls the real program uses for it, and prints "done <i>" (1-based) on standard
// output after the i-th, so that a test sees which operations a kill let happen. It stops with
// exit status 2 at an operation that fails, unless its name begins with "try-" ("try-unlink"): its
// failure is what the test is after.
//
//   open-write PATH         open(O_WRONLY|O_CREAT|O_TRUNC), close
//   open-read PATH          open(O_RDONLY) and fopen("rb"), closed again
//   write PATH TEXT         open(O_WRONLY|O_CREAT|O_TRUNC), write, close
//   append PATH TEXT        open(O_WRONLY|O_APPEND) of a file that is there, write, close
//   fwrite PATH TEXT        fopen("wb"), fwrite, fclose: the text reaches the file at fclose
//   truncate PATH           truncate to 0 bytes
//   tmpfile-link DIR NAME TEXT  an unnamed file in DIR (O_TMPFILE), write, then linked as DIR/NAME
//   mkstemp TEMPLATE        mkstemp, as libzip may make its temporary archive, and close
//   rename FROM TO          rename
//   renameat2 DIR FROM TO   renameat2 of two names relative to DIR, through its descriptor
//   unlink PATH             unlink
//   remove PATH             remove (a file or an empty folder)
//   chdir DIR               the folder relative paths start from
//   log PATH TEXT           TEXT and a line end appended in one write, as the program logs
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

[[noreturn]] void fail(int index, const char* operation) {
  const std::string text = "failed " + std::to_string(index) + " " + operation + ": " + strerror(errno) + "\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
  _exit(2);
}

// Whether the operation under way may fail ("try-").
bool g_tolerant = false;

void check(bool ok, int index, const char* operation) {
  if (!ok && !g_tolerant) fail(index, operation);
}

void writeAll(int fd, const std::string& text, int index, const char* operation) {
  if (fd < 0) return;  // a tolerated failure to open
  check(::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()), index, operation);
}

// The number of arguments each operation takes, or -1 for an unknown one.
int argumentsOf(const std::string& operation) {
  if (operation == "open-write" || operation == "open-read" || operation == "truncate" || operation == "unlink" ||
      operation == "remove" || operation == "chdir" || operation == "mkstemp") {
    return 1;
  }
  if (operation == "write" || operation == "append" || operation == "fwrite" || operation == "rename" ||
      operation == "log") {
    return 2;
  }
  if (operation == "tmpfile-link" || operation == "renameat2") return 3;
  return -1;
}

void perform(int index, const std::string& operation, char** a) {
  const char* op = operation.c_str();
  if (operation == "open-write") {
    const int fd = ::open(a[0], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    check(fd >= 0, index, op);
    ::close(fd);
  } else if (operation == "open-read") {
    const int fd = ::open(a[0], O_RDONLY | O_CLOEXEC);
    check(fd >= 0, index, op);
    ::close(fd);
    FILE* stream = fopen(a[0], "rb");
    check(stream != nullptr, index, op);
    fclose(stream);
  } else if (operation == "write") {
    const int fd = ::open(a[0], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    check(fd >= 0, index, op);
    writeAll(fd, a[1], index, op);
    ::close(fd);
  } else if (operation == "append") {
    const int fd = ::open(a[0], O_WRONLY | O_APPEND | O_CLOEXEC);
    check(fd >= 0, index, op);
    writeAll(fd, a[1], index, op);
    if (fd >= 0) ::close(fd);
  } else if (operation == "fwrite") {
    FILE* stream = fopen(a[0], "wb");
    check(stream != nullptr, index, op);
    const size_t size = strlen(a[1]);
    check(fwrite(a[1], 1, size, stream) == size, index, op);
    check(fclose(stream) == 0, index, op);
  } else if (operation == "truncate") {
    check(::truncate(a[0], 0) == 0, index, op);
  } else if (operation == "tmpfile-link") {
    // As QSaveFile writes a file: unnamed until it is complete, then linked under its name.
    const int fd = ::open(a[0], O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    check(fd >= 0, index, op);
    writeAll(fd, a[2], index, op);
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    const std::string target = std::string(a[0]) + "/" + a[1];
    check(::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0, index, op);
    if (fd >= 0) ::close(fd);
  } else if (operation == "mkstemp") {
    std::string pattern = a[0];
    const int fd = mkstemp(pattern.data());
    check(fd >= 0, index, op);
    ::close(fd);
  } else if (operation == "rename") {
    check(::rename(a[0], a[1]) == 0, index, op);
  } else if (operation == "renameat2") {
    const int dir = ::open(a[0], O_PATH | O_DIRECTORY | O_CLOEXEC);
    check(dir >= 0, index, op);
    check(::renameat2(dir, a[1], dir, a[2], 0) == 0, index, op);
    ::close(dir);
  } else if (operation == "unlink") {
    check(::unlink(a[0]) == 0, index, op);
  } else if (operation == "remove") {
    check(::remove(a[0]) == 0, index, op);
  } else if (operation == "chdir") {
    check(::chdir(a[0]) == 0, index, op);
  } else if (operation == "log") {
    const int fd = ::open(a[0], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    check(fd >= 0, index, op);
    writeAll(fd, std::string(a[1]) + "\n", index, op);
    ::close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int index = 0;
  for (int at = 1; at < argc;) {
    const std::string given = argv[at];
    g_tolerant = given.rfind("try-", 0) == 0;
    const std::string operation = g_tolerant ? given.substr(4) : given;
    const int count = argumentsOf(operation);
    if (count < 0 || at + count >= argc) {
      const std::string text = "usage: unknown operation or missing arguments at " + operation + "\n";
      [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
      return 1;
    }
    perform(++index, operation, argv + at + 1);
    at += 1 + count;
    const std::string done = "done " + std::to_string(index) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, done.data(), done.size());
  }
  return 0;
}
