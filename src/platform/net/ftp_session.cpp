#include "platform/net/ftp_session.h"

#include <QFile>
#include <QIODevice>

#include "platform/net/curl_easy.h"
#include "platform/values/error.h"

namespace zamo::net {
namespace {

using detail::CurlEasy;
using detail::CurlList;

constexpr long kConnectSeconds = 30;
constexpr long kReplySeconds = 60;
constexpr long kStallSeconds = 120;
constexpr long kAcceptMilliseconds = 30000;
// libcurl's own wait of up to a second can miss a reply that a fast server sent early; waking up
// this often bounds that stall.
constexpr int kPollMilliseconds = 10;

[[noreturn]] void refuse(const QString& why) {
  throw Error(detail::curlErrorNumber(CURLE_URL_MALFORMAT), why);
}

// CR, LF or NUL would end the command they stand in and start another.
void checkCommandText(const QString& value, const char* what) {
  if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(u'\0'))) {
    refuse(QStringLiteral("FTP-%1 mit Zeilenumbruch oder NUL-Zeichen abgelehnt").arg(QLatin1String(what)));
  }
}

QByteArray percentEncoded(const QByteArray& bytes) { return bytes.toPercentEncoding(); }

// "ftp://host:21/path" and "host:21" both give "ftp://host:21".
QByteArray serverBase(const QString& server) {
  QString host = server.trimmed();
  if (host.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive)) host = host.mid(6);
  const qsizetype slash = host.indexOf(u'/');
  if (slash >= 0) host.truncate(slash);
  if (host.isEmpty()) refuse(QStringLiteral("Kein FTP-Server angegeben"));
  checkCommandText(host, "Server");
  return "ftp://" + host.toUtf8();
}

size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

size_t appendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * count));
  return size * count;
}

size_t writeDevice(char* data, size_t size, size_t count, void* user) {
  const auto length = static_cast<qint64>(size * count);
  // Anything but every byte taken makes libcurl end the transfer with a write error.
  return static_cast<QIODevice*>(user)->write(data, length) == length ? size * count : 0;
}

size_t readFile(char* buffer, size_t size, size_t count, void* user) {
  const qint64 got = static_cast<QFile*>(user)->read(buffer, static_cast<qint64>(size * count));
  return got < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(got);
}

}  // namespace

// One easy handle inside a multi handle: the multi handle keeps the control connection in its
// cache between requests, and its loop lets this file choose how long to wait for the server.
struct FtpSession::Connection {
  // Cleaning up the multi handle says goodbye to the server; declared first, it goes last.
  struct Multi {
    Multi() {
      if (handle == nullptr) throw Error(detail::curlErrorNumber(CURLE_OUT_OF_MEMORY), QStringLiteral("Out of memory"));
    }
    ~Multi() { curl_multi_cleanup(handle); }
    Multi(const Multi&) = delete;
    Multi& operator=(const Multi&) = delete;
    CURLM* handle = (detail::ensureCurlInitialised(), curl_multi_init());
  };

  Connection() { easy.set(CURLOPT_ERRORBUFFER, errorBuffer); }

  template <typename T>
  void set(CURLoption option, T value) {
    easy.set(option, value);
  }
  void setText(CURLoption option, const QString& value) { easy.setText(option, value); }

  // Runs the request; raises on failure with libcurl's detail.
  void run() {
    errorBuffer[0] = '\0';
    CURLcode result = CURLE_FAILED_INIT;
    if (curl_multi_add_handle(multi.handle, easy.get()) == CURLM_OK) {
      int running = 1;
      while (running > 0) {
        if (curl_multi_perform(multi.handle, &running) != CURLM_OK) break;
        if (running > 0 && curl_multi_poll(multi.handle, nullptr, 0, kPollMilliseconds, nullptr) != CURLM_OK) break;
      }
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi.handle, &left)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      }
      curl_multi_remove_handle(multi.handle, easy.get());
    }
    if (result == CURLE_OK) return;
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    throw Error(detail::curlErrorNumber(result),
                detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(result)) : detail);
  }

  Multi multi;
  CurlEasy easy;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

FtpSession::FtpSession() = default;

FtpSession::~FtpSession() { close(); }

