#pragma once

#include <QString>
#include <QStringList>

#include "erp/ol_login.h"
#include "shell/import_run_fixture.h"
#include "platform/text/win1252.h"
#include "shell/http/web_interface.h"
#include "support/http_client.h"

namespace zamo::test {

// An ImportRunTest (the demo company, recording shell hooks) with the web interface listening on a
// port of its own and nobody logged in to the ERP; requests go through curl.
class WebInterfaceTest : public ImportRunTest {
 protected:
  void SetUp() override {
    ImportRunTest::SetUp();
    gbOLLogout(false, true);
    cfg.HTTPWebservicePort = 0;
    ASSERT_TRUE(http::loadWebInterface()) << journal().join(u'\n').toStdString();
    port = http::webInterfacePort();
    m_logLinesAtStart = logLines().size();
  }

  // The log lines (not the trace lines, which copy whole pages) written since SetUp.
  QStringList newLogLines() const { return logLines().mid(m_logLinesAtStart); }
  void TearDown() override { http::unloadWebInterface(); }

  QString url(const QString& pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(pathAndQuery);
  }

  struct Reply {
    QByteArray statusLine;
    QString body;  // decoded from Windows-1252
  };

  // Waits for the reply at most timeoutMs.
  Reply get(const QString& pathAndQuery, int timeoutMs = 60000) const {
    const CurlResult result = runCurl({QStringLiteral("-i"), url(pathAndQuery)}, timeoutMs);
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    return {result.out.left(result.out.indexOf('\n')), text::fromWin1252(replyBody(result.out))};
  }

  // The parts of a page between its rules: title, copyright, shop, log file, message, [text,] end.
  static QStringList parts(const QString& page) { return page.split(QStringLiteral("<HR NOSHADE SIZE=5>")); }

  static QString section(const QString& part) {
    QString content = part;
    content.remove(QStringLiteral("<font face='Arial' size='2'>"));
    content.remove(QStringLiteral("</font>"));
    return content;
  }
  // The page's message and text (empty when the page has none).
  static QString message(const QString& page) { return section(parts(page).value(4)); }
  static QString text(const QString& page) {
    const QStringList all = parts(page);
    return all.size() == 7 ? section(all.at(5)) : QString();
  }

  quint16 port = 0;

 private:
  qsizetype m_logLinesAtStart = 0;
};

}  // namespace zamo::test
