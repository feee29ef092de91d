#include "shell/http/client_socket.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zamo::http {

namespace {

// An IPv4 client reaches a server that listens on IPv6 as an IPv4-mapped address, while its own
// socket is an IPv4 one: the look goes by the IPv4 addresses then.
bool isMappedIpv4(const sockaddr_in6& address) {
  static const unsigned char kPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  return std::memcmp(address.sin6_addr.s6_addr, kPrefix, sizeof kPrefix) == 0;
}

// Fills the request's family, addresses and ports for the client's socket: its own address and
// port are the server's peer, its peer the server's own. False for a family without TCP.
bool describeClient(const sockaddr_storage& server, const sockaddr_storage& client, inet_diag_req_v2& request) {
  if (server.ss_family != client.ss_family) return false;
  if (client.ss_family == AF_INET) {
    const auto& own = reinterpret_cast<const sockaddr_in&>(server);
    const auto& peer = reinterpret_cast<const sockaddr_in&>(client);
    request.sdiag_family = AF_INET;
    request.id.idiag_src[0] = peer.sin_addr.s_addr;
    request.id.idiag_sport = peer.sin_port;
    request.id.idiag_dst[0] = own.sin_addr.s_addr;
    request.id.idiag_dport = own.sin_port;
    return true;
  }
  if (client.ss_family != AF_INET6) return false;
  const auto& own = reinterpret_cast<const sockaddr_in6&>(server);
  const auto& peer = reinterpret_cast<const sockaddr_in6&>(client);
  request.id.idiag_sport = peer.sin6_port;
  request.id.idiag_dport = own.sin6_port;
  if (isMappedIpv4(peer) && isMappedIpv4(own)) {
    request.sdiag_family = AF_INET;
    std::memcpy(&request.id.idiag_src[0], peer.sin6_addr.s6_addr + 12, 4);
    std::memcpy(&request.id.idiag_dst[0], own.sin6_addr.s6_addr + 12, 4);
    return true;
  }
  request.sdiag_family = AF_INET6;
  std::memcpy(request.id.idiag_src, peer.sin6_addr.s6_addr, 16);
  std::memcpy(request.id.idiag_dst, own.sin6_addr.s6_addr, 16);
  return true;
}

}  // namespace

ClientSockets::ClientSockets() : m_protocol(NETLINK_SOCK_DIAG) {}

ClientSockets::~ClientSockets() {
  if (m_netlink >= 0) ::close(m_netlink);
}

qint64 ClientSockets::unreadByClient(qintptr socketDescriptor) {
  if (m_netlink == -2 || socketDescriptor < 0) return -1;
  const int fd = static_cast<int>(socketDescriptor);
  sockaddr_storage server{};
  sockaddr_storage client{};
  socklen_t serverLength = sizeof server;
  socklen_t clientLength = sizeof client;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&server), &serverLength) != 0 ||
      ::getpeername(fd, reinterpret_cast<sockaddr*>(&client), &clientLength) != 0) {
    return -1;
  }
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  if (!describeClient(server, client, message.request)) return -1;
  if (m_netlink == -1) {
    m_netlink = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, m_protocol);
    if (m_netlink < 0) {
      if (m_refusal == 0) m_refusal = errno;
      m_netlink = -2;
      return -1;
    }
  }
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.header.nlmsg_seq = ++m_sequence;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0U;
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(m_netlink, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) < 0) {
    if (m_refusal == 0) m_refusal = errno;
    return -1;
  }
  // The system answers a single look while it is sent; an answer to an earlier look that was given
  // up is passed over.
  alignas(nlmsghdr) char answer[8192];
  while (true) {
    const ssize_t length = ::recv(m_netlink, answer, sizeof answer, MSG_DONTWAIT);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) {
      if (m_refusal == 0) m_refusal = length < 0 ? errno : EPROTO;
      return -1;
    }
    const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
    if (!NLMSG_OK(header, static_cast<unsigned int>(length))) return -1;
    if (header->nlmsg_seq != m_sequence) continue;
    if (header->nlmsg_type == NLMSG_ERROR && header->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
      // No such socket here is the answer for a client on another machine, or one closed meanwhile.
      const int error = -static_cast<const nlmsgerr*>(NLMSG_DATA(header))->error;
      if (error != ENOENT && m_refusal == 0) m_refusal = error;
      return -1;
    }
    if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      if (m_refusal == 0) m_refusal = EPROTO;
      return -1;
    }
    const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
    return static_cast<qint64>(socket->idiag_rqueue);
  }
}

qint64 readByClient(qint64 replySize, qint64 pending, qint64 unread) {
  return std::max<qint64>(0, replySize - std::max<qint64>(0, pending) - std::max<qint64>(0, unread));
}

}  // namespace zamo::http
