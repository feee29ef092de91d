/*
 * Runs stylesheets over small documents and checks the resulting Document: its tree, its declared
 * encoding, the bytes it saves, or the Error raised instead. Most stylesheets are only a body that
 * stylesheet() wraps in a shared head and end tag, while others are fixtures or complete texts.
 * Tests of failures go through failureOf(), which turns the Error into its description so that a
 * table can list the fragment expected in it.
 */
#include "platform/xml/document.h"
#include "platform/values/error.h"

#include "xml_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace zamo::xml {
namespace {

using test::loadFixture;
using test::loadText;

// The element is left open because stylesheet() adds the end tag after the body. Only the xsl
// prefix is declared here, so a body that uses another prefix has to declare it itself.
const QString kStylesheetHead = QStringLiteral(
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n");

// The stylesheet is read as text and parsed like any document, as the callers do.
Document stylesheet(const QString& body) { return loadText(kStylesheetHead + body + QStringLiteral("</xsl:stylesheet>")); }

// Returns the description of the Error that transform has to raise, after checking its number. If
// nothing is raised, it records a failure and returns a null string, so a caller looking for a
// reason in it fails too instead of stopping.
QString failureOf(const Document& source, const Document& style) {
  try {
    source.transform(style);
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), kXmlFailure);
    return error.description();
  }
  ADD_FAILURE() << "the transformation succeeded";
  return QString();
}

TEST(XmlTransform, NodeSetOfAResultTreeFragment) {
  const Document source = loadFixture(QStringLiteral("orders.xml"));
  const Document style = loadFixture(QStringLiteral("article_summary.xsl"));
  const Document result = source.transform(style);

  const Element summary = result.documentElement();
  // Asserted, because the checks below look up attributes and children of this root and would say
  // little about another one.
  ASSERT_EQ(summary.name(), QStringLiteral("Summary"));
  EXPECT_EQ(summary.attribute(QStringLiteral("count")), QStringLiteral("2"));
  EXPECT_EQ(summary.firstChildElement(QStringLiteral("First")).text(), QStringLiteral("A-2"));
  // The blank of xsl:text survives although the stylesheet was loaded without blank-only text.
  EXPECT_EQ(summary.firstChildElement(QStringLiteral("Joined")).text(), QStringLiteral("A-2 A-1"));
  EXPECT_EQ(summary.firstChildElement(QStringLiteral("FromText")).text(), QStringLiteral("plain"));
  EXPECT_EQ(result.declaredEncoding(), QStringLiteral("ISO-8859-1"));  // from xsl:output
  // The extension prefix the stylesheet works with must not leak into the result as a namespace
  // declaration.
  EXPECT_FALSE(result.xml().contains(QLatin1String("msxsl")));
  EXPECT_FALSE(source.isEmpty());  // the source is left as it was
  EXPECT_EQ(source.elementsByTagName(QStringLiteral("Pos")).size(), 2);
}

TEST(XmlTransform, IdentityKeepsTextAndMarkup) {
  const Document source = loadText(QStringLiteral("<a x=\"1\"><b>M\u00FCller &amp; S\u00F6hne</b><![CDATA[<c>]]></a>"));
  const Document result = source.transform(stylesheet(QStringLiteral(
      "<xsl:template match=\"@*|node()\"><xsl:copy><xsl:apply-templates select=\"@*|node()\"/></xsl:copy></xsl:template>")));
  // The CDATA section comes back as escaped text: XSLT sees only a text node, and no
  // cdata-section-elements asks for a section in the result.
  EXPECT_EQ(result.documentElement().xml(), QStringLiteral("<a x=\"1\"><b>Müller &amp; Söhne</b>&lt;c&gt;</a>"));
  // Without an encoding in xsl:output the result declares none.
  EXPECT_TRUE(result.declaredEncoding().isEmpty());
}

// A stylesheet's cdata-section-elements makes CDATA sections of the result; saved in the
// encoding it names, their text reads back as it was, characters the encoding lacks included.
TEST(XmlTransform, CDataSectionsOfTheResultReadBack) {
  // Mixes what ISO-8859-1 lacks (the euro sign, the low and high quotes, the dash) with what it
  // has (the u umlaut), and adds "]]>", which would end a CDATA section early.
  const QString name = QStringLiteral("Preis 5 \u20AC \u201ETee\u201C \u2013 M\u00FCller ]]> <b>");
  Document source;
  Element root = source.createElement(QStringLiteral("a"));
  root.setText(name);
  source.appendChild(root);
  const Document result = source.transform(stylesheet(QStringLiteral(
      "<xsl:output encoding=\"iso-8859-1\" cdata-section-elements=\"Name\"/>"
      "<xsl:template match=\"/\"><Artikel><Name><xsl:value-of select=\"a\"/></Name></Artikel></xsl:template>")));
  // Makes sure there is a CDATA node at all; ordinary escaped text would read back just as well
  // and the test would prove nothing.
  ASSERT_EQ(result.documentElement().firstChildElement(QStringLiteral("Name")).firstChild().type(), NodeType::CData);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("artikel.xml"));
  // Saved without naming an encoding, so the one declared through xsl:output applies.
  result.save(path);
  const QByteArray bytes = test::readFile(path);
  // The dash cannot stand in a section in this encoding, so a new section begins with the blank
  // after it. The "]]>" of the text is split over two sections: the first ends with "]]" as
  // content, and the next begins with ">".
  EXPECT_TRUE(bytes.contains("<![CDATA[ M\xFCller ]]]]><![CDATA[> <b>]]>")) << bytes.toStdString();
  Document reread;
  ASSERT_TRUE(reread.loadBytes(bytes)) << bytes.toStdString();
  EXPECT_EQ(reread.documentElement().text(), name);
}

