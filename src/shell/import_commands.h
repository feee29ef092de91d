#pragma once

#include <QString>

namespace zamo {

// The three commands that the import run runs around its work, each with its wait in seconds
// (all of [SellOrderImport]):
//   Pre        PreCommand, PreCommandWait             before the fetch
//   PreImport  PreImportCommand, PreImportCommandWait after the fetch, before the CSV stage
//   Post       PostCommand, PostCommandWait           after the last order file
enum class ImportCommand { Pre, PreImport, Post };

// The URL with the placeholders of the shop's URLs filled in, each wherever it occurs and in this
// order: "$XMLHTTPUser$" (XMLHTTPUser), "$XMLHTTPPassword$" (XMLHTTPPassword, in clear) and
// "$LastOrderID$" (LastOrderID).
QString fillImportPlaceholders(const QString& url);

// Runs one command and then its wait. An empty command does nothing at all: no line, no wait.
// Otherwise it traces "Pre-Command Import...", "Pre-Import-Command..." or "Post-Command Import..."
// and:
// - a command whose first four characters are "HTTP" or "POST" in any case is a URL: its
//   placeholders are filled (fillImportPlaceholders); with "POST:" (any case) in front it is sent without
//   those five characters by XMLHTTPSend, else fetched by XMLHTTPGet (so "POST" without the colon
//   is a GET of the whole command); both with XMLHTTPUser and XMLHTTPPassword. One line tells the
//   outcome, for instance "Belegimport-HTTP-Pre-Command OK, '<answer>'" or
//   "FEHLER: Belegimport-HTTP-POST-Pre-Command fehlgeschlagen, ''" (the texts of each command
//   are in import_commands.cpp); the answer shown there has the password and payment data masked.
//   A transfer error is logged by the HTTP client; under XMLHTTPWarningOnly it counts as success.
//   A URL naming one of the program's own ports (own_ports.h) is not called: a POST to the
//   requester's "/function=" address is queued to reach it after the run and counts as sent
//   ("POST Befehl auf internem ZAMO-Port OK"), any other gets its "FEHLER:" refusal line.
// - any other command is a program with its arguments, started without a shell and not waited
//   for (ShellAndWait); one that cannot be started is passed over without a line.
// Then it waits the configured seconds (WaitSeconds, letting events run). Never raises, never
// ends the run.
void RunImportCommand(ImportCommand which);

}  // namespace zamo
