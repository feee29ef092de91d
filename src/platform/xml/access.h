#pragma once

// Internal to platform/xml: reaches the libxml2 pointers behind the public handles.

#include "platform/xml/document.h"
#include "platform/xml/node.h"

#include <libxml/tree.h>

namespace zamo::xml::detail {

struct Access {
  static xmlNodePtr node(const Node& node) { return node.m_node; }
  static Node makeNode(xmlNodePtr node) { return Node(node); }
  static Element makeElement(xmlNodePtr node) {
    return Element(node != nullptr && node->type == XML_ELEMENT_NODE ? node : nullptr);
  }
  static xmlDocPtr doc(const Document& document) { return document.m_doc; }
  // The Document that owns the tree of `node`.
  static Document& owner(xmlNodePtr node) { return *static_cast<Document*>(node->doc->_private); }
  static void track(Document& document, xmlNodePtr detached) { document.track(detached); }
};

// The name as written: "prefix:local" for an element or attribute with a prefix.
QByteArray qualifiedName(xmlNodePtr node);

// Appends `child` as the last child of `parent` (an element or a document), taking it out of its
// old place first. Links the pointers itself, because libxml2's own append merges adjacent text
// nodes and frees the appended one, which would leave a dangling handle.
void linkLastChild(xmlNodePtr parent, xmlNodePtr child);

// Raises zamo::Error unless `name` is a valid XML name: a plain name or "prefix:local".
void checkName(const QByteArray& name, const char* what);

}  // namespace zamo::xml::detail
