#include "foundation/folder_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/text/paths.h"
#include "platform/text/wildcard.h"

namespace zamo {
namespace {

constexpr int kMaxFreeNameAttempts = 9999;
constexpr int kMaxHiddenNameAttempts = 100;
constexpr qint64 kCopyBlock = 64 * 1024;
// How far a file time may lie before the moment it records: FAT keeps two-second steps.
constexpr std::chrono::seconds kCoarseFileTime{2};

// The sweeps of leftovers in the current run: its start, on the clock of file times and on a clock
// that corrections of the wall clock do not move, and what has been swept since. Until a run
// begins, the program's start, taken when the program is loaded, counts as the run's.
struct SweepRun {
  std::filesystem::file_time_type startFileTime = std::filesystem::file_time_type::clock::now();
  std::chrono::steady_clock::time_point startSteady = std::chrono::steady_clock::now();
  // By canonical folder path.
  QSet<QString> swept;
};
SweepRun g_sweepRun;

QString folderPath(const QString& folder) { return text::withoutTrailingSeparator(text::normalizePath(folder)); }

QString quoted(const QString& path) { return QStringLiteral("'") + path + QStringLiteral("'"); }

QString linkLoop(const QString& path) {
  return QStringLiteral("Datei ") + quoted(path) + QStringLiteral(" nicht geschrieben: ihre symbolischen Links bilden eine Schleife");
}

// The files written whole since the last forgetFilesWritten, by their canonical paths.
QSet<QString>& filesWritten() {
  static QSet<QString> written;
  return written;
}

// A working file a sweep could not remove, and why.
struct KeptLeftover {
  QString path;
  QString why;
};

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What became of a leftover that a sweep tried to take.
enum class Take { Removed, PassedOver, Kept };

// Removes the working file `name` of the folder `canonical` (a canonical path), which changed
// before `before`, unless a running process of the program holds it (text::WorkFileHold): it is
// then still being written, whatever its age. The ZIP library's temporary file is never held
// itself, so it goes with its working file's hold. The file is removed while this sweep holds its
// lock, and only when its name still names the file locked and that file is still old: a writer
// that made a new file of the name meanwhile keeps it. Kept, with `why` set, where the file cannot
// be opened or removed.
Take takeLeftover(const QString& canonical, const QString& name, std::filesystem::file_time_type before,
                  QString* why) {
  namespace fs = std::filesystem;
  const QString base = text::zipLibraryFileBase(name);
  if (!base.isEmpty() && text::isWorkFileHeld(text::joinPath(canonical, base))) return Take::PassedOver;
  const QString path = text::joinPath(canonical, name);
  const QByteArray encoded = QFile::encodeName(path);
  const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Gone meanwhile, or a link now: nothing of a killed run.
    if (errno == ENOENT || errno == ELOOP) return Take::PassedOver;
    *why = systemError(errno);
    return Take::Kept;
  }
  int locked = 0;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  // Held by its writer. Another failure means a file system without such locks: the age decides.
  Take taken = Take::PassedOver;
  if (locked == 0 || errno != EWOULDBLOCK) {
    struct stat opened {};
    struct stat named {};
    std::error_code failure;
    const fs::file_time_type changed = fs::last_write_time(encoded.toStdString(), failure);
    if (::fstat(fd, &opened) == 0 && ::lstat(encoded.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino && S_ISREG(named.st_mode) && !failure && changed < before) {
      if (::unlink(encoded.constData()) == 0) {
        taken = Take::Removed;
      } else if (errno != ENOENT) {
        *why = systemError(errno);
        taken = Take::Kept;
      }
    }
  }
  ::close(fd);
  return taken;
}

// Names in the log, as a warning, what a sweep of `folder` had to leave there.
void logLeftoversKept(const QString& folder, const QList<KeptLeftover>& kept) {
  QStringList files;
  for (const KeptLeftover& file : kept) files << quoted(file.path) + QStringLiteral(": ") + file.why;
  WriteLog(gsLogFile, QStringLiteral("WARNUNG: Ordner ") + quoted(folder) +
                          QStringLiteral(": übrig gebliebene Datei(en) abgebrochener Läufe nicht gelöscht: ") +
                          files.join(QStringLiteral("; ")));
}

// Names in the log, as a warning, a folder that a sweep could not look into: `failure` of its
// listing. A missing folder is none the run needs yet (an ERRORS folder appears with its first
// file), and is passed over in silence.
void logFolderUnlisted(const QString& folder, const std::error_code& failure) {
  if (failure == std::errc::no_such_file_or_directory || failure == std::errc::not_a_directory) return;
  WriteLog(gsLogFile, QStringLiteral("WARNUNG: Ordner ") + quoted(folder) +
                          QStringLiteral(" kann nicht nach übrig gebliebenen Dateien abgebrochener Läufe durchsucht "
                                         "werden: ") +
                          QString::fromStdString(failure.message()));
}

// Removes from `folder` the files killed runs of this program left there, once per run (nothing
// else ever would): plain files under the program's own working names (text::isWorkFileName) that
// changed before the run began and that no running process of the program holds. `created` is a
// file just made there; its time is the folder's own clock now, since on a share whose clock is
// behind the program's, a file another program is writing there this moment could look older than
// the run's start. Without one (a folder that refuses a new file) the program's clock stands in. A
// file counts as left behind only when it is older by both reckonings (the wall clock may have been
// set back since the start, the machine may have slept) and by more than the step of coarse file
// times. A run that ended before this one began leaves nothing there later, and the run itself
// writes only after its start, so once per run is enough; listing a folder such as the archive on
// every write would cost too much. A folder that cannot be listed, and files that cannot be
// removed, are named in a warning, once per run like the sweep itself.
void sweepOnce(const QString& folder, const QString& created) {
  namespace fs = std::filesystem;
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty() || g_sweepRun.swept.contains(canonical)) return;
  std::error_code failure;
  fs::file_time_type now = fs::file_time_type::clock::now();
  if (!created.isEmpty()) {
    now = fs::last_write_time(QFile::encodeName(created).toStdString(), failure);
    if (failure) return;
  }
  g_sweepRun.swept.insert(canonical);
  const auto sinceStart = std::chrono::duration_cast<fs::file_time_type::duration>(std::chrono::steady_clock::now() -
                                                                                   g_sweepRun.startSteady);
  const fs::file_time_type before = std::min(now - sinceStart, g_sweepRun.startFileTime) - kCoarseFileTime;
  QStringList removed;
  QList<KeptLeftover> kept;
  fs::directory_iterator it(QFile::encodeName(canonical).toStdString(), failure);
  for (const fs::directory_iterator end; !failure && it != end; it.increment(failure)) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
    if (!text::isWorkFileName(name)) continue;
    std::error_code ignored;
    if (!fs::is_regular_file(it->symlink_status(ignored)) || ignored) continue;
    const fs::file_time_type changed = it->last_write_time(ignored);
    if (ignored || changed >= before) continue;
    QString why;
    switch (takeLeftover(canonical, name, before, &why)) {
      case Take::Removed:
        removed << text::joinPath(folder, name);
        break;
      case Take::Kept:
        kept << KeptLeftover{text::joinPath(folder, name), why};
        break;
      case Take::PassedOver:
        break;
    }
  }
  removed.sort();
  if (!removed.isEmpty()) logLeftoversRemoved(folder, removed);
  std::sort(kept.begin(), kept.end(), [](const KeptLeftover& a, const KeptLeftover& b) { return a.path < b.path; });
  if (!kept.isEmpty()) logLeftoversKept(folder, kept);
  if (failure) logFolderUnlisted(folder, failure);
}

