#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTimer>

#include <functional>

#include "import_run_fixture.h"
#include "shell/import_run.h"
#include "shell/program_end.h"
#include "support/ftp_peer.h"
#include "transfer/ftp_fixture.h"

namespace zamo {
namespace {

using test::FtpPeer;
using test::salesOrder;
using test::TestOrder;

// Where the shop puts its order files: on an FTP server, into the pickup folder, or straight into
// the order folder when no intake is configured.
enum class Intake { Ftp, Copy, None };

// The whole import run against a shop's program that writes its order files while the runs
// follow each other.
class OrderIntakeTest : public test::ImportRunTest {
 protected:
  // Configures the intake; `ftpListing` false gives a server that knows LIST only (with MDTM and
  // SIZE). Gives the folder the shop writes into.
  QString useIntake(Intake intake, const QStringList& extra = {}, bool ftpListing = true) {
    QStringList settings = extra;
    QString folder = path(QStringLiteral("orders"));
    if (intake == Intake::Ftp) {
      test::FtpFaults faults;
      faults.noMlsd = !ftpListing;
      EXPECT_TRUE(peer.start(faults)) << peer.error().toStdString();
      peer.makeFolder(QStringLiteral("/orders"));
      settings << QStringLiteral("SellOrderImport|FTPAddress=") + peer.server()
               << QStringLiteral("SellOrderImport|FTPUser=") + QLatin1String(FtpPeer::kFull)
               << QStringLiteral("SellOrderImport|FTPPassword=") + QLatin1String(FtpPeer::kPassword)
               << QStringLiteral("SellOrderImport|FTPRemoteDir=/orders");
      folder = peer.local(QStringLiteral("/orders"));
    } else if (intake == Intake::Copy) {
      folder = path(QStringLiteral("pickup"));
      QDir().mkpath(folder);
      settings << QStringLiteral("SellOrderImport|FTPAddress=COPY") << QStringLiteral("SellOrderImport|FTPDir=") + folder;
    }
    configure(settings);
    return folder;
  }

  // The order files still in a folder (not the hidden ones).
  static QStringList orderFilesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.xml"), QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
  }

  // The positions of each stored sales document, by shop order id.
  QMap<QString, int> storedPositions() {
    db::Recordset rs = erp.company().openRecordset(QStringLiteral(
        "SELECT b.USER_ZAMOWebCommerceID, COUNT(*) FROM KHKVKBelege b JOIN KHKVKBelegePositionen p "
        "ON p.Mandant = b.Mandant AND p.BelID = b.BelID GROUP BY b.USER_ZAMOWebCommerceID"));
    QMap<QString, int> positions;
    for (; !rs.isEOF(); rs.moveNext()) positions.insert(rs.value(0).toText(), rs.value(1).toText().toInt());
    return positions;
  }

  bool traced(const QString& line) const { return journal().contains(QStringLiteral("trace: ") + line); }

  // Import runs follow each other while the writer fills its file in place, the first right after
  // its blanks, so that its first look shares their second, until the file is whole and taken.
  void importWhileFilledInPlace(test::InPlaceWriter& writer, const QString& folder) {
    clock.advance(50);
    writer.writeDue();
    for (int run = 0; run < 10 && !(writer.finished() && orderFilesIn(folder).isEmpty()); ++run) {
      gbImport();
      clock.advance(300);
      writer.writeDue();
    }
    EXPECT_FALSE(writer.takenEarly()) << "the source was taken before its last piece";
  }

  // The CSV conversion of the demo: its order columns, made into orders by its stylesheet.
  const QStringList kCsvConversion{QStringLiteral("SellOrderImport|CSV2XMLConvert=1"),
                                   QStringLiteral("SellOrderImport|CSV2XMLKeyColumn=1"),
                                   QStringLiteral("SellOrderImport|CSV2XMLSubColumns=8;9;10"),
                                   QStringLiteral("SellOrderImport|XSLFile=" ZAMO_DEMO_CONFIG_DIR "/demo-orders.xsl")};

