/*
 * Checks how an order XML file is loaded, repaired, transformed and walked, by running XMLInit on
 * fixture files or generated text and comparing fields, log lines, traces and diagnostic copies
 * with expected values. The reader works on shared globals: a test sets cfg first, then loads, and
 * later reads go through oXMLOrders and the reader's current order and position. XMLInit already
 * stands on the first order, so XMLNextOrder moves to the second, while positions need XMLFirstPos
 * before they can be read. Log and trace files grow during a test, so tests that load several
 * files compare only the lines added since a remembered count.
 */
#include "transfer/order_file_reader.h"

#include <gtest/gtest.h>

#include <QFile>

#include "foundation/file_utils.h"
#include "foundation/log.h"
#include "platform/xml/document.h"
#include "transfer/order_fields.h"
#include "transfer/order_reader_fixture.h"

namespace zamo {
namespace {

using test::OrderReaderTest;
using test::readBytes;

// Reads from the reader's current order, so the result changes with XMLNextOrder. The tests below
// expect an empty string after a refused load.
QString transactionId() { return gsXMLData(QStringLiteral("TransactionID"), false); }

// Keeps the order and the full text of the matching lines, so a result can be compared by index or
// looked up again in the unfiltered list. The match is case-sensitive, and no match gives an empty
// list.
QStringList withPrefix(const QStringList& lines, const QString& prefix) {
  QStringList result;
  for (const QString& line : lines) {
    if (line.startsWith(prefix)) result << line;
  }
  return result;
}

// Adds nothing to the base, which resets the reader state before and after a test. No test may
// count on a document loaded by another.
class OrderFileReaderTest : public OrderReaderTest {};

TEST_F(OrderFileReaderTest, LoadsAFileWithOneOrder) {
  ASSERT_TRUE(initFixture(QStringLiteral("single_order.xml")));
  ASSERT_TRUE(oXMLOrders);
  EXPECT_EQ(oXMLOrders->documentElement().name(), QStringLiteral("OLWebOrder"));
  EXPECT_EQ(transactionId(), QStringLiteral("100234"));
  // The load has already taken the only order, so there is no next one. A failed step must leave
  // the reader on the order it had, which the repeated read below proves.
  EXPECT_FALSE(XMLNextOrder());
  EXPECT_EQ(transactionId(), QStringLiteral("100234"));

  EXPECT_TRUE(logMessages().isEmpty());
  const QStringList traces = traceMessages();
  // One load and one failed XMLNextOrder call leave exactly three traces. The assertion also
  // guards the indexing below, since it ends the test when the count differs.
  ASSERT_EQ(traces.size(), 3);
  // The file documents keep the comment in front of the root; the order copy holds the order alone.
  // Each trace is one line: the documents' line breaks are written as "?".
  EXPECT_TRUE(traces[0].startsWith(QLatin1String("XMLInit-SourceDoc: <?xml version=\"1.0\"?>?<!-- One shop order")));
  EXPECT_TRUE(traces[0].contains(QLatin1String("?<OLWebOrder><Version1.0/><TransactionHeader>")));
  EXPECT_TRUE(traces[1].startsWith(QLatin1String("XMLInit-WebOrder: <?xml version=\"1.0\"?>?<!-- One shop order")));
  EXPECT_TRUE(traces[2].startsWith(QLatin1String("XMLNextOrder-WebOrder: <?xml version=\"1.0\"?>?<OLWebOrder>")));
  // No stylesheet: no transformed copy, even with the extended log on.
  EXPECT_FALSE(QFile::exists(logFolderFile(QStringLiteral("single_order_Transformed.xml"))));
}

// Masking keeps the last four characters other than spaces and leaves the spaces in place: the
// card number ends in "1111", the IBAN in "30 00" and the holder in "midt". It applies to the
// traced text only and must not touch the loaded document.
TEST_F(OrderFileReaderTest, TraceLinesMaskCardNumbersAndIbans) {
  ASSERT_TRUE(initFixture(QStringLiteral("single_order.xml")));
  const QString traces = traceMessages().join(QLatin1Char('\n'));
  EXPECT_FALSE(traces.contains(QLatin1String("4111 1111 1111 1111")));
  EXPECT_FALSE(traces.contains(QLatin1String("DE89 3704 0044")));
  EXPECT_TRUE(traces.contains(QLatin1String("<KKNummer>**** **** **** 1111</KKNummer>")));
  EXPECT_TRUE(traces.contains(QLatin1String("<DebBankIBAN>**** **** **** **** **30 00</DebBankIBAN>")));
  // The card holder is private too.
  EXPECT_TRUE(traces.contains(QLatin1String("<KKInhaber>**** ***midt</KKInhaber>")));
  // The order itself keeps the numbers.
  EXPECT_EQ(gsXMLData(QStringLiteral("KKNummer"), false), QStringLiteral("4111 1111 1111 1111"));
}

TEST_F(OrderFileReaderTest, WalksTheOrdersOfAList) {
  ASSERT_TRUE(initFixture(QStringLiteral("order_list.xml")));
  EXPECT_EQ(transactionId(), QStringLiteral("2001"));
  EXPECT_EQ(gsXMLData(QStringLiteral("Name1"), false), QStringLiteral("Lena Vogel"));
  ASSERT_TRUE(XMLNextOrder());  // skips the ExportInfo element
  EXPECT_EQ(transactionId(), QStringLiteral("2002"));
  EXPECT_EQ(gsXMLData(QStringLiteral("BelOLPayCond"), false), QStringLiteral("VK"));
  ASSERT_TRUE(XMLNextOrder());
  EXPECT_EQ(transactionId(), QStringLiteral("2003"));  // prefixed names are found by their local name
  EXPECT_EQ(gsXMLData(QStringLiteral("Name1"), false), QStringLiteral("Mia Roth"));
  // Stepping past the end is repeatable: both calls return false and the reader stays on order
  // 2003.
  EXPECT_FALSE(XMLNextOrder());
  EXPECT_FALSE(XMLNextOrder());
  EXPECT_EQ(transactionId(), QStringLiteral("2003"));

  const QStringList next = withPrefix(traceMessages(), QStringLiteral("XMLNextOrder-WebOrder: "));
  ASSERT_EQ(next.size(), 5);
  // Five traces come from one load and four XMLNextOrder calls. The load writes 2001, the two
  // successful steps write 2002 and 2003, and the two failed steps write the last order again.
  const char* shown[] = {"2001", "2002", "2003", "2003", "2003"};
  for (int i = 0; i < 5; ++i) {
    // The pattern leaves out the "<" in front of the name because the third order uses prefixed
    // element names. The index is printed on failure to show which trace was wrong.
    EXPECT_TRUE(next[i].contains(QStringLiteral("TransactionID>%1<").arg(QLatin1String(shown[i])))) << i;
  }
  // The file line comes after the first order's line and shows the whole file.
  const QStringList traces = traceMessages();
  // If the XMLInit-WebOrder line were absent, value(0) would give an empty string and indexOf
  // would give -1, so the comparison fails instead of reading outside the list.
  EXPECT_TRUE(traces.indexOf(next[0]) < traces.indexOf(withPrefix(traces, QStringLiteral("XMLInit-WebOrder: ")).value(0)));
  EXPECT_TRUE(withPrefix(traces, QStringLiteral("XMLInit-WebOrder: <?xml version=\"1.0\"?>?<OLOrders>")).size() == 1);
}

// The marker element decides which root is required: Version1.0 needs OLWebOrder as root,
// Version1.1 needs OLOrders with at least one order inside. The 1.0 marker is checked with
// priority, so a list that holds both markers is judged as 1.0 and refused for its root.
TEST_F(OrderFileReaderTest, RecognisesTheVersionByItsMarker) {
  const QString order = QStringLiteral(
      "<OLWebOrder>%1<TransactionHeader><TransactionID>5</TransactionID></TransactionHeader></OLWebOrder>");
  struct Case {
    const char* label;
    QString content;
    bool result;
    QString transactionId;
    // True when no known marker is found. Only then is a log line written, the document dropped
    // and an error copy left; a known marker with an unsuitable root gives a plain false without
    // these.
    bool errorLine;
  } cases[] = {
      {"1.0", order.arg(QStringLiteral("<Version1.0/>")), true, QStringLiteral("5"), false},
      {"marker deep inside", order.arg(QStringLiteral("<OrderHeader><Info><Version1.0/></Info></OrderHeader>")), true,
       QStringLiteral("5"), false},
      {"both markers: 1.0 wins", order.arg(QStringLiteral("<Version1.1/><Version1.0/>")), true, QStringLiteral("5"), false},
      {"both markers in a list", QStringLiteral("<OLOrders><Version1.1/>") + order.arg(QStringLiteral("<Version1.0/>")) +
                                     QStringLiteral("</OLOrders>"),
       false, QString(), false},
      {"1.1", QStringLiteral("<OLOrders><Version1.1/>") + order.arg(QString()) + QStringLiteral("</OLOrders>"), true,
       QStringLiteral("5"), false},
      {"1.1 without orders", QStringLiteral("<OLOrders><Version1.1/><!-- none --></OLOrders>"), false, QString(), false},
      {"1.1 with an order as root", order.arg(QStringLiteral("<Version1.1/>")), false, QString(), false},
      {"1.0 with a list as root", QStringLiteral("<OLOrders><Version1.0/></OLOrders>"), false, QString(), false},
      {"no marker", order.arg(QStringLiteral("<Version1.2/>")), false, QString(), true},
      {"a marker in other letter case", order.arg(QStringLiteral("<version1.0/>")), false, QString(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString errorCopy = logFolderFile(QStringLiteral("night_Error.xml"));
    // The cases share one file name, so a copy left by the case before would falsify the existence
    // check further down.
    QFile::remove(errorCopy);
    const int linesBefore = logMessages().size();
    EXPECT_EQ(initText(QStringLiteral("night.xml"), c.content), c.result);
    // A refused file must not show the order of the case before it. For example, "both markers in
    // a list" expects an empty value right after a case that read "5".
    EXPECT_EQ(transactionId(), c.transactionId);
    const QStringList lines = logMessages().mid(linesBefore);
    if (c.errorLine) {
      EXPECT_EQ(lines, QStringList{QStringLiteral("FEHLER: XML-Datei fehlerhaft falsche Versionsangabe, Datei: ") +
                                   path(QStringLiteral("night.xml"))});
      EXPECT_FALSE(oXMLOrders);
      // Parsing the copy again shows that it is well-formed XML and still has the root of the
      // refused file.
      xml::Document copy;
      EXPECT_TRUE(copy.loadBytes(readBytes(errorCopy)));
      EXPECT_EQ(copy.documentElement().name(), QStringLiteral("OLWebOrder"));
    } else {
      EXPECT_TRUE(lines.isEmpty());
      // The document stays loaded even where the result is false because of the root, so callers
      // must go by the return value of XMLInit and not by oXMLOrders alone.
      EXPECT_TRUE(oXMLOrders);
      EXPECT_FALSE(QFile::exists(errorCopy));
    }
  }
}

// Both files must give the same field values whatever their encoding. The Windows-1252 file loads
// without a log line, while the UTF-8 file logs one notice about its conversion.
TEST_F(OrderFileReaderTest, ReadsWindows1252AndUtf8Files) {
  struct Case {
    const char* file;
    QStringList lines;
  } cases[] = {
      {"windows1252_umlauts.xml", {}},
      {"utf8_bom.xml",
       {QStringLiteral("Datei '") + orderFixture(QStringLiteral("utf8_bom.xml")) +
        QStringLiteral("' ist im UTF-8 Format, Datei wird nach ANSI-Format konvertiert ...")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const int linesBefore = logMessages().size();
    ASSERT_TRUE(initFixture(QString::fromLatin1(c.file)));
    EXPECT_EQ(logMessages().mid(linesBefore), c.lines);
    EXPECT_EQ(gsXMLData(QStringLiteral("Name1"), false), QStringLiteral("Jürgen Größer"));
    EXPECT_EQ(gsXMLData(QStringLiteral("Name2"), false), QStringLiteral("Zoë Öztürk"));
    EXPECT_EQ(gsXMLData(QStringLiteral("Street"), false), QStringLiteral("Äußere Straße 1"));
    EXPECT_EQ(gsXMLData(QStringLiteral("City"), false), QStringLiteral("München"));
    ASSERT_TRUE(XMLFirstPos());
    // The euro sign is byte 0x80 in Windows-1252 but does not exist in Latin-1, so this value also
    // catches a decoder that mixes up the two.
    EXPECT_EQ(gsXMLPosData(QStringLiteral("ArticleText1"), false, false), QStringLiteral("Öl-Kännchen für 5 €"));
  }
}

TEST_F(OrderFileReaderTest, AUtf8FileStaysUndecodedWhenConversionIsOff) {
  cfg.XMLUTF8Convert = false;
  const QString file = path(QStringLiteral("utf8.xml"));
  // The bytes are written directly because initText would encode the text as Windows-1252, and the
  // test needs real UTF-8 in the file.
  test::writeBytes(file, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OLWebOrder><Version1.0/>"
                                        "<OrderHeader><City>München</City></OrderHeader></OLWebOrder>")
                             .toUtf8());
  ASSERT_TRUE(initPath(file, QStringLiteral("utf8.xml")));
  EXPECT_EQ(logMessages(), QStringList{QStringLiteral("WARNUNG: Datei '") + file +
                                       QStringLiteral("' ist im UTF-8 Format, Konvertierung nach ANSI-Format ist deaktiviert")});
  // In UTF-8 "ü" is the two bytes C3 BC, and Windows-1252 reads them as "Ã" and "¼". The file
  // still loads, and the warning above is the only sign that its text is wrong, even though the
  // file declares UTF-8.
  EXPECT_EQ(gsXMLData(QStringLiteral("City"), false), QStringLiteral("MÃ¼nchen"));
}

TEST_F(OrderFileReaderTest, ReplacePatternsRepairAFileSilently) {
  cfg.SellOrderImport.ReplacePatternsFile = orderFixture(QStringLiteral("ReplacePatterns.INI"));
  ASSERT_TRUE(initFixture(QStringLiteral("repair_replace_patterns.xml")));
  EXPECT_EQ(gsXMLData(QStringLiteral("Name1"), false), QStringLiteral("Feinkost Haus"));
  EXPECT_TRUE(logMessages().isEmpty());
  // Without XMLForceReplacePatterns the replacement leaves neither a log line nor a trace, so
  // nothing written tells that the text was changed before it was read.
  EXPECT_TRUE(withPrefix(traceMessages(), QStringLiteral("XMLForceReplacePatterns")).isEmpty());
}

TEST_F(OrderFileReaderTest, ForcedReplacePatternsComeBeforeTheOnlyParse) {
  const QString patterns = orderFixture(QStringLiteral("ReplacePatterns.INI"));
  cfg.SellOrderImport.ReplacePatternsFile = patterns;
  // Forcing changes the order of work: the patterns run on the raw text before the first parse.
  // That is why their two traces must stand in front of XMLInit-SourceDoc below.
  cfg.XMLForceReplacePatterns = true;
  ASSERT_TRUE(initFixture(QStringLiteral("repair_replace_patterns.xml")));
  EXPECT_EQ(gsXMLData(QStringLiteral("Name1"), false), QStringLiteral("Feinkost Haus"));
  const QStringList traces = traceMessages();
  ASSERT_GE(traces.size(), 3);
  EXPECT_EQ(traces[0], QStringLiteral("XMLForceReplacePatterns mit Datei ") + patterns);
  EXPECT_TRUE(traces[1].startsWith(QLatin1String(
      "XMLForceReplacePatterns Ergebnis: <?xml version=\"1.0\" encoding=\"windows-1252\"?>?<OLWebOrder>")))
      << traces[1].toStdString();
  EXPECT_TRUE(traces[1].contains(QLatin1String("<Name1>Feinkost Haus</Name1>")));
  EXPECT_TRUE(traces[2].startsWith(QLatin1String("XMLInit-SourceDoc: ")));

  // Forced patterns are the only attempt: a pair that breaks a good file is not undone.
  const QString breaking = path(QStringLiteral("Breaking.INI"));
  // The pair rewrites the closing root tag, so the opening OLWebOrder no longer has a matching
  // end. The same fixture loads well without patterns, so the refusal comes from the replacement
  // alone.
  AppendLineToFile(breaking, QStringLiteral("</OLWebOrder>=</OLWeb>"), false);
  cfg.SellOrderImport.ReplacePatternsFile = breaking;
  EXPECT_FALSE(initFixture(QStringLiteral("single_order.xml")));
}

// The clean-up puts "?" in place of what it rejects, here the "&" and "è", while "ü" and "ö"
// survive. It loses characters, which is why the original content is logged before the cleaned
// one.
TEST_F(OrderFileReaderTest, TheCharacterCleanUpIsTheLastRepair) {
  const QString file = orderFixture(QStringLiteral("repair_clean_chars.xml"));
  ASSERT_TRUE(initFixture(QStringLiteral("repair_clean_chars.xml")));
  EXPECT_EQ(gsXMLData(QStringLiteral("Name1"), false), QStringLiteral("Müller ? Söhne"));
  EXPECT_EQ(gsXMLData(QStringLiteral("Name2"), false), QStringLiteral("Seite?2"));
  EXPECT_EQ(gsXMLData(QStringLiteral("City"), false), QStringLiteral("Li?ge"));

  const QString original = text::fromWin1252(readBytes(file));
  // The quoted content keeps the log line one line (logText): its line breaks and the form feed
  // are written as "?".
  const QStringList expected = {
      QStringLiteral("WARNUNG: XML-Datei fehlerhaft oder Format/Zeichensatz ungültig, Datei: ") + file +
          QStringLiteral(", Inhalt: ") + logText(original),
      QStringLiteral("XML-Datei wird auf ungültige Zeichen geprüft und bereinigt..."),
      QStringLiteral("XML-Datei wurde bereinigt, Datei: ") + file + QStringLiteral(", Inhalt: ") +
          logText(QString(original).replace(QLatin1Char('&'), QLatin1Char('?')).replace(QChar(0xe8), QLatin1Char('?'))),
  };
  EXPECT_EQ(logMessages(), expected);
  // A file saved by the clean-up counts as one warning and no error, although three lines are
  // logged.
  EXPECT_EQ(gnWarningCount, 1);
  EXPECT_EQ(gnErrorCount, 0);
  // The check line is not shown in the log list.
  EXPECT_EQ(listRows, (QStringList{expected[0], expected[2]}));
}

// The refused files take the same course: a warning with the content, the clean-up, then an error
// with the content as it stands after it. A document with a DOCTYPE ends like a malformed one.
TEST_F(OrderFileReaderTest, FilesThatNoRepairSavesAreRefused) {
  struct Case {
    const char* file;
    const char* content;  // a piece of the content that the lines quote
  } cases[] = {
      {"broken.xml", "<TransactionID>4003</TransactionID>"},
      {"doctype.xml", "<!DOCTYPE OLWebOrder ["},
      {"missing.xml", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString file = orderFixture(QString::fromLatin1(c.file));
    const int linesBefore = logMessages().size();
    const int errorsBefore = gnErrorCount;
    EXPECT_FALSE(initFixture(QString::fromLatin1(c.file)));
    EXPECT_FALSE(oXMLOrders);
    // The whole failed load raises the error count by one. The count is compared with its earlier
    // value because it keeps growing over the cases.
    EXPECT_EQ(gnErrorCount, errorsBefore + 1);
    const QStringList lines = logMessages().mid(linesBefore);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("WARNUNG: XML-Datei fehlerhaft oder Format/Zeichensatz ungültig, Datei: ") +
                                    file + QStringLiteral(", Inhalt: ")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("FEHLER: XML-Datei nach Bereinigung noch immer fehlerhaft, Datei: ") +
                                    file + QStringLiteral(", Inhalt: ")));
    EXPECT_TRUE(lines[2].contains(QString::fromLatin1(c.content)));
    EXPECT_EQ(transactionId(), QString());
  }
}

// This file never becomes a document, so masking has to work on raw text and cannot rely on parsed
// elements.
TEST_F(OrderFileReaderTest, LinesQuotingABrokenFileMaskItsPaymentData) {
  EXPECT_FALSE(initFixture(QStringLiteral("broken.xml")));
  const QString log = logMessages().join(QLatin1Char('\n'));
  EXPECT_FALSE(log.contains(QLatin1String("4111 1111")));
  EXPECT_FALSE(log.contains(QLatin1String("DE89")));
  // The content is quoted twice, in the first warning and in the final error, so the masked value
  // must appear in both. A count of one would mean that one of the lines was not masked as
  // expected.
  EXPECT_EQ(log.count(QLatin1String("<KKNummer>**** **** **** 1111</KKNummer>")), 2);
  EXPECT_EQ(log.count(QLatin1String("<DebBankIBAN>**** **** **** **** **30 00</DebBankIBAN>")), 2);
}

// With XSLFile set, the reader works on the result of the transformation: root, orders and
// positions below are those the stylesheet produced, and order walking runs as for an ordinary
// list.
TEST_F(OrderFileReaderTest, TransformsTheFileWithTheConfiguredStylesheet) {
  cfg.SellOrderImport.XSLFile = orderFixture(QStringLiteral("shop_to_orders.xsl"));
  ASSERT_TRUE(initFixture(QStringLiteral("shop_export.xml")));
  EXPECT_EQ(oXMLOrders->documentElement().name(), QStringLiteral("OLOrders"));
  EXPECT_EQ(transactionId(), QStringLiteral("A-77"));
  EXPECT_EQ(gsXMLData(QStringLiteral("Name1"), false), QStringLiteral("Lena Vogel"));
  EXPECT_EQ(gsXMLData(QStringLiteral("City"), false), QStringLiteral("Leipzig"));
  EXPECT_EQ(gsXMLData(QStringLiteral("BelOLPayCond"), false), QStringLiteral("invoice"));
  // Positions belong to the current order, so they are read before XMLNextOrder moves on. The
  // first order has two of them, and XMLNextPos returns false after the second.
  ASSERT_TRUE(XMLFirstPos());
  EXPECT_EQ(gsXMLPosData(QStringLiteral("LineNo"), false, false), QStringLiteral("1"));
  EXPECT_EQ(gsXMLPosData(QStringLiteral("ArticleNo"), false, false), QStringLiteral("TEE-01"));
  EXPECT_EQ(gsXMLPosData(QStringLiteral("Quantity"), false, false), QStringLiteral("2"));
  ASSERT_TRUE(XMLNextPos());
  EXPECT_EQ(gsXMLPosData(QStringLiteral("ArticleNo"), false, false), QStringLiteral("TEE-02"));
  EXPECT_EQ(gsXMLPosData(QStringLiteral("Price"), false, false), QStringLiteral("7.90"));
  EXPECT_FALSE(XMLNextPos());
  ASSERT_TRUE(XMLNextOrder());
  EXPECT_EQ(transactionId(), QStringLiteral("A-78"));
  EXPECT_EQ(gsXMLData(QStringLiteral("Name1"), false), QStringLiteral("Paul Berg"));
  EXPECT_FALSE(XMLNextOrder());

  // With the extended log on, the transformed file is traced and copied.
  EXPECT_EQ(withPrefix(traceMessages(), QStringLiteral("XMLTransformation-WebOrder: <?xml version=\"1.0\"?>?<OLOrders>")).size(), 1);
  xml::Document copy;
  ASSERT_TRUE(copy.loadBytes(readBytes(logFolderFile(QStringLiteral("shop_export_Transformed.xml")))));
  // The copy holds the entire transformed list with both orders, not just the one the reader
  // stands on.
  EXPECT_EQ(copy.elementsByTagName(QStringLiteral("OLWebOrder")).size(), 2);
  EXPECT_TRUE(logMessages().isEmpty());
}

// Switching the extended log off drops the trace and the copy, but the transformation still runs
// and the load succeeds.
TEST_F(OrderFileReaderTest, TheTransformedCopyNeedsTheExtendedLog) {
  cfg.SellOrderImport.XSLFile = orderFixture(QStringLiteral("shop_to_orders.xsl"));
  cfg.ExtendedLogging = false;
  ASSERT_TRUE(initFixture(QStringLiteral("shop_export.xml")));
  EXPECT_FALSE(QFile::exists(logFolderFile(QStringLiteral("shop_export_Transformed.xml"))));
  EXPECT_TRUE(traceMessages().isEmpty());
}

// A failure logs two errors, first the specific cause and then a general line naming the order
// file. The order file itself loads well without a stylesheet, so the refusal comes from the
// stylesheet.
TEST_F(OrderFileReaderTest, AFailedTransformationLeavesAnErrorCopy) {
  const QString attempt = QStringLiteral("/tmp/zamo_order_stylesheet_write_attempt.xml");
  // Removes a leftover of an earlier run. The last check of the test would otherwise fail on a
  // file that this run did not write.
  QFile::remove(attempt);
  struct Case {
    const char* label;
    QString xslFile;
    QString firstLine;
  } cases[] = {
      {"a stylesheet that writes a file", orderFixture(QStringLiteral("writes_file.xsl")),
       QStringLiteral("FEHLER: XML-Transformation fehlgeschlagen")},
      {"a missing stylesheet", path(QStringLiteral("missing.xsl")),
       QStringLiteral("FEHLER: XSL-Datei fehlerhaft, Datei: ") + path(QStringLiteral("missing.xsl"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    cfg.SellOrderImport.XSLFile = c.xslFile;
    const QString errorCopy = logFolderFile(QStringLiteral("single_order_Error.xml"));
    QFile::remove(errorCopy);
    const int linesBefore = logMessages().size();
    EXPECT_FALSE(initFixture(QStringLiteral("single_order.xml")));
    EXPECT_EQ(logMessages().mid(linesBefore),
              (QStringList{c.firstLine, QStringLiteral("FEHLER: XSL-Transformation fehlgeschlagen, Datei: ") +
                                            orderFixture(QStringLiteral("single_order.xml"))}));
    EXPECT_EQ(readBytes(errorCopy), QByteArray());  // nothing was produced
    EXPECT_EQ(transactionId(), QString());
  }
  EXPECT_FALSE(QFile::exists(attempt));
}

// The copy declares the encoding its bytes are in, so XML tools read it (a Windows-1252 "ü" in a
// file without declaration is no UTF-8 and was refused).
TEST_F(OrderFileReaderTest, DiagnosticCopiesWithoutLogFolderGoToTheProgramFolderAndDeclareTheirEncoding) {
  // With no log folder set, the copy goes to the program's folder, which is the temp folder in
  // these tests.
  cfg.XMLLogDir.clear();
  const QString copy = path(QStringLiteral("night_Error.xml"));
  // The older content must be gone afterwards, which shows that the copy replaces an existing file
  // and does not append to it.
  AppendLineToFile(copy, QStringLiteral("an older copy"), false);
  EXPECT_FALSE(initText(QStringLiteral("night.xml"), QStringLiteral("<OLWebOrder><Version2/><Name1>Müller €</Name1></OLWebOrder>")));
  // The bytes are compared directly to fix the encoding: "ü" is FC and "€" is 80 in Windows-1252.
  // The source has no declaration, so the copy gains one, along with a line break at the end.
  EXPECT_EQ(readBytes(copy), QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
                                        "<OLWebOrder><Version2/><Name1>M\xFCller \x80</Name1></OLWebOrder>\n"));
  xml::Document reread;
  ASSERT_TRUE(reread.loadBytes(readBytes(copy))) << reread.parseError().reason.toStdString();
  EXPECT_EQ(reread.documentElement().firstChildElement(QStringLiteral("Name1")).text(), QStringLiteral("Müller €"));
  // An empty folder joined to the name with a slash would give this path in the root of the file
  // system.
  EXPECT_FALSE(QFile::exists(QStringLiteral("/night_Error.xml")));
}

// A list of children may hold at most 32767 entries, the largest signed 16-bit value. The limit
// applies to the children of OLOrders when loading and to those of OrderPositions when the
// positions are opened.
TEST_F(OrderFileReaderTest, RefusesMoreChildNodesThanItsCountersHold) {
  const QString order = QStringLiteral("<OLWebOrder><TransactionHeader><TransactionID>9</TransactionID></TransactionHeader>"
                                       "<OrderPositions>%1</OrderPositions></OLWebOrder>");
  const QString list = QStringLiteral("<OLOrders><Version1.1/>%1</OLOrders>");
  // The marker and the order count too: 1 + 1 + 32765 = 32767 still loads. One more filler element
  // makes 32768, and the load returns false without a log line.
  EXPECT_TRUE(initText(QStringLiteral("many.xml"), list.arg(order.arg(QString()) + QStringLiteral("<x/>").repeated(32765))));
  EXPECT_FALSE(initText(QStringLiteral("many.xml"), list.arg(order.arg(QString()) + QStringLiteral("<x/>").repeated(32766))));
  EXPECT_TRUE(logMessages().isEmpty());

  const QString single = QStringLiteral("<OLWebOrder><Version1.0/><OrderPositions>%1</OrderPositions></OLWebOrder>");
  ASSERT_TRUE(initText(QStringLiteral("big.xml"), single.arg(QStringLiteral("<Pos/>").repeated(32767))));
  EXPECT_TRUE(XMLFirstPos());
  // The load succeeds with 32768 positions because it does not check them; only XMLFirstPos
  // refuses. Callers must therefore not take its false to mean an order without positions.
  ASSERT_TRUE(initText(QStringLiteral("big.xml"), single.arg(QStringLiteral("<Pos/>").repeated(32768))));
  EXPECT_FALSE(XMLFirstPos());
}

TEST_F(OrderFileReaderTest, ANewFileReplacesEveryPieceOfState) {
  ASSERT_TRUE(initFixture(QStringLiteral("single_order.xml")));
  // Opens a position first, so that the check of ArticleNo below would notice one left over from
  // the earlier file.
  ASSERT_TRUE(XMLFirstPos());
  // A failed load clears the state as well: document, current order and current position are gone,
  // reads give empty strings, and both navigation calls return false instead of continuing in the
  // old file.
  EXPECT_FALSE(initFixture(QStringLiteral("broken.xml")));
  EXPECT_FALSE(oXMLOrders);
  EXPECT_EQ(gsXMLData(QStringLiteral("Name1"), false), QString());
  EXPECT_EQ(gsXMLPosData(QStringLiteral("ArticleNo"), false, false), QString());
  EXPECT_FALSE(XMLFirstPos());
  EXPECT_FALSE(XMLNextOrder());
}

}  // namespace
}  // namespace zamo
