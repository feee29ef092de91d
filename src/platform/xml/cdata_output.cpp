// CDATA sections in an encoding that cannot hold every character. The writer of libxml2 turns a
// character the output encoding lacks into a character reference wherever it stands, also inside
// a CDATA section, where a reader takes "&#8364;" as those seven characters. So, for the time of
// one serialisation, such a section stands in the tree as sections around text nodes that hold
// the missing characters: in a text node the reference is read back as the character.

#include "platform/xml/library.h"

#include <libxml/encoding.h>

#include <QHash>

namespace zamo::xml::detail {

// Whether the output encoding holds a character, asked of the same converter the writer uses: a
// character holds when it converts and converts back unchanged (a missing one comes out as a
// character reference).
class EncodingProbe {
 public:
  explicit EncodingProbe(const QByteArray& encoding) : m_handler(xmlFindCharEncodingHandler(encoding.constData())) {}
  ~EncodingProbe() {
    if (m_handler != nullptr) xmlCharEncCloseFunc(m_handler);
  }
  EncodingProbe(const EncodingProbe&) = delete;
  EncodingProbe& operator=(const EncodingProbe&) = delete;

  bool holds(char32_t code) {
    if (code < 0x80 || m_handler == nullptr) return true;
    const auto known = m_known.constFind(code);
    if (known != m_known.cend()) return *known;
    const QByteArray utf8 = QString::fromUcs4(&code, 1).toUtf8();
    xmlBufferPtr in = xmlBufferCreate();
    xmlBufferPtr out = xmlBufferCreate();
    xmlBufferPtr back = xmlBufferCreate();
    bool holds = false;
    if (in != nullptr && out != nullptr && back != nullptr &&
        xmlBufferAdd(in, asXml(utf8), static_cast<int>(utf8.size())) == 0 && xmlCharEncOutFunc(m_handler, out, in) >= 0 &&
        xmlCharEncInFunc(m_handler, back, out) >= 0) {
      holds = QByteArray(reinterpret_cast<const char*>(xmlBufferContent(back)), xmlBufferLength(back)) == utf8;
    }
    for (xmlBufferPtr buffer : {in, out, back}) {
      if (buffer != nullptr) xmlBufferFree(buffer);
    }
    m_known.insert(code, holds);
    return holds;
  }

 private:
  xmlCharEncodingHandlerPtr m_handler;
  QHash<char32_t, bool> m_known;
};

namespace {

// Encodings that hold every character XML can carry.
bool holdsEverything(const QByteArray& encoding) {
  switch (xmlParseCharEncoding(encoding.constData())) {
    case XML_CHAR_ENCODING_UTF8:
    case XML_CHAR_ENCODING_UTF16LE:
    case XML_CHAR_ENCODING_UTF16BE:
    case XML_CHAR_ENCODING_UCS4LE:
    case XML_CHAR_ENCODING_UCS4BE: return true;
    default: return false;
  }
}

bool isAscii(const xmlChar* text) {
  for (; *text != 0; ++text) {
    if (*text >= 0x80) return false;
  }
  return true;
}

}  // namespace

CDataOutputSplit::CDataOutputSplit(xmlNodePtr top, const QByteArray& encoding) {
  if (top == nullptr || holdsEverything(encoding)) return;
  EncodingProbe probe(encoding);
  try {
    // Document order, so that a section's previous sibling is already the one in the tree when it
    // is replaced in turn.
    xmlNodePtr node = top->children;
    while (node != nullptr) {
      if (node->type == XML_CDATA_SECTION_NODE) {
        split(node, probe);
      } else if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
        node = node->children;
        continue;
      }
      while (node != nullptr && node->next == nullptr) {
        node = node->parent == top ? nullptr : node->parent;
      }
      if (node != nullptr) node = node->next;
    }
  } catch (...) {
    restore();
    throw;
  }
}

CDataOutputSplit::~CDataOutputSplit() { restore(); }

// The section's text cut into runs the encoding holds (sections) and runs it does not (text).
void CDataOutputSplit::split(xmlNodePtr section, EncodingProbe& probe) {
  if (section->content == nullptr || isAscii(section->content)) return;
  const QString text = fromXml(section->content);
  struct Run {
    bool held;
    QString text;
  };
  std::vector<Run> runs;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    const char32_t code = length == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
    const bool held = probe.holds(code);
    if (runs.empty() || runs.back().held != held) runs.push_back({held, QString()});
    runs.back().text += text.mid(i, length);
    i += length;
  }
  if (runs.size() == 1 && runs.front().held) return;

  Replacement replacement{section, nullptr, nullptr};
  auto freeChain = [&replacement] {
    for (xmlNodePtr node = replacement.first; node != nullptr;) {
      xmlNodePtr next = node->next;
      xmlFreeNode(node);
      node = next;
    }
  };
  for (const Run& run : runs) {
    const QByteArray utf8 = run.text.toUtf8();
    xmlNodePtr node = run.held ? xmlNewCDataBlock(section->doc, asXml(utf8), static_cast<int>(utf8.size()))
                               : xmlNewDocText(section->doc, asXml(utf8));
    if (node == nullptr) {
      freeChain();
      fail(QStringLiteral("Out of memory while serialising XML"));
    }
    node->parent = section->parent;
    node->prev = replacement.last;
    if (replacement.last != nullptr) {
      replacement.last->next = node;
    } else {
      replacement.first = node;
    }
    replacement.last = node;
  }
  // Link the runs in the section's place; the section keeps its own pointers for the way back.
  xmlNodePtr previous = section->prev;
  xmlNodePtr next = section->next;
  replacement.first->prev = previous;
  replacement.last->next = next;
  if (previous != nullptr) {
    previous->next = replacement.first;
  } else {
    section->parent->children = replacement.first;
  }
  if (next != nullptr) {
    next->prev = replacement.last;
  } else {
    section->parent->last = replacement.last;
  }
  m_replaced.push_back(replacement);
}

void CDataOutputSplit::restore() {
  // Last first: the neighbours of a run are then the nodes the section had when it was replaced.
  while (!m_replaced.empty()) {
    const Replacement replacement = m_replaced.back();
    m_replaced.pop_back();
    xmlNodePtr section = replacement.section;
    xmlNodePtr previous = replacement.first->prev;
    xmlNodePtr next = replacement.last->next;
    if (previous != nullptr) {
      previous->next = section;
    } else {
      section->parent->children = section;
    }
    if (next != nullptr) {
      next->prev = section;
    } else {
      section->parent->last = section;
    }
    replacement.last->next = nullptr;
    for (xmlNodePtr node = replacement.first; node != nullptr;) {
      xmlNodePtr following = node->next;
      node->parent = node->prev = node->next = nullptr;
      xmlFreeNode(node);
      node = following;
    }
  }
}

}  // namespace zamo::xml::detail
