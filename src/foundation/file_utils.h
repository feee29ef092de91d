#pragma once

#include <QString>

namespace zamo {

// File helpers. Paths may use "/" or "\" as separator.

// True when the path names a regular file that can be opened for reading; one separator at the
// end of the path is removed first. A folder, a missing file and the empty path give false. Never
// fails.
bool gbFileExists(const QString& path);

// Writes the line and CR LF in Windows-1252 (a character the code page lacks becomes "?"). With
// append true the line is appended, to a new file where none exists; otherwise the file is created
// anew, replacing an existing one. True when the line was written. A file that cannot be opened or
// written gets nothing: false, with the reason in *error when given (an empty path: false and no
// reason).
bool AppendLineToFile(const QString& path, const QString& line, bool append, QString* error = nullptr);

// Writes "ZAMO: " + message and a line end on standard error: the one place left to tell of a
// file the program cannot write its log or error lines into.
void reportOnStandardError(const QString& message);

// The whole file as text, one character per byte in Windows-1252; the empty text when the file is
// missing, empty or unreadable. A file counts as UTF-8 when its first byte is EF (the start of a
// byte-order mark) or its first 50 characters, in lower case, contain encoding="utf-8". Such a file
// is logged and, with XMLUTF8Convert on, returned decoded (without its byte-order mark); with
// XMLUTF8Convert off a warning is logged and the bytes come back as they are.
QString gsReadTextFile(const QString& path);

// The part up to and including the last separator; empty when there is none.
QString gsPathOf(const QString& path);

// The part behind the last separator, where a separator in the last position does not count
// ("a/b/" gives "b/"); empty when there is no separator, also for a bare file name.
QString gsFileNameOf(const QString& path);

}  // namespace zamo
