#pragma once

// What every fuzz target shares: the Qt application the code under test expects, a way to split an
// input into fields, a check that stops the fuzzer with a message when a property fails, and
// reading and writing the files a target works on.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace zamo::fuzz {

// Creates the application object once (event processing, the program's folder).
inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

// The input split at its first count NUL bytes into count + 1 fields; missing fields are empty,
// and the last field keeps any further NUL bytes.
inline QList<QByteArray> fields(const uint8_t* data, size_t size, int count) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QList<QByteArray> out;
  qsizetype from = 0;
  for (int i = 0; i < count; ++i) {
    const qsizetype nul = input.indexOf('\0', from);
    if (nul < 0) {
      out.append(input.mid(from));
      from = input.size();
      continue;
    }
    out.append(input.mid(from, nul - from));
    from = nul + 1;
  }
  out.append(input.mid(from));
  return out;
}

// A failed property: printed with what shows it, then abort() so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* property, const QString& detail) {
  std::fprintf(stderr, "PROPERTY FAILED: %s\n%s\n", property, detail.toUtf8().constData());
  std::abort();
}

inline void check(bool holds, const char* property, const QString& detail = QString()) {
  if (!holds) fail(property, detail);
}

// The bytes of a file; "<missing>" when it cannot be read, which no property expects.
inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces the file by the bytes; a file the target cannot write stops the fuzzer.
inline void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the fuzz file can be written", path);
  file.write(bytes);
}

}  // namespace zamo::fuzz
