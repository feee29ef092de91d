#pragma once

// Internal to platform/xml: the one-time set-up of libxml2 and libxslt and the capture of their
// error messages. Nothing outside this folder includes it.

#include "platform/xml/document.h"

#include <libxml/tree.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace zamo::xml::detail {

// Initialises libxml2 and libxslt once: the Windows-1252 codec, msxsl:node-set, the safe
// document loader and the security preferences of every transformation. Idempotent.
void ensureInitialised();
// Parts of the set-up, each called once by ensureInitialised.
void registerWindows1252();
void initialiseTransformations();

[[noreturn]] void fail(const QString& reason);

// Serialises a whole document (node == nullptr) or one node through libxml2's writer in
// `encoding`, with xmlSaveOption flags; a CDATA section reads back as it stands whatever the
// encoding lacks (CDataOutputSplit). Raises zamo::Error for an encoding libxml2 cannot write.
QByteArray serialise(xmlDocPtr doc, xmlNodePtr node, const QByteArray& encoding, int options);

class EncodingProbe;

// For as long as it lives, every CDATA section below `top` (a document or a node) that holds a
// character `encoding` cannot hold stands in the tree as CDATA sections around text nodes with
// those characters, so that the writer puts their character references outside any section (a
// reference inside one is literal text). The tree is as it was once the object is gone; handles
// stay valid throughout. Nothing is changed for an encoding of all of Unicode. Raises
// zamo::Error, leaving the tree as it was, when memory runs out.
class CDataOutputSplit {
 public:
  CDataOutputSplit(xmlNodePtr top, const QByteArray& encoding);
  ~CDataOutputSplit();
  CDataOutputSplit(const CDataOutputSplit&) = delete;
  CDataOutputSplit& operator=(const CDataOutputSplit&) = delete;

 private:
  struct Replacement {
    xmlNodePtr section;  // out of the tree while replaced
    xmlNodePtr first;    // the runs in its place
    xmlNodePtr last;
  };
  void split(xmlNodePtr section, EncodingProbe& probe);
  void restore();
  std::vector<Replacement> m_replaced;
};

// True when the text holds only XML white space (blank, TAB, CR, LF); true for null.
bool isXmlSpace(const xmlChar* text);

QString fromXml(const xmlChar* text);
inline const xmlChar* asXml(const QByteArray& utf8) {
  return reinterpret_cast<const xmlChar*>(utf8.constData());
}

// A text for the content of a node (text, CDATA, attribute value) as UTF-8, with every character
// that XML 1.0 cannot carry, not even as a character reference (the C0 controls other than TAB,
// LF and CR, a lone surrogate, U+FFFE and U+FFFF), turned into "?": the order file reader's
// clean-up makes the same replacement, and a document that holds one raw does not parse.
QByteArray contentUtf8(const QString& text);

// Collects every message libxml2 and libxslt report while it lives, so that nothing reaches
// stderr and the caller can say why an operation failed. Captures nest: the innermost one
// receives the messages. Only one thread uses the libraries (the program is single-threaded).
class ErrorCapture {
 public:
  ErrorCapture();
  ~ErrorCapture();
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  // The first error (not warning) reported in structured form, with its line and column.
  bool hasError() const { return !m_first.reason.isEmpty(); }
  const ParseError& firstError() const { return m_first; }
  // Every message in the order reported, warnings and plain-text messages included.
  const QStringList& messages() const { return m_messages; }
  // A refusal by this library's own safety rules (DOCTYPE, network, file writes); it outranks
  // every library message as the reason of a failure.
  void refuse(const QString& reason);
  // Adds a message of this library's own (not from libxml2 or libxslt).
  void note(const QString& message) { m_messages.append(message); }
  const QString& refusal() const { return m_refusal; }
  // The refusal, else the first error, else the messages joined, else `fallback`.
  QString reason(const QString& fallback) const;

  static ErrorCapture* current();

 private:
  static void structured(void* context, xmlErrorPtr error);
  static void generic(void* context, const char* format, ...);

  ErrorCapture* m_outer;
  ParseError m_first;
  QStringList m_messages;
  QString m_refusal;
  QString m_pending;  // a plain-text message still waiting for its line end
};

}  // namespace zamo::xml::detail
