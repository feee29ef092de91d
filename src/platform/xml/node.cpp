#include "platform/xml/node.h"

#include "platform/xml/access.h"
#include "platform/xml/document.h"
#include "platform/xml/library.h"

#include <libxml/xmlsave.h>

namespace zamo::xml {

using detail::Access;
using detail::fail;

namespace detail {

QByteArray qualifiedName(xmlNodePtr node) {
  QByteArray name(reinterpret_cast<const char*>(node->name));
  if (node->ns != nullptr && node->ns->prefix != nullptr) {
    name.prepend(':').prepend(reinterpret_cast<const char*>(node->ns->prefix));
  }
  return name;
}

void linkLastChild(xmlNodePtr parent, xmlNodePtr child) {
  xmlUnlinkNode(child);
  child->parent = parent;
  child->prev = parent->last;
  child->next = nullptr;
  if (parent->last != nullptr) {
    parent->last->next = child;
  } else {
    parent->children = child;
  }
  parent->last = child;
}

void checkName(const QByteArray& name, const char* what) {
  ensureInitialised();
  if (name.isEmpty() || xmlValidateQName(asXml(name), 0) != 0) {
    fail(QStringLiteral("Invalid XML %1 name: '%2'").arg(QLatin1String(what), QString::fromUtf8(name)));
  }
}

}  // namespace detail

namespace {

bool isDocumentNode(xmlNodePtr node) {
  return node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE;
}

void collectText(xmlNodePtr parent, QByteArray& out) {
  for (xmlNodePtr child = parent->children; child != nullptr; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      out.append(reinterpret_cast<const char*>(child->content));
    } else if (child->type == XML_ELEMENT_NODE) {
      collectText(child, out);
    }
  }
}

QString trimXmlSpace(const QString& text) {
  auto isSpace = [](QChar ch) {
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n';
  };
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

Element requireElement(const Element& element) {
  if (element.isNull()) fail(QStringLiteral("The element is null"));
  return element;
}

}  // namespace

// --- Node ---------------------------------------------------------------------------------

NodeType Node::type() const {
  if (m_node == nullptr) return NodeType::Other;
  switch (m_node->type) {
    case XML_ELEMENT_NODE: return NodeType::Element;
    case XML_TEXT_NODE: return NodeType::Text;
    case XML_CDATA_SECTION_NODE: return NodeType::CData;
    case XML_COMMENT_NODE: return NodeType::Comment;
    case XML_PI_NODE: return NodeType::ProcessingInstruction;
    default: return NodeType::Other;
  }
}

QString Node::name() const {
  switch (type()) {
    case NodeType::Element: return QString::fromUtf8(detail::qualifiedName(m_node));
    case NodeType::Text: return QStringLiteral("#text");
    case NodeType::CData: return QStringLiteral("#cdata-section");
    case NodeType::Comment: return QStringLiteral("#comment");
    case NodeType::ProcessingInstruction: return detail::fromXml(m_node->name);
    case NodeType::Other: break;
  }
  return QString();
}

QString Node::localName() const {
  if (type() != NodeType::Element && type() != NodeType::ProcessingInstruction) return QString();
  // A created element named "prefix:local" keeps the whole name without a namespace.
  const QString whole = detail::fromXml(m_node->name);
  return whole.mid(whole.lastIndexOf(QLatin1Char(':')) + 1);
}

QString Node::text() const {
  if (m_node == nullptr) return QString();
  if (m_node->type == XML_ELEMENT_NODE) {
    QByteArray joined;
    collectText(m_node, joined);
    return trimXmlSpace(QString::fromUtf8(joined));
  }
  return trimXmlSpace(value());
}

QString Node::value() const {
  switch (type()) {
    case NodeType::Text:
    case NodeType::CData:
    case NodeType::Comment:
    case NodeType::ProcessingInstruction: return detail::fromXml(m_node->content);
    default: return QString();
  }
}

QString Node::xml() const {
  if (m_node == nullptr) return QString();
  const int options = XML_SAVE_NO_DECL | XML_SAVE_AS_XML;
  if (m_node->type != XML_ELEMENT_NODE) {
    return QString::fromUtf8(detail::serialise(m_node->doc, m_node, "UTF-8", options));
  }
  // A copy in a document of its own declares the namespaces that ancestors declared.
  xmlDocPtr scratch = xmlNewDoc(BAD_CAST "1.0");
  xmlNodePtr copy = xmlDocCopyNode(m_node, scratch, 1);
  if (copy == nullptr) {
    xmlFreeDoc(scratch);
    fail(QStringLiteral("Out of memory while serialising XML"));
  }
  xmlDocSetRootElement(scratch, copy);
  QByteArray bytes;
  try {
    bytes = detail::serialise(scratch, copy, "UTF-8", options);
  } catch (...) {
    xmlFreeDoc(scratch);
    throw;
  }
  xmlFreeDoc(scratch);
  return QString::fromUtf8(bytes);
}

Node Node::parent() const {
  if (m_node == nullptr || m_node->parent == nullptr || isDocumentNode(m_node->parent)) return Node();
  return Node(m_node->parent);
}

Node Node::firstChild() const {
  return m_node == nullptr ? Node() : Node(m_node->children);
}

Node Node::nextSibling() const {
  return m_node == nullptr ? Node() : Node(m_node->next);
}

bool Node::hasChildNodes() const { return m_node != nullptr && m_node->children != nullptr; }

QList<Node> Node::childNodes() const {
  QList<Node> nodes;
  if (m_node == nullptr) return nodes;
  for (xmlNodePtr child = m_node->children; child != nullptr; child = child->next) {
    nodes.append(Node(child));
  }
  return nodes;
}

Element Node::toElement() const { return Access::makeElement(m_node); }

// --- Element ------------------------------------------------------------------------------

Element Element::firstChildElement(const QString& name) const {
  if (m_node == nullptr) return Element();
  const QByteArray wanted = name.toUtf8();
  for (xmlNodePtr child = m_node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && detail::qualifiedName(child) == wanted) return Element(child);
  }
  return Element();
}

