#include "shell/export_upload.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include "export_run_fixture.h"
#include "foundation/configuration.h"
#include "foundation/ui_hooks.h"
#include "shell/export_run.h"
#include "shell/program_end.h"
#include "shell/upload_folders.h"
#include "support/persons_copies.h"
#include "support/qt_printers.h"
#include "support/zip_contents.h"

namespace zamo {
namespace {

using test::FtpFaults;

// A file fails every try of one upload call: FTPPutDataFile and the folder uploads try three
// times, each put three times.
constexpr int kFailsOneUpload = 9;

class ExportUploadTest : public test::ExportRunTest {
 protected:
  // Files below the export folder, each holding its own name without folder.
  QStringList exportFiles(const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) paths << exportFile(name, QFileInfo(name).fileName().toUtf8());
    return paths;
  }
  QStringList localFiles(const QString& relative) const {
    return QDir(exportPath(relative)).entryList(QDir::Files, QDir::Name);
  }
  int stores() const { return static_cast<int>(peer.commands(QStringLiteral("STOR")).size()); }
  // Upload folder 1 copies the pictures of kopie/ into the local folder ziel/ through the upload
  // cache; upload folder 2 packs those of bilder/ that the cache finds new into bilder.zip, which
  // goes to the FTP folder /shop/bilder.
  void copyAndPackPictures() {
    peer.makeFolder(QStringLiteral("/shop/bilder"));
    QDir().mkpath(exportPath(QStringLiteral("ziel")));
    cfg.DataDir[1] = exportPath(QStringLiteral("kopie/*.jpg"));
    cfg.RemoteDir[1] = QStringLiteral("file:") + exportPath(QStringLiteral("ziel/"));
    cfg.DataDir[2] = exportPath(QStringLiteral("bilder/*.jpg"));
    cfg.ZIPFilenameData[2] = exportPath(QStringLiteral("bilder.zip"));
    cfg.RemoteDir[2] = QStringLiteral("/shop/bilder");
  }
};

// The listed files go, the part files of a split profile each; a file beside them that the lists
// do not name (an earlier run's part file, a failed profile's last good file) does not.
TEST_F(ExportUploadTest, PlainAndSplitExportFilesAreUploaded) {
  useFtp();
  const QStringList files = exportFiles({"kunden.csv", "artikel.xml", "teile_Split001.xml", "teile_Split002.xml",
                                         "teile_Split005.xml", "belege.xml", "noupload_kunden.csv",
                                         "teile_Split003.xml", "katalog.xml"});
  gsCustomerExportFiles[1] = files[0];
  gsCustomerExportFiles[2] = files[6];
  gsCustomerExportFiles[3] = exportPath(QStringLiteral("fehlt.csv"));  // listed, gone since: passed over
  gsArtExportFiles[1] = files[1];
  gsArtExportFiles[2] = exportPath(QStringLiteral("teile.xml"));
  gsArtExportSplitFiles[2] = QStringList{files[2], files[3], files[4]};
  gsOrderStatusExportFiles[4] = files[5];

  EXPECT_TRUE(gbUploadExportFiles(false));
  EXPECT_EQ(peer.files(QStringLiteral("/shop")),
            (QStringList{"artikel.xml", "belege.xml", "kunden.csv", "teile_Split001.xml", "teile_Split002.xml",
                         "teile_Split005.xml"}));
  EXPECT_EQ(peer.bytes(QStringLiteral("/shop/teile_Split005.xml")), QByteArray("teile_Split005.xml"));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
  EXPECT_EQ(traces().filter(QRegularExpression(QStringLiteral("^FTP-Upload"))),
            (QStringList{"FTP-Upload Start...", "FTP-Upload Kunden-Dateien ...", "FTP-Upload Kunden-Dateien ...",
                         "FTP-Upload Artikel-Dateien ...", "FTP-Upload Artikel-Dateien mit Split ...",
                         "FTP-Upload Belegstatus-Dateien ..."}));
}

// A whole run ships what it wrote whole and nothing else. The stylesheet of katalog.xml fails, so
// its last good file stays in the folder but is neither packed nor sent; the part-file profile
// whose name has no ".xml" writes its one file, which goes like any other. With ZIPFilename the
// archive holds this run's files, without it they go one by one.
TEST_F(ExportUploadTest, RunShipsOnlyTheFilesItWroteWhole) {
  useFtp();
  seedArticle();
  const QString xsl = path(QStringLiteral("kaputt.xsl"));
  test::writeBytes(xsl, "<xsl:stylesheet");
  cfg.XMLLogDir = path(QStringLiteral("logs"));
  QDir().mkpath(cfg.XMLLogDir);
  articleProfile(1, exportPath(QStringLiteral("artikel.xml")));
  articleProfile(2, exportPath(QStringLiteral("katalog.xml")));
  cfg.ProductExport.XSLFile[2] = xsl;
  articleProfile(3, exportPath(QStringLiteral("teile.dat")));
  cfg.ProductExport.XMLSplitFile[3] = 1;
  for (const bool zipped : {false, true}) {
    SCOPED_TRACE(zipped ? "archive" : "files");
    const QString remote = zipped ? QStringLiteral("/shop/zip") : QStringLiteral("/shop/dateien");
    peer.makeFolder(remote);
    cfg.DataUpload.FTPRemoteDir = remote;
    cfg.ZIPFilename = zipped ? exportPath(QStringLiteral("export.zip")) : QString();
    exportFile(QStringLiteral("katalog.xml"), "<letzter guter Katalog/>");
    const qsizetype errorsBefore = errorLines().size();

    EXPECT_TRUE(gbExport(false));
    EXPECT_EQ(test::readBytes(exportPath(QStringLiteral("katalog.xml"))), QByteArray("<letzter guter Katalog/>"));
    if (zipped) {
      EXPECT_EQ(peer.files(remote), QStringList{"export.zip"});
      EXPECT_EQ(test::zipNames(peer.local(remote + QStringLiteral("/export.zip"))),
                (QStringList{"artikel.xml", "teile.dat"}));
    } else {
      EXPECT_EQ(peer.files(remote), (QStringList{"artikel.xml", "teile.dat"}));
    }
    const QStringList errors = errorLines().mid(errorsBefore);
    EXPECT_TRUE(errors.contains(QStringLiteral("FEHLER: XSL-Transformation fehlgeschlagen, Datei: ") +
                                exportPath(QStringLiteral("katalog.xml"))))
        << errors.join(u'\n').toStdString();
  }
}

// Only the archive goes when ZIPFilename exists; a failed upload of it is a failed stage.
TEST_F(ExportUploadTest, ArchiveOfTheExportFilesGoesInsteadOfTheFiles) {
  useFtp({{{QStringLiteral("alles.zip"), kFailsOneUpload}}, {}, {}, false});
  gsCustomerExportFiles[1] = exportFiles({"kunden.csv"})[0];
  cfg.ZIPFilename = exportFile(QStringLiteral("alles.zip"), "zip");
  EXPECT_FALSE(gbUploadExportFiles(false));
  EXPECT_TRUE(gbUploadExportFiles(false));
  EXPECT_EQ(peer.files(QStringLiteral("/shop")), QStringList{"alles.zip"});
  EXPECT_EQ(traces().filter(QStringLiteral("FTP-Upload ZIP-Datei ...")).size(), 2);
}

// A remote folder that is no FTP folder gets one line per listed file and changes nothing else.
TEST_F(ExportUploadTest, RemoteDirWithoutSlashIsReportedPerFile) {
  useFtp();
  cfg.DataUpload.FTPRemoteDir = QStringLiteral("export/");
  const QStringList files = exportFiles({"kunden1.csv", "kunden2.csv", "lager.csv"});
  gsCustomerExportFiles[1] = files[0];
  gsCustomerExportFiles[2] = files[1];
  gsArtExportFiles[101] = files[2];
  EXPECT_TRUE(gbUploadExportFiles(false));
  EXPECT_TRUE(gbUploadExportFiles(true));
  EXPECT_EQ(errorLines(),
            (QStringList{"FEHLER: FTP-Upload Kunden-Dateien - FTP-Konfiguration - RemoteDir beginnt nicht mit /",
                         "FEHLER: FTP-Upload Kunden-Dateien - FTP-Konfiguration - RemoteDir beginnt nicht mit /",
                         "FEHLER: FTP-Upload Lager-Update - FTP-Konfiguration - RemoteDir beginnt nicht mit /"}));
  EXPECT_EQ(stores(), 0);
}

// Without FTPAddress nothing is uploaded or copied, not even to a local folder; the remote
// deletion is still tried, and fails at the login.
TEST_F(ExportUploadTest, NoFtpAddressSwitchesTheStageOff) {
  gsCustomerExportFiles[1] = exportFiles({"kunden.csv"})[0];
  exportFiles({"bilder/a.jpg"});
  cfg.DataDir[1] = exportPath(QStringLiteral("bilder/*.jpg"));
  cfg.RemoteDir[1] = QStringLiteral("file:") + exportPath(QStringLiteral("ziel/"));
  QDir().mkpath(exportPath(QStringLiteral("ziel")));
  cfg.FTPDeleteFiles = QStringLiteral("*.csv");
  EXPECT_TRUE(gbUploadExportFiles(false));
  EXPECT_TRUE(localFiles(QStringLiteral("ziel")).isEmpty());
  EXPECT_EQ(errorLines(), QStringList{"FEHLER: FTP (Daten-Upload), Login fehlgeschlagen für File '*.csv'"});
  EXPECT_EQ(traces().filter(QRegularExpression(QStringLiteral("^FTP-(Upload|Delete)"))),
            (QStringList{"FTP-DeleteFiles vor Upload, lösche *.csv ...", "FTP-Upload Start..."}));
}

// The archive of an upload folder holds its new and changed files. They count as sent once the
// archive is on the server: a failed upload records nothing, so the next run packs them again,
// and after a good one the next run has nothing new to send.
TEST_F(ExportUploadTest, ArchiveOfAnUploadFolderIsRecordedOnceUploaded) {
  useFtp({{{QStringLiteral("bilder.zip"), kFailsOneUpload}}, {}, {}, false});
  peer.makeFolder(QStringLiteral("/shop/bilder"));
  exportFiles({"bilder/a.jpg", "bilder/b.jpg"});
  cfg.DataDir[1] = exportPath(QStringLiteral("bilder/*.jpg"));
  cfg.ZIPFilenameData[1] = exportPath(QStringLiteral("bilder.zip"));
  cfg.RemoteDir[1] = QStringLiteral("/shop/bilder");

  EXPECT_TRUE(gbExport(false));  // the archive's upload fails; the stage's flag does not follow it
  EXPECT_TRUE(cacheRows().isEmpty()) << cacheRows().join(u' ').toStdString();

  EXPECT_TRUE(gbExport(false));
  EXPECT_EQ(test::zipNames(peer.local(QStringLiteral("/shop/bilder/bilder.zip"))), (QStringList{"a.jpg", "b.jpg"}));
  EXPECT_EQ(cacheRows(), (QStringList{"a.jpg|5", "b.jpg|5"}));

  const int sent = stores();
  EXPECT_TRUE(gbExport(false));
  EXPECT_EQ(stores(), sent);
  EXPECT_TRUE(
      logs().contains(QStringLiteral("FTP (Daten-Upload), ZIP - Daten-Datei (") + cfg.ZIPFilenameData[1] +
                      QStringLiteral(") wurde nicht erstellt, da keine aktuellen Daten zur Übertragung anstehen "
                                     "(oder ZIP Initialisierungsfehler Zip32.dll)")));

  exportFile(QStringLiteral("bilder/b.jpg"), "b, a larger picture");
  EXPECT_TRUE(gbExport(false));
  EXPECT_EQ(test::zipNames(peer.local(QStringLiteral("/shop/bilder/bilder.zip"))), QStringList{"b.jpg"});
  EXPECT_EQ(cacheRows(), (QStringList{"a.jpg|5", "b.jpg|19"}));
}

// The second of three files fails on its way to the server: it stays where it was and is not
// recorded, so the next run sends it, and only it. Mode 2 deletes exactly the files it sent.
TEST_F(ExportUploadTest, FileThatFailedIsKeptAndSentByTheNextRun) {
  login();
  for (const int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    peer.stop();
    useFtp({{{QStringLiteral("b.csv"), kFailsOneUpload}}, {}, {}, false});
    const QString folder = QStringLiteral("daten%1/").arg(mode);
    const QString remote = QStringLiteral("/shop/m%1").arg(mode);
    peer.makeFolder(remote);
    exportFiles({folder + "a.csv", folder + "b.csv", folder + "c.csv"});
    cfg.DataDir[1] = exportPath(folder + QStringLiteral("*.csv"));
    cfg.RemoteDir[1] = remote;
    cfg.NoUploadFilecheck[1] = mode;

    EXPECT_TRUE(gbUploadExportFiles(false));  // upload folders never fail the stage
    EXPECT_EQ(peer.files(remote), (QStringList{"a.csv", "c.csv"}));
    EXPECT_EQ(localFiles(folder), (mode == 2 ? QStringList{"b.csv"} : QStringList{"a.csv", "b.csv", "c.csv"}));
    EXPECT_EQ(cacheRows(), (QStringList{"a.csv|5", "c.csv|5"}));

    const int sent = stores();
    EXPECT_TRUE(gbUploadExportFiles(false));
    EXPECT_EQ(stores(), sent + 1);
    EXPECT_EQ(peer.files(remote), (QStringList{"a.csv", "b.csv", "c.csv"}));
    EXPECT_EQ(localFiles(folder), (mode == 2 ? QStringList{} : QStringList{"a.csv", "b.csv", "c.csv"}));
    EXPECT_EQ(cacheRows().size(), 3);
    erp.execute(QStringLiteral("DELETE FROM BrmZAMOFTPFiles"));
  }
}

// What stands under the name of an upload after a transfer that did not complete is not the
// source: a copy into a local folder keeps the earlier copy there, whole but stale (here the share
// was unreachable while the run copied; a kill before the copy's rename leaves the same), and an
// archive cut short leaves its part on the server. The next version has the size and hour of the
// one recorded before, which the cache alone would call current: the next run sends it all the
// same, and the destination holds it whole.
TEST_F(ExportUploadTest, ATransferThatDidNotCompleteIsMadeAgainWhateverTheFilesSizeAndTime) {
  constexpr qint64 kCut = 1000;
  FtpFaults faults;
  faults.cutUploads = {{QStringLiteral("bilder.zip"), kCut}};
  useFtp(faults);
  copyAndPackPictures();
  const QString copied = exportFile(QStringLiteral("kopie/a.jpg"), QByteArray());
  const QString packed = exportFile(QStringLiteral("bilder/b.jpg"), QByteArray());
  const QString target = exportPath(QStringLiteral("ziel/a.jpg"));
  const QString archive = peer.local(QStringLiteral("/shop/bilder/bilder.zip"));
  const auto archived = [&] {
    const QList<test::ZipContent> entries = test::zipContents(archive);
    return entries.size() == 1 && entries[0].name == QLatin1String("b.jpg") ? entries[0].bytes : QByteArray();
  };
  const QDateTime now = QDateTime::currentDateTime();

  test::writeChangedAt(copied, "first", now.addSecs(-40 * 60));
  test::writeChangedAt(packed, "first", now.addSecs(-40 * 60));
  EXPECT_TRUE(gbExport(false));
  EXPECT_EQ(test::readBytes(target), QByteArray("first"));
  EXPECT_EQ(archived(), QByteArray("first"));

  // A picture that hardly packs makes an archive larger than the cut.
  QByteArray picture(8 * kCut, '\0');
  QRandomGenerator bytes(110);
  for (char& byte : picture) byte = static_cast<char>(bytes.bounded(256));
  test::writeChangedAt(copied, picture, now);
  test::writeChangedAt(packed, picture, now);
  const QString share = exportPath(QStringLiteral("ziel"));
  ASSERT_TRUE(QDir().rename(share, share + QStringLiteral(".weg")));
  EXPECT_TRUE(gbExport(false));
  ASSERT_TRUE(QDir().rename(share + QStringLiteral(".weg"), share));
  EXPECT_EQ(test::readBytes(target), QByteArray("first"));
  EXPECT_EQ(test::readBytes(archive).size(), kCut);
  EXPECT_EQ(errorLines().filter(QStringLiteral("FEHLER: gbExport-Function-Error:75-")).size(), 1);

  test::writeChangedAt(copied, "third", now.addSecs(-20 * 60));
  test::writeChangedAt(packed, "third", now.addSecs(-20 * 60));
  EXPECT_TRUE(gbExport(false));
  EXPECT_EQ(test::readBytes(target), QByteArray("third"));
  EXPECT_EQ(archived(), QByteArray("third"));
  EXPECT_EQ(cacheRows(), (QStringList{"b.jpg|5", "a.jpg|5"}));  // by path: bilder/ before kopie/
}

// A row that cannot be taken out before a transfer would outlive one that does not complete: the
// copy is not made and the archive not sent, each with a line that says why, and the destinations
// keep their earlier files whole; once the rows can go, both go.
TEST_F(ExportUploadTest, ARowThatCannotBeTakenOutHoldsBackTheCopyAndTheArchive) {
  useFtp();
  copyAndPackPictures();
  const QString copied = exportFile(QStringLiteral("kopie/a.jpg"), "first");
  const QString packed = exportFile(QStringLiteral("bilder/b.jpg"), "first");
  const QString target = exportPath(QStringLiteral("ziel/a.jpg"));
  const QString archive = peer.local(QStringLiteral("/shop/bilder/bilder.zip"));
  ASSERT_TRUE(gbExport(false));
  const QByteArray firstArchive = test::readBytes(archive);
  ASSERT_FALSE(firstArchive.isEmpty());

  erp.execute(QStringLiteral(
      "CREATE TRIGGER keep_rows BEFORE DELETE ON BrmZAMOFTPFiles BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
  exportFile(QStringLiteral("kopie/a.jpg"), "second, larger");
  exportFile(QStringLiteral("bilder/b.jpg"), "second, larger");
  const qsizetype before = errorLines().size();
  EXPECT_TRUE(gbExport(false));
  EXPECT_EQ(test::readBytes(target), QByteArray("first"));
  EXPECT_EQ(test::readBytes(archive), firstArchive);
  EXPECT_EQ(cacheRows(), (QStringList{"b.jpg|5", "a.jpg|5"}));
  const QStringList errors = errorLines().mid(before);
  EXPECT_TRUE(errors.contains(QStringLiteral("FEHLER: Datei '") + copied +
                              QStringLiteral("' wird nicht kopiert, ihr Eintrag in der Upload-Cache-Tabelle konnte "
                                             "nicht entfernt werden")))
      << errors.join(u'\n').toStdString();
  EXPECT_TRUE(errors.contains(QStringLiteral("FEHLER: FTP (Daten-Upload), ZIP - Daten-Datei (") + cfg.ZIPFilenameData[2] +
                              QStringLiteral(") wird nicht übertragen, der Eintrag von '") + packed +
                              QStringLiteral("' in der Upload-Cache-Tabelle konnte nicht entfernt werden")))
      << errors.join(u'\n').toStdString();

  erp.execute(QStringLiteral("DROP TRIGGER keep_rows"));
  EXPECT_TRUE(gbExport(false));
  EXPECT_EQ(test::readBytes(target), QByteArray("second, larger"));
  EXPECT_EQ(test::zipContents(archive),
            (QList<test::ZipContent>{{QStringLiteral("b.jpg"), QByteArray("second, larger"), true}}));
  EXPECT_EQ(cacheRows(), (QStringList{"b.jpg|14", "a.jpg|14"}));
}

TEST_F(ExportUploadTest, LocalCopyByMode) {
  useFtp();
  login();
  exportFiles({"bilder/a.jpg", "bilder/b.jpg", "bilder/noupload.jpg", "ziel/alt.jpg", "ziel/bleibt.txt"});
  cfg.DataDir[1] = exportPath(QStringLiteral("bilder/*.jpg"));
  cfg.RemoteDir[1] = QStringLiteral("file:") + exportPath(QStringLiteral("ziel/"));
  cfg.LocalCopyDeleteFiles[1] = QStringLiteral("*.jpg");

  // Mode 0: new files are copied and recorded ("noupload" plays no part), the deletion mask clears
  // the destination first; a second run finds them current.
  EXPECT_TRUE(gbUploadExportFiles(false));
  EXPECT_EQ(localFiles(QStringLiteral("ziel")), (QStringList{"a.jpg", "b.jpg", "bleibt.txt", "noupload.jpg"}));
  EXPECT_EQ(cacheRows().size(), 3);
  EXPECT_TRUE(logs().contains(
      QStringLiteral("Dateien kopieren: Remotedir1 ist ein lokales Laufwerk, Dateien werden kopiert von '") +
      cfg.DataDir[1] + QStringLiteral("' nach '") + cfg.RemoteDir[1] + u'\''));
  cfg.LocalCopyDeleteFiles[1].clear();
  EXPECT_TRUE(gbUploadExportFiles(false));
  EXPECT_EQ(logs().filter(QStringLiteral("ist aktuell, Datei wird nicht kopiert")).size(), 3);

  // Mode 2 moves the files; a destination that is missing fails each copy and keeps the sources.
  cfg.NoUploadFilecheck[1] = 2;
  cfg.RemoteDir[1] = QStringLiteral("file:") + exportPath(QStringLiteral("fehlt/"));
  EXPECT_TRUE(gbUploadExportFiles(false));
  EXPECT_EQ(localFiles(QStringLiteral("bilder")).size(), 3);
  EXPECT_EQ(errorLines().filter(QStringLiteral("FEHLER: gbExport-Function-Error:75-")).size(), 3);
  cfg.RemoteDir[1] = QStringLiteral("file:") + exportPath(QStringLiteral("ziel2"));
  QDir().mkpath(exportPath(QStringLiteral("ziel2")));
  EXPECT_TRUE(gbUploadExportFiles(false));
  EXPECT_TRUE(localFiles(QStringLiteral("bilder")).isEmpty());
  EXPECT_EQ(localFiles(QStringLiteral("ziel2")), (QStringList{"a.jpg", "b.jpg", "noupload.jpg"}));
  EXPECT_EQ(stores(), 0);
}

// A copy onto its own source folder would, with mode 2 or a deletion mask, destroy the files it
// was to deliver: it is refused before anything is deleted.
TEST_F(ExportUploadTest, CopyOntoItsOwnSourceFolderIsRefused) {
  useFtp();
  exportFiles({"bilder/a.jpg", "bilder/b.jpg"});
  cfg.DataDir[1] = exportPath(QStringLiteral("bilder/*.jpg"));
  cfg.RemoteDir[1] = QStringLiteral("file:") + exportPath(QStringLiteral("./bilder/"));
  cfg.NoUploadFilecheck[1] = 2;
  cfg.LocalCopyDeleteFiles[1] = QStringLiteral("*.*");
  EXPECT_TRUE(gbUploadExportFiles(false));
  EXPECT_EQ(localFiles(QStringLiteral("bilder")), (QStringList{"a.jpg", "b.jpg"}));
  EXPECT_EQ(errorLines(),
            QStringList{QStringLiteral("FEHLER: Dateien kopieren: Remotedir1 '") + cfg.RemoteDir[1] +
                        QStringLiteral("' ist der Ordner der Quelldateien, Dateien werden nicht kopiert")});
}

TEST_F(ExportUploadTest, DestinationOfRemoteDir) {
  using Kind = UploadDestination::Kind;
  const struct {
    QString remoteDir;
    Kind kind;
    QString folder;
  } cases[] = {
      {QStringLiteral("file:/srv/shop/bilder/"), Kind::LocalFolder, QStringLiteral("/srv/shop/bilder/")},
      {QStringLiteral("FILE:/srv/shop/"), Kind::LocalFolder, QStringLiteral("/srv/shop/")},
      {QStringLiteral("D:\\Shop\\Bilder\\"), Kind::LocalFolder, QStringLiteral("D:\\Shop\\Bilder\\")},
      {QStringLiteral("\\\\server\\share\\"), Kind::LocalFolder, QStringLiteral("\\\\server\\share\\")},
      {QStringLiteral("/bilder"), Kind::FtpFolder, QStringLiteral("/bilder")},
      {QStringLiteral("bilder/"), Kind::Unusable, QStringLiteral("bilder/")},
      {QStringLiteral("file:"), Kind::Unusable, QString()},
  };
  for (const auto& c : cases) {
    const UploadDestination destination = uploadDestinationOf(c.remoteDir);
    EXPECT_EQ(destination.kind, c.kind) << c.remoteDir.toStdString();
    EXPECT_EQ(destination.folder, c.folder) << c.remoteDir.toStdString();
  }
}

// STOP, and a close of the program, during the upload stage: the file in hand is finished, nothing
// after it starts, and the run makes its stop end without post-commands.
TEST_F(ExportUploadTest, StopOrCloseDuringTheUploadFinishesTheFileInHand) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "close" : "stop");
    peer.stop();
    // The first call for kunden1.csv fails, so the stop arrives while that file is in hand.
    useFtp({{{QStringLiteral("kunden1.csv"), 3}}, {}, {}, false});
    const QStringList files = exportFiles({"kunden1.csv", "kunden2.csv", "kunden3.csv", "bilder/a.jpg"});
    for (int n = 1; n <= 3; ++n) statusExportWrites(QStringLiteral("kunden%1.csv").arg(n), n);
    cfg.DataDir[1] = exportPath(QStringLiteral("bilder/*.jpg"));
    cfg.RemoteDir[1] = QStringLiteral("/shop");
    cfg.DataUpload.PostCommand[1] = QStringLiteral("true");
    gbProgramRunning = true;
    uiHooks().addLogRow = [close](const QString&, const QString& message) {
      if (!message.contains(QLatin1String("Datei-Fehler"))) return;
      if (close) {
        requestProgramEnd();
      } else {
        gbStopRequested = true;
      }
    };
    const qsizetype before = journal().size();

    EXPECT_FALSE(gbExport(false));
    EXPECT_EQ(peer.files(QStringLiteral("/shop")), QStringList{"kunden1.csv"});
    const QStringList lines = journal().mid(before);
    EXPECT_TRUE(lines.contains(QStringLiteral("log: FTP (Daten-Upload), Datei '") + files[0] +
                               QStringLiteral("' wurde übertragen (Aufruf:2)")));
    EXPECT_TRUE(lines.filter(QStringLiteral("Shell-Befehl")).isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("log: STOP Abbruch Daten-Export --------------------------------"));
    EXPECT_FALSE(gbJobRunning);
    EXPECT_EQ(closeMainWindowWhenIdle(), close);
    resetUiHooks();
    resetProgramEnd();
    gbAbortOnClose = false;
    gbProgramRunning = false;
  }
}

