#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "erp/ol_login.h"
#include "platform/text/win1252.h"
#include "shell/http/http_requester.h"
#include "shell/import_run_fixture.h"
#include "support/http_client.h"

namespace zamo::test {

// An ImportRunTest (the demo company, recording shell hooks) with the HTTP requester started on a
// port of its own for the user "Shop" with the password "S3cret", nobody logged in to the ERP and a
// short failed-login delay; requests go through curl.
class RequesterTest : public ImportRunTest {
 protected:
  static inline const QString kCredentials = QStringLiteral("&user=Shop&password=S3cret");
  static constexpr int kFailedLoginDelayMs = 300;

  void SetUp() override {
    ImportRunTest::SetUp();
    gbOLLogout(false, true);
    cfg.HTTPRequesterUser = QStringLiteral("Shop");
    cfg.HTTPRequesterPassword = QStringLiteral("S3cret");
    http::oHTTPRequester().setFailedLoginDelay(kFailedLoginDelayMs);
    restart();
  }

  void TearDown() override {
    http::oHTTPRequester().bStop();
    http::oHTTPRequester().setFailedLoginDelay(1000);
  }

  // Starts the requester anew with the current settings, on a port the system picks.
  void restart() {
    http::oHTTPRequester().bStop();
    cfg.HTTPRequesterPort = 0;
    http::oHTTPRequester().bStart();
    ASSERT_TRUE(http::oHTTPRequester().bRunning()) << journal().join(u'\n').toStdString();
    port = http::oHTTPRequester().port();
    m_logLinesAtStart = logLines().size();
  }

  struct Reply {
    int status = 0;
    QString body;  // decoded from Windows-1252
  };

  // GET of "/?" + query, as written (blanks as %20), with the credentials behind it unless the
  // query brings its own.
  Reply get(const QString& query, bool withCredentials = true) const {
    const QString url = QStringLiteral("http://127.0.0.1:%1/?%2%3")
                            .arg(port)
                            .arg(query, withCredentials ? kCredentials : QString());
    const CurlResult result = runCurl({QStringLiteral("-i"), QStringLiteral("-g"), url});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    const QByteArray statusLine = result.out.left(result.out.indexOf('\n'));
    return {statusLine.split(' ').value(1).toInt(), text::fromWin1252(replyBody(result.out))};
  }

  // The log lines written since the requester was (re)started.
  QStringList newLogLines() const { return logLines().mid(m_logLinesAtStart); }
  // The ERP logins and logouts among them.
  QStringList loginLines() const {
    return newLogLines().filter(QRegularExpression(QStringLiteral("^Office Line (Anmeldung|Logout)")));
  }

  quint16 port = 0;

 private:
  qsizetype m_logLinesAtStart = 0;
};

}  // namespace zamo::test
