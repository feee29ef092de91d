#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/ui_hooks.h"
#include "support/foundation_fixture.h"
#include "transfer/order_file_reader.h"
#include "transfer/order_reader_state.h"

namespace zamo::test {

// A fresh reader and foundation around each test: a log file and an extended log in the temp
// folder (ExtendedLogging on), XMLUTF8Convert on, XMLLogDir a "logs" folder there, and rows that
// reach the log list collected in `listRows`. The temp folder is the program's folder, so the
// order constants file is ReplaceOrderConstants.INI there, missing until a test writes it.
class OrderReaderTest : public FoundationTest {
 protected:
  OrderReaderTest() {
    resetOrderReaderState();
    gsLogFile = path(QStringLiteral("ZAMO_2602030905.LOG"));
    cfg.ExtendedLogging = true;
    cfg.XMLUTF8Convert = true;
    cfg.XMLLogDir = path(QStringLiteral("logs"));
    QDir().mkpath(cfg.XMLLogDir);
    gbProgramRunning = true;
    uiHooks().addLogRow = [this](const QString&, const QString& message) { listRows << message; };
  }
  ~OrderReaderTest() override { resetOrderReaderState(); }

  static QString orderFixture(const QString& name) { return fixturePath(QStringLiteral("orders/") + name); }

  // Loads a fixture of tests/fixtures/orders.
  static bool initFixture(const QString& name) { return XMLInit(orderFixture(name), name); }

  // Writes `content` as a Windows-1252 order file into the temp folder and loads it.
  bool initText(const QString& fileName, const QString& content) {
    const QString file = path(fileName);
    writeBytes(file, text::toWin1252(content));
    return initPath(file, fileName);
  }
  static bool initPath(const QString& file, const QString& fileName) { return XMLInit(file, fileName); }

  // Writes the order constants file (ReplaceOrderConstants.INI in the program's folder).
  void writeConstants(const QString& content) {
    writeBytes(path(QStringLiteral("ReplaceOrderConstants.INI")), text::toWin1252(content));
  }

  // The messages of the log, or of the trace lines of the extended log, without time and marker.
  // A message that holds line breaks stays one entry.
  QStringList logMessages() const { return entries(gsLogFile, QString()); }
  QStringList traceMessages() const {
    return entries(path(QStringLiteral("ZAMO_2602030905_Extended.LOG")), QStringLiteral("Extended: "));
  }
  QString logFolderFile(const QString& name) const { return QDir(cfg.XMLLogDir).filePath(name); }

  QStringList listRows;

 private:
  // Each entry of a log file begins with the time (after a kind prefix such as "Extended: " in the
  // extended log); lines that do not are the continuation of a message that held line breaks.
  static QStringList entries(const QString& file, const QString& kind) {
    static const QRegularExpression start(QStringLiteral(
        "^(Extended: |Standard: )?(?:!! |!  )?\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d - "));
    QStringList result;
    QString content = text::fromWin1252(readBytes(file));
    if (content.endsWith(QLatin1String("\r\n"))) content.chop(2);
    if (content.isEmpty()) return result;
    bool wanted = false;
    for (const QString& line : content.split(QStringLiteral("\r\n"))) {
      const QRegularExpressionMatch match = start.match(line);
      if (match.hasMatch()) {
        wanted = match.captured(1) == kind;
        if (wanted) result << line.mid(match.capturedLength());
      } else if (wanted) {
        result.last() += QStringLiteral("\r\n") + line;
      }
    }
    return result;
  }
};

}  // namespace zamo::test
