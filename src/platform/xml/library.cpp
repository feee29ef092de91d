#include "platform/xml/library.h"

#include "platform/values/error.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>

namespace zamo::xml::detail {
namespace {

thread_local ErrorCapture* t_current = nullptr;

}  // namespace

void ensureInitialised() {
  static const bool initialised = [] {
    LIBXML_TEST_VERSION
    xmlInitParser();
    registerWindows1252();
    initialiseTransformations();
    return true;
  }();
  (void)initialised;
}

void fail(const QString& reason) { throw Error(kXmlFailure, reason); }

QByteArray contentUtf8(const QString& text) {
  QString carried = text;
  for (qsizetype i = 0; i < carried.size(); ++i) {
    const char16_t c = carried[i].unicode();
    const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
    if (QChar::isHighSurrogate(c) && i + 1 < carried.size() && carried[i + 1].isLowSurrogate()) {
      ++i;  // a pair: one character outside the Basic Multilingual Plane
    } else if (control || QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
      carried[i] = u'?';
    }
  }
  return carried.toUtf8();
}

QString fromXml(const xmlChar* text) {
  return text == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(text));
}

bool isXmlSpace(const xmlChar* text) {
  if (text == nullptr) return true;
  for (; *text != 0; ++text) {
    if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
  }
  return true;
}

QByteArray serialise(xmlDocPtr doc, xmlNodePtr node, const QByteArray& encoding, int options) {
  ErrorCapture capture;
  const CDataOutputSplit split(node != nullptr ? node : reinterpret_cast<xmlNodePtr>(doc), encoding);
  xmlBufferPtr buffer = xmlBufferCreate();
  if (buffer == nullptr) fail(QStringLiteral("Out of memory while serialising XML"));
  xmlSaveCtxtPtr context = xmlSaveToBuffer(buffer, encoding.constData(), options);
  if (context == nullptr) {
    xmlBufferFree(buffer);
    fail(QStringLiteral("Unknown encoding '%1'").arg(QString::fromUtf8(encoding)));
  }
  const long written = node != nullptr ? xmlSaveTree(context, node) : xmlSaveDoc(context, doc);
  const int closed = xmlSaveClose(context);
  QByteArray out(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  xmlBufferFree(buffer);
  if (written < 0 || closed < 0) {
    fail(capture.reason(QStringLiteral("The XML document could not be written in encoding '%1'")
                            .arg(QString::fromUtf8(encoding))));
  }
  return out;
}

// --- ErrorCapture ---------------------------------------------------------------------------

ErrorCapture::ErrorCapture() : m_outer(t_current) {
  ensureInitialised();
  t_current = this;
  // The handlers are per thread in libxml2; installing them here covers any thread that uses
  // the library. With no capture alive they drop what they receive.
  xmlSetStructuredErrorFunc(nullptr, &ErrorCapture::structured);
  xmlSetGenericErrorFunc(nullptr, &ErrorCapture::generic);
  xsltSetGenericErrorFunc(nullptr, &ErrorCapture::generic);
}

ErrorCapture::~ErrorCapture() {
  const QString rest = m_pending.trimmed();
  if (!rest.isEmpty()) m_messages.append(rest);
  t_current = m_outer;
}

ErrorCapture* ErrorCapture::current() { return t_current; }

void ErrorCapture::refuse(const QString& reason) {
  if (m_refusal.isEmpty()) m_refusal = reason;
  m_messages.append(reason);
}

QString ErrorCapture::reason(const QString& fallback) const {
  if (!m_refusal.isEmpty()) return m_refusal;
  if (!m_first.reason.isEmpty()) return m_first.reason;
  if (!m_messages.isEmpty()) return m_messages.join(QStringLiteral("; "));
  return fallback;
}

void ErrorCapture::structured(void* /*context*/, xmlErrorPtr error) {
  ErrorCapture* capture = t_current;
  if (capture == nullptr || error == nullptr) return;
  QString message = QString::fromUtf8(error->message != nullptr ? error->message : "").trimmed();
  if (message.isEmpty()) message = QStringLiteral("XML error %1").arg(error->code);
  capture->m_messages.append(message);
  if (error->level >= XML_ERR_ERROR && capture->m_first.reason.isEmpty()) {
    capture->m_first.reason = message;
    capture->m_first.line = error->line;
    // Parser errors carry the column in int2.
    capture->m_first.column = error->domain == XML_FROM_PARSER || error->domain == XML_FROM_NAMESPACE
                                  ? error->int2
                                  : 0;
  }
}

void ErrorCapture::generic(void* /*context*/, const char* format, ...) {
  ErrorCapture* capture = t_current;
  if (capture == nullptr || format == nullptr) return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // libxslt reports one message in several pieces; a line end completes it.
  capture->m_pending += QString::fromUtf8(buffer);
  qsizetype end;
  while ((end = capture->m_pending.indexOf(QLatin1Char('\n'))) >= 0) {
    const QString line = capture->m_pending.left(end).trimmed();
    capture->m_pending.remove(0, end + 1);
    if (!line.isEmpty()) capture->m_messages.append(line);
  }
}

}  // namespace zamo::xml::detail
