#pragma once

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace zamo::test {

// The test peers of tests/support/peers/: small servers that tests talk to over 127.0.0.1. Each
// runs under Debian's own /usr/bin/python3 (named by absolute path, since another python3 may
// stand earlier on PATH and lack the peer's packages), listens on a port the system picks, prints
// that port as its first line and records what it received as JSON lines in a file.

// The folder of the peer scripts.
QString peersDir();

// The moment by which a test must have its peers running, its time left: a peer's start is waited
// for until then at the latest. Without one, a start is waited for as long as the peer lives and
// the machine works on it (Peer::start), and the test runner's own limit bounds the wait.
void setPeerStartDeadline(QDeadlineTimer deadline);

// One running peer. Stopped by its process id (SIGTERM, then SIGKILL) when stop() is called or
// the object dies.
class Peer {
 public:
  Peer() = default;
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Starts the script with the arguments (a path relative to peersDir(), or an absolute one) and
  // waits for its port line as long as a busy machine needs: a Python peer's start takes well
  // under a second of the processor, but on a machine with many times more work than cores it
  // gets that second only over minutes. So the wait follows the peer itself, not the clock: it
  // ends when the peer ends before its port line, when it has had far more of the processor than
  // a start takes, or at the deadline (setPeerStartDeadline). False, with error() saying why (how
  // long it was waited for, how much of the processor the peer had meanwhile, the machine's load
  // and the peer's standard error), when the line did not come. The peer's standard error goes to
  // a file, so a chatty peer never blocks on a full pipe.
  bool start(const QString& script, const QStringList& arguments);
  void stop();

  quint16 port() const { return m_port; }
  const QString& error() const { return m_error; }

 private:
  QProcess m_process;
  QTemporaryDir m_errorDir;
  quint16 m_port = 0;
  QString m_error;
};

// The lines of a JSON-lines file as objects; a line that is no object is skipped.
QList<QJsonObject> readJsonLines(const QString& path);

// Asks a peer for a kill of the program under test (peers/peer_common.py, KillPlan) in its plan
// file `path`: of the process `pid`, at the `count`-th event that `match` fits, counted from now
// (a new `token`), at its arrival or once answered. The file is replaced whole, so that the peer
// never reads half a plan. False when it could not be written.
bool writeKillPlan(const QString& path, const QString& token, qint64 pid, const QJsonObject& match, int count,
                   bool answered);
// The same at a moment the peer names itself (the FTP server's "cut" of an upload).
bool writeKillPlan(const QString& path, const QString& token, qint64 pid, const QJsonObject& match, int count,
                   const QString& moment);
// Asks the peer of that plan file for no kill.
bool clearKillPlan(const QString& path);

// A throw-away certificate authority and a server certificate it signed for "localhost" and
// 127.0.0.1, made with the openssl tool on first use and kept for the life of the test process.
// The TLS peers take the server files; clients trust caFile through their test hook. `error` is
// empty when the files were made.
struct TestCertificates {
  QString caFile;
  QString serverCertFile;
  QString serverKeyFile;
  QString error;
};
const TestCertificates& testCertificates();

}  // namespace zamo::test
