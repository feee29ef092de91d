#pragma once

#include <QtGlobal>

namespace zamo::net {

// Closing a served TCP connection in order, with what Qt's sockets do not offer. Both take the
// system's socket descriptor, as Qt's sockets give it.

// Ends the sending direction: the peer reads everything sent so far and then the end of the
// data, while this side can still read what the peer keeps sending. A server that closes a
// connection whose peer is still sending (a request larger than it reads) would otherwise reset
// it, and the peer could lose the reply. False when the descriptor is not a connected socket.
bool shutdownSending(qintptr socketDescriptor);

// How many bytes handed to the system are not yet acknowledged by the peer: 0 when the peer has
// everything, also before it has acknowledged the end of the data after shutdownSending; -1 when
// the descriptor is not a socket. A count that no longer falls shows a peer that stopped reading.
qint64 unsentBytes(qintptr socketDescriptor);

// Makes the next close of the descriptor reset the connection: what the system still holds for
// the peer is dropped at once instead of being sent on after the close (for as long as the peer
// keeps its window shut), and the peer learns that the data was cut rather than ended. False
// when the descriptor is not a socket.
bool resetOnClose(qintptr socketDescriptor);

}  // namespace zamo::net
