// XSLT 1.0 through libxslt, with the safety rules of this system: no file is written and no
// folder created, nothing is read or written over the network, and every document the
// stylesheet loads passes the same safe parser as the documents themselves.

#include "platform/xml/access.h"
#include "platform/xml/document.h"
#include "platform/xml/library.h"
#include "platform/xml/parser.h"

#include <libxml/xpathInternals.h>
#include <libxslt/documents.h>
#include <libxslt/extensions.h>
#include <libxslt/extra.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <memory>

namespace zamo::xml {

using detail::ErrorCapture;
using detail::fail;

namespace {

const xmlChar kMsxslNamespace[] = "urn:schemas-microsoft-com:xslt";

xsltSecurityPrefsPtr g_securityPrefs = nullptr;

void refuse(const QString& reason) {
  if (ErrorCapture* capture = ErrorCapture::current()) capture->refuse(reason);
}

int forbidWriteFile(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value) {
  refuse(QStringLiteral("XSLT may not write files: %1").arg(QString::fromUtf8(value)));
  return 0;
}

int forbidCreateDirectory(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value) {
  refuse(QStringLiteral("XSLT may not create folders: %1").arg(QString::fromUtf8(value)));
  return 0;
}

int forbidReadNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value) {
  refuse(QStringLiteral("XSLT may not read over the network: %1").arg(QString::fromUtf8(value)));
  return 0;
}

int forbidWriteNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value) {
  refuse(QStringLiteral("XSLT may not write over the network: %1").arg(QString::fromUtf8(value)));
  return 0;
}

// msxsl:node-set(object): a result tree fragment or node-set as a node-set; any other value
// becomes one text node holding its string value.
void msxslNodeSet(xmlXPathParserContextPtr parser, int nargs) {
  if (nargs != 1) {
    xmlXPathSetArityError(parser);
    return;
  }
  if (parser->value != nullptr &&
      (parser->value->type == XPATH_XSLT_TREE || parser->value->type == XPATH_NODESET)) {
    xsltFunctionNodeSet(parser, nargs);
    return;
  }
  xsltTransformContextPtr transform = xsltXPathGetTransformContext(parser);
  xmlDocPtr fragment = transform != nullptr ? xsltCreateRVT(transform) : nullptr;
  if (fragment == nullptr) {
    xmlXPathSetError(parser, XPATH_MEMORY_ERROR);
    return;
  }
  xsltRegisterLocalRVT(transform, fragment);
  xmlChar* text = xmlXPathPopString(parser);
  xmlNodePtr node = xmlNewDocText(fragment, text);
  xmlFree(text);
  if (node == nullptr) {
    xmlXPathSetError(parser, XPATH_MEMORY_ERROR);
    return;
  }
  xmlAddChild(reinterpret_cast<xmlNodePtr>(fragment), node);
  valuePush(parser, xmlXPathNewNodeSet(node));
}

// Loads what xsl:include, xsl:import and document() name: local files only, through the safe
// parser. A URI with any scheme but "file" is refused without being touched.
xmlDocPtr safeLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* /*context*/,
                     xsltLoadType /*type*/) {
  const QString target = detail::fromXml(uri);
  static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
  const QRegularExpressionMatch match = scheme.match(target);
  QString path;
  if (match.hasMatch() && match.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) {
    refuse(QStringLiteral("XSLT may not read over the network: %1").arg(target));
    return nullptr;
  }
  path = match.hasMatch() ? QUrl(target).toLocalFile() : QUrl::fromPercentEncoding(target.toUtf8());

  ErrorCapture* capture = ErrorCapture::current();
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    if (capture != nullptr) capture->note(QStringLiteral("Cannot read '%1'").arg(path));
    return nullptr;
  }
  detail::ParseSettings settings;
  settings.extraOptions = options;
  settings.baseUrl = QByteArray(reinterpret_cast<const char*>(uri));
  settings.dict = dict;
  ParseError error;
  xmlDocPtr doc = detail::parseSafely(file.readAll(), settings, &error);
  if (doc == nullptr && capture != nullptr) {
    capture->note(QStringLiteral("Cannot load '%1': %2 (line %3)").arg(path, error.reason).arg(error.line));
  }
  return doc;
}

struct StylesheetDeleter {
  void operator()(xsltStylesheetPtr style) const { xsltFreeStylesheet(style); }
};

