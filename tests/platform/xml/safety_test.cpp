/*
 * Hands the XML layer documents and stylesheets that try to reach files, folders or the network,
 * and checks that the attempt is refused or ignored. Refusal shows as a failed load with a parse
 * error, or as an Error thrown by transform. Network cases carry the address of a LoopbackListener
 * in their XML, and the listener is asked once after the loop has run. File cases aim at a
 * QTemporaryDir whose contents are examined afterwards.
 */
#include "platform/xml/document.h"
#include "platform/values/error.h"

#include "xml_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zamo::xml {
namespace {

using test::LoopbackListener;
using test::loadText;

TEST(XmlSafety, DocumentsWithADoctypeAreRefused) {
  LoopbackListener listener;
  const QString declaration = QStringLiteral("<?xml version=\"1.0\"?>\n");
  // The last case stays small on purpose-free terms: l2 is 8 times l1, which is 8 times "ha", so
  // 64 copies or 128 characters. No size limit would explain its refusal; the DOCTYPE has to.
  const QString cases[] = {
      QStringLiteral("<!DOCTYPE a>\n<a/>"),
      QStringLiteral("<!DOCTYPE a [<!ENTITY e \"expanded\">]>\n<a>&e;</a>"),
      QStringLiteral("<!DOCTYPE a SYSTEM \"%1\">\n<a/>").arg(listener.url(QStringLiteral("a.dtd"))),
      QStringLiteral("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n<a>&e;</a>"),
      QStringLiteral("<!DOCTYPE a [<!ENTITY e SYSTEM \"%1\">]>\n<a>&e;</a>").arg(listener.url(QStringLiteral("e"))),
      QStringLiteral("<!DOCTYPE a [<!ENTITY % p SYSTEM \"%1\"> %p;]>\n<a/>").arg(listener.url(QStringLiteral("p"))),
      QStringLiteral("<!DOCTYPE a [<!ENTITY l0 \"ha\"><!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">"
                     "<!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\">]>\n<a>&l2;</a>"),
  };
  for (const QString& body : cases) {
    SCOPED_TRACE(body.toStdString());
    // Both ways into a Document are tried, decoded text and raw bytes, since a rule kept by only
    // one of them would leave the other open.
    for (bool asBytes : {false, true}) {
      Document doc;
      const bool loaded = asBytes ? doc.loadBytes((declaration + body).toUtf8()) : doc.loadText(declaration + body);
      EXPECT_FALSE(loaded);
      EXPECT_TRUE(doc.parseError().reason.contains(QLatin1String("DOCTYPE"))) << doc.parseError().reason.toStdString();
      EXPECT_EQ(doc.parseError().line, 2);
      // A failed load must leave no partial tree behind.
      EXPECT_TRUE(doc.isEmpty());
    }
  }
  // One look covers all the cases and both kinds of load, because the listener never accepts and
  // an earlier connection would still be waiting.
  EXPECT_FALSE(listener.wasContacted());
}

TEST(XmlSafety, XIncludeIsNotProcessed) {
  const Document doc = loadText(QStringLiteral(
      "<a xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"/etc/passwd\" parse=\"text\"/></a>"));
  // The include element must still be there under its own name. value(0) gives a default Element
  // rather than an invalid access if the list is empty.
  EXPECT_EQ(doc.documentElement().childElements().value(0).name(), QStringLiteral("xi:include"));
  EXPECT_EQ(doc.documentElement().text(), QString());
}

TEST(XmlSafety, StylesheetsCannotWriteFilesOrCreateFolders) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Document source = loadText(QStringLiteral("<a>secret</a>"));
  // Each case is one way for a stylesheet to write a second output file: the xsl:document element,
  // or an extension element whose prefix the namespaces field has to declare.
  struct Case {
    const char* namespaces;
    const char* element;  // %1 is the target path
    QString target;
  } cases[] = {
      {"", "<xsl:document href=\"%1\"><x/></xsl:document>", dir.filePath(QStringLiteral("xsl.xml"))},
      {"", "<xsl:document href=\"%1\"><x/></xsl:document>", dir.filePath(QStringLiteral("new/folder.xml"))},
      {"xmlns:saxon=\"http://icl.com/saxon\" extension-element-prefixes=\"saxon\"",
       "<saxon:output href=\"%1\"><x/></saxon:output>", dir.filePath(QStringLiteral("saxon.xml"))},
      {"xmlns:xalan=\"org.apache.xalan.xslt.extensions.Redirect\" extension-element-prefixes=\"xalan\"",
       "<xalan:write file=\"%1\"><x/></xalan:write>", dir.filePath(QStringLiteral("xalan.xml"))},
      {"xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\"",
       "<exsl:document href=\"%1\"><x/></exsl:document>", dir.filePath(QStringLiteral("exsl.xml"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    // The element's own %1 receives the target path first; the finished element then goes in as %2
    // of the stylesheet, next to the namespace declarations as %1.
    const Document style = loadText(
        QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" %1>"
                       "<xsl:template match=\"/\"><r>%2</r></xsl:template></xsl:stylesheet>")
            .arg(QString::fromLatin1(c.namespaces), QString::fromLatin1(c.element).arg(c.target)));
    EXPECT_THROW(source.transform(style), Error);
    // The exception alone is not enough, since a file could have been written before it was
    // thrown.
    EXPECT_FALSE(QFile::exists(c.target));
  }
  // The target new/folder.xml needs a folder that does not exist. Creating it would already be a
  // side effect, even if the file itself never appeared.
  EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("new"))).exists());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST(XmlSafety, StylesheetsCannotUseTheNetwork) {
  LoopbackListener listener;
  const Document source = loadText(QStringLiteral("<a/>"));
  // Left without its end tag, which is appended where a case is loaded, so that a case can add
  // either a template or a top-level include or import.
  const QString head = QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">");
  const QString cases[] = {
      head + QStringLiteral("<xsl:template match=\"/\"><r><xsl:copy-of select=\"document('%1')\"/></r></xsl:template>")
                 .arg(listener.url(QStringLiteral("data.xml"))),
      head + QStringLiteral("<xsl:include href=\"%1\"/>").arg(listener.url(QStringLiteral("inc.xsl"))),
      head + QStringLiteral("<xsl:import href=\"%1\"/>").arg(listener.url(QStringLiteral("imp.xsl"))),
      head + QStringLiteral("<xsl:template match=\"/\"><r><xsl:document href=\"%1\"><x/></xsl:document></r></xsl:template>")
                 .arg(listener.url(QStringLiteral("put.xml"))),
  };
  for (const QString& text : cases) {
    SCOPED_TRACE(text.toStdString());
    // loadText reports text that does not parse, so a mistake in a case is not mistaken for the
    // refusal expected from transform.
    EXPECT_THROW(source.transform(loadText(text + QStringLiteral("</xsl:stylesheet>"))), Error);
  }
  EXPECT_FALSE(listener.wasContacted());

  // The reason names the refusal.
  try {
    // The loop above has already required this case, the document() call, to throw; here only the
    // wording is examined.
    source.transform(loadText(cases[0] + QStringLiteral("</xsl:stylesheet>")));
  } catch (const Error& error) {
    EXPECT_TRUE(error.description().contains(QLatin1String("network"))) << error.description().toStdString();
  }
}

TEST(XmlSafety, DocumentsLoadedByAStylesheetFollowTheSameRules) {
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("doctype.xml")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<!DOCTYPE m [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><m>&e;</m>");
  // Closing flushes the buffered bytes, so the transformation finds the complete file when it
  // opens it by path.
  file.close();
  const Document style = loadText(QStringLiteral(
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:template match=\"/\"><r><xsl:value-of select=\"document('%1')\"/></r></xsl:template></xsl:stylesheet>")
                                      .arg(file.fileName()));
  try {
    loadText(QStringLiteral("<a/>")).transform(style);
    // Without this line a transformation that raised nothing would pass the test.
    ADD_FAILURE() << "the document with a DOCTYPE was read";
  } catch (const Error& error) {
    EXPECT_TRUE(error.description().contains(QLatin1String("DOCTYPE"))) << error.description().toStdString();
  }
}

}  // namespace
}  // namespace zamo::xml
