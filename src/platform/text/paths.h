#pragma once

#include <QString>

namespace zamo::text {

// Path helpers for configured values: every function accepts "/" and "\" as separators and
// returns paths with "/" only.

// The path with every "\" turned into "/".
QString normalizePath(const QString& path);

// The folder part up to and including the last separator; empty when there is none.
QString folderOf(const QString& path);

// The part behind the last separator; the whole text when there is none.
QString fileNameOf(const QString& path);

// The name that `name` (without folder) stands beside when it is that name, a dot and `length`
// characters that `allowed` takes each, as a writer names the temporary file it writes beside a
// file ("export.zip" for "export.zip.3ychfq"); empty for any other name.
QString nameBeforeRandomSuffix(const QString& name, qsizetype length, bool (*allowed)(QChar));

// Folder and name joined by exactly one "/"; an empty folder gives the name alone.
QString joinPath(const QString& folder, const QString& name);

// The path with one "/" at its end (an empty path stays empty).
QString withTrailingSeparator(const QString& path);

// The path without separators at its end, except that the root "/" stays.
QString withoutTrailingSeparator(const QString& path);

}  // namespace zamo::text
