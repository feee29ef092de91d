#include "platform/net/socket_close.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace zamo::net {

bool shutdownSending(qintptr socketDescriptor) {
  return socketDescriptor >= 0 && ::shutdown(static_cast<int>(socketDescriptor), SHUT_WR) == 0;
}

qint64 unsentBytes(qintptr socketDescriptor) {
  const int fd = static_cast<int>(socketDescriptor);
  int queued = 0;
  if (socketDescriptor < 0 || ::ioctl(fd, SIOCOUTQ, &queued) != 0) return -1;
  // The system counts the end of the data (FIN) as one more until the peer acknowledges it, which
  // a peer that has everything may do only a moment later. Looked at after the count, the state
  // may have moved on meanwhile: the end then still counts, never the other way round.
  tcp_info info{};
  socklen_t length = sizeof info;
  if (queued > 0 && ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
      (info.tcpi_state == TCP_FIN_WAIT1 || info.tcpi_state == TCP_CLOSING || info.tcpi_state == TCP_LAST_ACK)) {
    --queued;
  }
  return queued;
}

bool resetOnClose(qintptr socketDescriptor) {
  const linger now{1, 0};
  return socketDescriptor >= 0 &&
         ::setsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_LINGER, &now, sizeof now) == 0;
}

}  // namespace zamo::net