TEST(XmlTransform, ResultsThatAreNoDocument) {
  const Document source = loadText(QStringLiteral("<a><b>1</b><b>2</b></a>"));
  // Nothing at all: an empty document, no failure.
  const Document empty = source.transform(stylesheet(QStringLiteral("<xsl:template match=\"/\"/>")));
  EXPECT_TRUE(empty.isEmpty());
  // An empty document gives no text at all, not even an XML declaration.
  EXPECT_EQ(empty.xml(), QString());

  // Pairs a stylesheet body with a fragment of the expected description. The first two results
  // cannot form a document: one is bare text, the other has both b elements at the top level. The
  // last two fail while running, and the description must carry the stylesheet's own message or
  // the name of the unknown function.
  struct Case {
    const char* body;
    const char* reason;
  } cases[] = {
      {"<xsl:output method=\"text\"/><xsl:template match=\"/\">1;2</xsl:template>", "text outside"},
      {"<xsl:template match=\"/\"><xsl:copy-of select=\"a/b\"/></xsl:template>", "2 elements"},
      {"<xsl:template match=\"/\"><xsl:message terminate=\"yes\">Abbruch: kein Artikel</xsl:message></xsl:template>",
       "Abbruch: kein Artikel"},
      {"<xsl:template match=\"/\"><xsl:value-of select=\"no-such-function()\"/></xsl:template>", "no-such-function"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const QString reason = failureOf(source, stylesheet(QString::fromLatin1(c.body)));
    EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
  }
}

TEST(XmlTransform, HtmlOutputIsKeptAsXml) {
  const Document source = loadText(QStringLiteral("<a>x</a>"));
  const Document result = source.transform(stylesheet(QStringLiteral(
      "<xsl:output method=\"html\" doctype-system=\"about:legacy-compat\"/>"
      "<xsl:template match=\"/\"><html><body><br/><p><xsl:value-of select=\"a\"/></p></body></html></xsl:template>")));
  // The html method would write br without an end and put a DOCTYPE in front. The result keeps
  // neither trait, which also matters because a document with a DOCTYPE is refused on loading.
  EXPECT_EQ(result.xml(), QStringLiteral("<?xml version=\"1.0\"?>\n<html><body><br/><p>x</p></body></html>\n"));
}

TEST(XmlTransform, InvalidStylesheetsAndSources) {
  const Document source = loadText(QStringLiteral("<a/>"));
  // Every text here is well-formed XML, so loadText accepts it and the failure has to come from
  // transform: a root that is no stylesheet, a match pattern that does not parse, and an include
  // that cannot be found.
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"<root/>", "not valid"},
      {"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
       "<xsl:template match=\"[\"/></xsl:stylesheet>",
       "not valid"},
      {"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
       "<xsl:include href=\"/no/such/file.xsl\"/></xsl:stylesheet>",
       "not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString reason = failureOf(source, loadText(QString::fromLatin1(c.text)));
    EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
  }
  // An empty Document raises on either side, as stylesheet here and as source in the next line,
  // where the stylesheet itself is a valid one.
  EXPECT_THROW(source.transform(Document()), Error);
  EXPECT_THROW(Document().transform(stylesheet(QStringLiteral("<xsl:template match=\"/\"/>"))), Error);
}

TEST(XmlTransform, LocalDocumentsAndIncludesAreRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile lookup(dir.filePath(QStringLiteral("lookup.xml")));
  ASSERT_TRUE(lookup.open(QIODevice::WriteOnly));
  lookup.write("<map><entry key=\"PP\">PayPal</entry></map>");
  lookup.close();
  QFile include(dir.filePath(QStringLiteral("named.xsl")));
  ASSERT_TRUE(include.open(QIODevice::WriteOnly));
  // The relative name lookup.xml is resolved against the stylesheet that contains the call. It is
  // found because named.xsl lies in the same folder; the main stylesheet comes from text and has
  // no such folder.
  include.write("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                "<xsl:template name=\"wrap\"><w><xsl:value-of select=\"document('lookup.xml')/map/entry[@key='PP']\"/></w>"
                "</xsl:template></xsl:stylesheet>");
  // Both files are closed before the transformation, which reads them by path and would otherwise
  // miss bytes still buffered.
  include.close();

  // An href is a URI, so the path is turned into a file URL, with the characters a URL needs
  // escaped.
  const QString includeUrl = QUrl::fromLocalFile(include.fileName()).toString();
  const Document result = loadText(QStringLiteral("<a/>")).transform(stylesheet(
      QStringLiteral("<xsl:include href=\"%1\"/><xsl:template match=\"/\"><xsl:call-template name=\"wrap\"/></xsl:template>")
          .arg(includeUrl)));
  // The text arrives only if both the include and the document it looks up were read.
  EXPECT_EQ(result.documentElement().text(), QStringLiteral("PayPal"));
}

}  // namespace
}  // namespace zamo::xml
