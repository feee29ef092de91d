#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QIODevice;

namespace zamo {

// Files in watched folders such as the order folder: listing by mask, and writing or copying
// files so that a reader of the folder never sees half a file and nothing waiting there is ever
// replaced.
//
// Folders and names may use "/" or "\" as separator. A file being written is held under a hidden
// name in the target folder, the program's own working name (text::workFileName: "." + name + "."
// + 1 to 8 lower-case hex digits + ".tmp"), which listings skip, and gets its name by a rename
// that refuses to replace an existing file; when the name is taken by then, the file takes the
// next free name (freeFileName). A failure removes the hidden file and leaves the folder as it
// was. A program that is killed while it writes leaves its hidden file behind: the first write of
// a later run into that folder (by any function below), or sweepLeftoversOnce, removes the plain
// files under working names there that changed more than two seconds before that run began, and
// nothing else, naming each in the log; a hidden file that a running process of the program writes
// there at the moment stays, however old it looks: its writer holds it (text::WorkFileHold) from
// its making until its rename or removal. Each folder is swept so once per run
// (beginLeftoverSweeps), never on every write, so a program that runs for weeks removes what a run
// killed beside it left at its next run. A folder the sweep cannot list, and leftovers it cannot
// remove, are named in a warning line, once per run and folder. Apart from the sweep's lines
// nothing here logs or raises: failures come back in the result with a description that names the
// file, for the caller's own log line.

// The bare names of the plain files in `folder` that `mask` matches, as file masks match on
// Windows ("*" and "?", letter case ignored, "*.*" matches every name; text/wildcard.h), sorted by
// name ignoring letter case (names that differ only in case: upper case first). Folders, hidden
// files (which include files still being written by the functions below) and symbolic links to
// folders are left out. An empty folder, a missing or unreadable folder and an empty mask give
// no names: an empty setting never lists the current or the root folder. The list is a snapshot:
// a caller that works through it must expect a listed file to have gone.
QStringList listFilesByMask(const QString& folder, const QString& mask);

// `name` when no file or folder of that exact name exists in `folder`, otherwise the name with
// "_1", "_2", ... before its extension (the part from its last ".", unless that dot begins the
// name): "orders.xml" -> "orders_1.xml". Empty when no free name was found among the first 9999.
QString freeFileName(const QString& folder, const QString& name);

// What a write or copy into a folder did.
struct FolderWrite {
  bool ok = false;
  QString path;   // the file written, under its final name ("/" separators); empty on failure
  QString error;  // why it failed; empty on success
};

// Writes `bytes` as a new file into `folder` under `name`, or under the next free name when `name`
// is taken: the bytes go to a hidden file first, which is renamed once every byte is written and
// flushed. An existing file is never replaced. The folder must exist; an empty folder is refused,
// never taken as the current one.
FolderWrite writeNewFile(const QString& folder, const QString& name, const QByteArray& bytes);

// Writes a new file into `folder` as writeNewFile does, with the bytes that `fill` writes into the
// device it is given (open for writing, positioned at its start). `fill` returns the empty text
// when it wrote the whole content, else why not; then the file does not appear and the result's
// error is that text.
FolderWrite writeNewFileFrom(const QString& folder, const QString& name, const std::function<QString(QIODevice&)>& fill);

// Copies the file `source` into `folder` as a new file, as writeNewFile writes it (an empty folder
// is refused as well). The copy counts
// as complete, and gets its name, only when it holds exactly the bytes the source held when the
// copy began and the source has not changed size meanwhile (a source still being written fails).
// The source is left as it is; deleting it after a complete copy is the caller's step.
FolderWrite copyToNewFile(const QString& source, const QString& folder, const QString& name);

// Whether writeNewFile, writeNewFileFrom or copyToNewFile gave the file at `path` (by any spelling
// of it) its name since the last forgetFilesWritten, and it is still there: this program wrote it
// whole. False for a path that names no file.
bool wasWrittenWhole(const QString& path);

// Forgets every file written so far. The import run does so when it begins: what it finds written
// afterwards in its order folder, its own fetch brought.
void forgetFilesWritten();

// Begins a run for the sweeps of leftovers: from now on every folder is swept again, at its first
// write of the run and by sweepLeftoversOnce, and only what changed before this moment (by both
// the wall clock and a clock that its corrections do not move, less two seconds for coarse file
// times) counts as left behind: what this run writes is younger, and so is a file that another
// run of the program is writing at the moment. The start of a run's course calls it
// (holdRunCourse, run_state.h); until the first call the program's start counts as the run's.
void beginLeftoverSweeps();

// Sweeps `folder` as the first write of the run there would (see above), for a folder that the run
// may not write into: what a killed run left there would otherwise stay for good. Each file
// removed is logged "Übrig gebliebene Datei eines abgebrochenen Laufs gelöscht: '<path>'", and then
// "Ordner '<folder>': <n> übrig gebliebene Datei(en) abgebrochener Läufe gelöscht". A folder that
// holds no working name is only listed, and a missing one is left alone. The folder's clock is read
// from a file made and removed there; where the folder refuses it, the program's clock stands in.
// A folder that cannot be listed gives "WARNUNG: Ordner '<folder>' kann nicht nach übrig
// gebliebenen Dateien abgebrochener Läufe durchsucht werden: <reason>", leftovers that cannot be
// removed "WARNUNG: Ordner '<folder>': übrig gebliebene Datei(en) abgebrochener Läufe nicht
// gelöscht: '<path>': <reason>" (each such file, separated by "; ").
void sweepLeftoversOnce(const QString& folder);

// Names in the log the files a killed run left in `folder` that a sweep removed (`paths`, full),
// each in a line of its own and then their number, in the lines sweepLeftoversOnce gives.
void logLeftoversRemoved(const QString& folder, const QStringList& paths);

// How replaceFile treats the file it replaces.
struct FileReplacement {
  // The permissions of a file that did not exist before; an existing file's own stay with it.
  std::optional<QFileDevice::Permissions> newFilePermissions;
  // Where the folder refuses a new file but the file itself may be written (a service account
  // allowed to write its configuration file and nothing else beside it), the file is written in
  // place instead, never cut before the new bytes are in: the new content goes over the old from
  // its start in one write, padded with blanks to the old length, reaches the disk, and only then
  // is the file cut to the new length and that cut synced too. A program killed at any moment
  // leaves the old content, or the new followed by blanks, or the new; a reader that meets the
  // file meanwhile may read a mix of the two, and a machine that loses power while the bytes are
  // on their way to the disk may keep some blocks old and some new.
  bool inPlaceWhereFolderRefuses = false;
};

// Writes `bytes` as the whole new content of the file at `path`, which is created when missing:
// into a hidden file beside it (as writeNewFile writes), onto the disk, then renamed over the path
// in one step, so that a reader finds the old content or the new, never half of it, and a killed
// write leaves only a hidden file, which a later run sweeps. The new file keeps the old one's
// permissions. A path that is a symbolic link is written at the file the link points to
// (text::writeTarget): the hidden file lies beside that file and is renamed over it, and the link
// stays as it was. True when the path holds the new content; otherwise `error` (when given) says
// why and the old file is as it was.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                 const FileReplacement& how = {});

// A file's size and last change as the file system gives them at one moment; `exists` false (size
// -1, no time) where the path names no plain file.
struct FileLook {
  bool exists = false;
  qint64 size = -1;
  QDateTime modified;
  bool operator==(const FileLook&) const = default;
};
FileLook lookAtFile(const QString& path);

// Copies the file `source` to the path `target`, replacing a file there: the copy is written in
// the target's folder under a hidden name and renamed over the target only when complete (as
// copyToNewFile judges it), so a failed copy leaves the old target as it was. The copy has the
// source's permissions; a target that is a symbolic link is written at the file the link points to
// (text::writeTarget), as replaceFile writes one, and that file keeps its own permissions, which
// were set for its readers. True when the target now holds the complete copy; `error` (when given)
// says why not. A source that is the target itself is refused.
bool copyFileComplete(const QString& source, const QString& target, QString* error = nullptr);

// Whether the two paths name the same folder: compared after "\" is read as "/", "." and ".."
// are resolved and trailing separators are dropped; for folders that exist, symbolic links are
// followed too. Letter case counts, as it does in this file system. An empty path names no folder
// and gives false.
bool isSameFolder(const QString& a, const QString& b);

}  // namespace zamo
