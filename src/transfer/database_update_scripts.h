#pragma once

#include <QList>
#include <QString>

namespace zamo {

// The program's own objects in the ERP's company database, made at start-up when they are missing:
// the upload cache table BrmZAMOFTPFiles (upload_cache.h) with its key (Mandant, Filename) and its
// ShopID column, and the user field USER_ZAMOWebCommerceID of sales and purchase documents (the
// shop order id). There is no version table: each object is probed on its own, and only what is
// missing is made. So a database left half done (the process killed between two statements, or an
// older program that made its objects without a transaction) is completed at the next start, and a
// complete database gets no statement at all.
//
// Each script, and each step of the user field's script, runs in one transaction on the Mandant's
// database: when one of its statements fails, none of them stays applied. Statements are fixed texts in T-SQL; SQLite gets the table's key as
// a unique index named like the key, since it cannot add a key to a table. Require a login
// (oMandant); without one every operation fails as a database error would.

inline constexpr const char* kUploadCacheTable = "BrmZAMOFTPFiles";

// Whether the table can be read (mode 0) or its ShopID column can be read (mode 1), by a query
// that returns no rows. False when the query fails, for any reason. Any other mode is true
// without a query. `table` must be a plain name (letters, digits, "_"); another gives false.
// Logs nothing.
bool gbTableExists(const QString& table, int mode);

// Mode 0: creates the upload cache table when it is missing (with ShopID and its key) and the key
// when only the key is missing; before a key is added to a table that lived without one, rows
// that share Mandant and Filename (which the key forbids) are deleted, so those files count as new
// once. Mode 1: adds the ShopID column when it is missing and then deletes every row of the
// current Mandant, whose rows cannot tell their shop (rows of other Mandants stay). Any other
// mode does nothing. True when the objects are in place afterwards; false when a statement
// failed, with the database's number and description in *error when given. Logs nothing.
bool gbCreateFTPFilesTable(int mode, QString* error = nullptr);

// A step of gbAddWebCommerceIDField that failed: the table it was for and the database's number
// and description ("number-description").
struct WebCommerceIdFailure {
  QString table;
  QString error;
};

// Makes what is missing of the user field USER_ZAMOWebCommerceID for sales documents (purchase
// false) or purchase documents (true), in three steps, each in a transaction of its own:
// 1. the document table (KHKVKBelege, KHKEKBelege): its column, its USysClassFields row (class
//    "VKBeleg", "EKBeleg"), the index ZZZ_ZAMOWebCommerceID (ZZZEK_ZAMOWebCommerceID) and the seek
//    index of that name + "_Mandant" on (Mandant, USER_ZAMOWebCommerceID, BelID);
// 2. the archive table's column (KHKArchivVKBelege, KHKArchivEKBelege);
// 3. the print table's column (tKHKPrintBelegKopfVK, tKHKPrintBelegKopfEK).
// A step that fails leaves nothing of itself applied and the other steps run all the same, so a
// missing print table leaves only the print column missing. True when every object is in place
// afterwards. *created (when given) counts the objects made now; each failed step is appended to
// *failures (when given). Logs nothing.
bool gbAddWebCommerceIDField(bool purchase, int* created = nullptr, QList<WebCommerceIdFailure>* failures = nullptr);

// Which start-up script failed.
enum class DatabaseUpdateFailure { None, CacheTable, CacheShopId };

struct DatabaseUpdateResult {
  DatabaseUpdateFailure failure = DatabaseUpdateFailure::None;
  // For a failure: the line for the error file, "Datenbank-Update-Script für ZAMO-Tabelle(n)
  // fehlgeschlagen!" or "Datenbank-Update-Script ShopID anfügen für ZAMO-Tabelle(n)
  // fehlgeschlagen!".
  QString message;

  bool ok() const { return failure == DatabaseUpdateFailure::None; }
};

// The error-file code of a failed start-up script.
inline constexpr int kDatabaseUpdateErrorCode = -1;

// The scripts of the start procedure, right after the ERP login, in this order:
// 1. Trace "Update-Script 1 - ZAMO-Tabellen"; the cache table and its key (gbCreateFTPFilesTable
//    mode 0).
// 2. Trace "Update-Script 2 - ZAMO-Tabellen"; the ShopID column (mode 1; adding it empties the
//    current Mandant's cache).
// 3. The sales user field, then the purchase user field (gbAddWebCommerceIDField). Each failed step
//    logs "FEHLER: Datenbank-Script zur Anlage des Feldes " + its table + ".USER_ZAMOWebCommerceID
//    fehlgeschlagen, Fehler:" + number + "-" + description, and the program goes on (without the
//    document table's field the imports keep the shop order id in their fall-back columns). When
//    a class's steps made something, the line "Datenbank-Script zur Anlage des Feldes KHKVKBelege.
//    USER_ZAMOWebCommerceID wurde ausgeführt" (KHKEKBelege for purchase) follows, logged and shown.
// A failure of script 1 or 2 logs "FEHLER: " + the error-file line + " Fehler:" + number + "-" +
// description, stops the sequence and is returned; the start procedure writes the message with
// kDatabaseUpdateErrorCode to the error file, logs out and ends the program. Never raises.
DatabaseUpdateResult runDatabaseUpdateScripts();

}  // namespace zamo
