#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace zamo {

// The upload cache: per Mandant and shop, which local file was last transferred with which date
// and size, so that the ZIP, upload and copy stages move only new or changed files. One row of
// BrmZAMOFTPFiles (database_update_scripts.h) per Mandant and file, whatever the shop: Mandant,
// ShopID (the ShopID setting when the row was written; NULL in rows older than the column),
// Filename, Filedate, Filesize, LastUpload (the program's clock), Timestamp (the database's).
//
// A file is named by its cache key (uploadCacheKey), so that every stage that passes the same
// file reaches the same row. Names and shop ids reach the database only as bound parameters.
// Lines go to gsLogFile; the trace lines reach only the extended log. Require a login (oMandant).

// The key of a file: the path with "\" read as "/", made absolute against the current folder, with
// "." and ".." steps and doubled separators removed. Letter case counts.
QString uploadCacheKey(const QString& path);

// Whether the file must be transferred, and with `record` the recording of a transfer.
//
// The row of the file is the one of the current Mandant with its key; when the ShopID setting is
// not empty, only a row of that shop or of none (NULL or empty) counts, so the rows of another
// shop are not seen. Without a row the file is new: true; with `record` a row is added first. With
// a row the file has changed when its size differs, or when more than 2 clock-hour boundaries lie
// from the stored date to `fileDate` (both cut to their hour: 10:59 to 13:00 is 3, changed; 10:00
// to 12:59 is 2, unchanged; an older `fileDate` never counts as changed): true; with `record` the
// row gets the date, size, LastUpload and the current shop. An unchanged file: false, the row
// stays. Every case writes its trace line.
//
// An empty name gives false without a query or a line. Any database failure (no table, a key
// longer than the column's 250 characters, a key violation by a row of another shop) logs
// "FEHLER: FTP-Dateiprüfung in Tabelle 'BrmZAMOFTPFiles' bei Datei '<key>' , Datum:<date>,
// Größe:<size>, Fehler:<number>-<description>" (not shown in the list) and gives false: the file
// is then neither transferred (check) nor recorded (record). Callers check first, on true take
// the row out (gbRemoveUploadCacheEntry) and transfer, and record after a successful transfer;
// false from a recording call means nothing was recorded. Never raises.
bool gbCheckUploadCache(const QString& fileName, const QDateTime& fileDate, std::int64_t fileSize, bool record);

// Takes the file's row out of the cache before its transfer begins, so that a transfer that does
// not complete (a put cut short, a copy killed before its rename) leaves no record: the next run
// finds the file new, whatever its size and date, and transfers it again. The caller records the
// file (gbCheckUploadCache with `record`) once the transfer completed. The row is the one
// gbCheckUploadCache sees: the current Mandant's with the file's key, and with a ShopID setting
// only one of that shop or of none; a row of another shop stays. The statement commits on its own.
//
// True when no such row is left, also when there was none (an empty name: without a query); a
// removed row gets the trace line "FTP (Daten-Upload), Dateieintrag '<key>' wurde vor der
// Übertragung aus Upload-Cache-Tabelle entfernt". A database failure logs "FEHLER:
// FTP-Dateieintrag in Tabelle 'BrmZAMOFTPFiles' bei Datei '<key>' konnte nicht entfernt werden,
// Fehler:<number>-<description>" (not shown in the list) and gives false: a caller that judges by
// the cache then does not transfer the file, since the row left behind would call a cut transfer
// current. Never raises.
bool gbRemoveUploadCacheEntry(const QString& fileName);

// Deletes the rows of the current Mandant: all of them for an empty `shopId`, else those whose
// ShopID is `shopId`. Every failure is ignored, without a line.
void DeleteUploadCache(const QString& shopId);

}  // namespace zamo
