/*
 * Formats a message as one prioritised line and hands it to the installed sink or, without one,
 * straight to the standard error descriptor.
 */
#include "platform/service/journal.h"

#include <unistd.h>

#include <cerrno>

namespace zamo::service {
namespace {

std::function<void(const QByteArray&)> g_sink;

void writeToStandardError(const QByteArray& line) {
  const char* data = line.constData();
  qsizetype left = line.size();
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, data, static_cast<size_t>(left));
    // A signal interrupted the call before anything was written, so the same bytes are tried
    // again.
    if (written < 0 && errno == EINTR) continue;
    // A closed or full standard error loses the line; the program goes on without it.
    if (written <= 0) return;
    // write may accept only part of the line; the loop continues with the rest.
    data += written;
    left -= written;
  }
}

}  // namespace

QByteArray journalLine(JournalPriority priority, const QString& text) {
  QString flat = text;
  // A CR LF pair becomes two blanks: "a\r\nb" as a Warning gives "<4>a  b".
  flat.replace(u'\r', u' ').replace(u'\n', u' ');
  return '<' + QByteArray::number(static_cast<int>(priority)) + '>' + flat.toUtf8() + '\n';
}

void writeJournal(JournalPriority priority, const QString& text) {
  const QByteArray line = journalLine(priority, text);
  if (g_sink) {
    g_sink(line);
  } else {
    writeToStandardError(line);
  }
}

void setJournalSink(std::function<void(const QByteArray&)> sink) { g_sink = std::move(sink); }

}  // namespace zamo::service
