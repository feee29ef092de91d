#pragma once

#include <QString>
#include <functional>

#include "foundation/folder_files.h"

namespace zamo {

// Fetching new order files into the order folder XMLDir, the stage of the import run between its
// pre-command and its pre-import command. Everything is reported through the log; nothing here
// raises or ends the run. A stop (runStopRequested, foundation/run_state.h: STOP, the program's
// end, the service's stop) ends the fetch after the file in hand; what was not taken stays at its
// source for the next run.
//
// Whatever lands in XMLDir is written under a hidden name and appears only when complete, and
// never replaces a file that still waits there (foundation/folder_files.h).

// The whole fetch stage: FetchShopOrders when XMLHTTPAddress is set, then, when FTPAddress is
// set, CopyLocalOrderFiles when it reads "COPY" in any letter case, else downloadFtpOrders. Each
// begins only while no stop has come. It first forgets the answer files that earlier fetches wrote
// (isShopFetchAnswer).
void fetchOrders();

// Whether the order folder's file `name` is an answer of the shop's fetch, whose orders move
// LastOrderID (orderimport/last_order_id.h). False while XMLHTTPAddress is empty. Otherwise true
// for a file that FetchShopOrders wrote since fetchOrders began, and for a file that bears the
// name FetchShopOrders gives the configured fetch's answers ("XMLHTTP_" for a URL, "PLENTY_" for
// the connector, twelve digits, maybe "_" and a number from 1 to 9999, ".XML", letter case as
// written) and that no other writer of this run gave its name (foundation/folder_files.h,
// wasWrittenWhole): the answer a killed run's fetch left is the shop's own too, while a pickup copy
// keeps its source's name, whatever it is.
bool isShopFetchAnswer(const QString& name);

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
// Otherwise it looks at the files present when it begins, by name, noting each one's size and last
// change; with FTPRenamePrefix set, names that already begin with the prefix (letter case counting)
// were taken before and are passed over. When there is a file, it waits once, for all files
// together, letting events run (transfer/ftp_client.h, waitForSecondLook): two seconds on the
// program's steady clock plus the step of the file system's times, as the first look's times show
// it (secondLookSeconds: three where any time is a whole second, four for a FAT-formatted share's
// two-second times, two where all are finer), since a change within the step of the first look
// leaves the time as it was. It then looks at each file a second time, in name order, letting
// events run before each. A file is taken only when the second look finds the size and last change
// of the first: the file system's time is compared only with its own earlier reading, never with
// the program's clock (a mounted share's clock may be behind or ahead). A writer that pauses longer
// than two seconds between two pieces must write under a name FTPFilemask does not match and rename
// the file when it is whole. A file gone by the second look is passed over; one that appeared after
// the first is left to the next run without a line. A file that changed stays in the pickup folder
// untouched for a later run, with the line "Dummy-FTP Datei wird erst beim nächsten Lauf abgeholt
// (wird evtl. noch geschrieben): " + source and a trace line "Dummy-FTP Datei wird noch nicht
// abgeholt, " + why + " (wird evtl. noch geschrieben): " + source, why being "ihre Größe hat sich
// innerhalb von " + the seconds of the wait + " Sekunden geändert" or "ihre Änderungszeit hat sich
// innerhalb von " + the seconds + " Sekunden geändert". When every file the run still found was
// left so (or changed while copied, below), the run ends with "Dummy-FTP: keine Datei abholbereit,
// " + n + " Dateien werden erst beim nächsten Lauf abgeholt" ("1 Datei wird ..." for one). A stop
// seen in the wait or before a file ends the copy after the file in hand, with "Dummy-FTP: Abholen
// abgebrochen (Programmende oder STOP), " + n + " Dateien werden erst beim nächsten Lauf abgeholt"
// ("1 Datei wird ..." for one) naming the files that stay in the pickup folder.
//
// For each other file it traces "Dummy-FTP FileCopy von " + source + " nach " + XMLDir + "/" + name
// and copies it into XMLDir under its own name. When a file of that name still waits in XMLDir,
// it is not copied and stays in the pickup folder for a later run, with "WARNUNG: Dummy-FTP Datei
// nicht kopiert, im Bestellverzeichnis wartet noch eine Datei gleichen Namens: " + name. A failed
// copy gives "FEHLER: Dummy-FTP FileCopy fehlgeschlagen: " + why and leaves the source as it was.
// A copy that does not hold the whole source is removed again and the source stays: when the
// source changed during the copy, with the two lines above ("sie hat sich während des Kopierens
// geändert, die Kopie wurde wieder entfernt"), else with "FEHLER: Dummy-FTP FileCopy
// fehlgeschlagen: Kopie unvollständig (" + copied + " von " + size + " Bytes), die Datei bleibt im
// Abholordner: " + source; a copy that cannot be removed gives "FEHLER: Dummy-FTP unvollständige
// Kopie konnte nicht entfernt werden: " + copy.
//
// Only after a complete copy is the source marked as taken: without FTPRenamePrefix it is deleted
// (trace "Dummy-FTP Datei nach Copy gelöscht " + FTPDir + " \ " + name), else renamed to the prefix
// + name in the pickup folder, replacing a file of that name (trace "Dummy-FTP Datei nach Copy
// unbenannt von " + FTPDir + " \ " + name + " nach " + FTPDir + "/" + prefix + name). When that
// fails: "FEHLER: Dummy-FTP Datei konnte nach Copy nicht gelöscht werden: " or "... nicht
// umbenannt werden: " + the source path (the next run would take it again). A file taken whose
// name no mask of the import run matches (XMLFiles; "*.csv" and "*.txt" with CSV2XMLConvert 1 to
// 9; the CSVImportFileMask of each ImportUpdateCSV section of ReplaceOrderConstantsFile with 11 to
// 14) gives "WARNUNG: Abgeholte Datei passt zu keiner Dateimaske des Imports (" + the masks joined
// by ", " + ") und wird nie verarbeitet: " + its path in XMLDir.
void CopyLocalOrderFiles();

// How the local copy copies a pickup file into the order folder (source path, folder, name), with
// the result of copyToNewFile. Tests install one that misbehaves; an empty function puts back the
// default, copyToNewFile.
using OrderFileCopier = std::function<FolderWrite(const QString& source, const QString& folder, const QString& name)>;
void setOrderFileCopier(OrderFileCopier copier);

// Logs "FTP-XML-Dateien abholen" and fetches the order files from the FTP server FTPAddress into
// FTPDir (transfer/ftp_order_download.h: FTPGetOrders with the FTP settings of [SellOrderImport],
// FTPDir, FTPFilemask and FTPRenamePrefix), which logs its own outcome and names each file it
// leaves on the server for the next run; when there is a file it waits once, to look at the files a
// second time (FTPGetFiles). When FTPDir is the order folder, each file the
// download added whose name no mask of the import run matches gets the warning of
// CopyLocalOrderFiles.
void downloadFtpOrders();

}  // namespace zamo