// How far finish() takes a file's bytes before the file counts as written: into the system's
// cache, which a killed program cannot lose, or onto the disk, which a crash of the machine right
// after the rename cannot lose either (a configuration must never come back empty).
enum class Sync { ToSystem, ToDisk };

// Whether this process may write the file or folder, by its effective rights as the system checks
// them.
bool mayWrite(const QString& path) {
  return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// Writes the bytes into the existing file itself, for a folder that refuses every new file. No
// step leaves less than the old content or the new: the new bytes go over the old ones from the
// start, padded with blanks to the old length so that the old content's tail cannot be read as
// lines of the new (a line of blanks is no entry), and reach the disk before the file's length is
// cut to the new content's; then the cut reaches the disk too. One write carries every byte: a
// kill between two writes could leave the first part of a line of the new content followed by the
// rest of a line of the old.
bool writeInPlace(const QString& path, const QByteArray& bytes, QString* error) {
  const auto failed = [&](const QString& why) {
    if (error != nullptr) {
      *error = QStringLiteral("Datei ") + quoted(path) + QStringLiteral(" nicht geschrieben: ") + why;
    }
    return false;
  };
  const auto systemError = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return failed(systemError());
  struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
  } closer{fd};
  struct stat old {};
  if (::fstat(fd, &old) != 0) return failed(systemError());
  QByteArray padded = bytes;
  if (old.st_size > bytes.size()) {
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) padded += "\r\n";
    if (old.st_size > padded.size()) padded += QByteArray(old.st_size - padded.size(), ' ');
  }
  qint64 written = 0;
  while (written < padded.size()) {
    const ssize_t n = ::pwrite(fd, padded.constData() + written, static_cast<size_t>(padded.size() - written), written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return failed(n < 0 ? systemError() : QStringLiteral("kein Byte geschrieben"));
    written += n;
  }
  if (::fsync(fd) != 0) return failed(systemError());
  if (std::max<qint64>(old.st_size, padded.size()) > bytes.size()) {
    if (::ftruncate(fd, bytes.size()) != 0 || ::fsync(fd) != 0) return failed(systemError());
  }
  return true;
}

