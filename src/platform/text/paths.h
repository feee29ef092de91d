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

// The working name whose ZIP library's temporary file `name` is (`name` without the library's dot
// and six characters), or the empty text where `name` is no such file.
QString zipLibraryFileBase(const QString& name);

// A writer's hold on its working file, from its making until the file has its name or is removed:
// an exclusive advisory lock (flock) on the file, which a sweep of what killed runs left tries
// before it removes a working file (isWorkFileHeld). The file's age cannot tell a killed run's file
// from one still being written: a second instance of the program (another configuration, the
// service) begins after the first made its file, a slow disk lets seconds pass between the last
// write and the rename. A flock lock belongs to the open file, not to the process, so it conflicts
// with another open of the file in this process too, and it ends with the hold or with the process,
// however that ends. Where the file system keeps no such locks nothing is held, and the sweeps go by
// the file's age alone.
class WorkFileHold {
 public:
  WorkFileHold() = default;
  ~WorkFileHold() { release(); }
  WorkFileHold(const WorkFileHold&) = delete;
  WorkFileHold& operator=(const WorkFileHold&) = delete;

  // Holds the file just made, open at `fd` (which stays the caller's to close: the hold keeps a
  // descriptor of its own, so the file may be closed before its rename).
  void hold(int fd);
  // Holds the file that `path` names now, where that is another file than the one held, and lets
  // go of the one held before: a library that writes a file of its own and renames it over the
  // working file's name leaves the hold on a file that no longer has a name.
  void holdAt(const QString& path);
  void release();

 private:
  int m_fd = -1;
};

// Whether a running process of the program holds the working file at `path` (WorkFileHold). False
// for a path that names no file that can be opened.
bool isWorkFileHeld(const QString& path);

// Folder and name joined by exactly one "/"; an empty folder gives the name alone.
QString joinPath(const QString& folder, const QString& name);

// The path with one "/" at its end (an empty path stays empty).
QString withTrailingSeparator(const QString& path);

// The path without separators at its end, except that the root "/" stays.
QString withoutTrailingSeparator(const QString& path);

}  // namespace zamo::text
