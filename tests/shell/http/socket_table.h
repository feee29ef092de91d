#pragma once

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace zamo::test {

// The TCP sockets of the machine as the system lists them (/proc/net/tcp and tcp6): what a server
// of the test really holds, whatever its own count says.
struct TcpEntry {
  quint16 localPort = 0;
  quint16 remotePort = 0;
  int state = 0;       // the system's number: 1 established, 4 FIN-WAIT-1, 5 FIN-WAIT-2, 10 listening
  qint64 unsent = 0;   // bytes sent, not yet acknowledged, the end of the data (FIN) counting one;
                       // for a listening socket: its limit
  qint64 unread = 0;   // bytes received and not yet read; for a listening socket: connects not taken
  QByteArray inode;    // 0 for a socket that no descriptor holds any more
};

inline constexpr int kTcpListen = 10;
inline constexpr int kTcpFinWait1 = 4;

inline QList<TcpEntry> tcpTable() {
  QList<TcpEntry> entries;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    QFile file(QString::fromLatin1(table));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The first line names the columns.
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QList<QByteArray> words = lines.at(i).simplified().split(' ');
      if (words.size() < 10) continue;
      const QList<QByteArray> queues = words.at(4).split(':');
      TcpEntry entry;
      entry.localPort = static_cast<quint16>(words.at(1).split(':').value(1).toUInt(nullptr, 16));
      entry.remotePort = static_cast<quint16>(words.at(2).split(':').value(1).toUInt(nullptr, 16));
      entry.state = words.at(3).toInt(nullptr, 16);
      entry.unsent = queues.value(0).toLongLong(nullptr, 16);
      entry.unread = queues.value(1).toLongLong(nullptr, 16);
      entry.inode = words.at(9);
      entries.append(entry);
    }
  }
  return entries;
}

// The inodes of the sockets that descriptors of this process hold.
inline QSet<QByteArray> ownSocketInodes() {
  QSet<QByteArray> inodes;
  const QString fds = QStringLiteral("/proc/self/fd/");
  for (const QString& name : QDir(fds).entryList(QDir::Files | QDir::System)) {
    const QString target = QFile::symLinkTarget(fds + name);
    const qsizetype open = target.indexOf(QStringLiteral("socket:["));
    if (open >= 0) inodes.insert(target.mid(open + 8).chopped(1).toLatin1());
  }
  return inodes;
}

// The connections on the port that this process holds open (its server's side of them), the
// listening socket left out.
inline QList<TcpEntry> ownConnectionsOn(quint16 port) {
  const QSet<QByteArray> own = ownSocketInodes();
  QList<TcpEntry> connections;
  for (const TcpEntry& entry : tcpTable()) {
    if (entry.localPort == port && entry.state != kTcpListen && own.contains(entry.inode)) connections.append(entry);
  }
  return connections;
}

// How many connects the system holds for the listening socket on the port, not yet taken.
inline qint64 connectsWaitingOn(quint16 port) {
  qint64 waiting = 0;
  for (const TcpEntry& entry : tcpTable()) {
    if (entry.localPort == port && entry.state == kTcpListen) waiting += entry.unread;
  }
  return waiting;
}

// Whether a connection to the port holds at least `bytes` that its server has not read: a client's
// connect and request that the system holds for a server that has not taken them yet.
inline bool unreadOn(quint16 port, qint64 bytes) {
  for (const TcpEntry& entry : tcpTable()) {
    if (entry.localPort == port && entry.state != kTcpListen && entry.unread >= bytes) return true;
  }
  return false;
}

// The server's side of the connection that a client of this machine has from clientPort to port;
// state 0 when there is none.
inline TcpEntry serverSideOf(quint16 port, quint16 clientPort) {
  for (const TcpEntry& entry : tcpTable()) {
    if (entry.localPort == port && entry.remotePort == clientPort) return entry;
  }
  return {};
}

// The same for a connection on 127.0.0.1, as the system's socket diagnostics tell it of that one
// connection at once: a client that looks again and again, while the test suite's crowds hold
// thousands of sockets, would spend seconds reading the whole table each time. State 0 when there
// is none or the system does not tell; no inode.
inline TcpEntry loopbackServerSideOf(quint16 port, quint16 clientPort) {
  TcpEntry entry;
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return entry;
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = AF_INET;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0U;
  message.request.id.idiag_sport = htons(port);
  message.request.id.idiag_dport = htons(clientPort);
  message.request.id.idiag_src[0] = htonl(INADDR_LOOPBACK);
  message.request.id.idiag_dst[0] = htonl(INADDR_LOOPBACK);
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) >= 0) {
    alignas(nlmsghdr) char answer[8192];
    const ssize_t length = ::recv(fd, answer, sizeof answer, 0);
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
    if (length > 0 && NLMSG_OK(header, static_cast<unsigned int>(length)) && header->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        header->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
      entry.localPort = port;
      entry.remotePort = clientPort;
      entry.state = socket->idiag_state;
      entry.unsent = socket->idiag_wqueue;
      entry.unread = socket->idiag_rqueue;
    }
  }
  ::close(fd);
  return entry;
}

}  // namespace zamo::test
