/*
 * Parses XML held in memory with libxml2 and strips layout white space from finished trees. A
 * parse installs its own handler for the document type event; that handler notes the position in a
 * guard reached through the parser's _private pointer and stops the parser. Afterwards the guard
 * is asked first, then well-formedness, then the tree's subsets, and a failure frees the tree.
 * Stripping is a separate step that callers ask for.
 */
#include "platform/xml/parser.h"

#include "platform/xml/library.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <QRegularExpression>

#include <climits>

namespace zamo::xml::detail {
namespace {

// Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR or XML_PARSE_XINCLUDE: entities
// stay unexpanded, no DTD is fetched, nothing is included.
constexpr int kSafeOptions = XML_PARSE_NONET;

const xmlChar kXsltNamespace[] = "http://www.w3.org/1999/XSL/Transform";

struct DoctypeGuard {
  bool seen = false;
  int line = 0;
  int column = 0;
};

// Called by the parser when it meets <!DOCTYPE, before any declaration inside it is read.
void refuseDoctype(void* context, const xmlChar* /*name*/, const xmlChar* /*externalId*/,
                   const xmlChar* /*systemId*/) {
  auto* parser = static_cast<xmlParserCtxtPtr>(context);
  auto* guard = static_cast<DoctypeGuard*>(parser->_private);
  if (guard != nullptr && !guard->seen) {
    guard->seen = true;
    guard->line = parser->input != nullptr ? parser->input->line : 0;
    guard->column = parser->input != nullptr ? parser->input->col : 0;
  }
  xmlStopParser(parser);
}

bool isXslText(xmlNodePtr element) {
  return element->ns != nullptr && xmlStrEqual(element->ns->href, kXsltNamespace) &&
         xmlStrEqual(element->name, BAD_CAST "text");
}

void dropWhitespaceBelow(xmlNodePtr parent, bool preserve) {
  for (xmlNodePtr child = parent->children; child != nullptr;) {
    // Taken before the child may be freed, since its next pointer is gone afterwards.
    xmlNodePtr next = child->next;
    if (child->type == XML_TEXT_NODE) {
      if (!preserve && isXmlSpace(child->content)) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
      }
    } else if (child->type == XML_ELEMENT_NODE) {
      bool keep = preserve;
      if (xmlChar* space = xmlGetNsProp(child, BAD_CAST "space", XML_XML_NAMESPACE)) {
        // The nearest xml:space decides: below a preserving element, a child with the value
        // "default" turns stripping on again for its own subtree.
        keep = xmlStrEqual(space, BAD_CAST "preserve");
        xmlFree(space);
      }
      dropWhitespaceBelow(child, keep || isXslText(child));
    }
    child = next;
  }
}

}  // namespace

xmlDocPtr parseSafely(const QByteArray& data, const ParseSettings& settings, ParseError* error) {
  static const QString kDoctypeRefused =
      QStringLiteral("DOCTYPE is not allowed: documents with a DTD or entity declarations are refused");
  ParseError failure;
  bool refused = false;
  xmlDocPtr doc = nullptr;
  {
    // Lives only in this block, so it is gone before ErrorCapture::current() is asked below, and a
    // refusal goes to a capture of the caller.
    ErrorCapture capture;
    if (data.isEmpty()) {
      failure = {QStringLiteral("Document is empty"), 1, 1};
    } else if (data.size() > INT_MAX) {
      failure = {QStringLiteral("Document is too large"), 0, 0};
    } else if (xmlParserCtxtPtr parser = xmlCreateMemoryParserCtxt(data.constData(), static_cast<int>(data.size()))) {
      DoctypeGuard guard;
      parser->_private = &guard;
      if (settings.dict != nullptr) {
        // The context already owns a dictionary from its creation. That one is released, and the
        // shared one gets an extra reference because xmlFreeParserCtxt gives one back.
        xmlDictFree(parser->dict);
        parser->dict = settings.dict;
        xmlDictReference(parser->dict);
      }
      // The mask drops all other flags a caller passes: XML_PARSE_NOCDATA | XML_PARSE_NOENT leaves
      // just XML_PARSE_NOCDATA.
      int options = kSafeOptions | (settings.extraOptions & XML_PARSE_NOCDATA);
      if (settings.ignoreDeclaredEncoding) options |= XML_PARSE_IGNORE_ENC;
      xmlCtxtUseOptions(parser, options);
      parser->sax->internalSubset = &refuseDoctype;
      if (!settings.baseUrl.isEmpty() && parser->input != nullptr && parser->input->filename == nullptr) {
        parser->input->filename = reinterpret_cast<char*>(xmlStrdup(asXml(settings.baseUrl)));
      }

      xmlParseDocument(parser);
      doc = parser->myDoc;
      parser->myDoc = nullptr;
      // Asked before well-formedness, because a parser stopped at the DOCTYPE would otherwise be
      // reported as a general syntax error.
      if (guard.seen) {
        failure = {kDoctypeRefused, guard.line, guard.column};
        refused = true;
      } else if (doc == nullptr || !parser->wellFormed || !parser->nsWellFormed) {
        failure = capture.hasError() ? capture.firstError()
                                     : ParseError{QStringLiteral("The document is not well-formed"), 0, 0};
      } else if (doc->intSubset != nullptr || doc->extSubset != nullptr) {
        failure = {kDoctypeRefused, 0, 0};
        refused = true;
      }
      xmlFreeParserCtxt(parser);
    } else {
      failure = {capture.reason(QStringLiteral("The parser could not be created")), 0, 0};
    }
  }
  // An empty reason is the mark of success, so a failure needs a text to be noticed here.
  if (failure.reason.isEmpty()) return doc;
  if (doc != nullptr) xmlFreeDoc(doc);
  // A transformation that loads a refused document fails for that reason.
  if (refused && ErrorCapture::current() != nullptr) ErrorCapture::current()->refuse(failure.reason);
  if (error != nullptr) *error = failure;
  return nullptr;
}

void dropWhitespaceText(xmlNodePtr parent) {
  if (parent != nullptr) dropWhitespaceBelow(parent, false);
}

QString declaredEncodingOf(const QString& text) {
  static const QRegularExpression declaration(
      QStringLiteral(R"(^\x{FEFF}?\s*<\?xml\s[^>]*?\bencoding\s*=\s*(["'])([^"']*)\1)"));
  // Only the first 512 characters are searched. A declaration with version="1.0" encoding="UTF-8"
  // gives UTF-8; the pattern cannot pass a ">", so an encoding attribute on a later element does
  // not count.
  const QRegularExpressionMatch match = declaration.match(text.left(512));
  return match.hasMatch() ? match.captured(2).trimmed() : QString();
}

}  // namespace zamo::xml::detail