  FtpPeer peer;
};

// Times in whole seconds (an FTP server's listing and MDTM) or in two (a FAT-formatted share) hide
// a change made in the second of the first look. A program that writes a file at its full size in
// blanks first and then the content over it, in two halves less than two seconds apart, keeps the
// size; its first half leaves the time as the blanks gave it. Looks two seconds apart would take
// the file half; looks the settle time plus the times' step apart see the rest come.
struct CoarseSource {
  const char* name;
  Intake intake;
  bool ftpListing;
  qint64 stepMs;
  QString leftBecause;  // the extended log's reason, with the wait it names
};

class CoarseTimesTest : public OrderIntakeTest, public ::testing::WithParamInterface<CoarseSource> {};

TEST_P(CoarseTimesTest, AFileFilledInPlaceIsTakenWholeAfterItsLastPiece) {
  const CoarseSource source = GetParam();
  const QString folder = useIntake(source.intake, {}, source.ftpListing);
  ASSERT_EQ(clock.now().time().msec(), 0);
  test::InPlaceWriter writer(QDir(folder).filePath(QStringLiteral("reserved.xml")), orderFileBytes({salesOrder("6001")}),
                             source.stepMs);
  importWhileFilledInPlace(writer, folder);
  EXPECT_EQ(storedSalesOrders(), QStringList{QStringLiteral("SHOP16001")});
  EXPECT_TRUE(filesIn(QStringLiteral("archive/ERRORS")).isEmpty());
  EXPECT_TRUE(traced(source.intake == Intake::Ftp
                         ? QStringLiteral("FTP, Datei '/orders/reserved.xml' wird noch nicht abgeholt, ") +
                               source.leftBecause + QStringLiteral(" (wird evtl. noch geschrieben)")
                         : QStringLiteral("Dummy-FTP Datei wird noch nicht abgeholt, ") + source.leftBecause +
                               QStringLiteral(" (wird evtl. noch geschrieben): ") + folder + QStringLiteral("/reserved.xml")))
      << journal().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CoarseTimesTest,
    ::testing::Values(
        CoarseSource{"FtpMachineListing", Intake::Ftp, true, 1,
                     QStringLiteral("ihre Änderungszeit hat sich innerhalb von 3 Sekunden geändert")},
        CoarseSource{"FtpListWithMdtmAndSize", Intake::Ftp, false, 1,
                     QStringLiteral("ihre Änderungszeit hat sich innerhalb von 3 Sekunden geändert")},
        CoarseSource{"PickupFolderInTwoSecondSteps", Intake::Copy, true, 2000,
                     QStringLiteral("ihre Änderungszeit hat sich innerhalb von 4 Sekunden geändert")}),
    [](const ::testing::TestParamInfo<CoarseSource>& info) { return std::string(info.param.name); });

// One wait serves all files of a run. A writer that sets whole-second times after each piece (a
// tool that keeps its source's times), filling its file in place, beside an ordinary file whose
// time has a fraction of a second: the fine time must not shorten the wait the coarse one needs.
TEST_F(OrderIntakeTest, AFineTimeBesideACoarseOneDoesNotShortenTheWait) {
  for (const Intake intake : {Intake::Copy, Intake::None}) {
    SCOPED_TRACE(intake == Intake::Copy ? "pickup folder" : "order folder");
    erp.execute(QStringLiteral("DELETE FROM KHKVKBelege"));
    const QString folder = useIntake(intake);
    clock.advance(1000 - clock.now().time().msec());
    test::writeBytes(QDir(folder).filePath(QStringLiteral("fine.xml")), orderFileBytes({salesOrder("6011")}));
    test::setChangedBefore(QDir(folder).filePath(QStringLiteral("fine.xml")), 0.25);
    test::InPlaceWriter writer(QDir(folder).filePath(QStringLiteral("reserved.xml")),
                               orderFileBytes({salesOrder("6012")}), 1000);
    importWhileFilledInPlace(writer, folder);
    EXPECT_EQ(storedPositions(), (QMap<QString, int>{{QStringLiteral("SHOP16011"), 1}, {QStringLiteral("SHOP16012"), 1}}));
    EXPECT_TRUE(filesIn(QStringLiteral("archive/ERRORS")).isEmpty());
  }
}

// With no intake the shop writes into the order folder itself, here under the final names in four
// pieces 1.5 s apart while runs follow each other. Read half, an XML order fails and a CSV order
// becomes an order with fewer positions; the run takes a file only once two looks found it
// unchanged, so each order arrives once with all its positions.
TEST_F(OrderIntakeTest, OrdersWrittenInPiecesIntoTheOrderFolderArriveWhole) {
  TestOrder three = salesOrder(QStringLiteral("6101"));
  three.positions << salesOrder(QString(), QStringLiteral("100002")).positions.front() << three.positions.front();
  const QByteArray csv =
      "OrderNo;DebNo;Name;Street;ZIPCode;City;Country;ArticleNo;Quantity;Price\r\n"
      "6201;10000;Anna Berger;Lindenweg 4;50667;Koeln;DE;100001;1;8.40\r\n"
      ";;;;;;;100002;4;6.50\r\n"
      ";;;;;;;100001;2;8.40\r\n"
      "6202;10000;Anna Berger;Lindenweg 4;50667;Koeln;DE;100002;1;6.50\r\n";
  const struct {
    const char* label;
    QStringList settings;
    test::PieceWriter::Files files;
    QMap<QString, int> positions;  // of each document
    QString nothingReady;          // the first run's line, as no file was whole yet
  } cases[] = {
      {"XML",
       {},
       {{QStringLiteral("a.xml"), orderFileBytes({three})}, {QStringLiteral("b.xml"), orderFileBytes({salesOrder("6102")})}},
       {{QStringLiteral("SHOP16101"), 3}, {QStringLiteral("SHOP16102"), 1}},
       QStringLiteral("Bestellverzeichnis: keine Datei verarbeitungsbereit, 2 Dateien werden erst beim nächsten Lauf verarbeitet")},
      {"CSV", kCsvConversion, {{QStringLiteral("orders.csv"), csv}}, {{QStringLiteral("SHOP16201"), 3}, {QStringLiteral("SHOP16202"), 1}},
       QStringLiteral("Bestellverzeichnis: keine Datei verarbeitungsbereit, 1 Datei wird erst beim nächsten Lauf verarbeitet")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    erp.execute(QStringLiteral("DELETE FROM KHKVKBelege"));
    const QString folder = useIntake(Intake::None, c.settings);
    test::PieceWriter writer(folder, c.files, 4, 1500);
    for (int run = 0; run < 40 && !(writer.finished() && orderFilesIn(folder).isEmpty()); ++run) {
      gbImport();
      clock.advance(300);
      writer.writeDue();
    }
    EXPECT_TRUE(writer.finished());
    EXPECT_TRUE(writer.takenEarly().isEmpty()) << "taken before their last piece: " << writer.takenEarly().join(u' ').toStdString();
    EXPECT_EQ(storedPositions(), c.positions);
    EXPECT_TRUE(filesIn(QStringLiteral("archive/ERRORS")).isEmpty());
    EXPECT_TRUE(logLines().contains(QStringLiteral("Bestellverzeichnis: Datei wird erst beim nächsten Lauf verarbeitet (wird "
                                                   "evtl. noch geschrieben): ") +
                                    folder + u'/' + c.files.front().first));
    EXPECT_TRUE(logLines().contains(c.nothingReady));
  }
}

// What the run's own intake brought into the order folder, and what its CSV conversion made of it,
// was written whole: taken in the same run, with no wait beyond the intake's own.
TEST_F(OrderIntakeTest, FilesTheRunBroughtItselfAreTakenWithoutAFurtherWait) {
  const QString pickup = useIntake(Intake::Copy, kCsvConversion + QStringList{QStringLiteral("SellOrderImport|FTPFilemask=*.*")});
  test::writeBytes(pickup + QStringLiteral("/a.xml"), orderFileBytes({salesOrder("6301")}));
  test::writeBytes(pickup + QStringLiteral("/orders.csv"),
                   "OrderNo;DebNo;Name;Street;ZIPCode;City;Country;ArticleNo;Quantity;Price\r\n"
                   "6302;10000;Anna Berger;Lindenweg 4;50667;Koeln;DE;100001;1;8.40\r\n");
  // Times with a fraction of a second: the pickup folder's wait is two seconds.
  for (const char* name : {"a.xml", "orders.csv"}) test::setChangedBefore(QDir(pickup).filePath(QLatin1String(name)), 0.5);

  EXPECT_TRUE(gbImport());
  EXPECT_EQ(storedSalesOrders(), (QStringList{QStringLiteral("SHOP16301"), QStringLiteral("SHOP16302")}));
  EXPECT_GE(clock.slept(), 2000);
  EXPECT_LE(clock.slept(), 2200);
}

// A stop during the intake's wait or between its files (STOP, the program's end, the service's
// stop) fetches nothing after the file in hand; every file not taken stays where it was, and the
// run imports nothing.
TEST_F(OrderIntakeTest, AStopDuringTheIntakeLeavesEveryFileNotTakenAtItsSource) {
  enum class When { InTheWait, AfterTheFirstFile };
  const std::function<void()> stop = [] { gbStopRequested = true; };
  const std::function<void()> programEnd = [] { requestProgramEnd(); };
  const std::function<void()> serviceStop = [] {
    gbServiceMode = true;
    requestProgramEnd();
  };
  const struct {
    const char* label;
    Intake intake;
    When when;
    std::function<void()> stop;
    int taken;
    QString line;  // the line about the stop
  } cases[] = {
      {"the program ends in the pickup folder's wait", Intake::Copy, When::InTheWait, programEnd, 0,
       QStringLiteral("Dummy-FTP: Abholen abgebrochen (Programmende oder STOP), 10 Dateien werden erst beim nächsten Lauf "
                      "abgeholt")},
      {"the service stops after the first copy", Intake::Copy, When::AfterTheFirstFile, serviceStop, 1,
       QStringLiteral("Dummy-FTP: Abholen abgebrochen (Programmende oder STOP), 9 Dateien werden erst beim nächsten Lauf "
                      "abgeholt")},
      {"STOP in the FTP download's wait", Intake::Ftp, When::InTheWait, stop, 0,
       QStringLiteral("FTP (Bestellungen abholen), Abholen abgebrochen (Programmende oder STOP), 10 Bestelldateien werden erst "
                      "beim nächsten Lauf abgeholt")},
      {"the program ends after the first download", Intake::Ftp, When::AfterTheFirstFile, programEnd, 1,
       QStringLiteral("FTP (Bestellungen abholen), Abholen abgebrochen (Programmende oder STOP), 9 Bestelldateien werden erst "
                      "beim nächsten Lauf abgeholt")},
      {"the service stops in the order folder's wait", Intake::None, When::InTheWait, serviceStop, 0,
       QStringLiteral("Bestellverzeichnis: Prüfung abgebrochen (Programmende oder STOP), 10 Dateien werden erst beim "
                      "nächsten Lauf verarbeitet")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    gbAbortOnClose = false;
    gbServiceStopping = false;
    gbServiceMode = false;
    resetProgramEnd();
    const QString source = useIntake(c.intake);
    for (const QString& folder : {source, path(QStringLiteral("orders"))}) {
      for (const QString& name : orderFilesIn(folder)) QFile::remove(QDir(folder).filePath(name));
    }
    QMap<QString, QByteArray> written;
    for (int n = 1; n <= 10; ++n) {
      const QString name = QStringLiteral("o%1.xml").arg(n, 2, 10, QChar(u'0'));
      written.insert(name, orderFileBytes({salesOrder(QString::number(7000 + n))}));
      test::writeBytes(QDir(source).filePath(name), written.value(name));
    }
    const qint64 sleptBefore = clock.slept();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const bool due = c.when == When::InTheWait ? clock.slept() - sleptBefore >= 500
                                                 : !orderFilesIn(path(QStringLiteral("orders"))).isEmpty();
      if (!due) return;
      watch.stop();
      c.stop();
    });
    watch.start(0);

    gbImport();
    EXPECT_TRUE(storedSalesOrders().isEmpty());
    const QStringList taken = c.intake == Intake::None ? QStringList() : orderFilesIn(path(QStringLiteral("orders")));
    EXPECT_EQ(taken.size(), c.taken);
    for (const QString& name : taken) EXPECT_EQ(test::readBytes(path(QStringLiteral("orders/") + name)), written.value(name));
    const QStringList left = orderFilesIn(source);
    EXPECT_EQ(left.size(), 10 - c.taken);
    for (const QString& name : left) EXPECT_EQ(test::readBytes(QDir(source).filePath(name)), written.value(name));
    EXPECT_TRUE(logLines().contains(c.line)) << logLines().join(u'\n').toStdString();
  }
  gbServiceMode = false;
}

}  // namespace
}  // namespace zamo
