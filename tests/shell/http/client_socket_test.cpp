// What the system tells a server of its client's end of a connection on this machine, with real
// TCP connections over the loopback interface: the bytes the client's program has not read yet,
// and what the server reckons its program has read from them.
#include "shell/http/client_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>
#include <cstring>
#include <string>

#include "platform/net/socket_close.h"
#include "support/http_client.h"

namespace zamo::http {
namespace {

// The two ends of a TCP connection between sockets of this process: the server's accepted end and
// the client's end. Both are closed with the object.
class LoopbackConnection {
 public:
  // A listener on the address (of its family; "::" with v4Client: one that takes IPv4 clients as
  // IPv4-mapped addresses) and a client that connects to it, on 127.0.0.1 for an IPv4 client.
  LoopbackConnection(const char* listenAddress, bool v4Client) {
    sockaddr_storage address{};
    socklen_t length = 0;
    const bool v6 = std::strchr(listenAddress, ':') != nullptr;
    if (v6) {
      auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
      in6.sin6_family = AF_INET6;
      ::inet_pton(AF_INET6, listenAddress, &in6.sin6_addr);
      length = sizeof in6;
    } else {
      auto& in4 = reinterpret_cast<sockaddr_in&>(address);
      in4.sin_family = AF_INET;
      ::inet_pton(AF_INET, listenAddress, &in4.sin_addr);
      length = sizeof in4;
    }
    m_listener = ::socket(address.ss_family, SOCK_STREAM, 0);
    if (v6) {
      const int v6Only = 0;
      ::setsockopt(m_listener, IPPROTO_IPV6, IPV6_V6ONLY, &v6Only, sizeof v6Only);
    }
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      m_error = std::string("listen: ") + std::strerror(errno);
      return;
    }
    if (v4Client) {
      QString why;
      const quint16 port = ntohs(v6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                    : reinterpret_cast<sockaddr_in&>(address).sin_port);
      m_client = test::connectTo(port, 0, &why);
      if (m_client < 0) m_error = "connect: " + why.toStdString();
    } else {
      m_client = ::socket(address.ss_family, SOCK_STREAM, 0);
      if (::connect(m_client, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        m_error = std::string("connect: ") + std::strerror(errno);
      }
    }
    if (m_error.empty()) m_server = ::accept(m_listener, nullptr, nullptr);
    if (m_error.empty() && m_server < 0) m_error = std::string("accept: ") + std::strerror(errno);
  }
  ~LoopbackConnection() {
    for (const int fd : {m_server, m_client, m_listener}) {
      if (fd >= 0) ::close(fd);
    }
  }
  LoopbackConnection(const LoopbackConnection&) = delete;
  LoopbackConnection& operator=(const LoopbackConnection&) = delete;

  // Empty when both ends are connected.
  const std::string& error() const { return m_error; }
  int server() const { return m_server; }
  int client() const { return m_client; }