// A file being written: hidden in the target folder, created exclusively, removed unless kept.
class HiddenFile {
 public:
  HiddenFile(const QString& folder, const QString& name) {
    for (int attempt = 0; attempt < kMaxHiddenNameAttempts; ++attempt) {
      m_file.setFileName(text::joinPath(folder, text::workFileName(name)));
      if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_hold.hold(m_file.handle());
        sweepOnce(folder, m_file.fileName());
        return;
      }
      if (!m_file.exists()) break;  // not a name clash: the folder cannot take the file
    }
    m_error = QStringLiteral("Datei kann in Ordner ") + quoted(folder) + QStringLiteral(" nicht angelegt werden: ") +
              m_file.errorString();
  }
  // Removes the file unless kept, while it is still held.
  ~HiddenFile() {
    if (m_file.isOpen()) m_file.close();
    if (!m_kept) QFile::remove(m_file.fileName());
  }
  HiddenFile(const HiddenFile&) = delete;
  HiddenFile& operator=(const HiddenFile&) = delete;

  bool isOpen() const { return m_file.isOpen(); }
  QIODevice& device() { return m_file; }
  const QString& error() const { return m_error; }
  QString path() const { return m_file.fileName(); }
  // The file has been moved away under another name: nothing to remove, and no working file to
  // hold.
  void release() {
    m_kept = true;
    m_hold.release();
  }
  // Records why the file cannot be completed; always false.
  bool fail(const QString& why) {
    m_error = why;
    return false;
  }

  // Writes bytes; false with error() set when not all of them were taken.
  bool write(const QByteArray& bytes) {
    return m_file.write(bytes) == bytes.size() ||
           fail(QStringLiteral("Datei ") + quoted(m_file.fileName()) + QStringLiteral(" nicht geschrieben: ") +
                m_file.errorString());
  }

  // Flushes and closes the file; false with error() set when not every byte reached the system
  // (with Sync::ToDisk, the disk itself).
  bool finish(qint64 expectedSize, Sync sync = Sync::ToSystem) {
    const bool flushed = m_file.flush() && (sync == Sync::ToSystem || ::fsync(m_file.handle()) == 0);
    const qint64 size = m_file.size();
    m_file.close();
    if (flushed && m_file.error() == QFileDevice::NoError && size == expectedSize) return true;
    return fail(QStringLiteral("Datei ") + quoted(m_file.fileName()) + QStringLiteral(" unvollständig geschrieben: ") +
                m_file.errorString());
  }

  // Gives the finished file its final name in the folder, never replacing an existing file.
  FolderWrite publish(const QString& folder, const QString& name) {
    FolderWrite result;
    for (int attempt = 0; attempt < kMaxHiddenNameAttempts; ++attempt) {
      const QString free = freeFileName(folder, name);
      if (free.isEmpty()) break;
      const QString target = text::joinPath(folder, free);
      // QFile::rename refuses an existing target, also one that appeared since freeFileName.
      if (QFile::rename(m_file.fileName(), target)) {
        release();
        result.ok = true;
        result.path = target;
        return result;
      }
      if (!QFileInfo::exists(target)) {
        result.error = QStringLiteral("Datei ") + quoted(m_file.fileName()) + QStringLiteral(" kann nicht in ") +
                       quoted(target) + QStringLiteral(" umbenannt werden");
        return result;
      }
    }
    result.error = QStringLiteral("Kein freier Dateiname für ") + quoted(name) + QStringLiteral(" in Ordner ") +
                   quoted(folder);
    return result;
  }

 private:
  QFile m_file;
  QString m_error;
  bool m_kept = false;
  // From the file's making until its rename or removal: a sweep of another run of the program
  // passes over it, however long the write takes.
  text::WorkFileHold m_hold;
};

