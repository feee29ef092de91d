#include "platform/xml/document.h"
#include "platform/values/error.h"

#include "xml_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <iterator>

namespace zamo::xml {
namespace {

using test::readFile;

// "Müller „Söhne“ € ł": ł is in none of the single-byte encodings below.
const QString kName = QStringLiteral("M\u00FCller \u201ES\u00F6hne\u201C \u20AC \u0142");

Document nameDocument() {
  Document doc;
  Element root = doc.createElement(QStringLiteral("Customer"));
  Element name = doc.createElement(QStringLiteral("Name"));
  name.setText(kName);
  root.appendChild(name);
  doc.appendChild(root);
  return doc;
}

TEST(XmlSave, EachEncodingWritesItsBytesAndReadsBack) {
  struct Case {
    const char* encoding;
    QByteArray name;  // the bytes of kName in the file
  } cases[] = {
      {"UTF-8", kName.toUtf8()},
      {"ISO-8859-1", "M\xFCller &#8222;S\xF6hne&#8220; &#8364; &#322;"},
      {"iso-8859-15", "M\xFCller &#8222;S\xF6hne&#8220; \xA4 &#322;"},
      {"windows-1252", "M\xFCller \x84S\xF6hne\x93 \x80 &#322;"},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Document doc = nameDocument();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    const QString path = dir.filePath(QString::fromLatin1(c.encoding) + QStringLiteral(".xml"));
    doc.save(path, QString::fromLatin1(c.encoding));
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.startsWith(QByteArray("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>\n"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("<Name>" + c.name + "</Name>")) << bytes.toStdString();

    Document reread;
    ASSERT_TRUE(reread.loadBytes(bytes)) << reread.parseError().reason.toStdString();
    EXPECT_EQ(reread.documentElement().text(), kName);
  }
}

TEST(XmlSave, PlainSaveUsesTheDeclaredEncoding) {
  QTemporaryDir dir;
  Document doc = nameDocument();
  doc.save(dir.filePath(QStringLiteral("plain.xml")));
  EXPECT_TRUE(readFile(dir.filePath(QStringLiteral("plain.xml"))).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

  doc.setDeclaredEncoding(QStringLiteral("iso-8859-1"));
  doc.save(dir.filePath(QStringLiteral("declared.xml")));
  const QByteArray bytes = readFile(dir.filePath(QStringLiteral("declared.xml")));
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("M\xFCller")) << bytes.toStdString();

  // A loaded document keeps the encoding of its declaration.
  Document loaded;
  ASSERT_TRUE(loaded.loadBytes(test::readFixture(QStringLiteral("windows1252.xml"))));
  loaded.save(dir.filePath(QStringLiteral("loaded.xml")));
  EXPECT_EQ(readFile(dir.filePath(QStringLiteral("loaded.xml"))), loaded.toBytes(QStringLiteral("windows-1252")));
  EXPECT_TRUE(loaded.toBytes(QStringLiteral("windows-1252")).contains("\x84S\xF6hne\x93 5 \x80 \x81"));
}

TEST(XmlSave, FailuresRaiseAndLeaveNoFile) {
  QTemporaryDir dir;
  const Document doc = nameDocument();
  const QString path = dir.filePath(QStringLiteral("out.xml"));
  try {
    doc.save(path, QStringLiteral("no-such-encoding"));
    ADD_FAILURE() << "unknown encoding accepted";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), kXmlFailure);
    EXPECT_TRUE(error.description().contains(QLatin1String("no-such-encoding")));
  }
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_THROW(doc.save(dir.filePath(QStringLiteral("missing/out.xml")), QStringLiteral("UTF-8")), Error);

