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

  bool traced(const QString& line) const { return journal().contains(QStringLiteral("trace: ") + line); }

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
  // The run begins right after the blanks: its first look shares their second.
  clock.advance(50);
  writer.writeDue();

  for (int run = 0; run < 10 && !(writer.finished() && orderFilesIn(folder).isEmpty()); ++run) {
    gbImport();
    clock.advance(300);
    writer.writeDue();
  }
  EXPECT_FALSE(writer.takenEarly()) << "the source was taken before its last piece";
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
