/*
 * Checks searching, building, changing and copying an XML tree through Document, Element and Node
 * handles. A Document creates the nodes and keeps them alive, in the tree or out of it, and a node
 * can be appended only within its own document; copyOf carries an element into a new one. Handles
 * refer to nodes rather than holding their content, so changes made through one show through
 * another. Refused operations raise an Error and leave the tree as it was.
 */
#include "platform/xml/document.h"
#include "platform/values/error.h"

#include "xml_test_support.h"

#include <gtest/gtest.h>

#include <utility>

namespace zamo::xml {
namespace {

using test::loadFixture;
using test::loadText;

// Gathers the texts in list order, so one comparison checks the content, the number and the order
// of the elements found.
QStringList textsOf(const QList<Element>& elements) {
  QStringList texts;
  for (const Element& element : elements) texts.append(element.text());
  return texts;
}

TEST(XmlNodes, LookupByNameAnywhereAndAmongChildren) {
  const Document doc = loadFixture(QStringLiteral("orders.xml"));
  EXPECT_EQ(textsOf(doc.elementsByTagName(QStringLiteral("TransactionID"))),
            (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
  // The dot is an ordinary character of the name, and the name has to match in full: Version1.0
  // finds nothing.
  EXPECT_EQ(doc.elementsByTagName(QStringLiteral("Version1.1")).size(), 1);
  EXPECT_TRUE(doc.elementsByTagName(QStringLiteral("Version1.0")).isEmpty());
  EXPECT_EQ(doc.elementsByTagName(QStringLiteral("OLOrders")).size(), 1);  // the root counts
  // The star matches elements of whatever name; comments and text are not counted.
  EXPECT_EQ(doc.elementsByTagName(QStringLiteral("*")).size(), 23);

  // Names as written: the prefix is part of the name, not of the local name.
  const QList<Element> prefixed = doc.elementsByTagName(QStringLiteral("sh:PaymentMethod"));
  // Must stop the test on failure, since prefixed[0] on an empty list would be out of bounds.
  ASSERT_EQ(prefixed.size(), 1);
  EXPECT_EQ(prefixed[0].localName(), QStringLiteral("PaymentMethod"));
  EXPECT_EQ(textsOf(doc.elementsByTagName(QStringLiteral("PaymentMethod"))), QStringList{QStringLiteral("PayPal")});

  const Element second = doc.elementsByTagName(QStringLiteral("OLWebOrder")).value(1);
  EXPECT_EQ(second.elementsByTagName(QStringLiteral("TransactionID")).size(), 1);  // only below itself
  EXPECT_EQ(second.firstChildElement(QStringLiteral("TransactionHeader")).text(), QStringLiteral("1002"));
  EXPECT_TRUE(second.firstChildElement(QStringLiteral("TransactionID")).isNull());  // not a child
  EXPECT_EQ(second.parent(), Node(doc.documentElement()));
  // The root has no parent handle, even though it sits in a document, so a walk upwards ends here.
  EXPECT_TRUE(doc.documentElement().parent().isNull());
}

TEST(XmlNodes, ChildListsAndTheTextOfMixedContent) {
  const Document doc = loadFixture(QStringLiteral("orders.xml"));
  const Element root = doc.documentElement();
  QStringList names;
  for (const Node& child : root.childNodes()) names.append(child.name());
  EXPECT_EQ(names, (QStringList{QStringLiteral("Version1.1"), QStringLiteral("#comment"),
                                QStringLiteral("OLWebOrder"), QStringLiteral("OLWebOrder")}));
  // childElements leaves out the comment that childNodes lists, hence three here against four
  // names above.
  EXPECT_EQ(root.childElements().size(), 3);
  EXPECT_EQ(root.firstChild().nextSibling().value(), QStringLiteral(" first order "));

  const Element price = doc.elementsByTagName(QStringLiteral("Price")).value(0);
  EXPECT_EQ(price.text(), QStringLiteral("12EUR"));        // all descendants joined
  EXPECT_EQ(price.firstChild().text(), QStringLiteral("12"));  // the first node alone
  EXPECT_FALSE(doc.elementsByTagName(QStringLiteral("Version1.1")).value(0).hasChildNodes());
  EXPECT_EQ(doc.elementsByTagName(QStringLiteral("Version1.1")).value(0).text(), QString());
}

TEST(XmlNodes, CopyingAnElementIntoANewDocument) {
  Document copy;
  {
    const Document doc = loadFixture(QStringLiteral("orders.xml"));
    // The second order becomes the root of the new document; its siblings and ancestors stay
    // behind.
    copy = Document::copyOf(doc.elementsByTagName(QStringLiteral("OLWebOrder")).value(1));
  }  // the source document is gone; the copy owns its nodes
  EXPECT_EQ(copy.documentElement().name(), QStringLiteral("OLWebOrder"));
  EXPECT_EQ(copy.elementsByTagName(QStringLiteral("sh:PaymentMethod")).value(0).text(), QStringLiteral("Invoice"));

  // The copy declares the prefix it inherited, so its text parses on its own, as the text of
  // the element does.
  Document reparsed = loadText(copy.xml());
  // An undeclared prefix makes a load fail, so reading the copy back proves that its text carries
  // the declaration.
  EXPECT_EQ(reparsed.elementsByTagName(QStringLiteral("TransactionID")).value(0).text(), QStringLiteral("1002"));
  // Kept in a variable because elements refer into their document, which has to live until xml()
  // has run.
  const Document original = loadFixture(QStringLiteral("orders.xml"));
  const QString elementXml = original.elementsByTagName(QStringLiteral("OrderHeader")).value(1).xml();
  EXPECT_TRUE(reparsed.loadText(elementXml)) << elementXml.toStdString();
}

TEST(XmlNodes, BuildingADocumentAsTheExportsDo) {
  Document doc;
  // The encoding is only remembered: the declaration expected below does not mention it.
  doc.setDeclaredEncoding(QStringLiteral("iso-8859-1"));
  Element root = doc.createElement(QStringLiteral("OLOrderStatus"));
  // Children go into the root before the root joins the document.
  for (int i = 1; i <= 2; ++i) {
    Element node = doc.createElement(QStringLiteral("NODE_Document"));
    node.setAttribute(QStringLiteral("BelIDNo"), QString::number(i));
    Element text = doc.createElement(QStringLiteral("DATA_Text"));
    // Text is passed in plain and escaped when written: for i = 1 the node holds A&B <1> and the
    // output has A&amp;B &lt;1&gt;.
    text.setText(QStringLiteral("A&B <%1>").arg(i));
    node.appendChild(text);
    Element cdata = doc.createElement(QStringLiteral("DATA_Memo"));
    // The sequence ]]> would end a CDATA section early, so the output splits it after ]] into two
    // sections, and text() joins them again after reading.
    cdata.appendChild(doc.createCDataSection(QStringLiteral("x ]]> y & z")));
    node.appendChild(cdata);
    // Appending `text` itself a second time would move it behind the memo and leave one copy; the
    // clone is a node of its own.
    node.appendChild(text.clone());  // an identical copy
    root.appendChild(node);
  }
  doc.createElement(QStringLiteral("NeverAppended"));  // freed with the document
  // Set after the children went in, yet written in the start tag. The quote is escaped because the
  // value is written between double quotes.
  root.setAttribute(QStringLiteral("BelIDTotal"), QStringLiteral("2 & \"more\""));
  doc.appendChild(root);

  EXPECT_EQ(doc.documentElement(), root);
  const QString xml = doc.xml();
  EXPECT_TRUE(xml.startsWith(QLatin1String(
      "<?xml version=\"1.0\"?>\n<OLOrderStatus BelIDTotal=\"2 &amp; &quot;more&quot;\">"
      "<NODE_Document BelIDNo=\"1\"><DATA_Text>A&amp;B &lt;1&gt;</DATA_Text>"
      "<DATA_Memo><![CDATA[x ]]]]><![CDATA[> y & z]]></DATA_Memo><DATA_Text>A&amp;B &lt;1&gt;</DATA_Text></NODE_Document>")))
      << xml.toStdString();

  // What was written reads back as it was built.
  const Document reread = loadText(xml);
  const QList<Element> texts = reread.elementsByTagName(QStringLiteral("DATA_Text"));
  // Two texts per node, the original and its clone, in document order.
  EXPECT_EQ(textsOf(texts), (QStringList{QStringLiteral("A&B <1>"), QStringLiteral("A&B <1>"),
                                         QStringLiteral("A&B <2>"), QStringLiteral("A&B <2>")}));
  EXPECT_EQ(reread.elementsByTagName(QStringLiteral("DATA_Memo")).value(1).text(), QStringLiteral("x ]]> y & z"));
  EXPECT_EQ(reread.documentElement().attribute(QStringLiteral("BelIDTotal")), QStringLiteral("2 & \"more\""));
  EXPECT_EQ(reread.documentElement().childElements().value(1).attribute(QStringLiteral("BelIDNo")),
            QStringLiteral("2"));
  EXPECT_FALSE(reread.documentElement().hasAttribute(QStringLiteral("VorIDTotal")));
}

// One check guards element and attribute names, so a bad name is refused when it is given and not
// first noticed when the output is read back.
TEST(XmlNodes, InvalidNamesAreRefused) {
  Document doc;
  Element element = doc.createElement(QStringLiteral("DATA_Order_No"));
  // A single prefix is allowed and localName drops it; a second colon, as in a:b:c, is not.
  EXPECT_EQ(doc.createElement(QStringLiteral("sh:Pos")).localName(), QStringLiteral("Pos"));
  // The blank, dollar sign and apostrophe are barred anywhere in an XML name, the digit and hyphen
  // only at its start.
  for (const char* name : {"Order No", "1abc", "", "a:b:c", "DATA_Preis$KHKArtikel", "Art'Nr", "-x"}) {
    SCOPED_TRACE(name);
    try {
      doc.createElement(QString::fromLatin1(name));
      ADD_FAILURE() << "element name accepted";
    } catch (const Error& error) {
      EXPECT_EQ(error.number(), kXmlFailure);
      // The message has to quote the refused name. For the empty name this holds by itself, as any
      // text contains the empty string.
      EXPECT_TRUE(error.description().contains(QLatin1String(name))) << error.description().toStdString();
    }
    EXPECT_THROW(element.setAttribute(QString::fromLatin1(name), QStringLiteral("v")), Error);
  }
}

TEST(XmlNodes, AppendingMovesTheNodeAndRefusesWhatCannotBe) {
  Document doc = loadText(QStringLiteral("<a><b><c/></b><d/></a>"));
  Element a = doc.documentElement();
  Element b = a.firstChildElement(QStringLiteral("b"));
  Element c = b.firstChildElement(QStringLiteral("c"));
  Element d = a.firstChildElement(QStringLiteral("d"));

  // `c` leaves <b> by this call alone, with no separate removal, and the handle goes on referring
  // to the same node in its new place.
  d.appendChild(c);  // a move, not a copy
  EXPECT_EQ(a.xml(), QStringLiteral("<a><b/><d><c/></d></a>"));
  EXPECT_EQ(c.parent(), Node(d));

  Document other;
  Element foreign = other.createElement(QStringLiteral("x"));
  EXPECT_THROW(a.appendChild(foreign), Error);
  // After the move `a` holds `d` and `d` holds `c`, so this would close the tree into a ring.
  EXPECT_THROW(c.appendChild(a), Error);  // an ancestor
  EXPECT_THROW(c.appendChild(c), Error);
  EXPECT_THROW(a.appendChild(Node()), Error);
  EXPECT_THROW(Element().appendChild(c), Error);
  // The document already has its root, and it takes neither a second one nor text beside it.
  EXPECT_THROW(doc.appendChild(doc.createElement(QStringLiteral("second"))), Error);
  EXPECT_THROW(doc.appendChild(doc.createTextNode(QStringLiteral("t"))), Error);
  // Same text as right after the move: the refused calls changed nothing.
  EXPECT_EQ(a.xml(), QStringLiteral("<a><b/><d><c/></d></a>"));
}

TEST(XmlNodes, TextNodesStayApartAndReplacedChildrenStayValid) {
  Document doc;
  Element root = doc.createElement(QStringLiteral("r"));
  doc.appendChild(root);
  const Node first = doc.createTextNode(QStringLiteral("one "));
  const Node second = doc.createTextNode(QStringLiteral("two"));
  root.appendChild(first);
  root.appendChild(second);
  // If neighbouring texts were merged there would be one child, and `second` would no longer have
  // a node of its own.
  ASSERT_EQ(root.childNodes().size(), 2);
  EXPECT_EQ(root.text(), QStringLiteral("one two"));

  // setText replaces whatever children there are with one text node; a null string, further down,
  // leaves none.
  root.setText(QStringLiteral("three"));
  EXPECT_EQ(root.childNodes().size(), 1);
  EXPECT_EQ(root.text(), QStringLiteral("three"));
  EXPECT_EQ(first.value(), QStringLiteral("one "));  // out of the tree, still readable
  EXPECT_TRUE(first.parent().isNull());

  root.setText(QString());
  EXPECT_FALSE(root.hasChildNodes());
  // Possible because the document still keeps the node that setText took out of the tree.
  root.appendChild(second);  // a replaced node may come back
  EXPECT_EQ(root.xml(), QStringLiteral("<r>two</r>"));
}

// Moving a Document hands over its nodes, and handles obtained before the move have to follow them
// to the new owner.
TEST(XmlNodes, HandlesSurviveAMoveOfTheirDocument) {
  Document doc;
  Element root = doc.createElement(QStringLiteral("r"));
  doc.appendChild(root);
  Document moved = std::move(doc);
  Element child = moved.createElement(QStringLiteral("c"));
  // `root` came from `doc` and `child` from `moved`; were they not counted as one document, this
  // append would be refused as foreign.
  root.appendChild(child);
  root.setText(QStringLiteral("x"));  // detaches `child` into the moved document's care
  Element copy = root.clone();
  EXPECT_EQ(copy.xml(), QStringLiteral("<r>x</r>"));
  // The clone stands outside the tree, so the document still shows a single <r>.
  EXPECT_EQ(moved.xml(), QStringLiteral("<?xml version=\"1.0\"?>\n<r>x</r>\n"));
  EXPECT_TRUE(doc.isEmpty());  // NOLINT(bugprone-use-after-move): a moved-from document is empty
}

}  // namespace
}  // namespace zamo::xml
