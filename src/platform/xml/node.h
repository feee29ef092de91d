#pragma once

#include <QList>
#include <QString>

struct _xmlNode;

namespace zamo::xml {

class Document;
class Element;
namespace detail {
struct Access;
}

enum class NodeType { Element, Text, CData, Comment, ProcessingInstruction, Other };

// A non-owning handle on one node of a Document. A handle stays valid while its Document lives,
// also when the Document is moved and when the node is moved or taken out of the tree; it becomes
// invalid when the Document is destroyed or loaded anew (loadText, loadBytes). A default-made
// handle is null: every query on it gives the empty answer (empty text, null node, empty list).
class Node {
 public:
  Node() = default;

  bool isNull() const { return m_node == nullptr; }
  explicit operator bool() const { return m_node != nullptr; }
  bool operator==(const Node& other) const { return m_node == other.m_node; }

  NodeType type() const;  // Other for a null handle
  bool isElement() const { return type() == NodeType::Element; }

  // The name as written: "prefix:local" for an element, the target of a processing instruction,
  // "#text", "#cdata-section" or "#comment" for the others.
  QString name() const;
  // The name without its prefix (the part after the last ":"); empty for text nodes.
  QString localName() const;

  // The text of the node: for an element, the text and CDATA content of all its descendants
  // joined in document order; for any other node its own content. Leading and trailing white
  // space (blank, TAB, CR, LF) is trimmed.
  QString text() const;
  // The untrimmed content of a text, CDATA, comment or processing-instruction node; empty for an
  // element.
  QString value() const;

  // The node serialised without XML declaration and without added white space. An element's
  // serialisation declares every namespace prefix it uses, so it parses on its own.
  QString xml() const;

  Node parent() const;  // null for the root element and for a node outside the tree
  Node firstChild() const;
  Node nextSibling() const;
  bool hasChildNodes() const;
  // Child nodes in document order (elements, text, CDATA, comments, processing instructions;
  // never attributes).
  QList<Node> childNodes() const;

  // The same node as an Element handle; null when the node is no element.
  Element toElement() const;

 protected:
  explicit Node(_xmlNode* node) : m_node(node) {}
  _xmlNode* m_node = nullptr;

  friend class Document;
  friend class Element;
  friend struct detail::Access;
};

// A handle on an element node. Operations that change the tree raise zamo::Error (number
// kXmlFailure) on a null handle and on the misuse each one names.
class Element : public Node {
 public:
  Element() = default;

  // The first child element whose name as written (prefix included) equals `name`; null when
  // there is none.
  Element firstChildElement(const QString& name) const;
  QList<Element> childElements() const;
  // Descendant elements (not this one) whose name as written equals `name`, in document order;
  // "*" matches every element.
  QList<Element> elementsByTagName(const QString& name) const;

  // The value of the attribute with that name as written; empty when it is missing.
  QString attribute(const QString& name) const;
  bool hasAttribute(const QString& name) const;
  // Sets or replaces the attribute. Raises zamo::Error when `name` is no valid XML name.
  void setAttribute(const QString& name, const QString& value);

  // Replaces every child by one text node holding `text` (no child for the empty text). The
  // replaced children stay valid handles, outside the tree.
  void setText(const QString& text);

  // Moves `child` to the end of this element's children, taking it out of its old place first.
  // Raises zamo::Error when `child` is null, belongs to another document, is this element or one
  // of its ancestors. Adjacent text nodes are kept apart, not merged.
  void appendChild(const Node& child);

  // A deep copy in the same document, outside the tree until it is appended.
  Element clone() const;

 private:
  explicit Element(_xmlNode* node) : Node(node) {}

  friend class Document;
  friend class Node;
  friend struct detail::Access;
};

}  // namespace zamo::xml
