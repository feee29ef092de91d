/*
 * Loads fixtures and texts into Documents for the XML tests and provides a local listener that
 * shows connection attempts. A failed read or load is recorded as a test failure, but the helper
 * still returns, so the calling test goes on with whatever it got.
 */
#pragma once

#include "platform/xml/document.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zamo::xml::test {

inline QString fixturePath(const QString& name) { return zamo::test::fixturePath(QStringLiteral("xml/") + name); }

// When the file cannot be opened, the failure is recorded and the result is empty.
inline QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << path.toStdString();
  return file.readAll();
}

inline QByteArray readFixture(const QString& name) { return readFile(fixturePath(name)); }

inline Document loadFixture(const QString& name) {
  Document doc;
  EXPECT_TRUE(doc.loadBytes(readFixture(name))) << name.toStdString() << ": "
                                                << doc.parseError().reason.toStdString();
  return doc;
}

inline Document loadText(const QString& text) {
  Document doc;
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(doc.loadText(text)) << doc.parseError().reason.toStdString();
  return doc;
}

// A TCP listener on 127.0.0.1 that nobody should ever contact: it tells whether a connection
// attempt reached it, so a test can prove that the network was not touched.
class LoopbackListener {
 public:
  LoopbackListener() {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname reads the choice back after bind.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // Listening is enough for the system to complete connections, so no accept is needed.
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_fd, 8) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
    }
    m_port = ntohs(address.sin_port);
  }
  ~LoopbackListener() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // A copy would close the same descriptor twice.
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  QString url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
  }
  // True when a connection is waiting to be accepted.
  bool wasContacted() const {
    pollfd entry{m_fd, POLLIN, 0};
    // Waits up to 50 ms for a late attempt. Nothing is accepted, so asking again gives the same
    // answer.
    return ::poll(&entry, 1, 50) > 0;
  }

 private:
  int m_fd = -1;
  int m_port = 0;
};

}  // namespace zamo::xml::test
