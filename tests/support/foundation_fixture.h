#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "platform/text/win1252.h"
#include "support/fake_clock.h"
#include "support/fixtures.h"

namespace zamo::test {

inline QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

// The lines of a Windows-1252 file with CR LF line ends.
inline QStringList readLines(const QString& path) {
  QString content = text::fromWin1252(readBytes(path));
  if (content.endsWith(QLatin1String("\r\n"))) content.chop(2);
  return content.isEmpty() ? QStringList() : content.split(QStringLiteral("\r\n"));
}

// Fresh foundation state around each test, a temporary folder that serves as the program's
// folder, and a fake clock standing at 03.02.2026 09:05:07.
class FoundationTest : public ::testing::Test {
 protected:
  FoundationTest() : clock(QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7))) {
    resetFoundationState();
    setProgramFolderOverride(dir.path());
  }
  ~FoundationTest() override { resetFoundationState(); }

  QString path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  FakeClock clock;
};

}  // namespace zamo::test
