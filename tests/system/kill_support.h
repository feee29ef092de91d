#pragma once

#include <QByteArray>
#include <QString>
#include <QTextStream>

#include "platform/values/error.h"

namespace zamo::killtest {

// What the test raises when a peer of its own (the shop, the FTP server) could not be started: no
// fault of the program, which then was not tested at all; the test says so in words of their own.
class PeerStartError : public Error {
 public:
  using Error::Error;
};

// What the kill test prints: its progress, its findings and its summary, on standard output.
QTextStream& out();

// Writes (replaces) a file; raises zamo::Error when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);

// The bytes of a file; raises zamo::Error when it cannot be read.
QByteArray readFile(const QString& path);

// Sets `key` to `value` in the INI file's first line "key=..." (the program keeps its own keys in
// the same file, so the file is changed in place, not rewritten). False, the file unchanged, when
// it holds no such line. Raises zamo::Error when the file cannot be read or written.
bool setIniValue(const QString& iniFile, const QByteArray& key, const QByteArray& value);

// The INI text with the line "key=..." of `section` set to "key=value" (the line's end kept);
// `*found` false, the text unchanged, when the section holds no such line.
QByteArray withIniValue(const QByteArray& text, const QByteArray& section, const QByteArray& key,
                        const QByteArray& value, bool* found);
// The value of `key` in `section` of the INI text; empty when it holds none.
QByteArray iniValue(const QByteArray& text, const QByteArray& section, const QByteArray& key);

}  // namespace zamo::killtest
