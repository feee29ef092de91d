#include "platform/net/socket_close.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace zamo::net {

bool shutdownSending(qintptr socketDescriptor) {
  return socketDescriptor >= 0 && ::shutdown(static_cast<int>(socketDescriptor), SHUT_WR) == 0;
}

qint64 unsentBytes(qintptr socketDescriptor) {
  int queued = 0;
  if (socketDescriptor < 0 || ::ioctl(static_cast<int>(socketDescriptor), SIOCOUTQ, &queued) != 0) return -1;
  return queued;
}

}  // namespace zamo::net
