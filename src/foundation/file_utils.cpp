#include "foundation/file_utils.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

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

}  // namespace

bool gbFileExists(const QString& path) {
  QString p = path;
  if (!p.isEmpty() && isSeparator(p.back())) p.chop(1);
  if (p.isEmpty()) return false;
  p = text::normalizePath(p);
  if (!QFileInfo(p).isFile()) return false;
  QFile file(p);
  return file.open(QIODevice::ReadOnly);
}

bool AppendLineToFile(const QString& path, const QString& line, bool append, QString* error) {
  if (path.isEmpty()) return false;
  const QString p = text::normalizePath(path);
  QFile file(p);
  const QIODevice::OpenMode mode =
      (append && gbFileExists(p)) ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
  const QByteArray bytes = text::toWin1252(line) + QByteArrayLiteral("\r\n");
  if (file.open(mode) && file.write(bytes) == bytes.size() && file.flush()) return true;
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
    if (isSeparator(path[i])) return path.left(i + 1);
  }
  return QString();
}

QString gsFileNameOf(const QString& path) {
  for (qsizetype i = path.size() - 2; i >= 0; --i) {
    if (isSeparator(path[i])) return path.mid(i + 1);
  }
  return QString();
}

}  // namespace zamo