// A killed run leaves its working files beside the exports, the archive and the upload copies;
// the runs after it remove them, each named in the log, and nothing else: a person's copies of
// those files stay as they are, whatever their names, through every run.
TEST_F(ExportUploadTest, OnlyTheProgramsLeftoversGoAndAPersonsCopiesStay) {
  useFtp();
  seedArticle();
  statusExportWrites(QStringLiteral("status.csv"));
  // A profile without rows writes nothing into its folder, which is swept all the same.
  const QString noRows = path(QStringLiteral("keine_zeilen.cfg"));
  test::writeBytes(noRows, "SELECT 'status' AS Wert WHERE 1 = 0\r\n");
  cfg.OrderStatusExport.DataCfgFile[2] = noRows;
  cfg.OrderStatusExport.ExportFile[2] = exportPath(QStringLiteral("leer/status.csv"));
  cfg.OrderStatusExport.ExportFormat[2] = QStringLiteral("CSV");
  articleProfile(1, exportPath(QStringLiteral("artikel.xml")));
  articleProfile(2, exportPath(QStringLiteral("teile.xml")));
  cfg.ProductExport.XMLSplitFile[2] = 1;
  cfg.ZIPFilename = exportPath(QStringLiteral("zip/export.zip"));
  cfg.DataDir[1] = cfg.ZIPFilename;
  cfg.RemoteDir[1] = QStringLiteral("file:") + exportPath(QStringLiteral("upload/"));
  QStringList persons;
  for (const char* file :
       {"status.csv", "artikel.xml", "teile_Split001.xml", "zip/export.zip", "upload/export.zip", "leer/status.csv"}) {
    persons << test::personsCopiesOf(QString::fromLatin1(file));
  }
  // What writes killed at each kind of write left: a working file of the XML writers, the ZIP
  // writer's and the ZIP library's, the upload copy's; and the "_tmp_" file of the CSV export,
  // which its writer takes over.
  const QStringList swept{"._tmp_artikel.xml.1f.tmp", ".teile_Split001.xml.3fa94c1e.tmp", "zip/.export.zip.5c.tmp",
                          "zip/.export.zip.5c.tmp.x7k2pq", "upload/.export.zip.a0.tmp", "leer/._tmp_status.csv.9.tmp"};
  const QStringList leftovers = swept + QStringList{"_tmp_status.csv"};
  const QDateTime twoHoursAgo = QDateTime::currentDateTime().addSecs(-7200);
  for (const QString& name : persons + leftovers) {
    test::writeChangedAt(exportFile(name, QByteArray()), name.toUtf8(), twoHoursAgo);
  }

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    holdRunCourse();
    EXPECT_TRUE(gbExport(false));
    releaseRunCourse();
    for (const QString& name : persons) {
      EXPECT_EQ(test::readBytes(exportPath(name)), name.toUtf8()) << name.toStdString();
      EXPECT_EQ(QFileInfo(exportPath(name)).lastModified(), twoHoursAgo) << name.toStdString();
    }
    for (const QString& name : leftovers) EXPECT_FALSE(QFileInfo::exists(exportPath(name))) << name.toStdString();
  }
  EXPECT_TRUE(QFileInfo::exists(exportPath(QStringLiteral("upload/export.zip"))));
  EXPECT_TRUE(QFileInfo::exists(exportPath(QStringLiteral("teile_Split001.xml"))));
  QStringList removed = logs().filter(QStringLiteral("abgebrochenen Laufs gelöscht: '"));
  QStringList expected;
  for (const QString& name : swept) expected << test::sweptLine(exportPath(name));
  removed.sort();
  expected.sort();
  EXPECT_EQ(removed, expected);
}

