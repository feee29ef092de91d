#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// The log. Every line is "dd.mm.yy hh:nn:ss - " and the message, with "!! " in front of an error
// and "!  " in front of a warning. A message is an error when it begins exactly "FEHLER:" or
// "ERROR:", a warning when it begins exactly "WARNUNG:" or "WARNING:" (letter case counts:
// "Warnung:" is neither). Files are Windows-1252 with CR LF, opened, appended to and closed for
// each line. A file that cannot be written is skipped; the first time for each file, the line
// "ZAMO: Log-Datei '<path>' kann nicht geschrieben werden: <reason>" goes to standard error.
// A line stays one line of text, whatever outside content it quotes (an order file, a driver's
// message): every control character but TAB becomes "?" (logText), so the files read whole as
// Windows-1252. Nothing here raises.

// The text as a log line carries it: a line break (CR LF, a bare CR, a bare LF), NUL, the other
// characters below 0x20 except TAB, DEL and the characters 0x80 to 0x9F (which stand for bytes
// Windows-1252 leaves undefined) each become one "?". Every other character is kept.
QString logText(const QString& text);

// Writes one line. With extendedOnly false: to logFile, with ExtendedLogging also behind
// "Standard: " to the extended log, and behind CR LF to gsRunLog, which keeps its newest lines
// only: past 8 MiB characters (a run of some hundred thousand lines, or weeks of requests answered
// between runs) its oldest lines go, down to half of that. With extendedOnly true: only
// behind "Extended: " to the extended log, and only with ExtendedLogging. Errors and warnings are
// counted either way (gnErrorCount, gnWarningCount, gbErrorSinceMail). With showInList, while
// gbProgramRunning, the time and the message go to the log list. The message is written (and
// shown) as logText makes it.
void WriteLog(const QString& logFile, const QString& message, bool showInList = true, bool extendedOnly = false);

// A trace line: WriteLog with extendedOnly true.
void WriteLogExtended(const QString& logFile, const QString& message, bool showInList = false);

// The extended log beside a log file: the path without its last four characters (".LOG") and
// "_Extended.LOG"; empty for a path shorter than four characters.
QString extendedLogFileName(const QString& logFile);

// The full path of a new log file: name + ".LOG", or for an empty name "ZAMO_", the current time
// as yymmddhhnn and ".LOG"; in XMLLogDir, or in the program's folder when that is empty. Sets
// gdLogFileDate to the current time. The folder is not created.
QString gsLogFileName(const QString& name = QString());

// How many error lines (log or trace) were written since the program started. Unlike gnErrorCount
// it never stops and is never reset, so the difference of two readings tells whether a step wrote
// an error line, however many were written before.
std::uint64_t errorLinesLogged();

// The message of the last error line (log or trace) since the program started, as written
// without time and marker ("FEHLER: ..."); empty before the first. Read it together with
// errorLinesLogged to tell whether a step wrote it.
QString lastErrorLine();

// How many log lines (not trace lines) could not be written to their log file since the program
// started; a line for an empty file name is not counted. Never reset.
std::uint64_t logLinesLost();

// Forgets which log files were told of on standard error (tests).
void resetLogReports();

// Removes every row of the log list (through the window hooks).
void ClearLogList();

}  // namespace zamo
