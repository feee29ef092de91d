#pragma once

namespace zamo {

// The connector hand-over of the export run: what a post-command reading "{PLENTY}" does. The
// connector is reached through gbPlentyInit and the connector calls of
// transfer/plenty_connector.h; the files are those the article export listed in gsArtExportFiles.
//
// Data export (stock false): "PLENTY-Connector: Update läuft ...", gbPlentyInit (its result is
// not tested), "PLENTY-Connector: Übertragung Categories ...", AddCategories with the files of
// profiles 1 and 2; when that succeeds "PLENTY-Connector: Übertragung Products ..." and
// AddProducts with the file of profile 3 and the folder of DataDir1 (gsPathOf), whose failure
// gives "FEHLER: PLENTY-Connector: Products konnten nicht übetragen werden"; when it fails
// "FEHLER: PLENTY-Connector: Categories konnten nicht übetragen werden" and no products. Last
// "PLENTY-Connector: Update abgeschlossen".
//
// Stock export (stock true): "PLENTY-Connector: Lager-Update läuft ...", gbPlentyInit, UpdateStock
// with the file of stock profile 101; an answer other than "OK" (any case), the empty one
// included, gives "FEHLER: PLENTY-Connector: " + answer. Last "PLENTY-Connector: Lager-Update
// abgeschlossen".
//
// A call that raises gets the run's failure line and the hand-over goes on. Never raises.
void handOverToConnector(bool stock);

}  // namespace zamo
