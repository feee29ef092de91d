#include "platform/zip/zip_writer.h"

#include "platform/text/paths.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace zamo::zip {
namespace {

// How often, as a share of the work, progress is reported.
constexpr double kProgressStep = 0.01;

enum class Stage { Opening, Writing };

// libzip's error as the Info-ZIP code that means the same to the user.
int infoZipCode(int libzipError, Stage stage) {
  switch (libzipError) {
    case ZIP_ER_MEMORY:
      return codes::kMemory;
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_MULTIDISK:
    case ZIP_ER_EOF:
      return codes::kStructure;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
      return codes::kReadOrSeek;
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
      return codes::kWrite;
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_RENAME:
    case ZIP_ER_REMOVE:
      return codes::kTempFile;
    case ZIP_ER_OPEN:
      // Opening, it is the archive; writing, a file to pack that vanished meanwhile.
      return stage == Stage::Opening ? codes::kOpenForWrite : codes::kOpenForRead;
    case ZIP_ER_CANCELLED:
      return codes::kInterrupted;
    case ZIP_ER_INTERNAL:
    case ZIP_ER_INVAL:
      return codes::kInternal;
    default:
      return codes::kUnknown;
  }
}

int lastError(zip_t* archive, Stage stage) { return infoZipCode(zip_error_code_zip(zip_get_error(archive)), stage); }

bool readable(const QString& path) {
  QFile file(path);
  return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

// The file a new archive is written into before it takes the archive's name: a working name
// beside the archive (text::workFileName), so that what a killed write leaves, this file or the
// library's temporary file of it, bears a name that only this program gives. `archive` is the
// file to replace, never a symbolic link (text::writeTarget): the rename would replace the link.
class WorkArchive {
 public:
  // Makes the working file, empty or, with `fromArchive`, a copy of the archive there now.
  WorkArchive(const QString& archive, bool fromArchive) : m_archive(archive) {
    const QFileInfo existing(m_archive);
    const QString folder = existing.absolutePath();
    for (int attempt = 0; attempt < kMaxNameAttempts && m_path.isEmpty(); ++attempt) {
      const QString path = text::joinPath(folder, text::workFileName(existing.fileName()));
      if (QFileInfo::exists(path)) continue;
      bool made = false;
      if (fromArchive && existing.isFile()) {
        made = QFile::copy(m_archive, path);
        m_holdsEarlier = made;
      } else {
        QFile file(path);
        made = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
      }
      if (!made) return;  // the folder cannot take the file
      m_path = path;
    }
    // The new archive keeps the earlier one's permissions, as a file written over it would.
    if (!m_path.isEmpty() && existing.isFile()) QFile::setPermissions(m_path, existing.permissions());
  }
  ~WorkArchive() {
    if (!m_path.isEmpty()) QFile::remove(m_path);
  }
  WorkArchive(const WorkArchive&) = delete;
  WorkArchive& operator=(const WorkArchive&) = delete;

  const QString& path() const { return m_path; }
  // Whether the file begins as a copy of the earlier archive; otherwise it is empty, which the
  // library takes for no archive only when told to ignore what it holds.
  bool holdsEarlier() const { return m_holdsEarlier; }

  // Holds the file at the working name as the writer's own (text::WorkFileHold) until it has the
  // archive's name or is removed, so that a sweep of another run of the program passes over it and
  // over the library's temporary file of it. Called at once after the file is made, and again
  // whenever the library may have renamed its own file over the working name (its last report of
  // progress comes after that rename, its close returns after it): the hold is on the file, and
  // the file the name then gives is another one, which nothing holds until this is called.
  void hold() {
    if (!m_path.isEmpty()) m_hold.holdAt(m_path);
  }

  // Gives the finished file the archive's name in one rename over whatever stands there.
  bool publish() {
    std::error_code failure;
    std::filesystem::rename(QFile::encodeName(m_path).toStdString(), QFile::encodeName(m_archive).toStdString(),
                            failure);
    if (failure) return false;
    m_path.clear();
    return true;
  }

 private:
  static constexpr int kMaxNameAttempts = 100;
  QString m_archive;
  QString m_path;
  bool m_holdsEarlier = false;
  // Let go only after the destructor removed the file.
  text::WorkFileHold m_hold;
};

// What the library's reports of progress reach: the working file to hold again, and the caller's
// function.
struct Progress {
  WorkArchive& work;
  const std::function<void()>& callback;
};

void reportProgress(zip_t*, double, void* state) {
  auto& progress = *static_cast<Progress*>(state);
  // Before anything else runs: the library's last report follows its rename over the working file.
  progress.work.hold();
  if (progress.callback) progress.callback();
}

// Writes the entries into a working file beside the archive and renames it over the archive:
// addToArchive (`addToEarlier`, the working file begins as a copy of the archive) and writeArchive
// in one.
int write(const QString& archive, const QList<ZipEntry>& entries, int level, const std::function<void()>& progress,
          bool addToEarlier) {
  if (entries.isEmpty()) return codes::kNothingToDo;
  for (const ZipEntry& entry : entries) {
    if (!readable(entry.sourceFile)) return codes::kOpenForRead;
  }
  // An archive whose name is a symbolic link is written at the link's target, so the link stays.
  const QString target = text::writeTarget(archive);
  if (target.isEmpty() || !QFileInfo(QFileInfo(target).absolutePath()).isDir()) return codes::kOpenForWrite;

  WorkArchive work(target, addToEarlier);
  if (work.path().isEmpty()) return codes::kTempFile;
  work.hold();
  int error = ZIP_ER_OK;
  zip_t* za = zip_open(QFile::encodeName(work.path()).constData(),
                       work.holdsEarlier() ? ZIP_CREATE : ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (za == nullptr) return infoZipCode(error, Stage::Opening);
  Progress reports{work, progress};
  zip_register_progress_callback_with_state(za, kProgressStep, &reportProgress, nullptr, &reports);
  for (const ZipEntry& entry : entries) {
    zip_source_t* source = zip_source_file(za, QFile::encodeName(entry.sourceFile).constData(), 0, -1);
    const zip_int64_t index = source == nullptr ? -1
                                                : zip_file_add(za, entry.name.toUtf8().constData(), source,
                                                               ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0 || zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                              static_cast<zip_uint32_t>(level)) != 0) {
      const int code = lastError(za, Stage::Writing);
      if (source != nullptr && index < 0) zip_source_free(source);
      zip_discard(za);
      return code;
    }
  }
  // libzip writes the whole archive to a temporary file of its own beside the working file here
  // (the working file's name and its suffix) and renames it over the working file when complete.
  if (zip_close(za) != 0) {
    const int code = lastError(za, Stage::Writing);
    zip_discard(za);
    return code;
  }
  // The name now gives the library's file, which the hold of the working file does not reach: held
  // before its rename to the archive's name, whether or not a last report came after the library's
  // rename.
  work.hold();
  return work.publish() ? codes::kOk : codes::kTempFile;
}

}  // namespace

int addToArchive(const QString& archive, const QList<ZipEntry>& entries, int level,
                 const std::function<void()>& progress) {
  return write(archive, entries, level, progress, true);
}

int writeArchive(const QString& archive, const QList<ZipEntry>& entries, int level,
                 const std::function<void()>& progress) {
  return write(archive, entries, level, progress, false);
}

}  // namespace zamo::zip
