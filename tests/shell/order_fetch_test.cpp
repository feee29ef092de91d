#include "shell/order_fetch.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "shell/fetch_fixture.h"
#include "transfer/ftp_fixture.h"
#include "support/ftp_peer.h"
#include "support/qt_printers.h"
#include "transfer/order_fields.h"

namespace zamo {
namespace {

using test::ScriptedShop;
using test::ShopRequest;
using test::ShopStep;
using test::shopAnswer;

const QString kName = QStringLiteral("Łukasz Müller € 😀");

QByteArray orderXml(const QString& id, const QString& name, const char* encoding = "UTF-8") {
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<OLWebOrder><Version1.0/><TransactionHeader><TransactionID>%2"
                        "</TransactionID></TransactionHeader><OrderHeader><Customer><Name1>%3</Name1></Customer></OrderHeader>"
                        "</OLWebOrder>")
      .arg(QString::fromLatin1(encoding), id, name)
      .toUtf8();
}

class OrderFetchTest : public test::FetchTest {
 protected:
  // Loads an order file of the order folder and gives the customer name of its order.
  QString nameInOrderFile(const QString& fileName) {
    EXPECT_TRUE(XMLInit(orderFile(fileName), fileName)) << fileName.toStdString();
    return gsXMLData(QStringLiteral("Name1"), false);
  }
  const QString kStamp = QStringLiteral("030226090507");  // the fake clock's moment as ddmmyyhhnnss
};

TEST_F(OrderFetchTest, FetchedOrdersKeepEveryCharacter) {
  ShopStep orders = shopAnswer(orderXml(QStringLiteral("1001"), kName));
  orders.authUser = QStringLiteral("shop");
  orders.authPassword = QString::fromLatin1(kShopPassword);
  ScriptedShop shop;
  startShop(shop, {orders});
  cfg.SellOrderImport.XMLHTTPAddress = shop.url(QStringLiteral("/orders?user=$XMLHTTPUser$&last=$LastOrderID$"));

  FetchShopOrders();
  EXPECT_EQ(logMessages(), QStringList{QStringLiteral("HTTP-XML-Dateien abholen")});
  const QString file = QStringLiteral("XMLHTTP_") + kStamp + QStringLiteral(".XML");
  ASSERT_EQ(filesIn(cfg.XMLDir), QStringList{file});
  EXPECT_EQ(shop.requests().last().path, QStringLiteral("/orders?user=shop&last=4711"));
  // Windows-1252 where the code page has the character, a reference where it has not.
  const QByteArray bytes = test::readBytes(orderFile(file));
  EXPECT_TRUE(bytes.contains("<Name1>&#321;ukasz M\xFCller \x80 &#128512;</Name1>")) << bytes.toStdString();
  EXPECT_EQ(nameInOrderFile(file), kName);
  EXPECT_EQ(gsXMLData(QStringLiteral("TransactionID"), false), QStringLiteral("1001"));

  // The connector's text declares UTF-8 and begins with a byte-order mark; the file must still read
  // back whole, also while UTF-8 files are converted on reading.
  test::FakeConnector connector;
  cfg.PlentyUser = QStringLiteral("zamo");
  cfg.PlentyOrderStatusOpen = QStringLiteral("3");
  connector.serveOrders(QStringLiteral("3"), QByteArray("\xEF\xBB\xBF") + orderXml(QStringLiteral("1002"), kName));
  cfg.SellOrderImport.XMLHTTPAddress = QStringLiteral("{Plenty}");
  FetchShopOrders();
  EXPECT_EQ(connector.calls(), (QStringList{QStringLiteral("InitConnector(") + connector.folder() + QStringLiteral("|zamo|)"),
                                            QStringLiteral("GetOrderString(3)")}));
  const QString plentyFile = QStringLiteral("PLENTY_") + kStamp + QStringLiteral(".XML");
  EXPECT_EQ(filesIn(cfg.XMLDir), (QStringList{plentyFile, file}));
  EXPECT_TRUE(test::readBytes(orderFile(plentyFile)).startsWith("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"));
  EXPECT_EQ(nameInOrderFile(plentyFile), kName);
  EXPECT_EQ(logMessages().mid(1), (QStringList{QStringLiteral("PLENTY-Connector: Bestellungen abholen"),
                                               QStringLiteral("PLENTY-Connector wird Initialisiert"),
                                               QStringLiteral("PLENTY-Connector Initialisierung: OK")}));
}

TEST_F(OrderFetchTest, TwoFetchesInOneSecondGiveTwoFiles) {
  ScriptedShop shop;
  startShop(shop, {shopAnswer(orderXml(QStringLiteral("1"), QStringLiteral("Erste"))),
                   shopAnswer(orderXml(QStringLiteral("2"), QStringLiteral("Zweite")))});
  cfg.SellOrderImport.XMLHTTPAddress = shop.url(QStringLiteral("/orders"));
  FetchShopOrders();
  FetchShopOrders();
  const QString first = QStringLiteral("XMLHTTP_") + kStamp + QStringLiteral(".XML");
  const QString second = QStringLiteral("XMLHTTP_") + kStamp + QStringLiteral("_1.XML");
  ASSERT_EQ(filesIn(cfg.XMLDir), (QStringList{first, second}));
  EXPECT_EQ(nameInOrderFile(first), QStringLiteral("Erste"));
  EXPECT_EQ(nameInOrderFile(second), QStringLiteral("Zweite"));
}

TEST_F(OrderFetchTest, AnswersWithoutOrdersWriteNoFile) {
  cfg.XMLHTTPNoOrdersText = QStringLiteral("Keine neuen Bestellungen");
  const QString httpLine = QStringLiteral("HTTP-XML keine neuen Bestellungen vorhanden");
  const QString plentyLine = QStringLiteral("PLENTY-Connector: keine neuen Bestellungen vorhanden");
  const struct {
    const char* label;
    QByteArray body;      // from the shop; unused for the connector
    QString connector;    // the connector's answer; null: the URL is asked
    QString line;
  } cases[] = {
      {"the no-orders text in another letter case", "Status: KEINE NEUEN bestellungen.", QString(), httpLine},
      {"an empty answer", "", QString(), httpLine},
      {"an empty connector answer", "", QStringLiteral(""), plentyLine},
      {"the connector's no-orders text", "", QStringLiteral("<Info>keine neuen Bestellungen</Info>"), plentyLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::writeBytes(gsLogFile, QByteArray());
    ScriptedShop shop;
    test::FakeConnector connector;
    if (c.connector.isNull()) {
      startShop(shop, {shopAnswer(c.body)});
      cfg.SellOrderImport.XMLHTTPAddress = shop.url(QStringLiteral("/orders"));
    } else {
      if (!c.connector.isEmpty()) connector.serveOrders(QString(), c.connector.toUtf8());
      cfg.SellOrderImport.XMLHTTPAddress = QStringLiteral("{PLENTY}");
    }
    FetchShopOrders();
    EXPECT_EQ(logMessages().last(), c.line);
    // The connector logs in with two lines of its own.
    EXPECT_EQ(logMessages().size(), c.connector.isNull() ? 2 : 4);
    EXPECT_TRUE(filesIn(cfg.XMLDir).isEmpty());
  }
}

TEST_F(OrderFetchTest, AFailedFetchIsReportedAsAFailure) {
  const QString failed = QStringLiteral("HTTP-XML Bestellungen abholen fehlgeschlagen");
  ShopStep guarded = shopAnswer(orderXml(QStringLiteral("1"), QStringLiteral("A")));
  guarded.authUser = QStringLiteral("shop");
  guarded.authPassword = QStringLiteral("ein anderes");
  const struct {
    const char* label;
    bool warningOnly;
    bool reachable;
    ShopStep step;
    QStringList lines;  // after "HTTP-XML-Dateien abholen"; exact, or a prefix where it ends with "..."
  } cases[] = {
      {"status 500", false, true, shopAnswer("<Orders/>", 500, QStringLiteral("Internal Server Error")),
       {QStringLiteral("FEHLER: ") + failed + QStringLiteral(", Status: 500 - Internal Server Error")}},
      {"credentials refused", false, true, guarded,
       {QStringLiteral("FEHLER: ") + failed + QStringLiteral(", Status: 401 - Unauthorized")}},
      {"status 500 under XMLHTTPWarningOnly", true, true, shopAnswer("", 500, QStringLiteral("Internal Server Error")),
       {QStringLiteral("WARNUNG: ") + failed + QStringLiteral(", Status: 500 - Internal Server Error")}},
      {"no connection", false, false, {},
       {QStringLiteral("FEHLER: XML-HTTP-Übertragung Daten abholen ..."),
        QStringLiteral("FEHLER: ") + failed + QStringLiteral(", keine Antwort vom Server")}},
      {"no connection under XMLHTTPWarningOnly", true, false, {},
       {QStringLiteral("WARNUNG: XML-HTTP-Übertragung Daten abholen ..."),
        QStringLiteral("WARNUNG: ") + failed + QStringLiteral(", keine Antwort vom Server")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::writeBytes(gsLogFile, QByteArray());
    cfg.XMLHTTPWarningOnly = c.warningOnly;
    ScriptedShop shop;
    startShop(shop, {c.step});
    cfg.SellOrderImport.XMLHTTPAddress = shop.url(QStringLiteral("/orders"));
    if (!c.reachable) shop.stop();

    FetchShopOrders();
    const QStringList lines = logMessages().mid(1);
    test::expectLines(lines, c.lines);
    EXPECT_TRUE(filesIn(cfg.XMLDir).isEmpty());
  }
}

TEST_F(OrderFetchTest, AnAnswerThatIsNoOrderFileIsKeptAndFailsWhenLoaded) {
  ScriptedShop shop;
  startShop(shop, {shopAnswer("Datenbankfehler in Zeile 3")});
  cfg.SellOrderImport.XMLHTTPAddress = shop.url(QStringLiteral("/orders"));
  FetchShopOrders();
  const QString file = QStringLiteral("XMLHTTP_") + kStamp + QStringLiteral(".XML");
  ASSERT_EQ(filesIn(cfg.XMLDir), QStringList{file});
  EXPECT_EQ(test::readBytes(orderFile(file)), QByteArray("Datenbankfehler in Zeile 3\r\n"));
  EXPECT_FALSE(XMLInit(orderFile(file), file));
  EXPECT_GT(gnErrorCount, 0);
}

TEST_F(OrderFetchTest, WithoutTheConnectorModuleItsFetchFailsVisibly) {
  cfg.SellOrderImport.XMLHTTPAddress = QStringLiteral("{PLENTY}");
  cfg.PlentyHTTPAddress = path(QStringLiteral("shop"));
  FetchShopOrders();
  const QString noObject =
      QStringLiteral("FEHLER: PLENTY-Connector Initialisierung: Connector-Objekt kann nicht initialisiert werden");
  EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("PLENTY-Connector: Bestellungen abholen"),
                                        QStringLiteral("PLENTY-Connector wird Initialisiert"), noObject, noObject,
                                        QStringLiteral("PLENTY-Connector: keine neuen Bestellungen vorhanden")}));
  EXPECT_TRUE(filesIn(cfg.XMLDir).isEmpty());
}

TEST_F(OrderFetchTest, OrdersThatCannotBeStoredGiveAnError) {
  test::FakeConnector connector;
  connector.serveOrders(QString(), orderXml(QStringLiteral("1"), QStringLiteral("A")));
  cfg.SellOrderImport.XMLHTTPAddress = QStringLiteral("{PLENTY}");
  cfg.XMLDir = path(QStringLiteral("no such folder"));
  FetchShopOrders();
  EXPECT_TRUE(logMessages().last().startsWith(QStringLiteral("FEHLER: Abgeholte Bestellungen konnten nicht gespeichert werden: ")))
      << logMessages().last().toStdString();
}

// The local copy ------------------------------------------------------------------------------

// Pickup files are put down as a shop leaves them between two runs: ten seconds before the clock.
class LocalCopyTest : public test::FetchTest {
 protected:
  ~LocalCopyTest() override { setOrderFileCopier(nullptr); }

