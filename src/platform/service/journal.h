#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace zamo::service {

// Lines for the journal of the service manager. A service's standard error goes to the journal,
// which reads a leading "<n>" as the line's priority (the syslog levels), so a line needs no
// library of the service manager. Outside a service the same lines land on the terminal.

enum class JournalPriority { Error = 3, Warning = 4, Notice = 5, Info = 6 };

// "<n>" + text + "\n" in UTF-8. Every line break of the text (CR, LF) becomes a blank: the journal
// takes each line of the stream as an entry of its own, and a second line would lose its priority.
QByteArray journalLine(JournalPriority priority, const QString& text);

// Writes journalLine to the installed sink: standard error, unless a test installed another.
void writeJournal(JournalPriority priority, const QString& text);

// Replaces the sink that writeJournal writes to (tests); an empty function puts standard error
// back.
void setJournalSink(std::function<void(const QByteArray& line)> sink);

}  // namespace zamo::service
