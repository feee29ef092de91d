#include "transfer/ftp_client.h"

#include <QIODevice>

#include <algorithm>
#include <memory>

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
#include "platform/values/date_text.h"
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

// FTPGetFile; with expectedSize not -1, a download of another length does not appear either, and
// sets *sizeChanged (the outcome is then -1).
std::int16_t getFile(const QString& remoteName, const QString& remoteDir, const QString& localFolder,
                     qint64 expectedSize, bool* sizeChanged) {
  if (!FTPChangeDir(remoteDir)) return kFtpDirectoryFailed;
  if (!isSafeFtpFileName(remoteName)) return kFtpFileFailed;
  const FolderWrite written = writeNewFileFrom(localFolder, remoteName, [&](QIODevice& out) {
    try {
      session()->get(remoteDir, remoteName, out);
    } catch (const Error& e) {
      return e.description();
    }
    if (expectedSize >= 0 && out.pos() != expectedSize) {
      *sizeChanged = true;
      return QStringLiteral("Größe geändert");
    }
    return QString();
  });
  return written.ok ? kFtpDone : kFtpFileFailed;
}

void traceLeft(const QString& remoteDir, const QString& name, const QString& why) {
  WriteLogExtended(gsLogFile, QStringLiteral("FTP, Datei '") + text::joinPath(remoteDir, name) +
                                  QStringLiteral("' wird noch nicht abgeholt, ") + why +
                                  QStringLiteral(" (wird evtl. noch geschrieben)"));
}

}  // namespace

bool mayStillBeWritten(const QDateTime& modified) {
  if (!modified.isValid()) return false;
  const qint64 age = toNaive(modified.toLocalTime()).msecsTo(clock().now());
  return age < kFileSettleSeconds * 1000LL && age >= -kFileClockAheadSeconds * 1000LL;
}

std::int16_t FTPGetFile(const QString& remoteName, const QString& remoteDir, const QString& localFolder) {
  bool sizeChanged = false;
  return getFile(remoteName, remoteDir, localFolder, -1, &sizeChanged);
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
  std::int16_t lastFailure = kFtpDone;
  std::int16_t fetched = 0;
  for (const FtpListEntry& file : files) {
    DoEvents();
    // A shop's uploader may still be writing the file: fetched and deleted now, the order would be
    // half in the local folder and the rest nowhere.
    if (mayStillBeWritten(file.modified)) {
      traceLeft(remoteDir, file.name,
                QStringLiteral("sie wurde vor weniger als %1 Sekunden geändert").arg(kFileSettleSeconds));
      continue;
    }
    bool sizeChanged = false;
    const qint64 expectedSize = session() && session()->binary() ? file.size : -1;
    std::int16_t outcome = getFile(file.name, remoteDir, localFolder, expectedSize, &sizeChanged);
    if (sizeChanged) {
      traceLeft(remoteDir, file.name, QStringLiteral("ihre Größe hat sich seit der Auflistung geändert"));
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
}

}  // namespace zamo