  // An empty document writes an empty file.
  Document().save(path);
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_TRUE(readFile(path).isEmpty());
}

// A CDATA section is literal text: a character reference inside it would reach the reader as the
// characters "&#8364;". Whatever the encoding, a CDATA text reads back as it was given, "]]>"
// included, and the tree is the same after saving as before.
TEST(XmlSave, CDataTextReadsBackInEveryEncoding) {
  const QString texts[] = {
      QStringLiteral("Preis 5 \u20AC \u201EDeluxe\u2026\u201C \u2013 <b>M\u00FCller & S\u00F6hne</b>"),
      QStringLiteral("\u20AC am Anfang und am Ende \u2013"),
      QStringLiteral("\u20AC\u2013\u0142"),
      QStringLiteral("a]]>b \u20AC]]>\u20AC ]]\u2013> x]]"),
      QStringLiteral("\U0001F600 und \u0142"),
  };
  Document doc;
  Element root = doc.createElement(QStringLiteral("Root"));
  for (const QString& text : texts) {
    Element element = doc.createElement(QStringLiteral("Text"));
    element.appendChild(doc.createCDataSection(text));
    root.appendChild(element);
  }
  doc.appendChild(root);
  const QString before = doc.xml();

  for (const char* encoding : {"UTF-8", "iso-8859-1", "ISO-8859-15", "windows-1252", "US-ASCII"}) {
    SCOPED_TRACE(encoding);
    const QByteArray bytes = doc.toBytes(QString::fromLatin1(encoding));
    // Every CDATA section of the file holds no character reference.
    qsizetype open = 0;
    while ((open = bytes.indexOf("<![CDATA[", open)) >= 0) {
      const qsizetype close = bytes.indexOf("]]>", open);
      ASSERT_GT(close, open) << bytes.toStdString();
      EXPECT_FALSE(bytes.mid(open, close - open).contains("&#")) << bytes.toStdString();
      open = close;
    }
    Document reread;
    ASSERT_TRUE(reread.loadBytes(bytes)) << reread.parseError().reason.toStdString() << "\n" << bytes.toStdString();
    const QList<Element> elements = reread.documentElement().childElements();
    ASSERT_EQ(elements.size(), static_cast<qsizetype>(std::size(texts)));
    for (qsizetype i = 0; i < elements.size(); ++i) {
      EXPECT_EQ(elements[i].text(), texts[i]) << bytes.toStdString();
    }
    EXPECT_EQ(doc.xml(), before);
  }
  // What a single-byte encoding can hold stays inside the section.
  EXPECT_TRUE(doc.toBytes(QStringLiteral("iso-8859-1")).contains("<![CDATA[ <b>M\xFCller & S\xF6hne</b>]]>"));
  EXPECT_TRUE(doc.toBytes(QStringLiteral("UTF-8")).contains(("<![CDATA[" + texts[0] + "]]>").toUtf8()));
}

// XML 1.0 cannot carry the C0 controls other than TAB, CR and LF, a lone surrogate or U+FFFE and
// U+FFFF, not even as character references. Wherever a text enters a document such a character
// becomes "?", so every document written parses again.
TEST(XmlSave, CharactersXmlCannotCarryAreWrittenAsQuestionMarks) {
  QString raw = QStringLiteral("R&D \u00E9");
  raw += QChar(0x0B);
  raw += QStringLiteral("a");
  raw += QChar(0x01);
  raw += QChar(0x1F);
  raw += QStringLiteral("\tb\nc");
  raw += QChar(0xD800);
  raw += QChar(0xFFFE);
  const QString written = QStringLiteral("R&D \u00E9?a??\tb\nc??");
  // A character outside the Basic Multilingual Plane is a pair of surrogates, and stays.
  const QString pair = QStringLiteral("\U0001F600");

  Document doc;
  Element root = doc.createElement(QStringLiteral("Root"));
  Element set = doc.createElement(QStringLiteral("Set"));
  set.setText(raw);
  set.setAttribute(QStringLiteral("value"), raw);
  Element node = doc.createElement(QStringLiteral("Node"));
  node.appendChild(doc.createTextNode(raw));
  Element cdata = doc.createElement(QStringLiteral("CData"));
  cdata.appendChild(doc.createCDataSection(raw));
  Element kept = doc.createElement(QStringLiteral("Pair"));
  kept.setText(pair);
  for (const Element& child : {set, node, cdata, kept}) root.appendChild(child);
  doc.appendChild(root);

  for (const char* encoding : {"UTF-8", "ISO-8859-1", "windows-1252"}) {
    SCOPED_TRACE(encoding);
    const QByteArray bytes = doc.toBytes(QString::fromLatin1(encoding));
    Document reread;
    ASSERT_TRUE(reread.loadBytes(bytes)) << reread.parseError().reason.toStdString() << "\n" << bytes.toStdString();
    const Element again = reread.documentElement();
    EXPECT_EQ(again.firstChildElement(QStringLiteral("Set")).attribute(QStringLiteral("value")), written);
    for (const char* name : {"Set", "Node", "CData"}) {
      EXPECT_EQ(again.firstChildElement(QString::fromLatin1(name)).text(), written) << name;
    }
    EXPECT_EQ(again.firstChildElement(QStringLiteral("Pair")).text(), pair);
  }
  Document fromText;
  EXPECT_TRUE(fromText.loadText(doc.xml())) << fromText.parseError().reason.toStdString();
}

}  // namespace
}  // namespace zamo::xml