void FtpSession::open(const FtpAccount& account) {
  close();
  m_account = account;
  m_base = serverBase(account.server);
  m_mlsdRefused = false;
  m_foreignNames.clear();
  checkCommandText(account.user, "Benutzer");
  checkCommandText(account.password, "Kennwort");
  m_connection = std::make_unique<Connection>();
  try {
    Connection& curl = prepare(m_base + '/');
    curl.set(CURLOPT_NOBODY, 1L);
    curl.run();
  } catch (...) {
    close();
    throw;
  }
}

void FtpSession::close() { m_connection.reset(); }

FtpSession::Connection& FtpSession::prepare(const QByteArray& url) {
  if (!m_connection) throw Error(detail::curlErrorNumber(CURLE_FAILED_INIT), QStringLiteral("Keine FTP-Verbindung"));
  Connection& curl = *m_connection;
  curl.set(CURLOPT_URL, url.constData());
  curl.set(CURLOPT_PROTOCOLS_STR, "ftp");
  curl.set(CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  if (!m_account.user.isEmpty()) {
    curl.setText(CURLOPT_USERNAME, m_account.user);
    curl.setText(CURLOPT_PASSWORD, m_account.password);
  }
  if (m_account.passive) {
    curl.set(CURLOPT_FTPPORT, static_cast<const char*>(nullptr));
  } else {
    curl.set(CURLOPT_FTPPORT, "-");
  }
  curl.set(CURLOPT_TRANSFERTEXT, m_account.binary ? 0L : 1L);
  // An empty proxy also keeps the proxy variables of the environment out.
  curl.setText(CURLOPT_PROXY, m_account.proxy.trimmed());
  if (!m_account.proxy.trimmed().isEmpty()) {
    curl.set(CURLOPT_HTTPPROXYTUNNEL, 1L);
    curl.setText(CURLOPT_PROXYUSERNAME, m_account.proxyUser);
    curl.setText(CURLOPT_PROXYPASSWORD, m_account.proxyPassword);
  }
  curl.set(CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl.set(CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplySeconds);
  curl.set(CURLOPT_ACCEPTTIMEOUT_MS, kAcceptMilliseconds);
  curl.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl.set(CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  // What an earlier operation on this handle set goes back to its default.
  curl.set(CURLOPT_NOBODY, 0L);
  curl.set(CURLOPT_FILETIME, 0L);
  curl.set(CURLOPT_UPLOAD, 0L);
  curl.set(CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
  curl.set(CURLOPT_POSTQUOTE, static_cast<curl_slist*>(nullptr));
  curl.set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
  curl.set(CURLOPT_READFUNCTION, static_cast<curl_read_callback>(nullptr));
  curl.set(CURLOPT_READDATA, static_cast<void*>(nullptr));
  curl.set(CURLOPT_WRITEFUNCTION, &discardBody);
  curl.set(CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
  return curl;
}

QByteArray FtpSession::folderUrl(const QString& dir) const {
  checkCommandText(dir, "Verzeichnis");
  QList<QByteArray> parts;
  for (const QString& part : dir.split(u'/', Qt::SkipEmptyParts)) parts << percentEncoded(part.toUtf8());
  // An encoded first "/" makes libcurl send the whole path in one CWD from the root.
  const QByteArray path = parts.join('/');
  if (dir.startsWith(u'/')) return m_base + "/%2F" + path + (path.isEmpty() ? "" : "/");
  return m_base + '/' + path + (path.isEmpty() ? "" : "/");
}

QByteArray FtpSession::nameBytes(const QString& name) const {
  checkCommandText(name, "Dateiname");
  if (name.isEmpty()) refuse(QStringLiteral("Leerer FTP-Dateiname abgelehnt"));
  return m_foreignNames.value(name, name.toUtf8());
}

QByteArray FtpSession::fileUrl(const QString& dir, const QString& name) const {
  return folderUrl(dir) + percentEncoded(nameBytes(name));
}

void FtpSession::changeDir(const QString& dir) {
  Connection& curl = prepare(folderUrl(dir));
  curl.set(CURLOPT_NOBODY, 1L);
  curl.run();
}

void FtpSession::put(const QString& localFile, const QString& dir, const QString& name) {
  const QByteArray url = fileUrl(dir, name);
  QFile in(localFile);
  if (!in.open(QIODevice::ReadOnly)) {
    throw Error(errors::kFileNotFound,
                QStringLiteral("Datei '%1' kann nicht gelesen werden: %2").arg(localFile, in.errorString()));
  }
  Connection& curl = prepare(url);
  curl.set(CURLOPT_UPLOAD, 1L);
  curl.set(CURLOPT_READFUNCTION, &readFile);
  curl.set(CURLOPT_READDATA, static_cast<void*>(&in));
  curl.set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(in.size()));
  curl.run();
}

void FtpSession::get(const QString& dir, const QString& name, QIODevice& out) {
  Connection& curl = prepare(fileUrl(dir, name));
  curl.set(CURLOPT_WRITEFUNCTION, &writeDevice);
  curl.set(CURLOPT_WRITEDATA, static_cast<void*>(&out));
  curl.run();
}

void FtpSession::runCommands(const QString& dir, const QList<QByteArray>& commands) {
  Connection& curl = prepare(folderUrl(dir));
  CurlList list;
  for (const QByteArray& command : commands) list.append(command);
  curl.set(CURLOPT_NOBODY, 1L);
  curl.set(CURLOPT_POSTQUOTE, list.get());
  try {
    curl.run();
  } catch (...) {
    curl.set(CURLOPT_POSTQUOTE, static_cast<curl_slist*>(nullptr));
    throw;
  }
  curl.set(CURLOPT_POSTQUOTE, static_cast<curl_slist*>(nullptr));
}

void FtpSession::remove(const QString& dir, const QString& name) { runCommands(dir, {"DELE " + nameBytes(name)}); }

void FtpSession::rename(const QString& dir, const QString& from, const QString& to) {
  runCommands(dir, {"RNFR " + nameBytes(from), "RNTO " + nameBytes(to)});
}

FtpFileFacts FtpSession::fileFacts(const QString& dir, const QString& name) {
  Connection& curl = prepare(fileUrl(dir, name));
  // Without a body libcurl asks MDTM (with the file time wanted) and SIZE, and goes on past a
  // refusal of either, leaving its value unknown.
  curl.set(CURLOPT_NOBODY, 1L);
  curl.set(CURLOPT_FILETIME, 1L);
  // Some servers refuse SIZE in ASCII mode, others count the bytes of an ASCII transfer.
  curl.set(CURLOPT_TRANSFERTEXT, 0L);
  curl.run();
  FtpFileFacts facts;
  curl_off_t size = -1;
  if (curl_easy_getinfo(curl.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) == CURLE_OK && size >= 0) {
    facts.size = static_cast<qint64>(size);
  }
  curl_off_t seconds = -1;
  if (curl_easy_getinfo(curl.easy.get(), CURLINFO_FILETIME_T, &seconds) == CURLE_OK && seconds >= 0) {
    facts.modified = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC);
  }
  return facts;
}

QByteArray FtpSession::fetchListing(const QString& dir, const char* command) {
  QByteArray listing;
  Connection& curl = prepare(folderUrl(dir));
  curl.set(CURLOPT_CUSTOMREQUEST, command);
  curl.set(CURLOPT_WRITEFUNCTION, &appendBody);
  curl.set(CURLOPT_WRITEDATA, static_cast<void*>(&listing));
  curl.run();
  return listing;
}

QList<FtpEntry> FtpSession::list(const QString& dir) {
  QList<FtpEntry> entries;
  bool listed = false;
  if (!m_mlsdRefused) {
    try {
      entries = parseMlsdListing(fetchListing(dir, "MLSD"));
      listed = true;
    } catch (const Error& e) {
      // A folder that cannot be entered fails LIST as well.
      if (e.number() == detail::curlErrorNumber(CURLE_REMOTE_ACCESS_DENIED)) throw;
    }
  }
  if (!listed) {
    entries = parseListListing(fetchListing(dir, "LIST"));
    m_mlsdRefused = true;
  }
  m_foreignNames.clear();
  for (const FtpEntry& entry : entries) {
    if (entry.rawName != entry.name.toUtf8()) m_foreignNames.insert(entry.name, entry.rawName);
  }
  return entries;
}

}  // namespace zamo::net