// Copies the source into the open hidden file; false with the hidden file's error set when the
// copy is not complete.
bool copyInto(const QString& source, HiddenFile& hidden) {
  QFile in(source);
  if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) {
    return hidden.fail(QStringLiteral("Datei ") + quoted(source) + QStringLiteral(" kann nicht gelesen werden: ") +
                       in.errorString());
  }
  const qint64 sourceSize = in.size();
  qint64 copied = 0;
  while (true) {
    const QByteArray block = in.read(kCopyBlock);
    if (block.isEmpty()) break;
    if (!hidden.write(block)) return false;
    copied += block.size();
  }
  if (in.error() != QFileDevice::NoError || copied != sourceSize || QFileInfo(source).size() != sourceSize) {
    return hidden.fail(QStringLiteral("Datei ") + quoted(source) +
                       QStringLiteral(" wurde nicht vollständig kopiert (sie wird vielleicht noch geschrieben)"));
  }
  if (!hidden.finish(sourceSize)) return false;
  QFile::setPermissions(hidden.path(), QFile::permissions(source));
  return true;
}

// Creates the hidden file in the folder, lets `fill` write it completely and gives it its name.
template <typename Fill>
FolderWrite writeThroughHiddenFile(const QString& folder, const QString& name, Fill fill) {
  const QString dir = folderPath(folder);
  if (dir.trimmed().isEmpty()) {
    FolderWrite refused;
    refused.error = QStringLiteral("Kein Ordner für Datei ") + quoted(name) + QStringLiteral(" angegeben");
    return refused;
  }
  HiddenFile hidden(dir, name);
  if (!hidden.isOpen() || !fill(hidden)) {
    FolderWrite failed;
    failed.error = hidden.error();
    return failed;
  }
  FolderWrite written = hidden.publish(dir, name);
  if (written.ok) filesWritten().insert(QFileInfo(written.path).canonicalFilePath());
  return written;
}

}  // namespace

