/*
 * Half-closes a socket through shutdown; a negative descriptor yields false without a system call.
 */
#include "platform/net/socket_shutdown.h"

#include <sys/socket.h>

namespace zamo::net {

bool shutdownSending(qintptr socketDescriptor) {
  return socketDescriptor >= 0 && ::shutdown(static_cast<int>(socketDescriptor), SHUT_WR) == 0;
}

}  // namespace zamo::net
