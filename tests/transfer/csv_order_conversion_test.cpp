/*
 * Runs gbCSV2XML over small CSV files and checks what it leaves behind: numbered XML files beside
 * the CSV, log lines, or nothing at all. Each test gets an "orders" folder of its own; convert()
 * writes the bytes there and starts the conversion, and xmlFiles(), rootOf(), linesOf() and
 * chunks() read the results back. The free functions cells(), line(), sub() and root() build the
 * expected XML text. Settings pass through the shared cfg, so a test sets them before it converts.
 * One test hands the output on to the order file reader, to show that both ends agree.
 */
#include "transfer/csv_order_conversion.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "foundation/file_utils.h"
#include "foundation/folder_files.h"
#include "platform/xml/document.h"
#include "transfer/order_fields.h"
#include "transfer/order_reader_fixture.h"

namespace zamo {
namespace {

using test::fixturePath;
using test::readBytes;
using test::writeBytes;

// Start of the log line of a failed conversion. The trailing blank matters, since the expected
// error number follows directly, as in "... konvertieren 91/Zeile 1: ".
const QString kFailure = QStringLiteral("FEHLER: CSV nach XML konvertieren ");

// One conversion: the settings of the grouping and the CSV bytes.
struct CsvInput {
  // Shown through SCOPED_TRACE, so a failure inside the loop names its case.
  const char* label;
  // 1 is ";" with a header line, 2 is ";" without one, 3 is TAB with a header and 4 is TAB
  // without. With another number, such as 7, the whole line is one cell.
  int mode;
  // Number of the grouping column as text, counted from 1. Empty or "0" leaves the grouping off.
  const char* keyColumn;
  // Numbers of the columns that go into DATA_LineSub, joined by ";", as in "3;4". Empty leaves the
  // grouping off even when a key column is set.
  const char* subColumns;
  // The raw bytes of the file. The literals hold Windows-1252 bytes such as \x80, so they must not
  // pass through a QString first.
  QByteArray csv;
};

// Keeps the CSV and its output in a subfolder, so a listing of that folder shows exactly what a
// conversion left, apart from files a test puts directly into dir.
class CsvOrderConversionTest : public test::OrderReaderTest {
 protected:
  // convert() writes straight into this folder and does not create it, so it has to exist before
  // the first test step.
  CsvOrderConversionTest() { QDir(dir.path()).mkdir(QStringLiteral("orders")); }

  QString orderFolder() const { return path(QStringLiteral("orders")); }
  QString csv(const QString& name) const { return orderFolder() + u'/' + name; }

  // Writes the CSV bytes into the order folder and converts them.
  bool convert(const QByteArray& bytes, int mode, const QString& name = QStringLiteral("orders.csv")) {
    // Writes over the CSV of an earlier call with the same name; XML files from that call stay,
    // and the caller has to remove them where they would disturb.
    writeBytes(csv(name), bytes);
    return gbCSV2XML(csv(name), mode);
  }

  // Sets both grouping settings on each call, even to empty, so no case inherits the grouping of
  // the one before.
  bool convert(const CsvInput& input) {
    cfg.CSV2XMLKeyColumn = QString::fromLatin1(input.keyColumn);
    cfg.CSV2XMLSubColumns = QString::fromLatin1(input.subColumns);
    return convert(input.csv, input.mode);
  }

  // The XML files of the order folder, by name.
  QStringList xmlFiles() const { return listFilesByMask(orderFolder(), QStringLiteral("*.xml")); }

  // The root element of an output file as compact XML text.
  QString rootOf(const QString& name) const {
    xml::Document document;
    // The marker can equal no expected text, because root() always starts with "<DATA_CSVDATA". An
    // unreadable file therefore fails the comparison and shows why.
    if (!document.loadBytes(readBytes(orderFolder() + u'/' + name))) return QStringLiteral("<unreadable>");
    return document.documentElement().xml();
  }

  // The caller supplies the document, so it outlives the elements returned from it. A file that
  // does not parse is reported as a failure, but the call still returns.
  QList<xml::Element> linesOf(const QString& name, xml::Document& holder) const {
    EXPECT_TRUE(holder.loadBytes(readBytes(orderFolder() + u'/' + name))) << name.toStdString();
    return holder.documentElement().childElements();
  }

