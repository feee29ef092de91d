/*
 * Checks journal lines as UTF-8 bytes with a numeric priority prefix, both as formatted and as
 * handed to a replaceable sink.
 */
#include "platform/service/journal.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace zamo::service {
namespace {

TEST(JournalTest, LinesCarryTheirPriorityAndStayOneLine) {
  // Split literal: "d" is a hex digit and would extend the \xbc escape.
  EXPECT_EQ(journalLine(JournalPriority::Error, QStringLiteral("Fehler in Süd")), QByteArray("<3>Fehler in S\xc3\xbc" "d\n"));
  EXPECT_EQ(journalLine(JournalPriority::Warning, QStringLiteral("a\r\nb")), QByteArray("<4>a  b\n"));
  EXPECT_EQ(journalLine(JournalPriority::Notice, QString()), QByteArray("<5>\n"));
  QByteArray written;
  setJournalSink([&written](const QByteArray& line) { written += line; });
  writeJournal(JournalPriority::Info, QStringLiteral("gestartet"));
  // The sink holds a reference to the local buffer, so it must not outlive this test.
  setJournalSink(nullptr);
  EXPECT_EQ(written, QByteArray("<6>gestartet\n"));
}

}  // namespace
}  // namespace zamo::service