  void put(const QString& file, const QByteArray& bytes, double secondsBefore = 10) {
    test::writeBytes(file, bytes);
    test::setChangedBefore(file, secondsBefore);
  }
  QString firstLine() const {
    return QStringLiteral("Dateien (Dummy-FTP) per COPY abholen (") + cfg.FTPDir + QStringLiteral("/*.xml)");
  }
  QStringList leftLines() const { return traceMessages().filter(QStringLiteral("wird noch nicht abgeholt")); }
  // The plain line of the log that names a file left for the next run.
  QString leftForNextRun(const QString& name) const {
    return QStringLiteral("Dummy-FTP Datei wird erst beim nächsten Lauf abgeholt (wird evtl. noch geschrieben): ") +
           pickupFile(name);
  }
};

TEST_F(LocalCopyTest, DeleteModeMovesTheFilesButNeverOverAWaitingOne) {
  put(pickupFile(QStringLiteral("a.xml")), "A");
  put(pickupFile(QStringLiteral("B.XML")), "B");
  put(pickupFile(QStringLiteral("c.xml")), "new C");
  put(pickupFile(QStringLiteral("notes.txt")), "N");
  put(orderFile(QStringLiteral("c.xml")), "waiting C");

  CopyLocalOrderFiles();
  EXPECT_EQ(filesIn(cfg.XMLDir), (QStringList{QStringLiteral("B.XML"), QStringLiteral("a.xml"), QStringLiteral("c.xml")}));
  EXPECT_EQ(test::readBytes(orderFile(QStringLiteral("a.xml"))), QByteArray("A"));
  EXPECT_EQ(test::readBytes(orderFile(QStringLiteral("c.xml"))), QByteArray("waiting C"));
  EXPECT_EQ(filesIn(cfg.FTPDir), (QStringList{QStringLiteral("c.xml"), QStringLiteral("notes.txt")}));
  EXPECT_EQ(test::readBytes(pickupFile(QStringLiteral("c.xml"))), QByteArray("new C"));
  EXPECT_EQ(logMessages(), (QStringList{firstLine(), QStringLiteral("WARNUNG: Dummy-FTP Datei nicht kopiert, im Bestellverzeichnis "
                                                                    "wartet noch eine Datei gleichen Namens: c.xml")}));
  const QString from = cfg.FTPDir + QStringLiteral("/a.xml");
  EXPECT_EQ(traceMessages().mid(0, 2),
            (QStringList{QStringLiteral("Dummy-FTP FileCopy von ") + from + QStringLiteral(" nach ") + orderFile(QStringLiteral("a.xml")),
                         QStringLiteral("Dummy-FTP Datei nach Copy gelöscht ") + from}));

  // Once the waiting file is gone (imported), the next run takes the new one.
  QFile::remove(orderFile(QStringLiteral("c.xml")));
  CopyLocalOrderFiles();
  EXPECT_EQ(test::readBytes(orderFile(QStringLiteral("c.xml"))), QByteArray("new C"));
  EXPECT_EQ(filesIn(cfg.FTPDir), QStringList{QStringLiteral("notes.txt")});
}

TEST_F(LocalCopyTest, RenameModeKeepsTheSourceUnderThePrefixAndNeverTakesItAgain) {
  cfg.FTPRenamePrefix = QStringLiteral("done_");
  put(pickupFile(QStringLiteral("a.xml")), "A");
  put(pickupFile(QStringLiteral("done_a.xml")), "an older A");
  put(pickupFile(QStringLiteral("done_z.xml")), "Z, taken long ago");

  CopyLocalOrderFiles();
  EXPECT_EQ(filesIn(cfg.XMLDir), QStringList{QStringLiteral("a.xml")});
  EXPECT_EQ(filesIn(cfg.FTPDir), (QStringList{QStringLiteral("done_a.xml"), QStringLiteral("done_z.xml")}));
  EXPECT_EQ(test::readBytes(pickupFile(QStringLiteral("done_a.xml"))), QByteArray("A"));
  EXPECT_EQ(traceMessages().value(1), QStringLiteral("Dummy-FTP Datei nach Copy unbenannt von ") +
                                          pickupFile(QStringLiteral("a.xml")) + QStringLiteral(" nach ") +
                                          pickupFile(QStringLiteral("done_a.xml")));

  QFile::remove(orderFile(QStringLiteral("a.xml")));  // imported
  CopyLocalOrderFiles();
  EXPECT_TRUE(filesIn(cfg.XMLDir).isEmpty());
  EXPECT_EQ(logMessages(), (QStringList{firstLine(), firstLine()}));
}

TEST_F(LocalCopyTest, ASourceStaysWhenItCannotBeCopied) {
  put(pickupFile(QStringLiteral("a.xml")), "A");
  const struct {
    const char* label;
    QString orderFolder;
    QString line;  // a prefix
  } cases[] = {
      {"the pickup folder is the order folder", cfg.FTPDir + QStringLiteral("/./"),
       QStringLiteral("WARNUNG: Dummy-FTP: FTPDir ist das Bestellverzeichnis XMLDir, es werden keine Dateien kopiert")},
      {"the order folder is missing", path(QStringLiteral("missing")), QStringLiteral("FEHLER: Dummy-FTP FileCopy fehlgeschlagen: ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::writeBytes(gsLogFile, QByteArray());
    cfg.XMLDir = c.orderFolder;
    CopyLocalOrderFiles();
    const QStringList lines = logMessages();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(c.line)) << lines[1].toStdString();
    EXPECT_EQ(filesIn(cfg.FTPDir), QStringList{QStringLiteral("a.xml")});
    EXPECT_EQ(test::readBytes(pickupFile(QStringLiteral("a.xml"))), QByteArray("A"));
  }
}

// A shop's program may still be writing a file into the pickup folder. Copied then, half an order
// would go to the import and the rest would be deleted with the source. Such a file stays where it
// is for the next run: a second look found its size or its time changed, three seconds after the
// first, since most of the times are whole seconds. A file changed just before the run, but not
// since, is taken.
TEST_F(LocalCopyTest, AFileStillBeingWrittenStaysInThePickupFolderForTheNextRun) {
  put(pickupFile(QStringLiteral("a.xml")), "<OLWebOrder>gro");
  put(pickupFile(QStringLiteral("b.xml")), "<OLWebOrder>b</OLWebOrder>");
  put(pickupFile(QStringLiteral("c.xml")), "<OLWebOrder>c</OLWebOrder>", 0.5);
  put(pickupFile(QStringLiteral("d.xml")), "<OLWebOrder>d</OLWebOrder>");
  // Once the folder has been looked at (events run in the wait), the writer goes on with a.xml and
  // touches d.xml without changing its size.
  QTimer::singleShot(0, [&] {
    test::growKeepingTime(pickupFile(QStringLiteral("a.xml")), "wing</OLWebOrder>");
    test::setChangedBefore(pickupFile(QStringLiteral("d.xml")), 0);
  });

  CopyLocalOrderFiles();
  EXPECT_EQ(filesIn(cfg.XMLDir), (QStringList{QStringLiteral("b.xml"), QStringLiteral("c.xml")}));
  EXPECT_EQ(filesIn(cfg.FTPDir), (QStringList{QStringLiteral("a.xml"), QStringLiteral("d.xml")}));
  // A run that took nothing of a.xml says so without the extended log; nothing failed, so no warning.
  EXPECT_EQ(logMessages(), (QStringList{firstLine(), leftForNextRun(QStringLiteral("a.xml")), leftForNextRun(QStringLiteral("d.xml"))}));
  EXPECT_EQ(leftLines(),
            (QStringList{QStringLiteral("Dummy-FTP Datei wird noch nicht abgeholt, ihre Größe hat sich innerhalb von 3 Sekunden "
                                        "geändert (wird evtl. noch geschrieben): ") + pickupFile(QStringLiteral("a.xml")),
                         QStringLiteral("Dummy-FTP Datei wird noch nicht abgeholt, ihre Änderungszeit hat sich innerhalb von 3 "
                                        "Sekunden geändert (wird evtl. noch geschrieben): ") + pickupFile(QStringLiteral("d.xml"))}));
  // One wait for all files, the longest any of them needs and not much longer.
  EXPECT_GE(clock.slept(), 3000);
  EXPECT_LE(clock.slept(), 3200);

  // The writer has finished: the next run takes both, whole.
  CopyLocalOrderFiles();
  EXPECT_EQ(filesIn(cfg.XMLDir), (QStringList{QStringLiteral("a.xml"), QStringLiteral("b.xml"), QStringLiteral("c.xml"),
                                              QStringLiteral("d.xml")}));
  EXPECT_EQ(test::readBytes(orderFile(QStringLiteral("a.xml"))), QByteArray("<OLWebOrder>growing</OLWebOrder>"));
  EXPECT_TRUE(filesIn(cfg.FTPDir).isEmpty());
  EXPECT_EQ(leftLines().size(), 2);
  EXPECT_EQ(gnErrorCount + gnWarningCount, 0);
}

// The pickup folder's clock, as a mounted share tells the files' times.
struct ShareClock {
  const char* name;
  qint64 offsetMs;  // ahead of the program's clock; negative: behind
  qint64 stepMs;    // how coarse its times are
};

class LocalCopyWriterInPiecesTest : public LocalCopyTest, public ::testing::WithParamInterface<ShareClock> {};

// The shop's program writes three orders under their final names, each in four pieces 1.5 s apart,
// while runs follow each other. Whatever the share's clock says, every order arrives once and
// whole, no source is deleted before its last piece, and a run that took nothing says so in its
// last line.
TEST_P(LocalCopyWriterInPiecesTest, EveryOrderArrivesOnceAndWhole) {
  const ShareClock share = GetParam();
  test::PieceWriter writer(cfg.FTPDir, 3, 4, 1500, share.offsetMs, share.stepMs);

  for (int run = 0; run < 40 && !(writer.finished() && filesIn(cfg.FTPDir).isEmpty()); ++run) {
    CopyLocalOrderFiles();
    if (run == 0) {
      QStringList lines{firstLine()};
      for (int k = 1; k <= 3; ++k) lines << leftForNextRun(QStringLiteral("order-%1.xml").arg(k));
      lines << QStringLiteral("Dummy-FTP: keine Datei abholbereit, 3 Dateien werden erst beim nächsten Lauf abgeholt");
      EXPECT_EQ(logMessages(), lines);
    }
    clock.advance(300);  // from the end of one run to the start of the next
    writer.writeDue();
  }
  writer.expectEveryOrderWholeIn(cfg.XMLDir);
  EXPECT_TRUE(filesIn(cfg.FTPDir).isEmpty());
  EXPECT_EQ(gnErrorCount + gnWarningCount, 0);
}

INSTANTIATE_TEST_SUITE_P(ShareClocks, LocalCopyWriterInPiecesTest,
                         ::testing::Values(ShareClock{"Behind5s", -5000, 1}, ShareClock{"Ahead120s", 120000, 1},
                                           ShareClock{"RightInTwoSecondSteps", 0, 2000}),
                         [](const ::testing::TestParamInfo<ShareClock>& info) { return std::string(info.param.name); });

// Only a copy that holds the whole source, unchanged since it was looked at, may cost the source.
TEST_F(LocalCopyTest, ACopyThatIsNotWholeIsRemovedAndTheSourceStays) {
  const struct {
    const char* label;
    OrderFileCopier copier;
    QString line;  // the whole line, in the log or the extended log
    bool leftForNextRun;
  } cases[] = {
      {"the copy came out short",
       [](const QString& source, const QString& folder, const QString& name) {
         return writeNewFile(folder, name, test::readBytes(source).left(10));
       },
       QStringLiteral("FEHLER: Dummy-FTP FileCopy fehlgeschlagen: Kopie unvollständig (10 von 26 Bytes), die Datei bleibt im "
                      "Abholordner: ") + pickupFile(QStringLiteral("a.xml")),
       false},
      {"the source changed while it was copied",
       [](const QString& source, const QString& folder, const QString& name) {
         test::growKeepingTime(source, "<!-- more -->");
         return copyToNewFile(source, folder, name);
       },
       QStringLiteral("Dummy-FTP Datei wird noch nicht abgeholt, sie hat sich während des Kopierens geändert, die Kopie wurde "
                      "wieder entfernt (wird evtl. noch geschrieben): ") + pickupFile(QStringLiteral("a.xml")),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::writeBytes(gsLogFile, QByteArray());
    test::writeBytes(path(QStringLiteral("ZAMO_2602030905_Extended.LOG")), QByteArray());
    put(pickupFile(QStringLiteral("a.xml")), "<OLWebOrder>a</OLWebOrder>");
    setOrderFileCopier(c.copier);
    CopyLocalOrderFiles();
    EXPECT_TRUE(filesIn(cfg.XMLDir).isEmpty());
    EXPECT_EQ(filesIn(cfg.FTPDir), QStringList{QStringLiteral("a.xml")});
    EXPECT_TRUE((logMessages() + traceMessages()).contains(c.line)) << (logMessages() + traceMessages()).join(u'\n').toStdString();
    EXPECT_EQ(logMessages().contains(leftForNextRun(QStringLiteral("a.xml"))), c.leftForNextRun);
  }
  // A whole copy takes the source, as ever.
  setOrderFileCopier(nullptr);
  put(pickupFile(QStringLiteral("a.xml")), "<OLWebOrder>a</OLWebOrder>");
  CopyLocalOrderFiles();
  EXPECT_EQ(test::readBytes(orderFile(QStringLiteral("a.xml"))), QByteArray("<OLWebOrder>a</OLWebOrder>"));
  EXPECT_TRUE(filesIn(cfg.FTPDir).isEmpty());
}

// A writer that puts a file down under a temporary name, or a mask wider than the import's, may
// bring a file into the order folder that the import never lists: it would lie there unnoticed.
TEST_F(LocalCopyTest, AFileTakenUnderANameTheImportNeverListsIsNamedInAWarning) {
  cfg.FTPFilemask = QStringLiteral("*.*");
  writeConstants(QStringLiteral("[ImportUpdateCSV3]\r\nCSVImportFileMask=*.upd\r\n"));
  cfg.ReplaceOrderConstantsFile = path(QStringLiteral("ReplaceOrderConstants.INI"));
  const struct {
    int csvMode;
    QString masks;
    QStringList warned;
  } cases[] = {
      {0, QStringLiteral("*.xml"), {QStringLiteral("a.xml.part"), QStringLiteral("n.csv"), QStringLiteral("x.upd")}},
      {1, QStringLiteral("*.xml, *.csv, *.txt"), {QStringLiteral("a.xml.part"), QStringLiteral("x.upd")}},
      {11, QStringLiteral("*.xml, *.upd"), {QStringLiteral("a.xml.part"), QStringLiteral("n.csv")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.csvMode);
    test::writeBytes(gsLogFile, QByteArray());
    for (const QString& name : filesIn(cfg.XMLDir)) QFile::remove(orderFile(name));
    for (const char* name : {"a.xml", "a.xml.part", "n.csv", "x.upd"}) put(pickupFile(QString::fromLatin1(name)), "x");
    cfg.CSV2XMLConvert = c.csvMode;
    CopyLocalOrderFiles();
    QStringList expected{QStringLiteral("Dateien (Dummy-FTP) per COPY abholen (") + cfg.FTPDir + QStringLiteral("/*.*)")};
    for (const QString& name : c.warned) {
      expected << QStringLiteral("WARNUNG: Abgeholte Datei passt zu keiner Dateimaske des Imports (") + c.masks +
                      QStringLiteral(") und wird nie verarbeitet: ") + orderFile(name);
    }
    EXPECT_EQ(logMessages(), expected);
    EXPECT_EQ(filesIn(cfg.XMLDir).size(), 4);
  }
}

// The whole fetch stage ------------------------------------------------------------------------

TEST_F(OrderFetchTest, BothFetchesRunTheShopFirst) {
  ScriptedShop shop;
  startShop(shop, {shopAnswer(orderXml(QStringLiteral("1"), QStringLiteral("Vom Shop")))});
  cfg.SellOrderImport.XMLHTTPAddress = shop.url(QStringLiteral("/orders"));
  cfg.SellOrderImport.FTPAddress = QStringLiteral("copy");
  test::writeBytes(pickupFile(QStringLiteral("local.xml")), orderXml(QStringLiteral("2"), QStringLiteral("Aus dem Ordner")));

  fetchOrders();
  EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("HTTP-XML-Dateien abholen"),
                                        QStringLiteral("Dateien (Dummy-FTP) per COPY abholen (") + cfg.FTPDir +
                                            QStringLiteral("/*.xml)")}));
  EXPECT_EQ(filesIn(cfg.XMLDir), (QStringList{QStringLiteral("XMLHTTP_") + kStamp + QStringLiteral(".XML"),
                                              QStringLiteral("local.xml")}));
  EXPECT_EQ(nameInOrderFile(QStringLiteral("local.xml")), QStringLiteral("Aus dem Ordner"));
}

TEST_F(OrderFetchTest, AnFtpAddressDownloadsWithTheImportSettings) {
  test::FtpPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error().toStdString();
  peer.putFile(QStringLiteral("/orders/a.xml"), orderXml(QStringLiteral("1"), QStringLiteral("Per FTP")));
  peer.putFile(QStringLiteral("/orders/b.txt"), "no order");
  cfg.SellOrderImport.FTPAddress = peer.server();
  cfg.SellOrderImport.FTPUser = QString::fromLatin1(test::FtpPeer::kFull);
  cfg.SellOrderImport.FTPPassword = QString::fromLatin1(test::FtpPeer::kPassword);
  cfg.SellOrderImport.FTPRemoteDir = QStringLiteral("/orders");
  cfg.FTPRenamePrefix = QStringLiteral("done_");
  cfg.SellOrderImport.FTPActiveMode = true;
  cfg.FTPDir = cfg.XMLDir;

  fetchOrders();
  EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("FTP-XML-Dateien abholen"),
                                        QStringLiteral("FTP (Bestellungen abholen), 1 Bestelldateien wurden abgeholt")}));
  EXPECT_EQ(filesIn(cfg.XMLDir), QStringList{QStringLiteral("a.xml")});
  EXPECT_EQ(peer.files(QStringLiteral("/orders")), (QStringList{QStringLiteral("b.txt"), QStringLiteral("done_a.xml")}));
  EXPECT_FALSE(peer.commands(QStringLiteral("EPRT")).isEmpty());  // the active mode was passed on
}