  // The converted lines of `count` lines "1;a" ... "<count>;a" in mode 2: per file, the first
  // column of its first and last record.
  QList<QPair<QString, QString>> chunks(int count) {
    QByteArray bytes;
    // The first cell is the line number, so the values read back tell which source lines a file
    // holds.
    for (int i = 1; i <= count; ++i) bytes += QByteArray::number(i) + ";a\r\n";
    EXPECT_TRUE(convert(bytes, 2));
    QList<QPair<QString, QString>> result;
    for (const QString& file : xmlFiles()) {
      xml::Document document;
      const QList<xml::Element> lines = linesOf(file, document);
      // first() and last() need a non-empty list. The empty pair keeps the file's place in the
      // result, so the comparison fails instead of the test crashing.
      if (lines.isEmpty()) {
        result << qMakePair(QString(), QString());
        continue;
      }
      // The first and last number are enough to show a gap or an overlap at a file border.
      result << qMakePair(lines.first().firstChildElement(QStringLiteral("DATA_Column1")).text(),
                          lines.last().firstChildElement(QStringLiteral("DATA_Column1")).text());
    }
    return result;
  }
};

// Builds the cell elements in the given order: {"A", "1"}, {"B", ""} gives <A>1</A><B/>. Values go
// in unescaped, so a text with "&" or "<" cannot be expected through this helper.
QString cells(std::initializer_list<std::pair<const char*, const char*>> list) {
  QString out;
  for (const auto& [name, value] : list) {
    const QString n = QString::fromUtf8(name);
    // An empty cell is expected in the short form, because the comparison is on text and <B></B>
    // would not match <B/>.
    out += *value == '\0' ? u'<' + n + QStringLiteral("/>")
                          : u'<' + n + u'>' + QString::fromUtf8(value) + QStringLiteral("</") + n + u'>';
  }
  return out;
}

// One record; with grouping its content is the main cells followed by one sub() for each source
// line of the group.
QString line(const QString& content) { return QStringLiteral("<DATA_Line>") + content + QStringLiteral("</DATA_Line>"); }
QString sub(const QString& content) { return QStringLiteral("<DATA_LineSub>") + content + QStringLiteral("</DATA_LineSub>"); }
// Without records the root is expected in its short form too, as for a CSV of empty lines only.
QString root(const QString& content) {
  return content.isEmpty() ? QStringLiteral("<DATA_CSVDATA/>")
                           : QStringLiteral("<DATA_CSVDATA>") + content + QStringLiteral("</DATA_CSVDATA>");
}

TEST_F(CsvOrderConversionTest, ConvertsEveryModeAndGrouping) {
  // Deriving from CsvInput lets a case go straight to convert(). The first five values of each row
  // fill the base, the last one the expected root.
  struct Case : CsvInput {
    QString xml;
  } cases[] = {
      {"separator, no header; a line ending in a separator has an empty last cell", 2, "", "", "a;b;\r\n",
       root(line(cells({{"DATA_Column1", "a"}, {"DATA_Column2", "b"}, {"DATA_Column3", ""}})))},
      {"header names lose blanks and apostrophes", 1, "", "", "Order No;Art'Nr\r\n7;X-1\r\n",
       root(line(cells({{"Order_No", "7"}, {"ArtNr", "X-1"}})))},
      {"a data line may have fewer cells than the header", 1, "", "", "A;B;C\r\n1;2\r\n",
       root(line(cells({{"A", "1"}, {"B", "2"}})))},
      {"TAB with header", 3, "", "", "A\tB\r\nx;y\tz\r\n", root(line(cells({{"A", "x;y"}, {"B", "z"}})))},
      {"TAB without header", 4, "", "", "x\ty\r\n", root(line(cells({{"DATA_Column1", "x"}, {"DATA_Column2", "y"}})))},
      {"any other mode: the whole line is one cell", 7, "", "", "a;b\tc\r\n",
       root(line(cells({{"DATA_Column1", "a;b\tc"}})))},
      {"quotes are no quoting", 2, "", "", "\"x;y\";z\r\n",
       root(line(cells({{"DATA_Column1", "\"x"}, {"DATA_Column2", "y\""}, {"DATA_Column3", "z"}})))},
      {"empty lines make no record; LF and CR end lines too; no line end at the end", 2, "", "",
       "a\r\n\r\nb\nc\rd",
       root(line(cells({{"DATA_Column1", "a"}})) + line(cells({{"DATA_Column1", "b"}})) +
            line(cells({{"DATA_Column1", "c"}})) + line(cells({{"DATA_Column1", "d"}})))},
      {"only empty lines: one file with an empty root", 2, "", "", "\r\n\r\n", root(QString())},
      {"grouping needs sub columns", 2, "1", "", "K;a\r\n;b\r\n",
       root(line(cells({{"DATA_Column1", "K"}, {"DATA_Column2", "a"}})) +
            line(cells({{"DATA_Column1", ""}, {"DATA_Column2", "b"}})))},
      {"grouping needs a key column", 2, "0", "2", "K;a\r\n;b\r\n",
       root(line(cells({{"DATA_Column1", "K"}, {"DATA_Column2", "a"}})) +
            line(cells({{"DATA_Column1", ""}, {"DATA_Column2", "b"}})))},
      {"groups: equal or empty keys continue, main cells of the first line only", 2, "1", "3;4",
       "K1;x;a;1\r\n;y;b;2\r\nK1;z;c;3\r\nK2;w;d;4\r\n",
       root(line(cells({{"DATA_Column1", "K1"}, {"DATA_Column2", "x"}}) +
                 sub(cells({{"DATA_Column3", "a"}, {"DATA_Column4", "1"}})) +
                 sub(cells({{"DATA_Column3", "b"}, {"DATA_Column4", "2"}})) +
                 sub(cells({{"DATA_Column3", "c"}, {"DATA_Column4", "3"}}))) +
            line(cells({{"DATA_Column1", "K2"}, {"DATA_Column2", "w"}}) +
                 sub(cells({{"DATA_Column3", "d"}, {"DATA_Column4", "4"}}))))},
      {"only consecutive lines group; empty and EMPTY sub cells stay sub cells", 1, "2", "1;3",
       "Pos;Order;Text\r\n1;A;x\r\n2;B;\r\n3;A;EMPTY\r\n",
       root(line(cells({{"Order", "A"}}) + sub(cells({{"Pos", "1"}, {"Text", "x"}}))) +
            line(cells({{"Order", "B"}}) + sub(cells({{"Pos", "2"}, {"Text", ""}}))) +
            line(cells({{"Order", "A"}}) + sub(cells({{"Pos", "3"}, {"Text", "EMPTY"}}))))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The output of the case before must go: numbering continues after files still waiting, so the
    // next result would be orders_002.xml instead of orders_001.xml.
    QDir(orderFolder()).removeRecursively();
    QDir(dir.path()).mkdir(QStringLiteral("orders"));
    ASSERT_TRUE(convert(c));
    ASSERT_EQ(xmlFiles(), QStringList{QStringLiteral("orders_001.xml")});
    EXPECT_EQ(rootOf(QStringLiteral("orders_001.xml")), c.xml);
  }
  // Checked once after the loop: the log is not cleared between cases, so a message from any of
  // them fails here.
  EXPECT_TRUE(logMessages().isEmpty()) << logMessages().join(u'\n').toStdString();
}

TEST_F(CsvOrderConversionTest, FailuresLogOneErrorAndWriteNoFile) {
  struct Case : CsvInput {
    const char* line;  // the log line, up to its description
  } cases[] = {
      {"a first line that continues a group", 2, "1", "2", ";a\r\nK;b\r\n", "91/Zeile 1: "},
      {"a continuation line before any key, after a header", 1, "1", "2", "K;A\r\n;a\r\n", "91/Zeile 2: "},
      {"too few cells for the key column", 2, "3", "1", "K;a;b\r\nx;y\r\n", "9/Zeile 2: 2 Spalte(n), die Schlüsselspalte 3 fehlt"},
      {"more cells than the header names", 1, "", "", "A;B\r\n1;2;3\r\n", "9/Zeile 2: 3 Spalten, die Kopfzeile benennt nur 2"},
      {"a header name that is no element name", 1, "", "", "1st;B\r\nx;y\r\n", "-2147467259/"},
      {"an empty header name", 3, "", "", "A\t\r\nx\ty\r\n", "-2147467259/"},
      // The file is written in ISO-8859-1, where a name can hold neither a character reference nor
      // a letter outside it; a prefix would need a namespace the file does not declare.
      {"a header name outside ISO-8859-1", 1, "", "", "A;\x80\r\nx;y\r\n", "-2147467259/Invalid XML element name: '\u20AC'"},
      {"a header letter outside ISO-8859-1", 1, "", "", "A;\x8A\r\nx;y\r\n", "-2147467259/Invalid XML element name: '\u0160'"},
      {"a header name with a prefix", 1, "", "", "a:b;B\r\nx;y\r\n", "-2147467259/Invalid XML element name: 'a:b'"},
      {"a header line without data lines", 1, "", "", "A;B\r\n", "91/Die Datei enthält nach der Kopfzeile keine Datenzeile"},
      {"a sub column that is no number", 2, "1", "2;x", "K;a\r\n", "13/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The counter, the list and the log file add up over conversions. All three are reset so that
    // each case can expect exactly one entry.
    gnErrorCount = 0;
    listRows.clear();
    QFile::remove(gsLogFile);
    EXPECT_FALSE(convert(c));
    const QStringList lines = logMessages();
    ASSERT_EQ(lines.size(), 1);
    // Only the start is compared, since a system or parser description may follow, as after "13/".
    EXPECT_TRUE(lines[0].startsWith(kFailure + QString::fromUtf8(c.line))) << lines[0].toStdString();
    // The message shown in the list must be the same line as the one in the log file.
    EXPECT_EQ(listRows, lines);
    EXPECT_EQ(gnErrorCount, 1);
    EXPECT_TRUE(xmlFiles().isEmpty());
  }
  // Nothing but the CSV file is left: no hidden work files either.
  EXPECT_EQ(QDir(orderFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("orders.csv")});
}

TEST_F(CsvOrderConversionTest, MissingOrEmptyFileOrStopGiveFalseSilently) {
  // The file was never written, so this goes to gbCSV2XML directly; convert() would create it.
  EXPECT_FALSE(gbCSV2XML(csv(QStringLiteral("missing.csv")), 2));
  EXPECT_FALSE(convert(QByteArray(), 2));

  // The stop request arrives while the conversion lets pending events run, before it reads.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { gbStopRequested = true; }, Qt::QueuedConnection);
  EXPECT_FALSE(convert("a;b\r\n", 2));
  // Proves that the queued call ran inside the conversion, as nothing else here runs events, and
  // that the conversion leaves the request set for its caller.
  EXPECT_TRUE(gbStopRequested);

  EXPECT_TRUE(xmlFiles().isEmpty());
  EXPECT_TRUE(logMessages().isEmpty());
}

TEST_F(CsvOrderConversionTest, StartsANewFileBeforeEveryThousandthLine) {
  using Chunks = QList<QPair<QString, QString>>;
  EXPECT_EQ(chunks(999), (Chunks{{"1", "999"}}));
  // chunks() reads every XML file of the folder, so the files of the last run would be counted
  // again.
  for (const QString& file : xmlFiles()) QFile::remove(orderFolder() + u'/' + file);
  EXPECT_EQ(chunks(1000), (Chunks{{"1", "998"}, {"999", "1000"}}));
  for (const QString& file : xmlFiles()) QFile::remove(orderFolder() + u'/' + file);
  EXPECT_EQ(chunks(2500), (Chunks{{"1", "998"}, {"999", "1998"}, {"1999", "2500"}}));
  EXPECT_EQ(xmlFiles(), (QStringList{QStringLiteral("orders_001.xml"), QStringLiteral("orders_002.xml"),
                                     QStringLiteral("orders_003.xml")}));
}

TEST_F(CsvOrderConversionTest, AGroupAcrossLineThousandStaysWhole) {
  cfg.CSV2XMLKeyColumn = QStringLiteral("1");
  cfg.CSV2XMLSubColumns = QStringLiteral("2");
  QByteArray bytes;
  for (int i = 1; i <= 996; ++i) bytes += "K" + QByteArray::number(i) + ";" + QByteArray::number(i) + "\r\n";
  for (int i = 997; i <= 1003; ++i) bytes += (i == 997 ? "G;" : ";") + QByteArray::number(i) + "\r\n";
  // A new key ends the group and shows that the second file goes on with ordinary records.
  bytes += "L;1004\r\n";
  ASSERT_TRUE(convert(bytes, 2));
  ASSERT_EQ(xmlFiles(), (QStringList{QStringLiteral("orders_001.xml"), QStringLiteral("orders_002.xml")}));

  xml::Document first;
  const QList<xml::Element> firstLines = linesOf(QStringLiteral("orders_001.xml"), first);
  // The first file ends before the group, not at a fixed count: no part of G may be left in it.
  ASSERT_EQ(firstLines.size(), 996);
  EXPECT_EQ(firstLines.last().firstChildElement(QStringLiteral("DATA_Column1")).text(), QStringLiteral("K996"));

  xml::Document second;
  const QList<xml::Element> secondLines = linesOf(QStringLiteral("orders_002.xml"), second);
  ASSERT_EQ(secondLines.size(), 2);
  EXPECT_EQ(secondLines[0].firstChildElement(QStringLiteral("DATA_Column1")).text(), QStringLiteral("G"));
  const QList<xml::Element> subs = secondLines[0].elementsByTagName(QStringLiteral("DATA_LineSub"));
  ASSERT_EQ(subs.size(), 7);
  EXPECT_EQ(subs.first().text(), QStringLiteral("997"));
  EXPECT_EQ(subs.last().text(), QStringLiteral("1003"));
  EXPECT_EQ(secondLines[1].firstChildElement(QStringLiteral("DATA_Column1")).text(), QStringLiteral("L"));
}

TEST_F(CsvOrderConversionTest, ReadsUtf8AsTheFileAndXMLUTF8ConvertSay) {
  struct Case {
    const char* label;
    // Value of XMLUTF8Convert for the case. With a byte order mark the file is decoded as UTF-8
    // even when this is off.
    bool convertSetting;
    QByteArray csv;
    QString firstCell;
  } cases[] = {
      {"mark, setting off: the mark goes, the rest is decoded", false, "\xEF\xBB\xBFM\xC3\xBCller;\xE2\x82\xAC\r\n",
       QStringLiteral("Müller")},
      {"no mark, setting off: Windows-1252", false, "M\xC3\xBCller;x\r\n", QStringLiteral("MÃ¼ller")},
      {"no mark, setting on: decoded, nothing cut", true, "M\xC3\xBCller;x\r\n", QStringLiteral("Müller")},
      {"setting on, a Windows-1252 file keeps its letters", true, "M\xFCller \x80;x\r\n", QStringLiteral("Müller €")},
  };
  // The bytes C3 BC are "ü" in UTF-8 but "Ã¼" in Windows-1252, which tells the two readings apart.
  // A lone FC is not valid UTF-8, so that file keeps its Windows-1252 letters although the setting
  // is on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QDir(orderFolder()).removeRecursively();
    QDir(dir.path()).mkdir(QStringLiteral("orders"));
    cfg.XMLUTF8Convert = c.convertSetting;
    ASSERT_TRUE(convert(c.csv, 2));
    xml::Document document;
    const QList<xml::Element> lines = linesOf(QStringLiteral("orders_001.xml"), document);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].firstChildElement(QStringLiteral("DATA_Column1")).text(), c.firstCell);
  }
}

TEST_F(CsvOrderConversionTest, OrdersSurviveIntoTheOrderFileReader) {
  // Cells pass through ReplacePatterns.INI in the program's folder, not through ReplacePatternsFile.
  writeBytes(path(QStringLiteral("ReplacePatterns.INI")), "Tee=Tea\r\n");
  // If the conversion used this file, the City read below would be Berlin instead of Bonn.
  writeBytes(path(QStringLiteral("Other.INI")), "Bonn=Berlin\r\n");
  cfg.SellOrderImport.ReplacePatternsFile = path(QStringLiteral("Other.INI"));
  cfg.XMLUTF8Convert = false;
  cfg.CSV2XMLKeyColumn = QStringLiteral("1");
  // Columns 4 to 7 go into the sub lines, which come back below as the positions of an order; the
  // others stay with the order itself.
  cfg.CSV2XMLSubColumns = QStringLiteral("4;5;6;7");
  cfg.SellOrderImport.XSLFile = fixturePath(QStringLiteral("csv/csv_to_orders.xsl"));
  ASSERT_TRUE(convert(readBytes(fixturePath(QStringLiteral("csv/orders.csv"))), 1));

  const QString output = csv(QStringLiteral("orders_001.xml"));
  const QByteArray bytes = readBytes(output);
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>")) << bytes.left(60).toStdString();
  EXPECT_TRUE(bytes.contains("Gr\xFCner Tea")) << "Latin-1 letters are written as bytes";
  EXPECT_TRUE(bytes.contains("&#8364;")) << "the euro sign, outside Latin-1, as a character reference";

  // Cleared before the reader runs, so a wrong City could only come from the conversion.
  cfg.SellOrderImport.ReplacePatternsFile.clear();
  // The reader is moved step by step: XMLInit stands on the first order, XMLFirstPos and
  // XMLNextPos choose a position before gsXMLPosData is asked, and XMLNextOrder goes on to the
  // next order.
  ASSERT_TRUE(XMLInit(output, QStringLiteral("orders_001.xml")));
  EXPECT_EQ(gsXMLData(QStringLiteral("TransactionID"), false), QStringLiteral("5001"));
  EXPECT_EQ(gsXMLData(QStringLiteral("City"), false), QStringLiteral("Bonn"));
  ASSERT_TRUE(XMLFirstPos());
  EXPECT_EQ(gsXMLPosData(QStringLiteral("ArticleText1"), false, false), QStringLiteral("Grüner Tea"));
  ASSERT_TRUE(XMLNextPos());
  // The euro sign was written as a character reference and has to come back as one character.
  EXPECT_EQ(gsXMLPosData(QStringLiteral("ArticleText1"), false, false), QStringLiteral("Gutschein 10 €"));
  EXPECT_EQ(gsXMLPosData(QStringLiteral("Price"), false, false), QStringLiteral("10.00"));
  ASSERT_TRUE(XMLNextOrder());
  EXPECT_EQ(gsXMLData(QStringLiteral("Name1"), false), QStringLiteral("Jörg Weiß"));
  EXPECT_EQ(gsXMLData(QStringLiteral("City"), false), QStringLiteral("Köln"));
  // Two orders are all the file holds; a group split by mistake would give a third.
  EXPECT_FALSE(XMLNextOrder());
}

TEST_F(CsvOrderConversionTest, NumbersOnAfterFilesStillWaiting) {
  writeBytes(csv(QStringLiteral("orders_001.xml")), "waiting 1");
  // The highest waiting number counts, whatever the case of the name, so numbering goes on at 005
  // and does not fill the gap at 002.
  writeBytes(csv(QStringLiteral("ORDERS_004.XML")), "waiting 4");
  // Neither this name nor other_009.xml may influence the number: one has no digits, the other
  // belongs to a different CSV name.
  writeBytes(csv(QStringLiteral("orders_x.xml")), "not numbered");
  writeBytes(csv(QStringLiteral("other_009.xml")), "another file");
  QByteArray bytes;
  // 1000 lines are the fewest that give two files, so the number has to be raised within one run
  // as well.
  for (int i = 1; i <= 1000; ++i) bytes += QByteArray::number(i) + "\r\n";
  ASSERT_TRUE(convert(bytes, 2));
  EXPECT_EQ(readBytes(csv(QStringLiteral("orders_001.xml"))), QByteArray("waiting 1"));
  EXPECT_EQ(readBytes(csv(QStringLiteral("ORDERS_004.XML"))), QByteArray("waiting 4"));
  EXPECT_EQ(xmlFiles(), (QStringList{QStringLiteral("orders_001.xml"), QStringLiteral("ORDERS_004.XML"),
                                     QStringLiteral("orders_005.xml"), QStringLiteral("orders_006.xml"),
                                     QStringLiteral("orders_x.xml"), QStringLiteral("other_009.xml")}));
  // Work files are hidden and carry ".tmp" in their names; none may remain after a successful run
  // either.
  EXPECT_EQ(QDir(orderFolder()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tmp")), QStringList{});
}

// A cell may hold a character XML cannot carry: it is written as "?", so the file parses as written
// and keeps every other character ("&", "é") instead of needing the reader's clean-up.
TEST_F(CsvOrderConversionTest, ACellWithAControlCharacterGivesAFileThatParses) {
  // With the setting off, the byte E9 is read as Windows-1252 "é"; 0B is the control character
  // that XML 1.0 forbids.
  cfg.XMLUTF8Convert = false;
  ASSERT_TRUE(convert("R&D \xE9\x0B;x\r\n", 2));
  const QString output = csv(QStringLiteral("orders_001.xml"));
  xml::Document asRead;
  // Parses the text just as it was read from disk, so a file that needed repair first would fail
  // here.
  ASSERT_TRUE(asRead.loadText(gsReadTextFile(output))) << asRead.parseError().reason.toStdString();
  EXPECT_EQ(asRead.documentElement().firstChildElement(QStringLiteral("DATA_Line")).firstChildElement(
                QStringLiteral("DATA_Column1")).text(),
            QStringLiteral("R&D \u00E9?"));
  EXPECT_TRUE(logMessages().isEmpty()) << logMessages().join(u'\n').toStdString();
}

}  // namespace
}  // namespace zamo
