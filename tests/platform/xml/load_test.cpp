/*
 * Checks loading XML from bytes and from text, and what the Document holds afterwards. Bytes are
 * decoded by their byte order mark or declaration, while text is already decoded and its
 * declaration is merely remembered. Both routes lead either to a tree or to an empty document with
 * a parse error giving reason, line and column. One Document may be loaded repeatedly, and the
 * tests check that neither content nor error of an earlier load remains.
 */
#include "platform/xml/document.h"

#include "xml_test_support.h"

#include <gtest/gtest.h>

namespace zamo::xml {
namespace {

using test::loadFixture;
using test::loadText;
using test::readFixture;

// The street is the same in the three fixtures although its ß is stored as different bytes, so a
// wrong decoder shows up there even where the names differ on purpose.
TEST(XmlLoad, BytesAreDecodedAsTheByteOrderMarkOrTheDeclarationSays) {
  struct Case {
    const char* fixture;
    QString name;
    QString declared;
  } cases[] = {
      {"latin1.xml", QStringLiteral("Müller"), QStringLiteral("ISO-8859-1")},
      {"utf8_bom.xml", QStringLiteral("Müller €"), QString()},
      // 0x81 is undefined in the code page and still loads (as U+0081).
      {"windows1252.xml", QStringLiteral("Müller \u201ESöhne\u201C 5 € \u0081"), QStringLiteral("windows-1252")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const Document doc = loadFixture(QString::fromLatin1(c.fixture));
    const Element root = doc.documentElement();
    EXPECT_EQ(root.firstChildElement(QStringLiteral("Name")).text(), c.name);
    EXPECT_EQ(root.firstChildElement(QStringLiteral("Street")).text(), QStringLiteral("Hauptstraße 5"));
    EXPECT_EQ(doc.declaredEncoding(), c.declared);
  }
}

// ISO-8859-1 has no euro sign and the second text is not stored as the UTF-16 bytes it claims, so
// obeying either declaration would spoil the content.
TEST(XmlLoad, TextIgnoresTheDeclaredEncodingButRemembersIt) {
  struct Case {
    QString text;
    QString declared;
  } cases[] = {
      {QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>€ ü</a>"), QStringLiteral("ISO-8859-1")},
      {QStringLiteral("<?xml version='1.0' encoding='UTF-16'?>\n<a>€ ü</a>"), QStringLiteral("UTF-16")},
      {QStringLiteral("\uFEFF<a>€ ü</a>"), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const Document doc = loadText(c.text);
    EXPECT_EQ(doc.documentElement().text(), QStringLiteral("€ ü"));
    EXPECT_EQ(doc.declaredEncoding(), c.declared);
  }
}

TEST(XmlLoad, Latin1BytesWithoutDeclarationAreNoUtf8) {
  Document doc;
  EXPECT_FALSE(doc.loadBytes(QByteArray("<a>\nM\xFCller</a>")));
  EXPECT_TRUE(doc.parseError().reason.contains(QLatin1String("UTF-8")))
      << doc.parseError().reason.toStdString();
  EXPECT_EQ(doc.parseError().line, 2);
}

TEST(XmlLoad, WhitespaceOnlyTextIsDroppedAndOtherTextKept) {
  const Document doc = loadFixture(QStringLiteral("orders.xml"));
  // QList::value gives a default-constructed Element when the index is out of range, so a missing
  // order fails the checks below instead of reading past the list.
  const Element order = doc.elementsByTagName(QStringLiteral("OLWebOrder")).value(0);
  const Element positions = order.firstChildElement(QStringLiteral("OrderPositions"));
  for (const Node& child : positions.childNodes()) EXPECT_EQ(child.type(), NodeType::Element);
  // The loop above would also pass on an empty list, so the count has to be checked as well.
  ASSERT_EQ(positions.childNodes().size(), 2);

  const Element customer = order.firstChildElement(QStringLiteral("OrderHeader"))
                               .firstChildElement(QStringLiteral("Customer"));
  EXPECT_EQ(customer.childNodes().size(), 2);
  // Only the ends are trimmed; the three blanks inside the name stay.
  EXPECT_EQ(customer.firstChildElement(QStringLiteral("Name1")).text(), QStringLiteral("Anna   Schmidt"));
  // The CDATA section is a node of its own.
  const Node note = customer.firstChildElement(QStringLiteral("Note")).firstChild();
  EXPECT_EQ(note.type(), NodeType::CData);
  EXPECT_EQ(note.value(), QStringLiteral("A & B <c>"));

  // Text is trimmed; the node keeps its blanks.
  const Element id = order.firstChildElement(QStringLiteral("TransactionHeader"))
                         .firstChildElement(QStringLiteral("TransactionID"));
  EXPECT_EQ(id.text(), QStringLiteral("1001"));
  EXPECT_EQ(id.firstChild().value(), QStringLiteral(" 1001 "));

  // xml:space="preserve" keeps a blank-only text.
  const Element comment = positions.childElements().value(1).firstChildElement(QStringLiteral("Comment"));
  EXPECT_TRUE(comment.hasChildNodes());
  EXPECT_EQ(comment.firstChild().value(), QStringLiteral("  "));
}

TEST(XmlLoad, SerialisationHasAPlainDeclarationAndNoAddedWhitespace) {
  const Document doc = loadText(QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- c -->\n<a x=\"1 &amp; 2\">\n  <b>M\u00FCller &lt;3</b>\n  <c/>\n</a>"));
  // The encoding is left out of the declaration, and the line breaks inside <a> are gone because
  // loading dropped them. The document's text ends with a newline; that of a single element, next,
  // has neither newline nor declaration.
  EXPECT_EQ(doc.xml(), QStringLiteral("<?xml version=\"1.0\"?>\n<!-- c -->\n<a x=\"1 &amp; 2\"><b>Müller &lt;3</b><c/></a>\n"));
  EXPECT_EQ(doc.documentElement().xml(), QStringLiteral("<a x=\"1 &amp; 2\"><b>Müller &lt;3</b><c/></a>"));
  // An empty document gives no text at all, not even a declaration.
  EXPECT_EQ(Document().xml(), QString());
}

TEST(XmlLoad, ParseErrorsGiveReasonLineAndColumn) {
  struct Case {
    QString text;
    const char* reason;
    int line;
  } cases[] = {
      {QStringLiteral("<a>\n<b>\n</a>"), "mismatch", 3},
      {QStringLiteral(""), "empty", 1},
      {QStringLiteral("plain text"), "Start tag expected", 1},
      {QStringLiteral("<a>\n\n&nbsp;</a>"), "nbsp", 3},
      {QStringLiteral("<a>\n<p:b/></a>"), "prefix", 2},
      {QStringLiteral("<a></a><b/>"), "Extra content", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    Document doc;
    EXPECT_FALSE(doc.loadText(c.text));
    EXPECT_TRUE(doc.parseError().reason.contains(QLatin1String(c.reason), Qt::CaseInsensitive))
        << doc.parseError().reason.toStdString();
    EXPECT_EQ(doc.parseError().line, c.line);
    // Only checks that a column was set; its exact value is left open.
    EXPECT_GT(doc.parseError().column, 0);
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_EQ(doc.xml(), QString());
  }
}

TEST(XmlLoad, ALoadReplacesTheContentAndAFailedOneLeavesItEmpty) {
  Document doc = loadText(QStringLiteral("<a><b/></a>"));
  ASSERT_TRUE(doc.loadText(QStringLiteral("<c/>")));
  EXPECT_EQ(doc.documentElement().name(), QStringLiteral("c"));
  EXPECT_TRUE(doc.parseError().reason.isEmpty());

  // The element <c/> of the load before must not survive the failed one.
  EXPECT_FALSE(doc.loadText(QStringLiteral("<broken>")));
  EXPECT_TRUE(doc.isEmpty());
  EXPECT_TRUE(doc.documentElement().isNull());

  // Loading bytes after a failure must clear the old reason too.
  ASSERT_TRUE(doc.loadBytes(readFixture(QStringLiteral("latin1.xml"))));
  EXPECT_TRUE(doc.parseError().reason.isEmpty());
}

}  // namespace
}  // namespace zamo::xml