QList<Element> Element::childElements() const {
  QList<Element> elements;
  if (m_node == nullptr) return elements;
  for (xmlNodePtr child = m_node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) elements.append(Element(child));
  }
  return elements;
}

QList<Element> Element::elementsByTagName(const QString& name) const {
  QList<Element> found;
  if (m_node == nullptr) return found;
  const bool all = name == QLatin1String("*");
  const QByteArray wanted = name.toUtf8();
  // Document order without recursion: down first, then along, then back up.
  xmlNodePtr node = m_node->children;
  while (node != nullptr) {
    if (node->type == XML_ELEMENT_NODE) {
      if (all || detail::qualifiedName(node) == wanted) found.append(Element(node));
      if (node->children != nullptr) {
        node = node->children;
        continue;
      }
    }
    while (node != nullptr && node->next == nullptr) {
      node = node->parent;
      if (node == m_node) node = nullptr;
    }
    if (node != nullptr) node = node->next;
  }
  return found;
}

QString Element::attribute(const QString& name) const {
  if (m_node == nullptr) return QString();
  const QByteArray wanted = name.toUtf8();
  for (xmlAttrPtr attr = m_node->properties; attr != nullptr; attr = attr->next) {
    if (detail::qualifiedName(reinterpret_cast<xmlNodePtr>(attr)) != wanted) continue;
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr));
    const QString text = detail::fromXml(value);
    xmlFree(value);
    return text;
  }
  return QString();
}

bool Element::hasAttribute(const QString& name) const {
  if (m_node == nullptr) return false;
  const QByteArray wanted = name.toUtf8();
  for (xmlAttrPtr attr = m_node->properties; attr != nullptr; attr = attr->next) {
    if (detail::qualifiedName(reinterpret_cast<xmlNodePtr>(attr)) == wanted) return true;
  }
  return false;
}

void Element::setAttribute(const QString& name, const QString& value) {
  requireElement(*this);
  const QByteArray qualified = name.toUtf8();
  detail::checkName(qualified, "attribute");
  const QByteArray text = detail::contentUtf8(value);
  for (xmlAttrPtr attr = m_node->properties; attr != nullptr; attr = attr->next) {
    if (attr->ns != nullptr && detail::qualifiedName(reinterpret_cast<xmlNodePtr>(attr)) == qualified) {
      xmlSetNsProp(m_node, attr->ns, attr->name, detail::asXml(text));
      return;
    }
  }
  // The value is stored as it is: libxml2 escapes it when writing.
  if (xmlSetProp(m_node, detail::asXml(qualified), detail::asXml(text)) == nullptr) {
    fail(QStringLiteral("The attribute '%1' could not be set").arg(name));
  }
}

void Element::setText(const QString& text) {
  requireElement(*this);
  Document& owner = Access::owner(m_node);
  while (xmlNodePtr child = m_node->children) {
    xmlUnlinkNode(child);
    Access::track(owner, child);
  }
  if (text.isEmpty()) return;
  xmlNodePtr node = xmlNewDocText(m_node->doc, detail::asXml(detail::contentUtf8(text)));
  if (node == nullptr) fail(QStringLiteral("Out of memory while setting element text"));
  detail::linkLastChild(m_node, node);
}

void Element::appendChild(const Node& child) {
  requireElement(*this);
  xmlNodePtr node = child.m_node;
  if (node == nullptr) fail(QStringLiteral("The node to append is null"));
  if (node->doc != m_node->doc) fail(QStringLiteral("The node to append belongs to another document"));
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: break;
    default: fail(QStringLiteral("This kind of node cannot be appended to an element"));
  }
  for (xmlNodePtr up = m_node; up != nullptr; up = up->parent) {
    if (up == node) fail(QStringLiteral("An element cannot be appended to itself or to one of its descendants"));
  }
  detail::linkLastChild(m_node, node);
}

Element Element::clone() const {
  requireElement(*this);
  xmlNodePtr copy = xmlDocCopyNode(m_node, m_node->doc, 1);
  if (copy == nullptr) fail(QStringLiteral("Out of memory while copying an element"));
  Access::track(Access::owner(m_node), copy);
  return Element(copy);
}

}  // namespace zamo::xml
