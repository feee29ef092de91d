#pragma once

namespace zamo::http {

// The POST commands that the program's runs address to its own requester (shell/own_ports.h). A
// run cannot wait for an answer that its own thread would have to give, so they are queued here
// and sent from the event loop; nobody waits for the answer.
//
// A queued request is sent only while no run is in progress and the configuration window is
// closed (gbJobRunning, gbConfigOpen), when the requester would refuse it; and one at a time: the
// next goes out once the connection of the one before has closed (the requester has answered), so
// a chain of commands reaches the requester in the order it was queued. A request that arrives
// when a run has begun meanwhile, or the configuration window was opened, is refused by the
// requester for that moment (isMomentaryRefusal) and goes again, before the others, once the way
// is clear; the extended log notes it. The requester logs each request and its reply as always.
// A request that cannot be delivered (nothing listens on the port any more) gets the line
// "FEHLER: POST Befehl auf internem ZAMO-Port nicht zugestellt: " + scheme, host and port of the
// address + " - " + the reason; path and query are left out, as they carry credentials. Requests
// still queued when the program ends are not sent.
//
// What goes out: "POST " + the address's path and query as written (characters outside printable
// ASCII percent-encoded as UTF-8) + " HTTP/1.1", the Host of the address, "Content-Type: text/xml",
// the Content-Length and "Connection: close", then the body; plain HTTP, as the program's servers
// speak it.

// Installs the program's sender as the own-port sender of shell/own_ports.h. Called once by
// installHTTPRequester; tests of other parts call it themselves.
void installOwnPortSender();

}  // namespace zamo::http
