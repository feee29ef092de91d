#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace zamo::zip {

// Writing ZIP archives, one archive per call, with results in the codes of the Info-ZIP library
// (the texts that go with them are the caller's): standard archives, entries deflated, names in
// UTF-8 with "/" between folders, each entry with its file's modification time.

namespace codes {
inline constexpr int kOk = 0;
inline constexpr int kUnknown = 1;
inline constexpr int kStructure = 3;          // the archive present is no ZIP archive or is damaged
inline constexpr int kMemory = 4;
inline constexpr int kInternal = 5;
inline constexpr int kInterrupted = 9;
inline constexpr int kTempFile = 10;          // the new archive could not be written or renamed
inline constexpr int kReadOrSeek = 11;
inline constexpr int kNothingToDo = 12;       // no entry given
inline constexpr int kWrite = 14;
inline constexpr int kOpenForWrite = 15;      // the archive's folder is missing or cannot be opened
inline constexpr int kOpenForRead = 18;       // a file to pack is missing or cannot be read
}  // namespace codes

// One file to pack: where it is read from and its name in the archive.
struct ZipEntry {
  QString sourceFile;
  QString name;
};

// Adds the entries to the archive, creating it when it does not exist, and replacing an entry of
// the same name; level is the deflate level (0 to 9). The archive is written under a working name
// in its folder (text::workFileName; the ZIP library's own temporary file of it adds its suffix to
// that name) and takes its name only when complete, so a failure leaves an earlier archive as it
// was and never a half one, and a killed write leaves only names of this program's. Every file is
// checked before anything is written: one that is not a readable file gives kOpenForRead and no
// archive is touched. Without entries the result is kNothingToDo and nothing is created. An
// archive whose name is a symbolic link is written at the file the link points to
// (text::writeTarget), whose folder then holds the working name, and the link stays; links in a
// loop give kOpenForWrite. `progress`, when given, is called now and then while the archive is written. Returns kOk or the
// code of the failure; never raises.
int addToArchive(const QString& archive, const QList<ZipEntry>& entries, int level,
                 const std::function<void()>& progress = {});

// Makes the archive anew with exactly these entries, as addToArchive writes them: whatever file
// stands at the archive's name (an earlier archive or not) is not read and stays there, whole and
// under its name, until the new archive is complete and takes the name over it in one rename. A
// failure, the checks before writing included, leaves that file as it was; kNothingToDo (no
// entries) touches nothing either. The same codes as addToArchive; never raises.
int writeArchive(const QString& archive, const QList<ZipEntry>& entries, int level,
                 const std::function<void()>& progress = {});

}  // namespace zamo::zip
