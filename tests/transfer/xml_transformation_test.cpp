/*
 * Runs XMLTransformation on small documents and stylesheets written to files, and checks three
 * things together: the returned bool, the log lines, and which document the target pointer holds
 * afterwards. That pointer matters because documents are shared: without a stylesheet the target
 * is rebound to the source, while a successful transformation writes into the document the target
 * already holds.
 */
#include "transfer/xml_transformation.h"

#include <gtest/gtest.h>

#include "foundation/file_utils.h"
#include "platform/xml/document.h"
#include "transfer/order_reader_fixture.h"

namespace zamo {
namespace {

using test::OrderReaderTest;

// A text that does not parse is reported as a failure here, but the document is still returned and
// the test goes on.
DocumentPtr parsed(const QString& text) {
  auto document = std::make_shared<xml::Document>();
  EXPECT_TRUE(document->loadText(text)) << text.toStdString();
  return document;
}

class XmlTransformationTest : public OrderReaderTest {
 protected:
  // Wraps body in the stylesheet element, which binds the xsl prefix, so callers pass only
  // templates and output settings. Returns the file's path for XMLTransformation.
  QString stylesheet(const QString& name, const QString& body) {
    const QString file = path(name);
    AppendLineToFile(file,
                     QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">") +
                         body + QStringLiteral("</xsl:stylesheet>"),
                     false);
    return file;
  }
};

TEST_F(XmlTransformationTest, WithoutStylesheetTheTargetIsTheSourceItself) {
  const DocumentPtr source = parsed(QStringLiteral("<a>1</a>"));
  DocumentPtr target = std::make_shared<xml::Document>();
  EXPECT_TRUE(XMLTransformation(source, target, QString()));
  EXPECT_EQ(target.get(), source.get());

  // An empty source makes the call return false, yet the target is rebound to it all the same and
  // no line is logged.
  DocumentPtr empty = std::make_shared<xml::Document>();
  EXPECT_FALSE(XMLTransformation(empty, target, QString()));
  EXPECT_EQ(target.get(), empty.get());
  EXPECT_TRUE(logMessages().isEmpty());
}

TEST_F(XmlTransformationTest, FillsTheTargetEveryHolderSees) {
  const DocumentPtr source = parsed(QStringLiteral("<a><b>x</b><b>y</b></a>"));
  DocumentPtr target = std::make_shared<xml::Document>();
  // A second owner of the same document shows whether the result is written in place: were the
  // target pointer replaced instead, this one would still see the empty document.
  const DocumentPtr otherHolder = target;
  const QString xsl = stylesheet(QStringLiteral("count.xsl"), QStringLiteral(
      "<xsl:template match=\"/\"><n count=\"{count(a/b)}\"><xsl:value-of select=\"a/b[2]\"/></n></xsl:template>"));

  EXPECT_TRUE(XMLTransformation(source, target, xsl));
  EXPECT_EQ(target.get(), otherHolder.get());
  // The source has two b elements, so count(a/b) gives "2" and a/b[2] selects the second one, "y".
  EXPECT_EQ(otherHolder->documentElement().attribute(QStringLiteral("count")), QStringLiteral("2"));
  EXPECT_EQ(otherHolder->documentElement().text(), QStringLiteral("y"));
  EXPECT_EQ(source->documentElement().name(), QStringLiteral("a"));

  // A null target has no document to fill, so the call must put a new one into the pointer.
  DocumentPtr nullTarget;
  EXPECT_TRUE(XMLTransformation(source, nullTarget, xsl));
  ASSERT_TRUE(nullTarget);
  EXPECT_EQ(nullTarget->documentElement().name(), QStringLiteral("n"));
  EXPECT_TRUE(logMessages().isEmpty());
}

TEST_F(XmlTransformationTest, FailuresAreLoggedAndLeaveTheTargetAlone) {
  const DocumentPtr source = parsed(QStringLiteral("<a/>"));
  struct Case {
    const char* label;
    QString xslFile;
    bool expectedResult;
    QStringList lines;
  };
  const QString missing = path(QStringLiteral("missing.xsl"));
  const QString notXml = path(QStringLiteral("not-xml.xsl"));
  AppendLineToFile(notXml, QStringLiteral("<xsl:stylesheet>"), false);
  const QString noStylesheet = path(QStringLiteral("plain.xsl"));
  AppendLineToFile(noStylesheet, QStringLiteral("<x/>"), false);
  // A file that cannot be loaded is named in its log line. plain.xsl is well-formed and so gets
  // past loading; it fails in the transformation, whose line names no file.
  const Case cases[] = {
      {"missing file", missing, false, {QStringLiteral("FEHLER: XSL-Datei fehlerhaft, Datei: ") + missing}},
      {"not XML", notXml, false, {QStringLiteral("FEHLER: XSL-Datei fehlerhaft, Datei: ") + notXml}},
      {"no stylesheet", noStylesheet, false, {QStringLiteral("FEHLER: XML-Transformation fehlgeschlagen")}},
      {"terminated", stylesheet(QStringLiteral("terminate.xsl"), QStringLiteral(
           "<xsl:template match=\"/\"><xsl:message terminate=\"yes\">stop</xsl:message></xsl:template>")),
       false, {QStringLiteral("FEHLER: XML-Transformation fehlgeschlagen")}},
      {"text output", stylesheet(QStringLiteral("text.xsl"), QStringLiteral(
           "<xsl:output method=\"text\"/><xsl:template match=\"/\">plain</xsl:template>")),
       false, {QStringLiteral("FEHLER: XML-Transformation fehlgeschlagen")}},
      // A stylesheet that produces nothing fails without a line of its own.
      {"empty result", stylesheet(QStringLiteral("nothing.xsl"), QStringLiteral("<xsl:template match=\"/\"/>")), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The log grows over all cases, so only the lines added after this point belong to the current
    // one.
    const int before = logMessages().size();
    DocumentPtr target = parsed(QStringLiteral("<old/>"));
    const DocumentPtr kept = target;
    EXPECT_EQ(XMLTransformation(source, target, c.xslFile), c.expectedResult);
    EXPECT_EQ(logMessages().mid(before), c.lines);
    EXPECT_EQ(target.get(), kept.get());
    // No expected line marks the empty result: the target is still the same object, but its old
    // content is gone. After the logged failures the root "old" must still be there.
    if (c.lines.isEmpty()) {
      EXPECT_TRUE(target->isEmpty());
    } else {
      EXPECT_EQ(target->documentElement().name(), QStringLiteral("old"));
    }
  }
}

}  // namespace
}  // namespace zamo
