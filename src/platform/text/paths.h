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

// The name under which this program writes a file before the file takes its own name: a leading
// dot (listings skip such names), the file's name, a dot, a random part of 1 to 8 lower-case hex
// digits and ".tmp" (".export.zip.3fa94c1e.tmp"). Neither a person nor another program names a
// file so, which is what lets a sweep remove what a killed write left without taking anyone's
// file for it: a library's "<name>.XXXXXX" is also what a person calls a copy ("ZAMO.INI.backup").
QString workFileName(const QString& name);

// Whether `name` (without folder) is one that workFileName gives, or such a name with the suffix
// the ZIP library puts behind the name of an archive it writes for its own temporary file, a dot
// and six digits or small letters (".export.zip.3fa94c1e.tmp.x7k2pq").
bool isWorkFileName(const QString& name);

// The file a write to `path` must replace so that a symbolic link there stays a link: where `path`
// names a link, the file it points to (a chain of links followed to its end, a relative link read
// from its own folder), else `path` itself. A link that points nowhere gives the missing file it
// names, which the write then creates. Empty where the links run in a loop. A writer that renamed
// its new file over the link's own name would turn the link into a file of its own, and every
// later edit of the file the link pointed to would go unread.
QString writeTarget(const QString& path);

// Folder and name joined by exactly one "/"; an empty folder gives the name alone.
QString joinPath(const QString& folder, const QString& name);

// The path with one "/" at its end (an empty path stays empty).
QString withTrailingSeparator(const QString& path);

// The path without separators at its end, except that the root "/" stays.
QString withoutTrailingSeparator(const QString& path);

}  // namespace zamo::text