 private:
  int m_listener = -1;
  int m_server = -1;
  int m_client = -1;
  std::string m_error;
};

// What the client's own socket holds unread.
int unreadOnClient(int fd) {
  int unread = 0;
  return ::ioctl(fd, FIONREAD, &unread) == 0 ? unread : -1;
}

// How long a byte takes from one end of a new loopback connection to the other on this machine
// now, the longest of three.
qint64 quietArrivalMilliseconds() {
  qint64 longest = 1;
  for (int i = 0; i < 3; ++i) {
    LoopbackConnection connection("127.0.0.1", true);
    if (!connection.error().empty()) continue;
    QElapsedTimer since;
    since.start();
    ::send(connection.server(), "x", 1, MSG_NOSIGNAL);
    pollfd readable{connection.client(), POLLIN, 0};
    ::poll(&readable, 1, 60000);
    longest = std::max(longest, since.elapsed());
  }
  return longest;
}

// Waits until `done` holds, for as long as the machine now needs; whether it came to that.
template <typename Done>
bool waitFor(Done done) {
  const int patience = test::patienceMs(quietArrivalMilliseconds());
  QElapsedTimer since;
  since.start();
  while (!done()) {
    if (since.elapsed() > patience) return false;
    QThread::msleep(1);
  }
  return true;
}

// Waits until the client's socket holds `bytes` unread.
bool arrived(int client, int bytes) {
  return waitFor([client, bytes] { return unreadOnClient(client) >= bytes; });
}

// Waits until the end of the data has reached the client's socket, without reading it.
bool endArrived(int client) {
  return waitFor([client] {
    pollfd ended{client, POLLRDHUP, 0};
    return ::poll(&ended, 1, 0) > 0 && (ended.revents & POLLRDHUP) != 0;
  });
}

TEST(ClientSocketsTest, AClientOnThisMachineShowsWhatItsProgramHasNotReadAndWhatItRead) {
  const struct {
    const char* name;
    const char* listenAddress;
    bool v4Client;
  } cases[] = {
      {"IPv4", "127.0.0.1", true},
      {"IPv6", "::1", false},
      {"an IPv4 client of a server listening on IPv6", "::", true},
  };
  constexpr int kReply = 3000;
  constexpr int kRead = 1000;
  for (const auto& c : cases) {
    LoopbackConnection connection(c.listenAddress, c.v4Client);
    ASSERT_EQ(connection.error(), "") << c.name;
    ClientSockets clients;
    // Nothing sent yet.
    EXPECT_EQ(clients.unreadByClient(connection.server()), 0) << c.name;

    const QByteArray reply(kReply, 'r');
    ASSERT_EQ(::send(connection.server(), reply.constData(), kReply, MSG_NOSIGNAL), kReply) << c.name;
    ASSERT_TRUE(arrived(connection.client(), kReply)) << c.name << ": " << unreadOnClient(connection.client());
    EXPECT_EQ(clients.unreadByClient(connection.server()), kReply) << c.name;
    // Once its system has acknowledged everything, none of the reply is pending, and its program
    // has read none of it.
    ASSERT_TRUE(waitFor([&connection] { return net::unsentBytes(connection.server()) == 0; })) << c.name;
    EXPECT_EQ(readByClient(kReply, net::unsentBytes(connection.server()), clients.unreadByClient(connection.server())), 0)
        << c.name;

    char buffer[kRead];
    ASSERT_EQ(::recv(connection.client(), buffer, kRead, 0), kRead) << c.name;
    EXPECT_EQ(clients.unreadByClient(connection.server()), kReply - kRead) << c.name;
    EXPECT_EQ(readByClient(kReply, net::unsentBytes(connection.server()), clients.unreadByClient(connection.server())),
              kRead)
        << c.name;

    // The end of the data counts one unread once it came: a program that has read all but the end
    // has read all but a byte.
    char rest[kReply];
    ASSERT_EQ(::recv(connection.client(), rest, kReply, 0), kReply - kRead) << c.name;
    EXPECT_EQ(clients.unreadByClient(connection.server()), 0) << c.name;
    ASSERT_EQ(::shutdown(connection.server(), SHUT_WR), 0) << c.name;
    ASSERT_TRUE(endArrived(connection.client())) << c.name;
    const qint64 end = clients.unreadByClient(connection.server());
    EXPECT_EQ(end, 1) << c.name;
    EXPECT_EQ(readByClient(kReply, net::unsentBytes(connection.server()), end), kReply - 1) << c.name;
  }
}

TEST(ClientSocketsTest, ASocketTheSystemCannotTellOfIsNothingKnown) {
  ClientSockets clients;
  int pair[2] = {-1, -1};
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_EQ(::send(pair[0], "abc", 3, MSG_NOSIGNAL), 3);
  EXPECT_EQ(clients.unreadByClient(pair[0]), -1) << "a Unix socket";
  ::close(pair[0]);
  ::close(pair[1]);
  EXPECT_EQ(clients.unreadByClient(pair[0]), -1) << "a closed descriptor";
  const int unconnected = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(unconnected, 0);
  EXPECT_EQ(clients.unreadByClient(unconnected), -1) << "a TCP socket without a peer";
  ::close(unconnected);
  EXPECT_EQ(clients.unreadByClient(-1), -1) << "no descriptor";

  // The same looks go on answering for a connection it knows.
  LoopbackConnection connection("127.0.0.1", true);
  ASSERT_EQ(connection.error(), "");
  ASSERT_EQ(::send(connection.server(), "abcd", 4, MSG_NOSIGNAL), 4);
  ASSERT_TRUE(arrived(connection.client(), 4));
  EXPECT_EQ(clients.unreadByClient(connection.server()), 4);
}

// With made-up figures: what reached the client's system less what it holds unread, whatever part
// of the reply is still on its way.
TEST(ClientSocketsTest, WhatTheClientsProgramReadIsWhatReachedItsSystemLessWhatItHoldsUnread) {
  const struct {
    qint64 replySize;
    qint64 pending;
    qint64 unread;
    qint64 read;
  } cases[] = {
      {10000, 6000, 4000, 0},   // its buffer full, nothing read
      {10000, 6000, 1000, 3000},
      {10000, 0, 0, 10000},
      {10000, 0, 1, 9999},      // all but the end read
      {10000, -5, 2000, 8000},  // a pending figure below 0 counts as 0
      {10000, 9000, 2000, 0},   // the figures taken a moment apart: never below 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readByClient(c.replySize, c.pending, c.unread), c.read)
        << c.replySize << " bytes, " << c.pending << " pending, " << c.unread << " unread";
  }
}

}  // namespace
}  // namespace zamo::http
