#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

#include "platform/net/ftp_listing.h"

class QIODevice;

namespace zamo::net {

// One FTP conversation over libcurl: a login that stays open for the operations that follow it,
// on one control connection (libcurl logs in again by itself should the server have dropped it).
//
// - The server is a host name or address, optionally with ":port" (21 without), optionally with
//   "ftp://" in front (letter case ignored); a path behind the host is ignored. Only plain FTP is
//   spoken.
// - Folders: an absolute path ("/orders") is entered as it stands; a relative one is entered from
//   the folder the login started in, whatever the operations before it entered. Paths and names
//   go out percent-encoded as UTF-8, except names of the last listing that the server sent in
//   another encoding, which go back as their own bytes.
// - Passive mode uses EPSV, then PASV; active mode offers the control connection's own address.
// - A proxy (host[:port], or a URL such as "http://proxy:8080" or "socks5://proxy") carries the
//   control and data connections through a tunnel; without one no proxy is used, whatever the
//   environment says. Proxy credentials apply only when a proxy is given.
// - Fixed limits of our own: 30 s to connect (and, in active mode, for the server to connect
//   back), 60 s for each reply of the server, and a transfer fails when less than one byte moved
//   in 120 s.
//
// Every failure raises zamo::Error: the number is the negated libcurl code (curl_easy.h), the
// description libcurl's detail, which for a refused command quotes the command or the reply.
// A path or name holding CR, LF or NUL is refused before anything is sent, since it would inject
// further commands. Not copyable; one object per conversation.

struct FtpAccount {
  QString server;
  QString user;  // empty: the anonymous login
  QString password;
  bool passive = true;
  bool binary = true;  // false: transfers in ASCII mode
  QString proxy;
  QString proxyUser;
  QString proxyPassword;
};

// What the server tells of one file beyond its listing.
struct FtpFileFacts {
  // Its last change (MDTM), to the second, in UTC; invalid where the server does not answer.
  QDateTime modified;
  // Its size in bytes as a binary download brings it (SIZE); -1 where the server does not answer.
  qint64 size = -1;
};

class FtpSession {
 public:
  FtpSession();
  ~FtpSession();
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // Connects and logs in; raises when the server cannot be reached or refuses the login. A
  // session that was open is closed first.
  void open(const FtpAccount& account);
  // Says goodbye to the server and closes the connection; nothing when not open. Never raises.
  void close();
  bool isOpen() const { return m_connection != nullptr; }
  // Whether transfers run in binary mode, where a download brings exactly the listed bytes.
  bool binary() const { return m_account.binary; }

  // Enters the folder; raises when the server refuses it. An empty path is the login folder.
  void changeDir(const QString& dir);
  // Sends the local file into the folder under `name`, replacing a remote file of that name.
  void put(const QString& localFile, const QString& dir, const QString& name);
  // Writes the remote file into `out`, which must be open for writing; raises (with `out`
  // holding part of the file) when the transfer does not complete.
  void get(const QString& dir, const QString& name, QIODevice& out);
  void remove(const QString& dir, const QString& name);
  void rename(const QString& dir, const QString& from, const QString& to);
  // Every entry of the folder, by MLSD, or by LIST where the server does not know MLSD.
  QList<FtpEntry> list(const QString& dir);
  // Asks the server for the file's last change (MDTM) and its size (SIZE, taken in binary mode
  // whatever the session's mode). A command the server does not know or refuses (500, 502, ...)
  // leaves that fact unknown and is no failure; a SIZE answered with "no such file" (550) raises,
  // as a folder that cannot be entered does.
  FtpFileFacts fileFacts(const QString& dir, const QString& name);

 private:
  struct Connection;  // libcurl's handles, in the source file

  // The connection's handle set up for one request to `url`.
  Connection& prepare(const QByteArray& url);
  QByteArray folderUrl(const QString& dir) const;
  QByteArray fileUrl(const QString& dir, const QString& name) const;
  QByteArray nameBytes(const QString& name) const;
  void runCommands(const QString& dir, const QList<QByteArray>& commands);
  QByteArray fetchListing(const QString& dir, const char* command);

  std::unique_ptr<Connection> m_connection;
  FtpAccount m_account;
  QByteArray m_base;  // "ftp://host[:port]"
  bool m_mlsdRefused = false;
  QHash<QString, QByteArray> m_foreignNames;  // names of the last listing that were not UTF-8
};

}  // namespace zamo::net
