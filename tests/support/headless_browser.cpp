/*
 * Runs Chromium once per call and reports its output and success in a BrowserResult. Both public
 * functions only choose the task options; runChromium() adds the common ones, waits with a time
 * limit and collects both output streams.
 */
#include "support/headless_browser.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "support/http_client.h"

namespace zamo::test {
namespace {

BrowserResult runChromium(const QStringList& task, int timeoutMs) {
  BrowserResult result;
  // Each run gets an empty profile, so no cookies or cache carry over. It is declared before the
  // process and therefore removed after it.
  QTemporaryDir profile;
  if (!profile.isValid()) {
    result.error = QStringLiteral("no folder for the browser profile");
    return result;
  }
  const QStringList arguments =
      QStringList{QStringLiteral("--headless"),
                  QStringLiteral("--no-sandbox"),
                  QStringLiteral("--disable-gpu"),
                  QStringLiteral("--disable-quic"),
                  QStringLiteral("--no-first-run"),
                  QStringLiteral("--disable-background-networking"),
                  QStringLiteral("--disable-component-update"),
                  QStringLiteral("--disable-sync"),
                  QStringLiteral("--user-data-dir=") + profile.path()} +
      task;
  QProcess chromium;
  chromium.start(QStringLiteral("/usr/bin/chromium"), arguments);
  if (!chromium.waitForStarted(20000)) {
    result.error = QStringLiteral("chromium did not start: ") + chromium.errorString();
    return result;
  }
  const bool ended = pumpUntil([&chromium] { return chromium.state() == QProcess::NotRunning; }, timeoutMs);
  if (!ended) {
    // After a timeout the process is killed and awaited, so that what it had written can still be
    // read; the result counts as failed all the same.
    chromium.kill();
    chromium.waitForFinished(5000);
  }
  result.output = QString::fromUtf8(chromium.readAllStandardOutput());
  const QString errors = QString::fromUtf8(chromium.readAllStandardError());
  // The exit code has a meaning only after a normal exit, so both are checked.
  result.ok = ended && chromium.exitStatus() == QProcess::NormalExit && chromium.exitCode() == 0;
  if (!result.ok) {
    result.error = (ended ? QStringLiteral("chromium failed, exit code ") + QString::number(chromium.exitCode())
                          : QStringLiteral("chromium did not end in time")) +
                   QStringLiteral("\n") + errors;
  }
  return result;
}

}  // namespace

// Chromium prints the DOM to standard output, so the page arrives in result.output.
BrowserResult dumpDom(const QString& url, int timeoutMs) {
  return runChromium({QStringLiteral("--dump-dom"), url}, timeoutMs);
}

// The picture goes to pngFile, not into the result; ok tells only how the browser ended. Sizes
// 1280 and 800 give "--window-size=1280,800".
BrowserResult screenshot(const QString& url, const QString& pngFile, int windowWidth, int windowHeight, int timeoutMs) {
  return runChromium({QStringLiteral("--screenshot=") + pngFile,
                      QStringLiteral("--window-size=%1,%2").arg(windowWidth).arg(windowHeight), url},
                     timeoutMs);
}

}  // namespace zamo::test
