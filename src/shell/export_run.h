#pragma once

namespace zamo {

// The export run: sends master data out. The caller makes sure that no other run is in progress
// (gbJobRunning); the run sets that flag itself, and logs in and out of the ERP on its own
// (OLDB, OLMandant, OLUser, OLPassword, not forced: under PermanentLogin only dash lines).
//
// At its start it empties gsRunLog, sets gbJobRunning, clears gbStopRequested and logs in; a
// failed login ends the run at once with false, ending its hold on gbJobRunning and nothing else
// (the export file lists keep the names of the run before). Then it empties the export file lists
// (transfer/export_file_lists.h). Every end lets go of gbJobRunning as its last step, after its
// display, its logout and its line (endJobRunning, foundation/run_state.h: under a starter's
// course the flag stays set until the starter's course ends).
//
// Data export (stock false), in this order: "Start Export / Upload ---..."; the pre-command (an
// HTTP pre-command that fails ends the run: "ABBRUCH Daten-Export wegen fehlerhafter Pre-Command
// Response ---...", logout, false); the customer, article and order-status exports (traces
// "Kunden-Export ...", "Artikel-Export ...", "Vorgangs-/Beleg-Export ..."; exports/, articleexport/); the
// pre-FTP command; the ZIP step (transfer/zip_packing.h); the display "Daten-Upload läuft ...";
// the upload stage (export_upload.h); the post-commands 1 to 20, each only when the upload
// succeeded (export_commands.h); the display emptied; "Ende Export / Upload ---...", logout, true.
//
// Stock export (stock true): "Start Lager-Update Export / Upload ---..."; the article export of
// the stock profiles 101 to 110 (trace "Artikel-Export Lagerupdate (DataCfgFile101-110) ...");
// the pre-FTP command; the display "Daten-Upload läuft ..."; the stock upload; the stock
// post-commands 1 to 20; the display emptied; "Ende Lager-Update Export / Upload ---...", logout,
// true. The displays are ShowNextExportTime and ShowNextStockExportTime of the shell hooks.
//
// Stop checkpoints (export_run_support.h: STOP, or the program asked to end) lie before the start
// line, after the pre-command, after the pre-FTP command, in every pass of the upload stage's
// loops and before each post-command. At one the run empties its variant's display, logs out,
// writes "STOP Abbruch Daten-Export --------------------------------", lets go of gbJobRunning and
// returns false; nothing after the checkpoint starts. The exports test gbStopRequested between
// their profiles themselves.
//
// A statement that raises is logged as "FEHLER: gbExport-Function-Error:" + number + "-" +
// description and the run goes on with the next one, so it always reaches one of its ends and
// lets go of gbJobRunning. Never raises.
bool gbExport(bool stock);

}  // namespace zamo
