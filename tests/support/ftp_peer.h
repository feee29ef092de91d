#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/peers.h"

namespace zamo::test {

// One command as the FTP peer read it.
struct FtpCommand {
  QString user;      // empty before the login
  QString command;   // upper case: "STOR", "CWD", ...
  QString argument;  // "******" for PASS
};

// What the FTP peer refuses on purpose (tests/support/peers/ftp_server.py).
struct FtpFaults {
  QList<QPair<QString, int>> failUploads;  // file name, how many of its first uploads fail
  QStringList failDeletes;                 // every deletion of these names fails
  QStringList breakDownloads;              // downloads of these names stop after half the file
  bool noMlsd = false;                     // the server knows LIST only
  bool noMdtmSize = false;                 // the server knows neither MDTM nor SIZE
  QStringList growAfterDownload = {};      // the first complete download of these names is followed
                                           // at once by kGrowth at the file's end, as a writer's next piece
  double timeOffsetSeconds = 0;            // every time the server reports is the file's time plus this
                                           // (negative: behind), as a server whose clock is wrong reports it
  QList<QPair<QString, qint64>> cutUploads = {};  // file name, bytes: an upload of more is cut there,
                                                  // its part left under the name, as a connection lost
};

// A kill of the program under test that the FTP peer makes at a moment only it sees
// (peers/peer_common.py, KillPlan): the `count`-th command of its kind, counted from the arming,
// at its arrival (before the server carries it out; it closes the connection instead) or once
// answered: carried out, as its reply (the 226 of a transfer, the 250 of a deletion or rename) goes
// out, the kill going first, so that the program is gone before it can read the reply (another
// client still gets it).
struct FtpKill {
  QString command;        // "STOR", "RETR", "DELE" or "RNTO" (the rename's new name)
  QString name = QStringLiteral("*");  // a pattern (fnmatch, letter case counting) of the base name
  int count = 1;
  bool answered = false;  // false: at its arrival
  // A STOR only, in place of either: once the file's first piece arrived, its first half is kept
  // under its name, the program killed and the data connection closed (426), as a transfer cut
  // short leaves it.
  bool cut = false;
};

// A kill the peer made: the token of the plan it was armed with, and the command it killed at.
struct FtpKillMade {
  QString token;
  qint64 pid = 0;
  QString command;
  QString name;
  int count = 0;
  bool answered = false;
  bool cut = false;
};

// The FTP peer on 127.0.0.1, whose users all see the same root folder (a temporary folder of
// the test, root()) as "/". Its users, each with kPassword:
//   kFull      every right
//   kReadOnly  list and download only
//   kNoDelete  everything but deleting
//   kNoRename  everything but renaming
class FtpPeer {
 public:
  // What the peer appends to a file of FtpFaults::growAfterDownload.
  static constexpr const char* kGrowth = "<!-- next piece -->";
  static constexpr const char* kFull = "full";
  static constexpr const char* kReadOnly = "readonly";
  static constexpr const char* kNoDelete = "nodelete";
  static constexpr const char* kNoRename = "norename";
  static constexpr const char* kPassword = "Peer-Kennwort-3";

  // False, with error() saying why, when the peer did not come up.
  bool start(const FtpFaults& faults = {});
  void stop() { m_peer.stop(); }

  // "127.0.0.1:<port>".
  QString server() const;
  // The folder the peer serves as "/".
  QString root() const { return m_root.path(); }
  // A path below root(), given as the remote path ("/orders/a.xml").
  QString local(const QString& remotePath) const;
  // Creates a remote folder, and a remote file with its bytes (folders on its way included).
  void makeFolder(const QString& remotePath) const;
  void putFile(const QString& remotePath, const QByteArray& bytes) const;
  bool exists(const QString& remotePath) const;
  QByteArray bytes(const QString& remotePath) const;
  // The plain file names of a remote folder, sorted.
  QStringList files(const QString& remoteFolder) const;

  // Every command read so far, in order; with `name`, only the commands of that name.
  QList<FtpCommand> commands(const QString& name = QString()) const;

  // Arms a kill of the process `pid` (FtpKill) under a token of its own, replacing the one armed
  // before; the count starts at the next command. False when the plan cannot be written.
  bool armKill(qint64 pid, const QString& token, const FtpKill& kill);
  // Asks for no kill any more.
  bool disarmKill();
  // The kills the peer made, in order.
  QList<FtpKillMade> kills() const;
  const QString& error() const { return m_error; }

 private:
  QTemporaryDir m_root;
  QTemporaryDir m_dir;
  Peer m_peer;
  QString m_error;
};

// A port on 127.0.0.1 where nobody listens (it was free a moment ago).
quint16 closedPort();

}  // namespace zamo::test
