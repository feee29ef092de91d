#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>

#include "foundation/clock.h"
#include "support/ftp_peer.h"
#include "transfer/ftp_client.h"
#include "transfer/order_reader_fixture.h"

namespace zamo::test {

// Sets the last change of `file` to `seconds` before the program's clock (clock.h) reads now; a
// negative value lies after it.
inline void setChangedBefore(const QString& file, double seconds) {
  const QDateTime now = clock().now();  // a naive value: the wall-clock reading
  QFile handle(file);
  ASSERT_TRUE(handle.open(QIODevice::ReadWrite)) << file.toStdString();
  ASSERT_TRUE(handle.setFileTime(QDateTime(now.date(), now.time()).addMSecs(-std::llround(seconds * 1000)),
                                 QFileDevice::FileModificationTime));
}

// Appends bytes to `file` and gives it back the last change it had: only its size tells.
inline void growKeepingTime(const QString& file, const QByteArray& bytes) {
  const QDateTime changed = QFileInfo(file).lastModified();
  QFile handle(file);
  ASSERT_TRUE(handle.open(QIODevice::Append)) << file.toStdString();
  ASSERT_EQ(handle.write(bytes), bytes.size());
  ASSERT_TRUE(handle.flush());
  ASSERT_TRUE(handle.setFileTime(changed, QFileDevice::FileModificationTime));
}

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
