/*
 * Sets up libcurl once per process and wraps its easy handles and string lists in owning types.
 * Option calls pass through check(), which turns a failure code into an Error, while perform()
 * hands its code back for the caller to judge. The extra CA path is shared by the process and read
 * when verifyTls() runs, so a later change does not reach handles already set up.
 */
#include "platform/net/curl_easy.h"

#include "platform/net/tls.h"
#include "platform/values/error.h"

#include <cstdlib>
#include <mutex>

namespace zamo::net {
namespace {

QString& extraCaPath() {
  static QString path;
  return path;
}

}  // namespace

void setExtraCaFile(const QString& pemFile) { extraCaPath() = pemFile; }
QString extraCaFile() { return extraCaPath(); }

namespace detail {

void ensureCurlInitialised() {
  static std::once_flag once;
  // If the set-up throws, call_once leaves the flag unset and the next call tries again; the
  // clean-up is registered only after success.
  std::call_once(once, [] {
    const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
      throw Error(curlErrorNumber(code), QString::fromUtf8(curl_easy_strerror(code)));
    }
    std::atexit(curl_global_cleanup);
  });
}

int curlErrorNumber(CURLcode code) { return -static_cast<int>(code); }

CurlEasy::CurlEasy() {
  ensureCurlInitialised();
  m_handle = curl_easy_init();
  if (m_handle == nullptr) throw Error(curlErrorNumber(CURLE_FAILED_INIT), QStringLiteral("libcurl handle could not be created"));
  set(CURLOPT_ERRORBUFFER, m_errorBuffer);
  set(CURLOPT_NOSIGNAL, 1L);
}

CurlEasy::~CurlEasy() { curl_easy_cleanup(m_handle); }

void CurlEasy::setText(CURLoption option, const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  check(curl_easy_setopt(m_handle, option, utf8.constData()));
}

void CurlEasy::verifyTls() {
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  const QString extra = extraCaFile();
  if (!extra.isEmpty()) {
    // CAINFO replaces the default bundle; the hashed system folder keeps the system's CAs trusted.
    setText(CURLOPT_CAINFO, extra);
    set(CURLOPT_CAPATH, "/etc/ssl/certs");
  }
}

CURLcode CurlEasy::perform() {
  // Emptied first, so that describe() cannot report the text of an earlier failure on this handle.
  m_errorBuffer[0] = '\0';
  return curl_easy_perform(m_handle);
}

QString CurlEasy::describe(CURLcode code) const {
  const QString detail = QString::fromUtf8(m_errorBuffer).trimmed();
  return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail;
}

void CurlEasy::raise(CURLcode code) const { throw Error(curlErrorNumber(code), describe(code)); }

// libcurl does not copy a list given as an option, so this object must outlive the transfers using
// it.
CurlList::~CurlList() { curl_slist_free_all(m_list); }

void CurlList::append(const QByteArray& line) {
  // On failure the old list is untouched and still held by m_list, so the destructor frees it.
  curl_slist* grown = curl_slist_append(m_list, line.constData());
  if (grown == nullptr) throw Error(curlErrorNumber(CURLE_OUT_OF_MEMORY), QStringLiteral("Out of memory"));
  m_list = grown;
}

}  // namespace detail
}  // namespace zamo::net
