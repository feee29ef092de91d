#pragma once

// Internal to platform/xml: the one way this library turns bytes into a libxml2 tree.

#include "platform/xml/document.h"

#include <libxml/tree.h>

#include <QByteArray>
#include <QString>

namespace zamo::xml::detail {

struct ParseSettings {
  // Decode `data` as UTF-8 whatever its XML declaration names (the data came from text).
  bool ignoreDeclaredEncoding = false;
  // Parser flags besides the safe ones; only XML_PARSE_NOCDATA is honoured.
  int extraOptions = 0;
  // Base URL of the document (for relative references of stylesheets); may be empty.
  QByteArray baseUrl;
  // Dictionary to share with the caller's documents (libxslt's loader asks for it); may be null.
  xmlDictPtr dict = nullptr;
};

// Parses `data` without network access, without loading or expanding any entity, and refuses a
// document that has a DOCTYPE. Returns the tree (owned by the caller), or nullptr with `error`
// filled: reason, line and column of the first error. A refusal is also reported to the current
// ErrorCapture, if any. White space is left as parsed.
xmlDocPtr parseSafely(const QByteArray& data, const ParseSettings& settings, ParseError* error);

// Removes every whitespace-only text node below `parent` (CDATA sections stay), except below an
// element with xml:space="preserve" and inside xsl:text.
void dropWhitespaceText(xmlNodePtr parent);

// The encoding named by a leading XML declaration of `text`; empty when there is none.
QString declaredEncodingOf(const QString& text);

}  // namespace zamo::xml::detail
