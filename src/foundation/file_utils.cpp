/*
 * Reads and writes the program's small text files, with paths normalised before they reach the
 * system. Lines go out as Windows-1252, either through a lean append or through QFile when the
 * file is replaced. Reading checks the file first, then decides between Windows-1252 and UTF-8
 * from its opening bytes. Failures come back as false or an empty text rather than being raised.
 */
#include "foundation/file_utils.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/utf8.h"
#include "platform/text/paths.h"
#include "platform/text/win1252.h"

namespace zamo {
namespace {

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

constexpr unsigned char kBomFirstByte = 0xEF;

// Appends the bytes with one open, write and close. The log calls this once per line, often
// thousands of times a run with extended logging on: QFile's open costs twice as many system calls
// (status reads and a seek to the end) on top of the same three. The file is created (mode 0666
// less the umask, as QFile makes it) when missing. False, with the system's reason, when it fails.
bool appendBytes(const QString& path, const QByteArray& bytes, QString* error) {
  // O_APPEND puts each write at the file's current end, even when another process has added lines
  // since the open.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  qsizetype written = 0;
  int failure = fd < 0 ? errno : 0;
  // The system may take only part of the bytes, so the loop goes on from where it stopped. An
  // interrupted write is repeated; one that takes nothing counts as an I/O error, which keeps the
  // loop from running forever.
  while (failure == 0 && written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<std::size_t>(bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failure = n < 0 ? errno : EIO;
    else written += n;
  }
  // Some file systems report a failed write only at close, so its result counts too, but it does
  // not replace an earlier reason.
  if (fd >= 0 && ::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
  if (failure != 0 && error) *error = QString::fromLocal8Bit(std::strerror(failure));
  return failure == 0;
}

}  // namespace

bool gbFileExists(const QString& path) {
  QString p = path;
  if (!p.isEmpty() && isSeparator(p.back())) p.chop(1);
  if (p.isEmpty()) return false;
  p = text::normalizePath(p);
  // Tested before the open, because opening a named pipe for reading could block.
  if (!QFileInfo(p).isFile()) return false;
  // Opening is the real test of readability; the file is closed again when the object goes out of
  // scope.
  QFile file(p);
  return file.open(QIODevice::ReadOnly);
}

bool AppendLineToFile(const QString& path, const QString& line, bool append, QString* error) {
  if (path.isEmpty()) return false;
  const QString p = text::normalizePath(path);
  const QByteArray bytes = text::toWin1252(line) + QByteArrayLiteral("\r\n");
  if (append) return appendBytes(p, bytes, error);
  QFile file(p);
  // QFile buffers what it writes, so a full disk may show only at the flush; without it the line
  // could be reported as written too early.
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush()) {
    return true;
  }
  if (error) *error = file.errorString();
  return false;
}

void reportOnStandardError(const QString& message) {
  const QByteArray bytes = (QStringLiteral("ZAMO: ") + message + u'\n').toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
  std::fflush(stderr);
}

QString gsReadTextFile(const QString& path) {
  if (!gbFileExists(path)) return QString();
  QFile file(text::normalizePath(path));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QByteArray bytes = file.readAll();
  if (bytes.isEmpty()) return QString();

  const bool hasBom = static_cast<unsigned char>(bytes[0]) == kBomFirstByte;
  // Decoding as Windows-1252 gives one character per byte, so a multi-byte character cut at byte
  // 50 does no harm to the search. Letter case is ignored, but the double quotes must be there.
  const bool declaresUtf8 =
      text::fromWin1252(bytes.left(50)).toLower().contains(QLatin1String("encoding=\"utf-8\""));
  if (!hasBom && !declaresUtf8) return text::fromWin1252(bytes);

  if (!cfg.XMLUTF8Convert) {
    WriteLog(gsLogFile,
             QStringLiteral("WARNUNG: Datei '") + path +
                 QStringLiteral("' ist im UTF-8 Format, Konvertierung nach ANSI-Format ist deaktiviert"),
             true, false);
    return text::fromWin1252(bytes);
  }
  WriteLog(gsLogFile,
           QStringLiteral("Datei '") + path +
               QStringLiteral("' ist im UTF-8 Format, Datei wird nach ANSI-Format konvertiert ..."),
           true, false);
  if (hasBom) bytes.remove(0, 3);
  return decodeUtf8Bytes(bytes);
}

QString gsPathOf(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i) {
    // The separator stays on the result: "a/b.txt" gives "a/", ready for a name to be added.
    if (isSeparator(path[i])) return path.left(i + 1);
  }
  return QString();
}

QString gsFileNameOf(const QString& path) {
  // Starting at the last character but one skips a closing separator. For paths of fewer than two
  // characters the loop does not run, and the result is empty.
  for (qsizetype i = path.size() - 2; i >= 0; --i) {
    if (isSeparator(path[i])) return path.mid(i + 1);
  }
  return QString();
}

}  // namespace zamo
