#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>

namespace zamo {

// The FTP client of the order download and the data upload: one FTP conversation at a time, held
// in this module from FTPConnect to FTPDisconnect; every other operation works on it (without one
// they fail as a folder that cannot be entered does). Operations report through small result
// codes and never raise. Only FTPPutFile (trace lines) and FTPGetFiles (a warning, a plain line per
// file left for later, trace lines) write lines, to gsLogFile.
//
// Remote folders are absolute paths ("/orders"); a relative one is entered from the login folder
// each time. A folder that is empty or cannot be entered makes an operation fail before it sends
// anything else. Names that a listing or a local file brings are refused, with the file's error
// code and without a request, when they are empty, "." or "..", or hold "/", "\", CR, LF or NUL
// ("a..xml" is an ordinary name).
//
// The server text may carry ":port" and "ftp://" (platform/net/ftp_session.h has the connection's
// rules and its fixed time limits).

inline constexpr std::int16_t kFtpDone = 0;
inline constexpr std::int16_t kFtpFileFailed = -1;       // put, get, delete or rename refused; no login
inline constexpr std::int16_t kFtpDirectoryFailed = -2;  // the remote folder could not be entered
inline constexpr std::int16_t kFtpDeleteFailed = -4;     // a fetched file could not be deleted
inline constexpr std::int16_t kFtpRenameFailed = -8;     // a fetched file could not be renamed

// One entry of the last listing, with its size and last change where the listing gives them
// (platform/net/ftp_listing.h: sizes from every form, times only from the machine listing; FTPGetFiles
// asks MDTM and SIZE for a file without a listed time).
struct FtpListEntry {
  QString name;
  bool folder = false;
  qint64 size = -1;    // bytes; -1 when not listed
  QDateTime modified;  // UTC; invalid when not listed
};

// How far apart, at least, on the steady counter of the program's clock (clock.h), two looks at a
// file must be that both find it unchanged before it is taken as complete, beyond the step in
// which the looks' times are told (secondLookSeconds). A peer's time (a listing's, MDTM's, a file
// system's) is compared only with the same peer's time at the other look, never with the
// program's clock: peers' clocks may be wrong.
inline constexpr int kFileSettleSeconds = 2;

// The seconds between the two looks at the files of one folder: kFileSettleSeconds plus the step
// of the times the first look read, since a change made within the step of the first look leaves
// the time as it was. There is one wait for all files, so it is the longest that any of them
// needs: a file's writer may set whole-second times (a tool that keeps its source's times) beside
// files with fine ones. Only readings with a fraction of a second, or none at all (a LIST without
// MDTM: only sizes can be compared): 2. Any reading in whole seconds, one of them odd: steps of a
// second, as MDTM and most machine listings give them: 3. Whole even seconds only (beside any fine
// ones): steps of two, as a FAT-formatted share gives them: 4; whole seconds that are even by
// chance get the same, since the longer wait is the safe one.
int secondLookSeconds(const QList<QDateTime>& firstLookTimes);

// Why a file whose second look differs from its first is left: "ihre Größe hat sich innerhalb von
// " + seconds + " Sekunden geändert" when its size changed, else "ihre Änderungszeit hat sich
// innerhalb von " + seconds + " Sekunden geändert"; `seconds` is the wait between the looks.
QString changedBetweenLooks(bool sizeChanged, int seconds);

// The pause between the two looks: lets events run (DoEvents) until `seconds` have passed on the
// clock's steady counter, counted from the call. False as soon as a stop comes (runStopRequested,
// foundation/run_state.h): the caller then takes nothing more.
bool waitForSecondLook(int seconds);

// The entries of the last FTPListFiles, reordered by FTPGetFiles (folders first, then the files in
// its order).
extern QList<FtpListEntry> gaFTPListing;

// Whether a name from a listing or a local file may be used as a remote or local file name.
bool isSafeFtpFileName(const QString& name);

// Logs in: 0, or -1 when the server cannot be reached or refuses the login. Passive or active mode
// and binary or ASCII transfers hold for every later operation. An empty proxy connects directly;
// the proxy credentials apply only with a proxy. A conversation still open is closed first.
std::int16_t FTPConnect(const QString& server, const QString& user, const QString& password, bool passive,
                        bool binary, const QString& proxy, const QString& proxyUser, const QString& proxyPassword);

// Ends the conversation; always 0, also without one.
std::int16_t FTPDisconnect();

// Whether the remote folder could be entered; false for an empty text, without a request.
bool FTPChangeDir(const QString& remoteDir);

// Sends the local file ("/" or "\" as separators) into the folder under its own name (the part
// behind the last separator) passed through gsReplaceFilenamePatterns, replacing a remote file of
// that name. Up to three attempts, each entering the folder first, with a wait of one second
// (WaitSeconds, events let run) after each failed attempt but the last: 0, or the code of the last
// attempt (-2 when the folder could not be entered, -1 when the upload failed). A local path without a name, or whose
// remote name would be refused, gives -1 without an attempt. Trace lines "FTPPutFile-Start: " +
// path, per attempt that reached the upload "FTPPutFile-Result: Dateiname lokal:" + path +
// " , Dateiname Remote:" + name + " , Resultwert:" + (1 sent, 0 refused), and "FTPPutFile-End: " +
// path.
std::int16_t FTPPutFile(const QString& localFile, const QString& remoteDir);

// Fetches the remote file into the local folder (a separator at its end or not): the bytes go to a
// hidden file there that gets the remote name only when complete, or the next free name when that
// name is taken (foundation/folder_files.h); a file waiting there is never replaced. 0, -2 for the
// folder, -1 when the download failed or the local file could not be written; nothing is left
// behind then.
std::int16_t FTPGetFile(const QString& remoteName, const QString& remoteDir, const QString& localFolder);

// 0, -2 for the folder, -1 when the server refused.
std::int16_t FTPDeleteFile(const QString& remoteDir, const QString& remoteName);
std::int16_t FTPRenameFile(const QString& remoteDir, const QString& oldName, const QString& newName);

// Deletes the files of the folder that the mask (surrounding blanks trimmed) matches the Windows
// way, in name order: the first whatever its outcome, the others until one deletion fails (a
// refused name counts as one). 0, or -2 for the folder. Folders are never deleted.
std::int16_t FTPDeleteMatchingFiles(const QString& remoteDir, const QString& mask);

// Fills gaFTPListing with the entries of the folder that the mask (trimmed) matches the Windows
// way, in the server's order. False, with the listing empty, when the folder could not be entered;
// a listing the server then refuses leaves it empty and gives true.
bool FTPListFiles(const QString& remoteDir, const QString& mask);

// Fetches every file of the folder that the mask matches into the local folder (FTPGetFile), in
// ascending order of the names in lower case, letting events run before each. After a fetch, with
// a rename prefix the remote file is renamed to prefix + name (-8 when that fails), else with
// deleteAfterFetch it is deleted (-4 when that fails). A file whose fetch failed keeps its outcome
// (-1, -2) and stays as it was; a refused name is -1. With a prefix, files whose names already
// begin with it (letter case counting) were fetched before and are passed over. A file whose name
// begins with "." (uploaders write under such a name until the file is complete) stays on the
// server untouched, with the line "WARNUNG: FTP, Datei '" + folder/name + "' wird nicht abgeholt
// (Name beginnt mit '.', die Datei wird evtl. noch geschrieben)"; it is not counted.
//
// A shop's uploader may still be writing a file, so a file is fetched only when two looks at it,
// secondLookSeconds apart on the program's steady clock, find it unchanged:
// - the first look is the listing (size, and with the machine listing MLSD its time); a file
//   without a listed time is also asked MDTM and SIZE. The call then waits once for all files
//   together (waitForSecondLook, events run), and only when there is a file to look at: 3
//   seconds where the server tells any time in whole seconds (MDTM always, MLSD without
//   fractions), 4 where those are all even, 2 where every time has a fraction or where the server
//   tells no time at all;
// - the second look is a fresh listing, plus MDTM and SIZE for a file whose first look got an
//   answer to them. Each fact is compared with the same fact of the first look, never with the
//   program's clock, and a fact the server gives at neither look is not compared: of a server
//   that gives only LIST, neither MDTM nor SIZE, only the listed sizes are compared, so a writer
//   that puts a file down at its full size first and writes over it is not seen. A file whose
//   size or time changed is left; one missing from the second listing is gone and passed over
//   with a trace line "FTP, Datei '" + folder/name + "' wird nicht abgeholt, sie ist nicht mehr
//   vorhanden"; one that appeared after the first listing is not looked at by this call; when the
//   second listing fails every file is left;
// - with binary transfers, a download that brings another number of bytes than the second look
//   gave, or whose size the server reports differently right after it (by SIZE, else a fresh
//   listing; where neither tells, the download stands), is left, and nothing of it appears in the
//   local folder. So the source is renamed or deleted only while it holds what was fetched.
// An uploader that pauses longer than kFileSettleSeconds between two pieces looks finished to both
// looks: it must write under a name the mask does not match and rename the file when it is whole.
// A file unchanged at the second look is fetched by the same call. A file left stays on the
// server untouched for a later call, is not counted (ftpFilesLeftForLater counts it) and is no
// failure; it gets a trace line "FTP, Datei '" + folder/name + "' wird noch nicht abgeholt, " +
// why + " (wird evtl. noch geschrieben)", why being "ihre Größe hat sich innerhalb von " + the
// seconds of the wait + " Sekunden geändert", "ihre Änderungszeit hat sich innerhalb von " + the
// seconds + " Sekunden geändert", "die zweite Auflistung des Ordners ist fehlgeschlagen", "ihre
// Größe hat sich seit der letzten Prüfung geändert" or "ihre Größe hat sich während des Abholens
// geändert", and the plain line "FTP, Datei '" + folder/name + "' wird erst beim nächsten Lauf
// abgeholt (wird evtl. noch geschrieben)". A server that refuses MDTM or SIZE (500, 502) is no
// failure: the fact counts as unknown.
//
// A stop (runStopRequested) seen in the wait, or before a file (events run before each), ends the
// call: the file in hand is finished, renamed or deleted included, and every other file stays on
// the server untouched, without a line (ftpFilesLeftAtStop counts them).
//
// The result: -2 when the folder cannot be entered, 0 without files fetched or failed, else the
// outcome of the last file that failed, else the number fetched.
std::int16_t FTPGetFiles(const QString& remoteDir, const QString& localFolder, bool deleteAfterFetch,
                         const QString& mask, const QString& renamePrefix);

// How many files the last FTPGetFiles left on the server for a later call since they may still be
// written; 0 before the first.
int ftpFilesLeftForLater();

// How many files the last FTPGetFiles did not take since a stop came; 0 before the first.
int ftpFilesLeftAtStop();

// Ends the conversation and empties the listing (tests).
void resetFtpClientState();

}  // namespace zamo