bool wasWrittenWhole(const QString& path) {
  const QString canonical = QFileInfo(text::normalizePath(path)).canonicalFilePath();
  return !canonical.isEmpty() && filesWritten().contains(canonical);
}

void forgetFilesWritten() { filesWritten().clear(); }

void beginLeftoverSweeps() { g_sweepRun = SweepRun{}; }

void logLeftoversRemoved(const QString& folder, const QStringList& paths) {
  for (const QString& path : paths) {
    WriteLog(gsLogFile, QStringLiteral("Übrig gebliebene Datei eines abgebrochenen Laufs gelöscht: ") + quoted(path));
  }
  WriteLog(gsLogFile, QStringLiteral("Ordner ") + quoted(folder) + QStringLiteral(": ") + QString::number(paths.size()) +
                          QStringLiteral(" übrig gebliebene Datei(en) abgebrochener Läufe gelöscht"));
}

void sweepLeftoversOnce(const QString& folder) {
  namespace fs = std::filesystem;
  const QString dir = folderPath(folder);
  if (dir.trimmed().isEmpty()) return;
  // Empty for a missing folder (a folder that cannot be reached gives its path all the same).
  const QString canonical = QFileInfo(dir).canonicalFilePath();
  if (canonical.isEmpty() || g_sweepRun.swept.contains(canonical)) return;
  // Most folders hold nothing of a killed run: those are left without a write.
  bool leftover = false;
  std::error_code failure;
  for (fs::directory_iterator it(QFile::encodeName(canonical).toStdString(), failure), end;
       !failure && it != end && !leftover; it.increment(failure)) {
    leftover = text::isWorkFileName(QFile::decodeName(QByteArray::fromStdString(it->path().filename().string())));
  }
  if (failure || !leftover) {
    g_sweepRun.swept.insert(canonical);
    if (failure) logFolderUnlisted(dir, failure);
    return;
  }
  // A file of our own gives the folder's clock, and its making sweeps the folder. Where the folder
  // refuses it, its leftovers can hardly be removed either: the sweep tries all the same, on the
  // program's clock, and names what stays (a full disk refuses a new file but lets old ones go).
  HiddenFile probe(dir, QStringLiteral("sweep"));
  if (!probe.isOpen()) sweepOnce(dir, QString());
}

bool replaceFile(const QString& path, const QByteArray& bytes, QString* error, const FileReplacement& how) {
  const auto failed = [error](const QString& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  const QString target = text::writeTarget(path);
  if (target.isEmpty()) return failed(linkLoop(path));
  const QString name = text::fileNameOf(target);
  const QString folder = text::folderOf(target).isEmpty() ? QStringLiteral(".") : folderPath(text::folderOf(target));
  const QFileInfo existing(target);
  if (name.isEmpty()) return failed(QStringLiteral("Kein Dateiname angegeben"));
  HiddenFile hidden(folder, name);
  if (!hidden.isOpen()) {
    if (how.inPlaceWhereFolderRefuses && existing.isFile() && !mayWrite(folder) && mayWrite(target)) {
      return writeInPlace(target, bytes, error);
    }
    return failed(hidden.error());
  }
  if (existing.isFile()) {
    QFile::setPermissions(hidden.path(), existing.permissions());
  } else if (how.newFilePermissions) {
    QFile::setPermissions(hidden.path(), *how.newFilePermissions);
  }
  if (!hidden.write(bytes) || !hidden.finish(bytes.size(), Sync::ToDisk)) return failed(hidden.error());
  std::error_code renameError;
  std::filesystem::rename(QFile::encodeName(hidden.path()).toStdString(), QFile::encodeName(target).toStdString(),
                          renameError);
  if (renameError) {
    return failed(QStringLiteral("Datei ") + quoted(target) + QStringLiteral(" kann nicht ersetzt werden: ") +
                  QString::fromStdString(renameError.message()));
  }
  hidden.release();
  return true;
}

FileLook lookAtFile(const QString& path) {
  const QFileInfo info(text::normalizePath(path));
  if (!info.isFile()) return {};
  return FileLook{true, info.size(), info.lastModified()};
}

QStringList listFilesByMask(const QString& folder, const QString& mask) {
  if (folder.trimmed().isEmpty() || mask.isEmpty()) return {};
  const QDir dir(folderPath(folder));
  if (!dir.exists()) return {};
  QStringList names;
  for (const QString& name : dir.entryList(QDir::Files, QDir::NoSort)) {
    if (text::wildcardMatch(mask, name)) names << name;
  }
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int byName = QString::compare(a, b, Qt::CaseInsensitive);
    return byName != 0 ? byName < 0 : a < b;
  });
  return names;
}

