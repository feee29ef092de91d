#pragma once

#include <QtGlobal>

namespace zamo::net {

// Ends the sending direction of a connected TCP socket (the system's socket descriptor, as Qt's
// sockets give it): the peer reads everything sent so far and then the end of the data, while
// this side can still read what the peer keeps sending. A server that closes a connection whose
// peer is still sending (a request larger than it reads) would otherwise reset it, and the peer
// could lose the reply. False when the descriptor is not a connected socket.
bool shutdownSending(qintptr socketDescriptor);

}  // namespace zamo::net
