#include "transfer/ftp_client.h"

#include <QHash>
#include <QIODevice>

#include <algorithm>
#include <memory>
#include <optional>

#include "foundation/clock.h"
#include "foundation/file_utils.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/upload_files.h"
#include "platform/net/ftp_session.h"
#include "platform/text/paths.h"
#include "platform/text/wildcard.h"
#include "platform/values/error.h"

namespace zamo {

QList<FtpListEntry> gaFTPListing;

namespace {

constexpr int kPutAttempts = 3;

// The conversation of this module; null while none is open.
std::unique_ptr<net::FtpSession>& session() {
  static std::unique_ptr<net::FtpSession> current;
  return current;
}

// Runs one request of the conversation; false when there is none or the server refused.
template <typename Request>
bool succeeds(Request request) {
  if (!session()) return false;
  try {
    request(*session());
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Lower case, then code unit by code unit: a name sorts before every longer name it begins.
bool byLowerCaseName(const FtpListEntry& a, const FtpListEntry& b) { return a.name.toLower() < b.name.toLower(); }

// The files of gaFTPListing in name order, after the folders.
QList<FtpListEntry> sortListing() {
  QList<FtpListEntry> folders;
  QList<FtpListEntry> files;
  for (const FtpListEntry& entry : gaFTPListing) (entry.folder ? folders : files) << entry;
  std::stable_sort(files.begin(), files.end(), byLowerCaseName);
  gaFTPListing = folders + files;
  return files;
}

}  // namespace

bool isSafeFtpFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/') &&
         !name.contains(u'\\') && !name.contains(u'\r') && !name.contains(u'\n') && !name.contains(QChar(u'\0'));
}

std::int16_t FTPConnect(const QString& server, const QString& user, const QString& password, bool passive,
                        bool binary, const QString& proxy, const QString& proxyUser, const QString& proxyPassword) {
  FTPDisconnect();
  net::FtpAccount account;
  account.server = server;
  account.user = user;
  account.password = password;
  account.passive = passive;
  account.binary = binary;
  account.proxy = proxy;
  account.proxyUser = proxyUser;
  account.proxyPassword = proxyPassword;
  auto opened = std::make_unique<net::FtpSession>();
  try {
    opened->open(account);
  } catch (const Error&) {
    return kFtpFileFailed;
  }
  session() = std::move(opened);
  return kFtpDone;
}

std::int16_t FTPDisconnect() {
  session().reset();
  return kFtpDone;
}

bool FTPChangeDir(const QString& remoteDir) {
  if (remoteDir.isEmpty()) return false;
  return succeeds([&](net::FtpSession& s) { s.changeDir(remoteDir); });
}

std::int16_t FTPPutFile(const QString& localFile, const QString& remoteDir) {
  WriteLogExtended(gsLogFile, QStringLiteral("FTPPutFile-Start: ") + localFile);
  const QString remoteName = gsReplaceFilenamePatterns(gsFileNameOf(localFile));
  std::int16_t result = kFtpFileFailed;
  if (isSafeFtpFileName(remoteName)) {
    for (int attempt = 1; attempt <= kPutAttempts; ++attempt) {
      if (!FTPChangeDir(remoteDir)) {
        result = kFtpDirectoryFailed;
      } else {
        const bool sent =
            succeeds([&](net::FtpSession& s) { s.put(text::normalizePath(localFile), remoteDir, remoteName); });
        WriteLogExtended(gsLogFile, QStringLiteral("FTPPutFile-Result: Dateiname lokal:") + localFile +
                                        QStringLiteral(" , Dateiname Remote:") + remoteName +
                                        QStringLiteral(" , Resultwert:") + (sent ? u'1' : u'0'));
        result = sent ? kFtpDone : kFtpFileFailed;
      }
      if (result == kFtpDone || attempt == kPutAttempts) break;
      WaitSeconds(1, true);
    }
  }
  WriteLogExtended(gsLogFile, QStringLiteral("FTPPutFile-End: ") + localFile);
  return result;
}

namespace {

// The file's time and size as the server answers MDTM and SIZE; unknown (invalid, -1) where it
// does not, also when the request fails.
net::FtpFileFacts factsOf(const QString& remoteDir, const QString& name) {
  net::FtpFileFacts facts;
  if (!succeeds([&](net::FtpSession& s) { facts = s.fileFacts(remoteDir, name); })) return {};
  return facts;
}

// The files of a fresh listing of the folder, by name; nullopt when the server refused the listing.
std::optional<QHash<QString, net::FtpEntry>> listedFiles(const QString& remoteDir) {
  QList<net::FtpEntry> entries;
  if (!succeeds([&](net::FtpSession& s) { entries = s.list(remoteDir); })) return std::nullopt;
  QHash<QString, net::FtpEntry> files;
  for (const net::FtpEntry& entry : entries) {
    if (!entry.folder) files.insert(entry.name, entry);
  }
  return files;
}

// The file's size as the server reports it at this moment: its SIZE answer (not asked with
// askSize false, where the server did not answer SIZE before), else its size in a fresh listing;
// -1 when neither tells.
qint64 sizeNow(const QString& remoteDir, const QString& name, bool askSize) {
  const qint64 size = askSize ? factsOf(remoteDir, name).size : -1;
  if (size >= 0) return size;
  const std::optional<QHash<QString, net::FtpEntry>> listed = listedFiles(remoteDir);
  return listed ? listed->value(name).size : -1;
}

const QString kSizeChangedSinceLook = QStringLiteral("ihre Größe hat sich seit der letzten Prüfung geändert");
const QString kSizeChangedWhileFetched = QStringLiteral("ihre Größe hat sich während des Abholens geändert");

// FTPGetFile. With `checkSizes` (binary transfers, where a download brings exactly the server's
// bytes) the download must bring `settledSize` bytes (when not -1), and the server must report
// the same size as the download brought right after it, when it reports one (sizeNow, with
// askSize); otherwise nothing appears, *changed says why and the outcome is -1.
std::int16_t getFile(const QString& remoteName, const QString& remoteDir, const QString& localFolder, bool checkSizes,
                     qint64 settledSize, bool askSize, QString* changed) {
  if (!FTPChangeDir(remoteDir)) return kFtpDirectoryFailed;
  if (!isSafeFtpFileName(remoteName)) return kFtpFileFailed;
  const FolderWrite written = writeNewFileFrom(localFolder, remoteName, [&](QIODevice& out) {
    try {
      session()->get(remoteDir, remoteName, out);
    } catch (const Error& e) {
      return e.description();
    }
    if (!checkSizes) return QString();
    if (settledSize >= 0 && out.pos() != settledSize) {
      *changed = kSizeChangedSinceLook;
    } else if (const qint64 size = sizeNow(remoteDir, remoteName, askSize); size >= 0 && size != out.pos()) {
      // Written on during the download: the caller would delete the rest of the order with it.
      *changed = kSizeChangedWhileFetched;
    }
    return *changed;
  });
  return written.ok ? kFtpDone : kFtpFileFailed;
}

// How many files the last FTPGetFiles left for a later call, since they may still be written.
int& filesLeft() {
  static int count = 0;
  return count;
}

// How many files the last FTPGetFiles did not take since a stop came.
int& filesLeftAtStop() {
  static int count = 0;
  return count;
}

// A file left on the server for a later call, since its writer may still be at work on it: the
// reason in the extended log, one plain line in the log.
void leaveForLater(const QString& remoteDir, const QString& name, const QString& why) {
  const QString path = text::joinPath(remoteDir, name);
  WriteLogExtended(gsLogFile, QStringLiteral("FTP, Datei '") + path + QStringLiteral("' wird noch nicht abgeholt, ") +
                                  why + QStringLiteral(" (wird evtl. noch geschrieben)"));
  WriteLog(gsLogFile, QStringLiteral("FTP, Datei '") + path +
                          QStringLiteral("' wird erst beim nächsten Lauf abgeholt (wird evtl. noch geschrieben)"));
  ++filesLeft();
}

// Lets events run until the clock's steady counter reaches `deadline`; false as soon as a stop
// comes with them.
bool waitLettingEventsRun(qint64 deadline) {
  constexpr qint64 kStepMilliseconds = 100;
  for (qint64 left = deadline - clock().steadyMilliseconds(); left > 0; left = deadline - clock().steadyMilliseconds()) {
    DoEvents();
    if (runStopRequested()) return false;
    clock().sleep(static_cast<int>(std::min(left, kStepMilliseconds)));
  }
  DoEvents();
  return !runStopRequested();
}

// What one look at a file saw: its size and time as listed, and the server's SIZE and MDTM
// answers where they were asked. A fact not given stays unknown (-1, invalid); unknown equals
// unknown, so a fact the server gives at neither look is not compared.
struct FileLook {
  qint64 listedSize = -1;
  QDateTime listedTime;
  qint64 answeredSize = -1;
  QDateTime answeredTime;

