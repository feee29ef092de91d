#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace zamo {

// The daily clean-up of old files: the log folder (XMLLogDir, CleanupLogDays), the archive folder
// (XMLArchiveDir) and its subfolder "ERRORS" (both CleanupArchiveDays). The scheduler loop calls
// gbCleanup about once a minute; it acts only in the configured minute of an allowed day.
//
// The clean-up deletes nothing it does not own:
// - in the log folder only the program's own products: its log files ("ZAMO_" + ten digits +
//   ".LOG"), their extended logs ("..._Extended.LOG") and the diagnostic copies of order files
//   ("..._Transformed.xml", "..._Error.xml"); every other file stays, so a log folder that also
//   holds the configuration loses nothing else;
// - the archive and its "ERRORS" folder are left alone, with a warning, when that folder is the
//   order folder (XMLDir), the program's folder or the configuration file's folder;
// - an empty folder setting is skipped: it never stands for the current or the root folder.

// CleanupTime is "hh:nn", optionally followed by ";" and seven day flags (Monday first; flags that
// are empty or not seven characters long count as "1111111"). Empty: no clean-up. In the
// configured minute of an allowed day it logs "Cleanup LOG + Archiv wird gestartet (Konfigurierte
// Uhrzeit: <time> , Tage:<flags>)", cleans the three folders and logs "Cleanup LOG + Archiv
// beendet". A CleanupTime that is no clock time, or whose flags are no truth values, logs
// "FEHLER: gbCleanup LOG+Archiv:" + number + "-" + description once per value (not every
// minute) and cleans nothing.
void gbCleanup();

// Which files of a folder the clean-up may delete.
enum class CleanupScope {
  AllFiles,           // the archive folders: every plain file
  ProgramLogProducts  // the log folder: the program's own files only (see above)
};

// Deletes the plain files of `folder` (not of its subfolders; no hidden files) that `scope` allows
// and whose last change plus `days` x 24 hours lies before the current time. Nothing happens for
// 0 days or an empty folder; a negative number of days logs a warning and deletes nothing.
// Otherwise it logs "Cleanup Verzeichnis: <folder> , Älter als <days> Tage" (not in the list) and
// traces "Cleanup - lösche Datei:" + path before each deletion. A missing folder or a file that
// cannot be deleted logs "FEHLER: gbCleanupFiles:" + number + "-" + description + " (Verzeichnis:
// <folder> , Älter als <days> Tage)" and ends the clean-up of this folder: files listed after it
// (sorted by name) stay until the next day.
void gbCleanupFiles(const QString& folder, std::int32_t days, CleanupScope scope = CleanupScope::AllFiles);

// Whether a bare file name is one of the program's own products in its log folder.
bool isProgramLogProduct(const QString& fileName);

// How the clean-up deletes a file: true when it is gone. Tests install one that fails; an empty
// function puts back the default, which deletes the file.
void setCleanupFileRemover(std::function<bool(const QString& path)> remover);

}  // namespace zamo
