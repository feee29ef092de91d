#pragma once

// Internal to platform/net: the one global set-up of libcurl and a handle type that every
// protocol wrapper (HTTP, SMTP, FTP) shares, so that they raise the same errors and verify TLS
// the same way. Nothing outside this folder includes it.

#include <curl/curl.h>

#include <QByteArray>
#include <QString>

namespace zamo::net::detail {

// Initialises libcurl once for the program and registers its clean-up at exit. Safe to call
// from any wrapper before it creates a handle.
void ensureCurlInitialised();

// The error number of a libcurl failure in log lines: the libcurl code, negated, so that it
// reads as the failure of an outside component (platform/values/error.h).
int curlErrorNumber(CURLcode code);

// One easy handle with an error buffer. Options that cannot be set raise zamo::Error.
class CurlEasy {
 public:
  CurlEasy();
  ~CurlEasy();
  CurlEasy(const CurlEasy&) = delete;
  CurlEasy& operator=(const CurlEasy&) = delete;

  CURL* get() const { return m_handle; }

  template <typename T>
  void set(CURLoption option, T value) {
    check(curl_easy_setopt(m_handle, option, value));
  }
  // A text option, passed as UTF-8; libcurl copies it.
  void setText(CURLoption option, const QString& value);

  // Verification of the peer's certificate and host name, with the extra CA file of
  // setExtraCaFile (tls.h) trusted besides the system's store. Every wrapper calls it.
  void verifyTls();

  // Runs the transfer; returns its code without raising.
  CURLcode perform();

  // The text of a failure: the detail libcurl wrote into the error buffer, else its general text.
  QString describe(CURLcode code) const;
  // Raises zamo::Error for a failed option or transfer.
  [[noreturn]] void raise(CURLcode code) const;
  void check(CURLcode code) const {
    if (code != CURLE_OK) raise(code);
  }

 private:
  CURL* m_handle = nullptr;
  char m_errorBuffer[CURL_ERROR_SIZE] = {};
};

// A list of texts for libcurl (header lines, receivers), freed with the object.
class CurlList {
 public:
  CurlList() = default;
  ~CurlList();
  CurlList(const CurlList&) = delete;
  CurlList& operator=(const CurlList&) = delete;

  void append(const QByteArray& line);
  curl_slist* get() const { return m_list; }

 private:
  curl_slist* m_list = nullptr;
};

}  // namespace zamo::net::detail