// Where an administrator made the name of an output a symbolic link into a folder of their own,
// every kind of write goes to the file the link points to, through a working file beside that
// file, and the link stays the link it was: renamed over, it would become a file of its own and
// the administrator's file would never change again. The file keeps the permissions it was given
// for its readers.
TEST_F(ExportUploadTest, ANameThatIsALinkStaysOneAndTheFileItPointsToGetsTheWrite) {
  useFtp();
  seedArticle();
  statusExportWrites(QStringLiteral("status.csv"));
  articleProfile(1, exportPath(QStringLiteral("artikel.xml")));
  // A stylesheet that fails gives its diagnostic copies.
  const QString xsl = path(QStringLiteral("kaputt.xsl"));
  test::writeBytes(xsl, "<xsl:stylesheet");
  articleProfile(2, exportPath(QStringLiteral("katalog.xml")));
  cfg.ProductExport.XSLFile[2] = xsl;
  cfg.XMLLogDir = exportPath(QStringLiteral("logs"));
  cfg.ZIPFilename = exportPath(QStringLiteral("zip/export.zip"));
  cfg.DataDir[1] = cfg.ZIPFilename;
  cfg.RemoteDir[1] = QStringLiteral("file:") + exportPath(QStringLiteral("upload/"));
  const QString configuration = exportPath(QStringLiteral("ZAMO.INI"));

  // Not what a file the program makes gets: the group may read it, nobody else; the upload copy's
  // differs from its source's too.
  constexpr mode_t forReaders = 0640;
  constexpr mode_t forTheWeb = 0604;
  const auto modeOf = [](const QString& file) {
    struct stat info {};
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t{0};
  };
  const struct {
    const char* kind;
    QString name;       // the link
    QString pointsTo;   // what the link says, relative to the link's folder or absolute
    QString target;     // the file it points to
    mode_t mode = forReaders;
  } links[] = {
      {"CSV export", exportPath(QStringLiteral("status.csv")), QStringLiteral("../shop/status.csv"),
       path(QStringLiteral("shop/status.csv"))},
      {"XML export", exportPath(QStringLiteral("artikel.xml")), path(QStringLiteral("shop/artikel.xml")),
       path(QStringLiteral("shop/artikel.xml"))},
      {"diagnostic copy", exportPath(QStringLiteral("logs/katalog_BeforeXSL_Error.xml")),
       path(QStringLiteral("diagnose/katalog.xml")), path(QStringLiteral("diagnose/katalog.xml"))},
      {"ZIP archive", cfg.ZIPFilename, QStringLiteral("../../shop/export.zip"), path(QStringLiteral("shop/export.zip"))},
      // A link to a link: the write goes to the end of the chain.
      {"upload copy", exportPath(QStringLiteral("upload/export.zip")), path(QStringLiteral("web/latest.zip")),
       path(QStringLiteral("web/export.zip")), forTheWeb},
      {"configuration", configuration, path(QStringLiteral("etc/ZAMO.INI")), path(QStringLiteral("etc/ZAMO.INI"))},
  };
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("web"))));
  ASSERT_TRUE(QFile::link(path(QStringLiteral("web/export.zip")), path(QStringLiteral("web/latest.zip"))));
  for (const auto& link : links) {
    QDir().mkpath(QFileInfo(link.name).path());
    QDir().mkpath(QFileInfo(link.target).path());
    test::writeBytes(link.target, "[ZAMO]\r\nAlt=1\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(link.target).constData(), link.mode), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(link.pointsTo).constData(), QFile::encodeName(link.name).constData()), 0)
        << link.kind;
  }

  EXPECT_TRUE(gbExport(false));
  EXPECT_TRUE(gbWriteINI(configuration, QStringLiteral("ZAMO"), QStringLiteral("LastOrderID"), QStringLiteral("9002"), false));

  const QString zipTarget = path(QStringLiteral("shop/export.zip"));
  for (const auto& link : links) {
    SCOPED_TRACE(link.kind);
    EXPECT_EQ(QFileInfo(link.name).symLinkTarget(), QFileInfo(link.pointsTo.startsWith(u'/') ? link.pointsTo
                                                                                            : QFileInfo(link.name).path() + u'/' + link.pointsTo)
                                                     .absoluteFilePath());
    EXPECT_TRUE(QFileInfo(link.name).isSymLink());
    EXPECT_NE(test::readBytes(link.target), QByteArray("[ZAMO]\r\nAlt=1\r\n"));
    EXPECT_EQ(modeOf(link.target), link.mode);
  }
  EXPECT_EQ(test::readBytes(path(QStringLiteral("shop/status.csv"))), QByteArray("status\r\n"));
  EXPECT_TRUE(test::readBytes(path(QStringLiteral("shop/artikel.xml"))).contains("A-1"));
  EXPECT_TRUE(test::readBytes(path(QStringLiteral("diagnose/katalog.xml"))).contains("A-1"));
  EXPECT_EQ(test::zipNames(zipTarget), (QStringList{"artikel.xml", "status.csv"}));
  EXPECT_EQ(test::readBytes(path(QStringLiteral("web/export.zip"))), test::readBytes(zipTarget));
  EXPECT_TRUE(QFileInfo(path(QStringLiteral("web/latest.zip"))).isSymLink());
  EXPECT_EQ(gsReadINI(path(QStringLiteral("etc/ZAMO.INI")), QStringLiteral("ZAMO"), QStringLiteral("LastOrderID")),
            QStringLiteral("9002"));
  EXPECT_EQ(gsReadINI(path(QStringLiteral("etc/ZAMO.INI")), QStringLiteral("ZAMO"), QStringLiteral("Alt")),
            QStringLiteral("1"));
  // Nothing of the writes stays beside the links or the files.
  for (const QString& folder : {exportPath(QString()), exportPath(QStringLiteral("zip")), exportPath(QStringLiteral("upload")),
                                exportPath(QStringLiteral("logs")), path(QStringLiteral("shop")), path(QStringLiteral("web")),
                                path(QStringLiteral("etc")), path(QStringLiteral("diagnose"))}) {
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList())
        << folder.toStdString();
  }
}

