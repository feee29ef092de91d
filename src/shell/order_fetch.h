#pragma once

namespace zamo {

// Fetching new order files into the order folder XMLDir, the stage of the import run between its
// pre-command and its pre-import command. Everything is reported through the log; nothing here
// raises or ends the run, and nothing tests the stop flags.
//
// Whatever lands in XMLDir is written under a hidden name and appears only when complete, and
// never replaces a file that still waits there (foundation/folder_files.h).

// The whole fetch stage: FetchShopOrders when XMLHTTPAddress is set, then, when FTPAddress is
// set, CopyLocalOrderFiles when it reads "COPY" in any letter case, else downloadFtpOrders.
void fetchOrders();

// Fetches the shop's new orders as one order file. Does nothing while XMLHTTPAddress is empty.
//
// XMLHTTPAddress "{PLENTY}" (any case) asks the connector (transfer/plenty_connector.h): logs
// "PLENTY-Connector: Bestellungen abholen", calls gbPlentyInit(true) (its result is not used) and
// takes the answer of GetOrders(); the file is named "PLENTY_" + ddmmyyhhnnss + ".XML".
// Any other address is a URL: logs "HTTP-XML-Dateien abholen", fills its placeholders
// (fillImportPlaceholders) and fetches it with XMLHTTPGet (XMLHTTPUser, XMLHTTPPassword, trace
// lines on); the file is named "XMLHTTP_" + ddmmyyhhnnss + ".XML". The time is that of the
// program's clock, two digits each for day, month, year, hour (0 to 23), minute and second.
//
// A fetch that fails (the answer's status is not "OK", or no answer came) writes
// "FEHLER: HTTP-XML Bestellungen abholen fehlgeschlagen" followed by ", Status: " + code + " - "
// + reason phrase, or ", keine Antwort vom Server" (the HTTP client has logged why); with
// XMLHTTPWarningOnly the line begins "WARNUNG: " instead. No file is written.
//
// An empty answer, or one that contains XMLHTTPNoOrdersText (when set; letter case ignored),
// writes "PLENTY-Connector: keine neuen Bestellungen vorhanden" or "HTTP-XML keine neuen
// Bestellungen vorhanden" and no file. Any other answer, XML or not, becomes the file's content
// followed by CR LF, without a line: in Windows-1252, every character outside the code page as an
// XML character reference, an encoding named by the answer's XML declaration replaced by
// "windows-1252" and a leading byte-order mark dropped, so that the order file reader reads every
// character back. A taken name gets "_1", "_2", ... before ".XML" (two fetches in one second give
// two files). A file that cannot be written gives "FEHLER: Abgeholte Bestellungen konnten nicht
// gespeichert werden: " + why.
void FetchShopOrders();

// Moves the order files of the local pickup folder FTPDir that FTPFilemask matches into XMLDir.
//
// Logs "Dateien (Dummy-FTP) per COPY abholen (" + FTPDir + "/" + FTPFilemask + ")". When FTPDir is
// XMLDir itself (the same folder by any spelling) it writes one warning,
// "WARNUNG: Dummy-FTP: FTPDir ist das Bestellverzeichnis XMLDir, es werden keine Dateien kopiert",
// and moves nothing.
//
// Otherwise it takes the files present when it begins, by name, letting events run before each;
// with FTPRenamePrefix set, names that already begin with the prefix (letter case counting) were
// taken before and are passed over. For each file it traces "Dummy-FTP FileCopy von " + source +
// " nach " + XMLDir + "/" + name and copies it into XMLDir under its own name. When a file of that
// name still waits in XMLDir, it is not copied and stays in the pickup folder for a later run, with
// "WARNUNG: Dummy-FTP Datei nicht kopiert, im Bestellverzeichnis wartet noch eine Datei gleichen
// Namens: " + name. A failed copy gives "FEHLER: Dummy-FTP FileCopy fehlgeschlagen: " + why and
// leaves the source as it was.
//
// Only after a complete copy is the source marked as taken: without FTPRenamePrefix it is deleted
// (trace "Dummy-FTP Datei nach Copy gelöscht " + FTPDir + " \ " + name), else renamed to the prefix
// + name in the pickup folder, replacing a file of that name (trace "Dummy-FTP Datei nach Copy
// unbenannt von " + FTPDir + " \ " + name + " nach " + FTPDir + "/" + prefix + name). When that
// fails: "FEHLER: Dummy-FTP Datei konnte nach Copy nicht gelöscht werden: " or "... nicht
// umbenannt werden: " + the source path (the next run would take it again).
void CopyLocalOrderFiles();

// Logs "FTP-XML-Dateien abholen" and fetches the order files from the FTP server FTPAddress into
// FTPDir (transfer/ftp_order_download.h: FTPGetOrders with the FTP settings of [SellOrderImport],
// FTPDir, FTPFilemask and FTPRenamePrefix), which logs its own outcome.
void downloadFtpOrders();

}  // namespace zamo