// A transformation result becomes a document of its own only when it is well-formed XML: at most
// one element at the top and no text beside it.
void checkResultShape(xmlDocPtr result) {
  int elements = 0;
  for (xmlNodePtr node = result->children; node != nullptr; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) {
      ++elements;
    } else if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) &&
               !detail::isXmlSpace(node->content)) {
      fail(QStringLiteral("The transformation result is no XML document: it has text outside an element"));
    }
  }
  if (elements > 1) {
    fail(QStringLiteral("The transformation result is no XML document: it has %1 elements at the top").arg(elements));
  }
}

}  // namespace

namespace detail {

void initialiseTransformations() {
  xsltInit();
  xsltRegisterExtModuleFunction(BAD_CAST "node-set", kMsxslNamespace, &msxslNodeSet);
  g_securityPrefs = xsltNewSecurityPrefs();
  xsltSetSecurityPrefs(g_securityPrefs, XSLT_SECPREF_WRITE_FILE, &forbidWriteFile);
  xsltSetSecurityPrefs(g_securityPrefs, XSLT_SECPREF_CREATE_DIRECTORY, &forbidCreateDirectory);
  xsltSetSecurityPrefs(g_securityPrefs, XSLT_SECPREF_READ_NETWORK, &forbidReadNetwork);
  xsltSetSecurityPrefs(g_securityPrefs, XSLT_SECPREF_WRITE_NETWORK, &forbidWriteNetwork);
  // The defaults cover what happens while a stylesheet compiles (xsl:include, xsl:import).
  xsltSetDefaultSecurityPrefs(g_securityPrefs);
  xsltSetLoaderFunc(&safeLoader);
}

}  // namespace detail

Document Document::transform(const Document& stylesheet) const {
  ErrorCapture capture;
  if (isEmpty()) fail(QStringLiteral("The document to transform is empty"));
  if (stylesheet.isEmpty()) fail(QStringLiteral("The XSL stylesheet is empty"));

  // libxslt takes the stylesheet's tree over and changes it, so it gets a copy.
  xmlDocPtr styleTree = xmlCopyDoc(stylesheet.m_doc, 1);
  if (styleTree == nullptr) fail(QStringLiteral("Out of memory while copying the XSL stylesheet"));
  std::unique_ptr<xsltStylesheet, StylesheetDeleter> style(xsltParseStylesheetDoc(styleTree));
  if (style == nullptr) {
    xmlFreeDoc(styleTree);
    const QString reason = capture.refusal().isEmpty() ? capture.messages().join(QStringLiteral("; ")) : capture.refusal();
    fail(QStringLiteral("The XSL stylesheet is not valid: %1")
             .arg(reason.isEmpty() ? QStringLiteral("no further reason given") : reason));
  }

  xsltTransformContextPtr context = xsltNewTransformContext(style.get(), m_doc);
  if (context == nullptr) fail(QStringLiteral("Out of memory while preparing the XSL transformation"));
  xsltSetCtxtSecurityPrefs(g_securityPrefs, context);
  xmlDocPtr result = xsltApplyStylesheetUser(style.get(), m_doc, nullptr, nullptr, nullptr, context);
  const bool failed = result == nullptr || context->state != XSLT_STATE_OK || !capture.refusal().isEmpty();
  xsltFreeTransformContext(context);
  if (failed) {
    if (result != nullptr) xmlFreeDoc(result);
    const QString reason = capture.refusal().isEmpty() ? capture.messages().join(QStringLiteral("; ")) : capture.refusal();
    fail(QStringLiteral("The XSL transformation failed: %1")
             .arg(reason.isEmpty() ? QStringLiteral("no further reason given") : reason));
  }

  Document output(result);  // owns the result from here on, also when the checks below fail
  // An HTML result (method="html", or an html root without xsl:output) is kept as an XML tree,
  // and a DOCTYPE asked for by xsl:output is dropped: documents of this system carry none.
  result->type = XML_DOCUMENT_NODE;
  if (xmlDtdPtr dtd = result->intSubset) {
    xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(dtd));
    xmlFreeDtd(dtd);
  }
  checkResultShape(result);
  detail::dropWhitespaceText(reinterpret_cast<xmlNodePtr>(result));

  const xmlChar* encoding = nullptr;
  XSLT_GET_IMPORT_PTR(encoding, style.get(), encoding)
  output.m_declaredEncoding = detail::fromXml(encoding);
  return output;
}

}  // namespace zamo::xml
