#include "foundation/log.h"

#include <QSet>

#include <limits>

#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/file_utils.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/ui_hooks.h"
#include "platform/text/paths.h"

namespace zamo {
namespace {

enum class LineKind { Plain, Warning, Error };

LineKind classify(const QString& message) {
  if (message.startsWith(QLatin1String("FEHLER:")) || message.startsWith(QLatin1String("ERROR:"))) {
    return LineKind::Error;
  }
  if (message.startsWith(QLatin1String("WARNUNG:")) || message.startsWith(QLatin1String("WARNING:"))) {
    return LineKind::Warning;
  }
  return LineKind::Plain;
}

std::uint64_t g_errorLines = 0;
std::uint64_t g_lostLines = 0;
QString g_lastError;

// A control character would break the line (CR, LF), cut it short for tools that stop at NUL, or
// (0x80 to 0x9F) stand for one of the bytes that Windows-1252 leaves undefined, which iconv
// refuses. TAB is text.
bool isControl(char16_t c) { return (c < 0x20 && c != u'\t') || (c >= 0x7f && c <= 0x9f); }

// The log files whose failure was told on standard error already: one line per file says why,
// not one per log line.
QSet<QString>& reportedLogFiles() {
  static QSet<QString> reported;
  return reported;
}

// Appends the line; a file that cannot take it is told of once on standard error, since the log
// itself cannot say so (a missing log folder would otherwise end a start without a word). False
// when the line was not written.
bool appendToLog(const QString& file, const QString& line) {
  QString why;
  if (AppendLineToFile(file, line, true, &why)) return true;
  if (file.isEmpty()) return false;
  const QString shown = text::normalizePath(file);
  if (reportedLogFiles().contains(shown)) return false;
  reportedLogFiles().insert(shown);
  reportOnStandardError(QStringLiteral("Log-Datei '") + shown + QStringLiteral("' kann nicht geschrieben werden: ") +
                        why);
  return false;
}

void countUp(std::int16_t& counter) {
  if (counter < std::numeric_limits<std::int16_t>::max()) ++counter;
}

// The run log holds the lines of the current run and, between runs, those logged since the last
// one began. A program that answers requests for weeks without a run between (each answer's line
// holding the whole reply) would grow it without end, and each growth copies it whole while no
// request is answered: past this many characters its oldest lines go, down to half of it.
constexpr qsizetype kRunLogLimit = 8 * 1024 * 1024;

void appendToRunLog(const QString& line) {
  gsRunLog += QStringLiteral("\r\n") + line;
  if (gsRunLog.size() <= kRunLogLimit) return;
  // Cut at a line's start, so that the text still begins with a line break and holds whole lines.
  qsizetype cut = gsRunLog.indexOf(QStringLiteral("\r\n"), gsRunLog.size() - kRunLogLimit / 2);
  if (cut < 0) cut = gsRunLog.lastIndexOf(QStringLiteral("\r\n"));
  // The room stays taken: the lines that follow fill it without copying the text again.
  gsRunLog.remove(0, cut);
}

}  // namespace

QString logText(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (!isControl(c)) {
      result += text[i];
      continue;
    }
    result += u'?';
    // A CR LF is one line break: one mark.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  return result;
}

void WriteLog(const QString& logFile, const QString& text, bool showInList, bool extendedOnly) {
  const QString time = clock().now().toString(QStringLiteral("dd.MM.yy HH:mm:ss"));
  const QString message = logText(text);
  const LineKind kind = classify(message);
  QString line = time + QStringLiteral(" - ") + message;
  if (kind == LineKind::Error) {
    line.prepend(QStringLiteral("!! "));
    gbErrorSinceMail = true;
    countUp(gnErrorCount);
    ++g_errorLines;
    g_lastError = message;
  } else if (kind == LineKind::Warning) {
    line.prepend(QStringLiteral("!  "));
    countUp(gnWarningCount);
  }

  const QString extendedLog = extendedLogFileName(logFile);
  if (!extendedOnly) {
    if (!appendToLog(logFile, line) && !logFile.isEmpty()) ++g_lostLines;
    if (cfg.ExtendedLogging) appendToLog(extendedLog, QStringLiteral("Standard: ") + line);
    appendToRunLog(line);
  } else if (cfg.ExtendedLogging) {
    appendToLog(extendedLog, QStringLiteral("Extended: ") + line);
  }

  if (showInList && gbProgramRunning && uiHooks().addLogRow) {
    try {
      uiHooks().addLogRow(time, message);
    } catch (...) {
      // The log writer never fails its caller; a list that cannot be reached gets no row.
    }
  }
}

std::uint64_t errorLinesLogged() { return g_errorLines; }

QString lastErrorLine() { return g_lastError; }

std::uint64_t logLinesLost() { return g_lostLines; }

void resetLogReports() { reportedLogFiles().clear(); }

void WriteLogExtended(const QString& logFile, const QString& message, bool showInList) {
  WriteLog(logFile, message, showInList, true);
}

QString extendedLogFileName(const QString& logFile) {
  if (logFile.size() < 4) return QString();
  return logFile.chopped(4) + QStringLiteral("_Extended.LOG");
}

QString gsLogFileName(const QString& name) {
  const QDateTime now = clock().now();
  gdLogFileDate = now;
  const QString folder = cfg.XMLLogDir.isEmpty() ? programFolder() : cfg.XMLLogDir;
  const QString base =
      oConvertHelper.isEmpty(name) ? QStringLiteral("ZAMO_") + now.toString(QStringLiteral("yyMMddHHmm")) : name;
  return text::joinPath(folder, base + QStringLiteral(".LOG"));
}

void ClearLogList() {
  if (uiHooks().clearLogList) uiHooks().clearLogList();
}

}  // namespace zamo
