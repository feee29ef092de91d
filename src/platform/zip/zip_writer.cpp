#include "platform/zip/zip_writer.h"

#include "platform/text/paths.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>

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

void reportProgress(zip_t*, double, void* state) { (*static_cast<std::function<void()>*>(state))(); }

bool readable(const QString& path) {
  QFile file(path);
  return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

// Writes the entries into the archive opened with `openFlags`; addToArchive and writeArchive in one.
int write(const QString& archive, const QList<ZipEntry>& entries, int level, const std::function<void()>& progress,
          int openFlags) {
  if (entries.isEmpty()) return codes::kNothingToDo;
  for (const ZipEntry& entry : entries) {
    if (!readable(entry.sourceFile)) return codes::kOpenForRead;
  }
  if (!QFileInfo(QFileInfo(archive).absolutePath()).isDir()) return codes::kOpenForWrite;

  int error = ZIP_ER_OK;
  zip_t* za = zip_open(QFile::encodeName(archive).constData(), openFlags, &error);
  if (za == nullptr) return infoZipCode(error, Stage::Opening);
  std::function<void()> callback = progress;
  if (callback) zip_register_progress_callback_with_state(za, kProgressStep, &reportProgress, nullptr, &callback);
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
  // libzip writes the whole archive to a temporary file beside it here (isTemporaryArchiveName)
  // and renames it over the archive's name when complete; with ZIP_TRUNCATE the earlier file is
  // not read, but it keeps its name until that rename.
  if (zip_close(za) != 0) {
    const int code = lastError(za, Stage::Writing);
    zip_discard(za);
    return code;
  }
  return codes::kOk;
}

}  // namespace

int addToArchive(const QString& archive, const QList<ZipEntry>& entries, int level,
                 const std::function<void()>& progress) {
  return write(archive, entries, level, progress, ZIP_CREATE);
}

int writeArchive(const QString& archive, const QList<ZipEntry>& entries, int level,
                 const std::function<void()>& progress) {
  return write(archive, entries, level, progress, ZIP_CREATE | ZIP_TRUNCATE);
}

bool isTemporaryArchiveName(const QString& archiveName, const QString& name) {
  // libzip (zip_source_file_stdio_named.c, _zip_mkstempm) names the file "%s.XXXXXX" and puts
  // one of 0-9 and a-z for each X.
  constexpr qsizetype kRandomCharacters = 6;
  const auto digitOrSmallLetter = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); };
  return !archiveName.isEmpty() && text::nameBeforeRandomSuffix(name, kRandomCharacters, digitOrSmallLetter) == archiveName;
}

}  // namespace zamo::zip