// Downloaded into the order folder, a file the import never lists gets the same warning.
TEST_F(OrderFetchTest, AnFtpDownloadIntoTheOrderFolderNamesAFileTheImportNeverLists) {
  test::FtpPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error().toStdString();
  peer.putFile(QStringLiteral("/orders/a.xml"), orderXml(QStringLiteral("1"), QStringLiteral("Per FTP")));
  peer.putFile(QStringLiteral("/orders/a.xml.part"), "<OLWebOrder>");
  test::writeBytes(orderFile(QStringLiteral("waiting.tmp")), "not fetched now");
  cfg.SellOrderImport.FTPAddress = peer.server();
  cfg.SellOrderImport.FTPUser = QString::fromLatin1(test::FtpPeer::kFull);
  cfg.SellOrderImport.FTPPassword = QString::fromLatin1(test::FtpPeer::kPassword);
  cfg.SellOrderImport.FTPRemoteDir = QStringLiteral("/orders");
  cfg.FTPFilemask = QStringLiteral("*.*");
  cfg.FTPDir = cfg.XMLDir;

  fetchOrders();
  EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("FTP-XML-Dateien abholen"),
                                        QStringLiteral("FTP (Bestellungen abholen), 2 Bestelldateien wurden abgeholt"),
                                        QStringLiteral("WARNUNG: Abgeholte Datei passt zu keiner Dateimaske des Imports (*.xml) und "
                                                       "wird nie verarbeitet: ") +
                                            orderFile(QStringLiteral("a.xml.part"))}));
}

}  // namespace
}  // namespace zamo
