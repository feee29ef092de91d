#pragma once

#include <QString>

namespace zamo::test {

// Debian's chromium without a window, as a peer of the web interface's tests: each call starts
// /usr/bin/chromium with a new empty profile folder, no sandbox (tests may run as root), no GPU,
// no QUIC and no background traffic, and lets Qt events run until it has ended, so that a server
// on the test's own thread can answer it.
struct BrowserResult {
  bool ok = false;  // chromium ended normally with exit code 0 in time
  QString output;   // standard output (the DOM for dumpDom)
  QString error;    // why not ok, with chromium's standard error
};

// Loads the URL and returns the DOM the browser built from it, serialised as HTML.
BrowserResult dumpDom(const QString& url, int timeoutMs = 90000);

// Loads the URL and writes a PNG of the page (windowWidth x windowHeight pixels) to pngFile.
BrowserResult screenshot(const QString& url, const QString& pngFile, int windowWidth = 1000, int windowHeight = 700,
                         int timeoutMs = 90000);

}  // namespace zamo::test
