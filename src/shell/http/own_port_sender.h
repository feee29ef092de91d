#pragma once

#include <QList>
#include <array>

namespace zamo::http {

// The POST commands that the program's runs address to its own requester (shell/own_ports.h). A
// run cannot wait for an answer that its own thread would have to give, so they are queued here
// and sent from the event loop. "POST Befehl auf internem ZAMO-Port OK", written when a command is
// taken, means taken and to be sent: every command then either reaches the requester with a
// success, or gets one "FEHLER:" line of its own, never nothing.
//
// Order: one request at a time, in the order taken; the next goes out only once the one before
// has its outcome, so a chain of commands reaches the requester in queue order. A request goes out
// only while no run is in progress and the configuration window is closed (gbJobRunning,
// gbConfigOpen), when the requester would refuse it.
//
// The answer decides (its status line, and the start of its body):
// - 2xx: delivered; the requester logs the request and its reply as always.
// - Refused for the moment because a run began, or the configuration was opened, while the request
//   was on the way (isMomentaryRefusal): the command goes again, before the others, once the way
//   is clear, without using up its tries; the extended log notes it. After kOwnPortRunRefusals
//   such refusals it gets its "FEHLER:" line, so that a run that always wins the race cannot keep
//   it waiting unseen.
// - Refused for the moment by a full or busy server (408, 429, 503, or the connection closed or
//   reset without any answer): the command goes again, before the others, after the waits of
//   kOwnPortRetryWaitsMs (each noted in the extended log); when its last try is refused too:
//   "FEHLER: POST Befehl auf internem ZAMO-Port nach <n> Versuchen abgewiesen: " + the command +
//   " - " + the last answer.
// - Any other answer (401, 403, 405 with an "ERROR" body, 500, an answer that is no HTTP):
//   "FEHLER: POST Befehl auf internem ZAMO-Port abgewiesen: " + the command + " - " + the answer.
// - No connection (nothing listens on the port any more, the host is unknown):
//   "FEHLER: POST Befehl auf internem ZAMO-Port nicht zugestellt: " + the command + " - " + the
//   reason the system gave.
// - The program ends first: "FEHLER: POST Befehl auf internem ZAMO-Port beim Programmende nicht
//   gesendet: " + the command for each request still queued or waiting for its next try, and
//   "... beim Programmende ohne Antwort: " + the command for the one on its way.
// The command is shown as scheme, host and port of the address, ", function=" and the function's
// value as written ("http://127.0.0.1:18102, function=STARTEXPORTSTOCK"): path and query are
// left out, as they carry credentials. An answer is shown as its status and reason phrase, and the
// first line of its body (Windows-1252, cut to 200 characters, the command's password masked)
// behind ": "; an answer that is no HTTP as "unverständliche Antwort: " and its first line; no
// answer at all as "Verbindung ohne Antwort geschlossen". The FEHLER lines are shown in the log
// list.
//
// What goes out: "POST " + the address's path and query as written (characters outside printable
// ASCII percent-encoded as UTF-8) + " HTTP/1.1", the Host of the address, "Content-Type: text/xml",
// the Content-Length and "Connection: close", then the body; plain HTTP, as the program's servers
// speak it.

// The waits before the second, third, ... try of a command refused for the moment by a full or
// busy server: six tries within about half a minute.
inline constexpr std::array<int, 5> kOwnPortRetryWaitsMs{1000, 2000, 4000, 8000, 16000};
// How often a command may be refused because a run was in progress or the configuration open.
// Such a refusal needs a run to begin in the moment the request is on the way; even with a run
// every two seconds the command gets through long before this.
inline constexpr int kOwnPortRunRefusals = 20;

// Installs the program's sender as the own-port sender of shell/own_ports.h. Called once by
// installHTTPRequester; tests of other parts call it themselves.
void installOwnPortSender();

// Tests shorten the waits (one try more than there are waits); an empty list restores
// kOwnPortRetryWaitsMs.
void setOwnPortRetryWaits(const QList<int>& milliseconds);

}  // namespace zamo::http