// An output that a run gives up (a profile without rows, an archive without new files) goes so
// that nobody takes the last run's file for this run's; where its name is a link, the file the
// link points to goes and the link stays, and the next run that writes puts its file there again.
TEST_F(ExportUploadTest, AnOutputGivenUpGoesAtTheFileItsLinkPointsToAndTheLinkStays) {
  const QString noRows = path(QStringLiteral("keine_zeilen.cfg"));
  test::writeBytes(noRows, "SELECT 'status' AS Wert WHERE 1 = 0\r\n");
  cfg.OrderStatusExport.DataCfgFile[1] = noRows;
  cfg.OrderStatusExport.ExportFile[1] = exportPath(QStringLiteral("status.csv"));
  cfg.OrderStatusExport.ExportFormat[1] = QStringLiteral("CSV");
  cfg.ZIPFilename = exportPath(QStringLiteral("export.zip"));
  const QString shop = path(QStringLiteral("shop"));
  QDir().mkpath(shop);
  for (const char* name : {"status.csv", "export.zip"}) {
    const QString target = shop + u'/' + QString::fromLatin1(name);
    test::writeBytes(target, "vom letzten Lauf");
    ASSERT_TRUE(QFile::link(target, exportPath(QString::fromLatin1(name))));
  }

  EXPECT_TRUE(gbExport(false));
  for (const char* name : {"status.csv", "export.zip"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(QFileInfo(exportPath(QString::fromLatin1(name))).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(shop + u'/' + QString::fromLatin1(name)));
  }

  statusExportWrites(QStringLiteral("status.csv"));
  EXPECT_TRUE(gbExport(false));
  EXPECT_TRUE(QFileInfo(exportPath(QStringLiteral("status.csv"))).isSymLink());
  EXPECT_TRUE(QFileInfo(exportPath(QStringLiteral("export.zip"))).isSymLink());
  EXPECT_EQ(test::readBytes(shop + QStringLiteral("/status.csv")), QByteArray("status\r\n"));
  EXPECT_EQ(test::zipNames(shop + QStringLiteral("/export.zip")), QStringList{"status.csv"});
}

}  // namespace
}  // namespace zamo