  bool sameSize(const FileLook& other) const { return listedSize == other.listedSize && answeredSize == other.answeredSize; }
  bool sameTime(const FileLook& other) const { return listedTime == other.listedTime && answeredTime == other.answeredTime; }
  // SIZE's answer, else the listed size; -1 when neither tells.
  qint64 size() const { return answeredSize >= 0 ? answeredSize : listedSize; }
};

// A file on its way to being fetched.
struct Candidate {
  QString name;
  bool looked = false;       // its name may be sent, so it was looked at (a refused name fails later)
  FileLook first;
  bool askFacts = false;     // its first look got an answer to MDTM or SIZE: the second asks again
  bool sizeRefused = false;  // the server was asked SIZE for it and gave no size
  qint64 size = -1;          // at the second look; -1 unknown
};

FileLook listedLook(qint64 size, const QDateTime& modified) {
  FileLook look;
  look.listedSize = size;
  look.listedTime = modified;
  return look;
}

// Adds the server's MDTM and SIZE answers to the look.
void addFacts(const QString& remoteDir, const QString& name, FileLook& look) {
  const net::FtpFileFacts facts = factsOf(remoteDir, name);
  look.answeredSize = facts.size;
  look.answeredTime = facts.modified;
}

// The files, in their order, that two looks secondLookSeconds apart found unchanged, each with
// its size at the second look, and the files whose names are refused (they fail when fetched);
// every other file is left for a later call (leaveForLater), or passed over when it is gone. None
// when a stop came in the wait: every file stays then (filesLeftAtStop).
QList<Candidate> settledFiles(const QString& remoteDir, const QList<FtpListEntry>& files) {
  QList<Candidate> candidates;
  QList<QDateTime> times;
  bool anyLooked = false;
  for (const FtpListEntry& file : files) {
    Candidate candidate;
    candidate.name = file.name;
    if (isSafeFtpFileName(file.name)) {
      candidate.looked = anyLooked = true;
      candidate.first = listedLook(file.size, file.modified);
      if (!file.modified.isValid()) {
        addFacts(remoteDir, file.name, candidate.first);
        candidate.askFacts = candidate.first.answeredSize >= 0 || candidate.first.answeredTime.isValid();
        candidate.sizeRefused = candidate.first.answeredSize < 0;
      }
      times << candidate.first.listedTime << candidate.first.answeredTime;
    }
    candidates << candidate;
  }
  if (!anyLooked) return candidates;

  // Counted from the end of the first looks, so that each file gets at least the whole time.
  const int seconds = secondLookSeconds(times);
  if (!waitForSecondLook(seconds)) {
    filesLeftAtStop() = static_cast<int>(candidates.size());
    return {};
  }
  const std::optional<QHash<QString, net::FtpEntry>> listed = listedFiles(remoteDir);
  QList<Candidate> settled;
  for (Candidate& candidate : candidates) {
    if (!candidate.looked) {
      settled << candidate;
      continue;
    }
    if (!listed) {
      leaveForLater(remoteDir, candidate.name, QStringLiteral("die zweite Auflistung des Ordners ist fehlgeschlagen"));
      continue;
    }
    const auto entry = listed->constFind(candidate.name);
    if (entry == listed->cend()) {
      // Taken by someone else, or renamed by its writer: nothing is left to fetch.
      WriteLogExtended(gsLogFile, QStringLiteral("FTP, Datei '") + text::joinPath(remoteDir, candidate.name) +
                                      QStringLiteral("' wird nicht abgeholt, sie ist nicht mehr vorhanden"));
      continue;
    }
    FileLook second = listedLook(entry->size, entry->modified);
    if (candidate.askFacts) addFacts(remoteDir, candidate.name, second);
    if (!candidate.first.sameSize(second)) {
      leaveForLater(remoteDir, candidate.name, changedBetweenLooks(true, seconds));
      continue;
    }
    if (!candidate.first.sameTime(second)) {
      leaveForLater(remoteDir, candidate.name, changedBetweenLooks(false, seconds));
      continue;
    }
    candidate.size = second.size();
    settled << candidate;
  }
  return settled;
}

}  // namespace

int secondLookSeconds(const QList<QDateTime>& firstLookTimes) {
  bool anyWhole = false;
  bool anyOdd = false;
  for (const QDateTime& time : firstLookTimes) {
    if (!time.isValid()) continue;
    const qint64 milliseconds = time.toMSecsSinceEpoch();
    // A fine time beside it says nothing of the step of this one's writer.
    if (milliseconds % 1000 != 0) continue;
    anyWhole = true;
    anyOdd = anyOdd || (milliseconds / 1000) % 2 != 0;
  }
  if (!anyWhole) return kFileSettleSeconds;
  return kFileSettleSeconds + (anyOdd ? 1 : 2);
}

QString changedBetweenLooks(bool sizeChanged, int seconds) {
  return (sizeChanged ? QStringLiteral("ihre Größe hat sich innerhalb von %1 Sekunden geändert")
                      : QStringLiteral("ihre Änderungszeit hat sich innerhalb von %1 Sekunden geändert"))
      .arg(seconds);
}

bool waitForSecondLook(int seconds) { return waitLettingEventsRun(clock().steadyMilliseconds() + seconds * 1000LL); }

int ftpFilesLeftForLater() { return filesLeft(); }

int ftpFilesLeftAtStop() { return filesLeftAtStop(); }

std::int16_t FTPGetFile(const QString& remoteName, const QString& remoteDir, const QString& localFolder) {
  QString changed;
  return getFile(remoteName, remoteDir, localFolder, false, -1, false, &changed);
}

std::int16_t FTPDeleteFile(const QString& remoteDir, const QString& remoteName) {
  if (!FTPChangeDir(remoteDir)) return kFtpDirectoryFailed;
  return succeeds([&](net::FtpSession& s) { s.remove(remoteDir, remoteName); }) ? kFtpDone : kFtpFileFailed;
}

std::int16_t FTPRenameFile(const QString& remoteDir, const QString& oldName, const QString& newName) {
  if (!FTPChangeDir(remoteDir)) return kFtpDirectoryFailed;
  return succeeds([&](net::FtpSession& s) { s.rename(remoteDir, oldName, newName); }) ? kFtpDone : kFtpFileFailed;
}

std::int16_t FTPDeleteMatchingFiles(const QString& remoteDir, const QString& mask) {
  if (!FTPListFiles(remoteDir, mask)) return kFtpDirectoryFailed;
  const QList<FtpListEntry> files = sortListing();
  for (qsizetype i = 0; i < files.size(); ++i) {
    const bool deleted = isSafeFtpFileName(files[i].name) && FTPDeleteFile(remoteDir, files[i].name) == kFtpDone;
    if (!deleted && i > 0) break;
  }
  return kFtpDone;
}

bool FTPListFiles(const QString& remoteDir, const QString& mask) {
  gaFTPListing.clear();
  if (!FTPChangeDir(remoteDir)) return false;
  const QString trimmedMask = mask.trimmed();
  QList<net::FtpEntry> entries;
  succeeds([&](net::FtpSession& s) { entries = s.list(remoteDir); });
  for (const net::FtpEntry& entry : entries) {
    if (text::wildcardMatch(trimmedMask, entry.name)) {
      gaFTPListing.append(FtpListEntry{entry.name, entry.folder, entry.size, entry.modified});
    }
  }
  return true;
}

std::int16_t FTPGetFiles(const QString& remoteDir, const QString& localFolder, bool deleteAfterFetch,
                         const QString& mask, const QString& renamePrefix) {
  filesLeft() = 0;
  filesLeftAtStop() = 0;
  if (!FTPListFiles(remoteDir, mask)) return kFtpDirectoryFailed;
  QList<FtpListEntry> files = sortListing();
  // A file renamed with the prefix was fetched by an earlier run; fetching it again would import
  // its orders twice.
  if (!renamePrefix.isEmpty()) {
    files.removeIf([&](const FtpListEntry& file) { return file.name.startsWith(renamePrefix); });
  }
  // Uploaders write a file under a name beginning with "." until it is complete. Fetched, it would
  // be half a file, hidden in the local folder where no listing finds it, and gone from the server.
  files.removeIf([&](const FtpListEntry& file) {
    if (!file.name.startsWith(u'.') || !isSafeFtpFileName(file.name)) return false;
    WriteLog(gsLogFile, QStringLiteral("WARNUNG: FTP, Datei '") + text::joinPath(remoteDir, file.name) +
                            QStringLiteral("' wird nicht abgeholt (Name beginnt mit '.', die Datei wird evtl. noch "
                                           "geschrieben)"));
    return true;
  });
  if (files.isEmpty()) return kFtpDone;
  // A shop's uploader may still be writing a file: fetched and deleted now, the order would be half
  // in the local folder and the rest nowhere.
  const QList<Candidate> settled = settledFiles(remoteDir, files);
  const bool checkSizes = session() && session()->binary();
  std::int16_t lastFailure = kFtpDone;
  std::int16_t fetched = 0;
  for (qsizetype i = 0; i < settled.size(); ++i) {
    const Candidate& file = settled[i];
    DoEvents();
    if (runStopRequested()) {
      filesLeftAtStop() = static_cast<int>(settled.size() - i);
      break;
    }
    QString changed;
    std::int16_t outcome = getFile(file.name, remoteDir, localFolder, checkSizes, file.size, !file.sizeRefused, &changed);
    if (!changed.isEmpty()) {
      leaveForLater(remoteDir, file.name, changed);
      continue;
    }
    if (outcome == kFtpDone) {
      ++fetched;
      if (!renamePrefix.isEmpty()) {
        if (FTPRenameFile(remoteDir, file.name, renamePrefix + file.name) != kFtpDone) outcome = kFtpRenameFailed;
      } else if (deleteAfterFetch && FTPDeleteFile(remoteDir, file.name) != kFtpDone) {
        outcome = kFtpDeleteFailed;
      }
    }
    if (outcome < 0) lastFailure = outcome;
  }
  return lastFailure < 0 ? lastFailure : fetched;
}

void resetFtpClientState() {
  FTPDisconnect();
  gaFTPListing.clear();
  filesLeft() = 0;
  filesLeftAtStop() = 0;
}

}  // namespace zamo
