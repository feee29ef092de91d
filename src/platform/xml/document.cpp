/*
 * Owns a libxml2 tree and keeps its memory in order while node handles point straight into it. The
 * tree's _private field points back to the owning Document, so every change of owner or tree has
 * to set it again. Nodes that are created or imported belong to the tree's document but hang
 * nowhere at first; track lists them so that freeContent can release those never attached. Loading
 * swaps in a newly parsed tree, building creates one on first need, and saving serialises to bytes
 * before a file is opened.
 */
#include "platform/xml/document.h"

#include "platform/xml/access.h"
#include "platform/xml/library.h"
#include "platform/xml/parser.h"

#include <libxml/xmlsave.h>

#include <QSaveFile>

#include <algorithm>
#include <utility>

namespace zamo::xml {

using detail::Access;
using detail::fail;

namespace {

// The tracking list is pruned of nodes that are in the tree once it has grown by this much.
constexpr std::size_t kPruneStep = 4096;

}  // namespace

Document::Document() = default;

// Takes ownership of the given tree, which the destructor will free.
Document::Document(_xmlDoc* adopted) { replace(adopted); }

Document::~Document() { freeContent(); }

// The source is left without a tree, so its destructor frees nothing. The back pointer must follow
// the move, or Access::owner would return the old object.
Document::Document(Document&& other) noexcept
    : m_doc(std::exchange(other.m_doc, nullptr)),
      m_detached(std::move(other.m_detached)),
      m_declaredEncoding(std::move(other.m_declaredEncoding)),
      m_parseError(std::move(other.m_parseError)) {
  other.m_detached.clear();
  if (m_doc != nullptr) m_doc->_private = this;
}

Document& Document::operator=(Document&& other) noexcept {
  // Without this test a self-move would free the very tree it is about to take over.
  if (this == &other) return *this;
  freeContent();
  m_doc = std::exchange(other.m_doc, nullptr);
  m_detached = std::move(other.m_detached);
  other.m_detached.clear();
  m_declaredEncoding = std::move(other.m_declaredEncoding);
  m_parseError = std::move(other.m_parseError);
  if (m_doc != nullptr) m_doc->_private = this;
  return *this;
}

// Handles into the old tree or its detached nodes must not be used after this call.
void Document::freeContent() {
  if (m_doc == nullptr) return;
  // Free the detached subtrees first (their text may live in the document's dictionary), each
  // once: a node detached twice is listed twice.
  std::vector<xmlNodePtr> roots;
  // Only nodes without a parent are freed by hand; one that was put under another node goes with
  // that node's tree. The parents are all read before the first free, because afterwards an entry
  // may already be gone along with its ancestor.
  for (xmlNodePtr node : m_detached) {
    if (node->parent == nullptr) roots.push_back(node);
  }
  // std::unique removes neighbouring duplicates only, so the list is sorted first: A, B, A becomes
  // A, A, B and then A, B. A node freed twice would corrupt the heap.
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  for (xmlNodePtr node : roots) xmlFreeNode(node);
  m_detached.clear();
  xmlFreeDoc(m_doc);
  m_doc = nullptr;
}

// Frees the old tree and takes ownership of the new one; null leaves the Document empty. The
// declared encoding and the parse error are left to the caller.
void Document::replace(_xmlDoc* doc) {
  freeContent();
  m_doc = doc;
  if (m_doc != nullptr) m_doc->_private = this;
}

// A tree created here has no children yet, so isEmpty stays true until something is appended.
_xmlDoc* Document::ensureDoc() {
  if (m_doc == nullptr) {
    detail::ensureInitialised();
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    if (doc == nullptr) fail(QStringLiteral("Out of memory while creating an XML document"));
    replace(doc);
  }
  return m_doc;
}

// Pruning runs only when the list is full, just before push_back would have to grow it, so long
// lists are not scanned on each call. Entries are dereferenced here, so a listed node must not be
// freed elsewhere while it is still in the list.
void Document::track(_xmlNode* detached) {
  if (m_detached.size() >= kPruneStep && m_detached.size() == m_detached.capacity()) {
    // Nodes in the tree are freed by the tree; a node taken out again is listed again then.
    std::erase_if(m_detached, [](xmlNodePtr node) { return node->parent != nullptr; });
  }
  m_detached.push_back(detached);
}

// --- loading ------------------------------------------------------------------------------

bool Document::load(const QByteArray& data, bool ignoreDeclaredEncoding) {
  detail::ParseSettings settings;
  settings.ignoreDeclaredEncoding = ignoreDeclaredEncoding;
  ParseError error;
  xmlDocPtr doc = detail::parseSafely(data, settings, &error);
  // The old tree goes even when parsing failed, so a false result leaves an empty Document with
  // the error stored.
  replace(nullptr);
  m_declaredEncoding.clear();
  if (doc == nullptr) {
    m_parseError = error;
    return false;
  }
  detail::dropWhitespaceText(reinterpret_cast<xmlNodePtr>(doc));
  replace(doc);
  m_parseError = ParseError();
  return true;
}

bool Document::loadText(const QString& text) {
  // The text is passed on as UTF-8 whatever its declaration says, so the parser has to ignore a
  // declared "windows-1252", which would garble the umlauts.
  if (!load(text.toUtf8(), true)) return false;
  // The declared name is still kept, because toBytes without an argument writes in that encoding.
  // It is set after load, which clears it.
  m_declaredEncoding = detail::declaredEncodingOf(text);
  return true;
}

bool Document::loadBytes(const QByteArray& bytes) {
  if (!load(bytes, false)) return false;
  m_declaredEncoding = detail::fromXml(m_doc->encoding);
  return true;
}

// --- reading ------------------------------------------------------------------------------

bool Document::isEmpty() const { return m_doc == nullptr || m_doc->children == nullptr; }

Element Document::documentElement() const {
  return m_doc == nullptr ? Element() : Access::makeElement(xmlDocGetRootElement(m_doc));
}

// The list is built once and does not follow later changes. It also holds comments and processing
// instructions that stand beside the root element.
QList<Node> Document::childNodes() const {
  QList<Node> nodes;
  if (m_doc == nullptr) return nodes;
  for (xmlNodePtr child = m_doc->children; child != nullptr; child = child->next) {
    nodes.append(Access::makeNode(child));
  }
  return nodes;
}

QList<Element> Document::elementsByTagName(const QString& name) const {
  const Element root = documentElement();
  if (root.isNull()) return {};
  QList<Element> found;
  // The root is tested here and comes first in the result, ahead of what its own search finds.
  if (name == QLatin1String("*") || root.name() == name) found.append(root);
  found.append(root.elementsByTagName(name));
  return found;
}

QString Document::xml() const {
  if (isEmpty()) return QString();
  // The body is written without its declaration and gets a fixed one that names no encoding, since
  // the result is characters rather than bytes.
  const QByteArray body = detail::serialise(m_doc, nullptr, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
  return QStringLiteral("<?xml version=\"1.0\"?>\n") + QString::fromUtf8(body);
}

// --- building -----------------------------------------------------------------------------

Element Document::createElement(const QString& name) {
  const QByteArray qualified = name.toUtf8();
  // The name is checked before ensureDoc, so a bad name leaves an empty Document without a tree.
  detail::checkName(qualified, "element");
  xmlNodePtr node = xmlNewDocNode(ensureDoc(), nullptr, detail::asXml(qualified), nullptr);
  if (node == nullptr) fail(QStringLiteral("Out of memory while creating an element"));
  track(node);
  return Access::makeElement(node);
}

Node Document::createTextNode(const QString& text) {
  xmlNodePtr node = xmlNewDocText(ensureDoc(), detail::asXml(detail::contentUtf8(text)));
  if (node == nullptr) fail(QStringLiteral("Out of memory while creating a text node"));
  track(node);
  return Access::makeNode(node);
}

Node Document::createCDataSection(const QString& text) {
  const QByteArray utf8 = detail::contentUtf8(text);
  xmlNodePtr node = xmlNewCDataBlock(ensureDoc(), detail::asXml(utf8), static_cast<int>(utf8.size()));
  if (node == nullptr) fail(QStringLiteral("Out of memory while creating a CDATA section"));
  track(node);
  return Access::makeNode(node);
}

// The node must come from this Document; an element from another one has to go through
// importElement first. Text and CDATA nodes are refused at this level.
void Document::appendChild(const Node& node) {
  xmlNodePtr raw = Access::node(node);
  if (raw == nullptr) fail(QStringLiteral("The node to append is null"));
  if (raw->doc != m_doc) fail(QStringLiteral("The node to append belongs to another document"));
  switch (raw->type) {
    case XML_ELEMENT_NODE:
      // The present root may be appended again, which moves it behind its siblings: root, comment
      // becomes comment, root.
      if (xmlDocGetRootElement(m_doc) != nullptr && xmlDocGetRootElement(m_doc) != raw) {
        fail(QStringLiteral("The document already has a root element"));
      }
      break;
    case XML_COMMENT_NODE:
    case XML_PI_NODE: break;
    default: fail(QStringLiteral("Only an element, a comment or a processing instruction can stand at the top of a document"));
  }
  // The cast works because xmlDoc begins with the same fields as xmlNode, among them the type and
  // the child pointers.
  detail::linkLastChild(reinterpret_cast<xmlNodePtr>(m_doc), raw);
}

// The copy is deep and leaves the source alone. It becomes the root at once and therefore needs no
// tracking. No declared encoding comes along, so toBytes writes the result as UTF-8.
Document Document::copyOf(const Element& element) {
  xmlNodePtr source = Access::node(element);
  if (source == nullptr) fail(QStringLiteral("The element to copy is null"));
  Document copy;
  xmlNodePtr node = xmlDocCopyNode(source, copy.ensureDoc(), 1);
  if (node == nullptr) fail(QStringLiteral("Out of memory while copying an element"));
  xmlDocSetRootElement(copy.m_doc, node);
  return copy;
}

Element Document::importElement(const Element& element) {
  xmlNodePtr source = Access::node(element);
  if (source == nullptr) fail(QStringLiteral("The element to import is null"));
  xmlNodePtr node = xmlDocCopyNode(source, ensureDoc(), 1);
  if (node == nullptr) fail(QStringLiteral("Out of memory while copying an element"));
  // The copy hangs nowhere until the caller appends it, so it is listed for release like a newly
  // created node.
  track(node);
  return Access::makeElement(node);
}

// --- writing ------------------------------------------------------------------------------

QByteArray Document::toBytes(const QString& encoding) const {
  // This check comes first, so a blank encoding fails even for an empty document, which would
  // otherwise give no bytes.
  if (encoding.trimmed().isEmpty()) fail(QStringLiteral("No encoding given for saving the XML document"));
  if (isEmpty()) return QByteArray();
  return detail::serialise(m_doc, nullptr, encoding.trimmed().toUtf8(), XML_SAVE_AS_XML);
}

namespace {

// Writes the bytes to `path`, replacing an existing file atomically.
void saveBytes(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  // commit runs only after a complete write. If an earlier step fails, QSaveFile drops its
  // temporary file and the existing file keeps its content.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    fail(QStringLiteral("The XML document could not be saved to '%1': %2").arg(path, file.errorString()));
  }
}

}  // namespace

QByteArray Document::toBytes() const {
  return toBytes(m_declaredEncoding.isEmpty() ? QStringLiteral("UTF-8") : m_declaredEncoding);
}

// The bytes are complete before saveBytes opens the file, so a failed serialisation does not touch
// it. An empty document is saved as a file of zero bytes.
void Document::save(const QString& path) const { saveBytes(path, toBytes()); }

void Document::save(const QString& path, const QString& encoding) const { saveBytes(path, toBytes(encoding)); }

}  // namespace zamo::xml
