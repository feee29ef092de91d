#pragma once

#include <QtGlobal>

namespace zamo::http {

// What the system tells of the client's end of a served TCP connection when that end is a socket
// of this machine (a program on the same host: over the loopback interface, or to one of the
// machine's own addresses). Such a client's system acknowledges the bytes it receives, not the
// bytes its program reads, and reopens a full receive window only once the program has freed a
// good part of it (over the loopback interface about 64 KB): a client that reads 80 KB a second
// with its default receive buffer shows the server's side of the connection nothing for a second
// or more at a time, as one that never reads. Its own socket tells the difference at once.
//
// Linux's socket diagnostics (NETLINK_SOCK_DIAG) look a connection up by its addresses and ports,
// for any user, at a question and an answer through a netlink socket a look (what one took, and on
// what machine, is in docs/http-servers.md). Where they are not there (another system, a
// kernel without them, a sandbox that forbids netlink), or the client is on another machine, the
// looks say so and the caller falls back on what its own side shows.
class ClientSockets {
 public:
  ClientSockets();
  ~ClientSockets();
  ClientSockets(const ClientSockets&) = delete;
  ClientSockets& operator=(const ClientSockets&) = delete;

  // The bytes that the client's system holds for its program, received and not yet read (the end
  // of the data counting one once it came), on the connection of the server's socket; -1 when the
  // client's socket is not one of this machine's or the system does not tell.
  qint64 unreadByClient(qintptr socketDescriptor);

  // The error number with which the system first refused a look, 0 while it has not: it let no
  // netlink socket be opened (then every look after fails as well), or answered otherwise than with
  // the client's socket or that it has none such (a client on another machine).
  int refusal() const { return m_refusal; }

  // Before the first look: the netlink protocol asked. Tests name one the system does not have,
  // which it refuses as one that forbids the diagnostics does.
  void setProtocol(int protocol) { m_protocol = protocol; }

 private:
  // The netlink socket, opened at the first look; -2 once it could not be opened.
  int m_netlink = -1;
  int m_protocol;
  quint32 m_sequence = 0;
  int m_refusal = 0;
};

// What the client's program has read of a reply of replySize bytes: what reached its system (all
// but the pending bytes, those not with it yet) less what that system holds unread
// (unreadByClient). The end of the data, once there, counts one unread: a program that has read
// all but the end has read all but a byte. Never below 0.
qint64 readByClient(qint64 replySize, qint64 pending, qint64 unread);

}  // namespace zamo::http