QString freeFileName(const QString& folder, const QString& name) {
  const QString dir = folderPath(folder);
  if (!QFileInfo(text::joinPath(dir, name)).exists()) return name;
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  for (int n = 1; n <= kMaxFreeNameAttempts; ++n) {
    const QString candidate = stem + u'_' + QString::number(n) + extension;
    if (!QFileInfo(text::joinPath(dir, candidate)).exists()) return candidate;
  }
  return QString();
}

FolderWrite writeNewFile(const QString& folder, const QString& name, const QByteArray& bytes) {
  return writeThroughHiddenFile(folder, name,
                                [&](HiddenFile& hidden) { return hidden.write(bytes) && hidden.finish(bytes.size()); });
}

FolderWrite writeNewFileFrom(const QString& folder, const QString& name, const std::function<QString(QIODevice&)>& fill) {
  return writeThroughHiddenFile(folder, name, [&](HiddenFile& hidden) {
    const QString why = fill(hidden.device());
    return why.isEmpty() ? hidden.finish(hidden.device().pos()) : hidden.fail(why);
  });
}

FolderWrite copyToNewFile(const QString& source, const QString& folder, const QString& name) {
  return writeThroughHiddenFile(folder, name,
                                [&](HiddenFile& hidden) { return copyInto(text::normalizePath(source), hidden); });
}

bool copyFileComplete(const QString& source, const QString& target, QString* error) {
  QString why;
  const QString from = text::normalizePath(source);
  const QString to = text::writeTarget(target);
  const QFileInfo fromInfo(from);
  const QFileInfo toInfo(to);
  if (to.isEmpty()) {
    why = linkLoop(target);
  } else if (fromInfo.exists() && toInfo.exists() && fromInfo.canonicalFilePath() == toInfo.canonicalFilePath()) {
    why = QStringLiteral("Datei ") + quoted(source) + QStringLiteral(" kann nicht auf sich selbst kopiert werden");
  } else {
    HiddenFile hidden(text::folderOf(to).isEmpty() ? QStringLiteral(".") : text::folderOf(to), text::fileNameOf(to));
    if (!hidden.isOpen() || !copyInto(from, hidden)) {
      why = hidden.error();
    } else {
      // The file a link points to was set up for its readers: it keeps its own permissions.
      if (to != text::normalizePath(target) && toInfo.isFile()) QFile::setPermissions(hidden.path(), toInfo.permissions());
      std::error_code failure;
      std::filesystem::rename(QFile::encodeName(hidden.path()).toStdString(), QFile::encodeName(to).toStdString(),
                              failure);
      if (!failure) {
        hidden.release();
        return true;
      }
      why = QStringLiteral("Datei ") + quoted(target) + QStringLiteral(" kann nicht ersetzt werden: ") +
            QString::fromStdString(failure.message());
    }
  }
  if (error != nullptr) *error = why;
  return false;
}

bool isSameFolder(const QString& a, const QString& b) {
  if (a.trimmed().isEmpty() || b.trimmed().isEmpty()) return false;
  const auto key = [](const QString& path) {
    const QFileInfo info(text::normalizePath(path));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
  };
  return key(a) == key(b);
}

}  // namespace zamo
