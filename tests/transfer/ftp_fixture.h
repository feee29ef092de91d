#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include "support/ftp_peer.h"
#include "transfer/ftp_client.h"
#include "transfer/order_reader_fixture.h"

namespace zamo::test {

// The log and extended log of OrderReaderTest (its fake clock included), a fresh FTP client, an FTP
// peer started by each test, and a local folder "local" in the temp folder.
class FtpTest : public OrderReaderTest {
 protected:
  FtpTest() {
    resetFtpClientState();
    QDir().mkpath(localDir());
  }
  ~FtpTest() override { resetFtpClientState(); }

  void startPeer(const FtpFaults& faults = {}) { ASSERT_TRUE(peer.start(faults)) << peer.error().toStdString(); }

  std::int16_t connect(const char* user = FtpPeer::kFull, bool passive = true) {
    return FTPConnect(peer.server(), QString::fromLatin1(user), QString::fromLatin1(FtpPeer::kPassword), passive, true,
                      QString(), QString(), QString());
  }

  QString localDir() const { return path(QStringLiteral("local")); }
  // Every file in the local folder, hidden ones included, sorted.
  QStringList localFiles() const { return QDir(localDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  QString localPath(const QString& name) const { return QDir(localDir()).filePath(name); }

  QStringList tracesStartingWith(const QString& prefix) const { return traceMessages().filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix))); }

  FtpPeer peer;
};

}  // namespace zamo::test
