#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace zamo {

// The ports on which this program's own HTTP servers listen, so that a configured HTTP command is
// never sent synchronously to one of them. Everything runs on the one user-interface thread: a
// synchronous call to one of our own servers could only be answered after the call had returned,
// so it would hold the whole program until the call's time limit (hours for the receive limit).
// A POST to the requester's "/function=" address is queued instead and sent from the event loop
// once the run in progress has ended (postToOwnRequester); any other command to an own port is
// refused with ownPortRefusalLine.
//
// A server registers the port it listens on together with the host names it answers to (its bind
// address, "localhost" and, when bound to every interface, the machine's addresses and name).

// Records that a server listens on `port` and answers to `hostNames` (compared ignoring letter
// case; an IPv6 address with or without brackets). A port registered again replaces its names.
void registerOwnPort(std::uint16_t port, const QStringList& hostNames);
// Forgets the port; nothing happens for a port that is not registered.
void unregisterOwnPort(std::uint16_t port);

// Whether the URL (http or https, as a command holds it, possibly with "POST:" already removed)
// names one of the registered ports on a host that reaches this machine: a registered host name,
// or any loopback address ("localhost", 127.0.0.0/8, ::1). The port is the URL's, else 80 for
// http and 443 for https. False for a URL that does not parse or has another scheme.
bool urlNamesOwnPort(const QString& url);

// The error line of a command that is not sent because it names one of our own ports:
// "FEHLER: " + `label` + " nicht ausgeführt, die Adresse ist ein eigener Port von ZAMO: " and the
// URL's scheme, host and port ("http://127.0.0.1:8080"); path and query are left out, since they
// may carry credentials.
QString ownPortRefusalLine(const QString& label, const QString& url);

// Whether a POST command's URL ("POST:" already removed) goes to this program's own requester: the
// part before its first "?" (the address XMLHTTPSend would post to) contains "/function=" in any
// letter case, and the URL names a registered port (urlNamesOwnPort).
bool isOwnRequesterPost(const QString& url);

// Takes a POST for one of this program's own servers: `address` is the URL before its first "?",
// `body` the UTF-8 bytes of the text after it (empty without "?"). It keeps the request and sends
// it later from the event loop, without waiting for the answer; true when it took the request.
using OwnPortPostSender = std::function<bool(const QString& address, const QByteArray& body)>;

// Installs the sender (shell/http installs the program's own; an empty function removes it).
// Until one is installed, as in tests of this layer, postToOwnRequester takes nothing.
void setOwnPortPostSender(OwnPortPostSender sender);

// Hands a POST for the program's own requester (a URL for which isOwnRequesterPost holds, split at
// its first "?" as XMLHTTPSend splits it) to the installed sender. When the sender took it, writes
// the shown line "POST Befehl auf internem ZAMO-Port OK" and gives true: the request is taken and
// counts as sent for the run; the sender sends it once no run is in progress and writes the error
// line of any failure later (shell/http/own_port_sender.h). Without a sender, or when it refused
// the request, writes nothing and gives false.
bool postToOwnRequester(const QString& url);

}  // namespace zamo
