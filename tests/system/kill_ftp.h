#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "support/ftp_peer.h"
#include "support/peers.h"

namespace zamo::killtest {

// A kill the FTP server made: the token of the plan it was armed with, the command it killed at,
// and the moment: "arrival", "answered" or "cut".
struct FtpKillMade {
  QString token;
  qint64 pid = 0;
  QString command;
  QString name;
  int count = 0;
  QString moment;
};

// The shop's FTP server as the kill test runs it: the FTP peer's script (peers/ftp_server.py) with
// one user of every right, whose "/" is a folder of the server's own, and the kills the test asks
// of it (peers/peer_common.py, KillPlan): at the n-th command of a kind at its arrival, once
// answered, or, for an upload, cut midway: a part of the file stays on the server under its name,
// and the program is killed as the data connection is closed.
class KillFtp {
 public:
  static constexpr const char* kUser = "full";
  static constexpr const char* kPassword = "Peer-Kennwort-3";

  // Raises PeerStartError when the server does not come up.
  void start();

  // "127.0.0.1:<port>".
  QString server() const;
  // The folder the server serves as "/".
  QString root() const { return m_root.path(); }
  // Makes a folder given as a remote path ("/shop").
  void makeFolder(const QString& remotePath) const;

  // Every command the server read so far, in order.
  QList<test::FtpCommand> commands() const;

  // Arms a kill of the process `pid` under a token of its own, replacing the one armed before: at
  // the `count`-th command `command` (counted from the next one) whose path's base name matches
  // `name` (fnmatch, letter case counting), at `moment` ("arrival", "answered", or "cut" for a
  // STOR). False when the plan cannot be written.
  bool armKill(qint64 pid, const QString& token, const QString& command, const QString& name, int count,
               const QString& moment);
  bool disarmKill();
  // The kills the server made, in order.
  QList<FtpKillMade> kills() const;

 private:
  QTemporaryDir m_root;
  QTemporaryDir m_dir;
  test::Peer m_peer;
};

}  // namespace zamo::killtest
