#pragma once

#include "platform/xml/node.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

struct _xmlDoc;

namespace zamo::xml {

// The error number of every zamo::Error this library raises (the generic failure code of the
// Windows XML component, which log lines quote).
inline constexpr int kXmlFailure = -2147467259;

// Why the last load failed. `reason` is empty after a successful load; `line` and `column` are
// 1-based and 0 when unknown.
struct ParseError {
  QString reason;
  int line = 0;
  int column = 0;
};

// An XML document that owns its nodes. Documents coming from outside are handled safely: a
// document with a DOCTYPE (and so any DTD or entity declaration) is refused, entities are never
// loaded, and parsing never touches the network. Whitespace-only text nodes are dropped when a
// document is loaded or made by a transformation (except under xml:space="preserve" and inside
// xsl:text), so the child lists hold only the nodes that carry content.
//
// Every document written parses again: a text given to a node (element text, text node, CDATA
// section, attribute value) has each character that XML 1.0 cannot carry, not even as a
// character reference (the C0 controls other than TAB, LF and CR, a lone surrogate, U+FFFE and
// U+FFFF), turned into "?", the replacement the order file reader's clean-up makes.
//
// Errors of the XML libraries never reach stderr: a failed load answers false and fills
// parseError(); every other failure raises zamo::Error with number kXmlFailure and the reason.
class Document {
 public:
  Document();  // empty: no nodes
  ~Document();
  Document(Document&& other) noexcept;
  Document& operator=(Document&& other) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Replaces the content by the parsed text. The encoding named in the text's XML declaration
  // is ignored for reading (the text is already characters) but remembered as the declared
  // encoding. On failure the document is empty and parseError() says why; handles into the old
  // content are invalid either way.
  bool loadText(const QString& text);
  // Replaces the content by the parsed bytes, decoded as a byte-order mark or the XML
  // declaration says (UTF-8 when neither does). Windows-1252 decodes every byte. Otherwise as
  // loadText.
  bool loadBytes(const QByteArray& bytes);
  const ParseError& parseError() const { return m_parseError; }

  bool isEmpty() const;  // no nodes at all
  Element documentElement() const;  // null when there is no root element
  // Top-level nodes in document order: the root element and any comments and processing
  // instructions around it.
  QList<Node> childNodes() const;
  // Every element whose name as written equals `name`, the root included, in document order;
  // "*" matches every element.
  QList<Element> elementsByTagName(const QString& name) const;

  // The document serialised: empty for an empty document, else the line <?xml version="1.0"?>
  // (never with an encoding: the text is characters), then the top-level nodes, each followed by
  // a line feed. No other white space is added.
  QString xml() const;

  // The encoding the document declares: taken from the declaration of a loaded document, from
  // the stylesheet's xsl:output of a transformation result, or set here for a document being
  // built; empty when none. save(path) writes in it.
  const QString& declaredEncoding() const { return m_declaredEncoding; }
  void setDeclaredEncoding(const QString& encoding) { m_declaredEncoding = encoding; }

  // New nodes of this document, outside the tree until they are appended. createElement raises
  // zamo::Error when `name` is no valid XML name ("prefix:local" or a plain name).
  Element createElement(const QString& name);
  Node createTextNode(const QString& text);
  Node createCDataSection(const QString& text);  // "]]>" in the text is split on output
  // Appends a top-level node: the root element (raises zamo::Error when there is one already),
  // a comment or a processing instruction. Raises zamo::Error for text and for a node of
  // another document.
  void appendChild(const Node& node);

  // A new document whose root is a deep copy of `element` (which may belong to any document);
  // namespace prefixes declared above the element are declared on the copy.
  static Document copyOf(const Element& element);
  // A deep copy of `element` (which may belong to any document) made by this document, outside the
  // tree until it is appended: how a subtree built in one document moves into another, which
  // appendChild refuses. Raises zamo::Error for a null element.
  Element importElement(const Element& element);

  // The document as bytes in `encoding` ("UTF-8", "ISO-8859-1", "iso-8859-15", "windows-1252",
  // ...), with a declaration naming that encoding; a character the encoding cannot hold is
  // written as a character reference, outside any CDATA section (the section is closed before it
  // and opened again after it), so every text reads back as it was given. An empty document gives
  // no bytes. Raises zamo::Error for an encoding the library does not know.
  QByteArray toBytes(const QString& encoding) const;
  // The same in the declared encoding, UTF-8 when there is none.
  QByteArray toBytes() const;
  // Writes toBytes() to `path`, replacing an existing file atomically; the first form uses the
  // declared encoding, UTF-8 when there is none. Raises zamo::Error when the file cannot be
  // written or the encoding is unknown.
  void save(const QString& path) const;
  void save(const QString& path, const QString& encoding) const;

  // Transforms this document with the XSLT 1.0 stylesheet held in `stylesheet` and returns the
  // result as a new document (empty when the transformation produced nothing). The stylesheet
  // may use msxsl:node-set (namespace urn:schemas-microsoft-com:xslt). The transformation may
  // read local files (document(), xsl:include, xsl:import; a DOCTYPE there is refused as well)
  // but may not write or create any file or folder, and may not read or write over the network.
  // HTML output is kept as an XML tree; a DOCTYPE asked for by xsl:output is left out.
  // Raises zamo::Error when this document is empty, the stylesheet is no valid stylesheet, the
  // transformation fails or is refused (xsl:message terminate="yes" included), or its result is
  // no well-formed document (text, or several elements, at the top).
  Document transform(const Document& stylesheet) const;

 private:
  explicit Document(_xmlDoc* adopted);
  _xmlDoc* ensureDoc();
  void replace(_xmlDoc* doc);
  void freeContent();
  void track(_xmlNode* detached);
  bool load(const QByteArray& utf8OrBytes, bool ignoreDeclaredEncoding);

  _xmlDoc* m_doc = nullptr;
  // Nodes made or taken out of the tree by this document. Those still outside the tree when the
  // document dies are freed with it; the others are freed by the tree that holds them.
  std::vector<_xmlNode*> m_detached;
  QString m_declaredEncoding;
  ParseError m_parseError;

  friend class Element;
  friend class Node;
  friend struct detail::Access;
};

}  // namespace zamo::xml
