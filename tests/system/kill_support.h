#pragma once

#include <QByteArray>
#include <QString>
#include <QTextStream>

namespace zamo::killtest {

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

}  // namespace zamo::killtest
