#pragma once

namespace zamo {

// The commands that the export run runs around its stages, each with its wait in seconds (all of
// [DataUpload]):
//   Pre          PreCommand, PreCommandWait               data export, before the exports
//   PreFTP       PreFTPCommand, PreFTPCommandWait         data export, before the ZIP step
//   PreFTPStock  the same settings in the stock export, before its upload (texts of its own)
//   Post         PostCommand<n>, PostCommandWait<n>       data export, after the upload, n = 1 to 20
//   PostStock    PostCommandStock<n>, PostCommandStockWait<n>  stock export, after the upload
enum class ExportCommand { Pre, PreFTP, PreFTPStock, Post, PostStock };

// What a command did.
enum class ExportCommandOutcome {
  Nothing,     // empty command, or a post-command held back by a failed upload
  Done,        // carried out: program started, HTTP call answered, connector hand-over made
  HttpFailed,  // an HTTP command whose call failed
};

// Runs one command and then its wait (`number`: the n of a post-command, else ignored).
//
// An empty command does nothing: no line, no wait. A post-command after a failed upload
// (uploadSucceeded false) only writes its not-run line, for instance "FEHLER:
// Export-HTTP-Post-Command2 '<command>' wird aufgrund von FTP-Übertragungsfehlern nicht
// ausgeführt", without a wait. A post-command reading "{PLENTY}" (any case) is the connector
// hand-over of its variant (connector_handover.h). A command whose first four characters are
// "HTTP" or "POST" in any case is a URL: "$XMLHTTPUser$" and "$XMLHTTPPassword$" are filled in;
// with "POST:" (any case) in front it is sent without those five characters by XMLHTTPSend, else
// fetched by XMLHTTPGet, both with XMLHTTPUser and XMLHTTPPassword. An unlisted call line and a
// trace line of the command (with "$XMLHTTPPassword$" left standing) come first, then a success or
// failure line quoting the answer of a GET, masked, or nothing for a POST, which reads no answer
// ("Export-HTTP-Pre-Command OK, '<answer>'"; the texts of every kind are in export_commands.cpp).
// A URL that names one of the program's own ports (own_ports.h) is never called from here: a POST
// to the requester's "/function=" address is queued (postToOwnRequester) and counts as sent, with
// "POST Befehl auf internem ZAMO-Port OK" before the success line, so that it reaches the
// requester after the run; any other such URL is refused with its "FEHLER:" line and fails.
// Any other command, "{PLENTY}" as a pre- or pre-FTP command included, is a program, started
// without a shell and not waited for, after its line "... wird als Shell-Befehl ausgeführt"; one
// that cannot be started gets the run's failure line ("FEHLER: gbExport-Function-Error:53-...").
// Then the wait (WaitSeconds, letting events run), except after a failed HTTP pre-command, which
// ends the data export. Never raises.
ExportCommandOutcome RunExportCommand(ExportCommand which, int number, bool uploadSucceeded);

}  // namespace zamo
