/*
 * Runs three kinds of upload, a single data file, the files of a mask and the listed files of a
 * numbered row, against a scripted FTP peer, and checks the remote folder, the log, the trace and
 * the upload cache table. A test starts the peer, prepares the /shop folder and local files, then
 * calls a put helper that fills in login and folder. Peer, clock, log and cache keep their state
 * for the length of a test, so a second upload meets the rows and remote files the first one left.
 * Many expectations compare complete lists, so one additional or reordered log line fails them.
 */
#include "transfer/ftp_upload.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/persons_copies.h"
#include "support/qt_printers.h"
#include "transfer/upload_fixture.h"

namespace zamo {
namespace {

using test::FtpFaults;
using test::FtpPeer;

// Ends inside an open quote: an expected line goes on with the file path and then a text that
// begins with the closing quote.
const QString kUp = QStringLiteral("FTP (Daten-Upload), Datei '");

// Uploads as the export run makes them, with the peer's user `user` and remote folder /shop.
class FtpUploadTest : public test::UploadTest {
 protected:
  void SetUp() override {
    UploadTest::SetUp();
    // Set after the base set-up, so that this is the value the uploads run with.
    cfg.DataUpload.FTPActiveMode = false;
  }

  QString password(bool right) const { return right ? QString::fromLatin1(FtpPeer::kPassword) : QStringLiteral("falsch"); }

  // Both flags are positional, so a test that wants the wrong password has to spell out deleteMode
  // as well. This upload has no list of sent files; its effect shows in the result, the log and
  // the peer.
  bool putDataFile(const QString& file, bool deleteMode = false, bool rightPassword = true) {
    return FTPPutDataFile(peer.server(), QString::fromLatin1(FtpPeer::kFull), password(rightPassword), QString(),
                          QStringLiteral("/shop"), file, QString(), QString(), deleteMode);
  }
  // The upload appends to sent and does not clear it first, so a test that reuses a list for a new
  // expectation empties it beforehand.
  bool putMultiFiles(const QString& mask, bool useCache, QStringList* sent = nullptr) {
    return FTPPutMultiFiles(peer.server(), QString::fromLatin1(FtpPeer::kFull), password(true), QString(),
                            QStringLiteral("/shop"), mask, useCache, QString(), QString(), sent);
  }
  // Here n selects the row of gaUploadFiles whose names are uploaded, and directory gives the
  // local folder together with a mask.
  bool putDiffFiles(const QString& directory, int n, bool useCache, QStringList* sent = nullptr) {
    return FTPPutDiffFiles(peer.server(), QString::fromLatin1(FtpPeer::kFull), password(true), QString(),
                           QStringLiteral("/shop"), directory, n, useCache, QString(), QString(), sent);
  }
};

TEST_F(FtpUploadTest, ADataFileIsSentAgainByTheNextCallWhenItsPutFailed) {
  // The peer fails the first three puts of artikel.csv. The three tries of the first call use them
  // up, with two waits between them, which gives the 2000 slept below; the second call logs in
  // afresh and its first put succeeds. With a smaller number the first call would recover by
  // itself and no error line would appear.
  startPeer({{{QStringLiteral("artikel.csv"), 3}}, {}, {}, false});
  peer.makeFolder(QStringLiteral("/shop"));
  const QString file = exportFile(QStringLiteral("artikel.csv"), "1;2");
  EXPECT_TRUE(putDataFile(file));
  EXPECT_EQ(logs(), (QStringList{QStringLiteral("FEHLER: FTP (Daten-Upload), Datei-Fehler '") + file + QStringLiteral("' (Aufruf:1)"),
                                 kUp + file + QStringLiteral("' wurde übertragen (Aufruf:2)")}));
  EXPECT_EQ(peer.bytes(QStringLiteral("/shop/artikel.csv")), QByteArray("1;2"));
  EXPECT_EQ(peer.commands(QStringLiteral("USER")).size(), 2);  // one login per call
  EXPECT_EQ(clock.slept(), 2000);                               // the waits inside the first call only
  const QStringList traced = traces();
  // Both calls run inside one FTPPutDataFile: its Start line opens the trace and its End line
  // closes it, although two logins lie between them.
  EXPECT_EQ(traced.first(), QStringLiteral("FTPPutDataFile-Start: ") + file);
  EXPECT_TRUE(traced.contains(kUp + file + QStringLiteral("' Aufruf:2")));
  EXPECT_EQ(traced.last(), QStringLiteral("FTPPutDataFile-End: ") + file);
}

TEST_F(FtpUploadTest, DataFilesThatAreMissingRefusedOrMarkedNouploadAreNotSent) {
  startPeer();
  peer.makeFolder(QStringLiteral("/shop"));
  // The marker stands in the folder part here, so the check has to look at the path and not just
  // at the last name.
  const QString marked = exportFile(QStringLiteral("noupload/artikel.csv"), "x");
  // A marked file counts as handled: the result is true although nothing is sent. The missing file
  // below gives false.
  EXPECT_TRUE(putDataFile(marked));
  EXPECT_FALSE(putDataFile(exportPath(QStringLiteral("fehlt.csv"))));
  const QString file = exportFile(QStringLiteral("kunden.csv"), "k");
  EXPECT_FALSE(putDataFile(file, false, false));
  EXPECT_EQ(logs(), (QStringList{
                        QStringLiteral("FTP (Daten-Upload) !!, Datei '") + marked +
                            QStringLiteral("' wird nicht übertragen, 'noupload' in Dateiname"),
                        QStringLiteral("FEHLER: ") + kUp + exportPath(QStringLiteral("fehlt.csv")) + QStringLiteral("' nicht vorhanden"),
                        QStringLiteral("FEHLER: FTP (Daten-Upload), Login fehlgeschlagen für File '") + file + u'\'',
                    }));
  // Three uploads but a single PASS also shows that the marked and the missing file are turned
  // away before a login is made.
  EXPECT_EQ(peer.commands(QStringLiteral("PASS")).size(), 1);  // the refused login is not tried again
  EXPECT_TRUE(peer.commands(QStringLiteral("STOR")).isEmpty());
}

// In delete mode the file argument is a mask for remote names, so no local file is needed.
// "Artikel*.csv" takes ARTIKEL1.CSV and artikel2.csv; Artikel3.txt stays because of its ending,
// kunden.csv because of its beginning.
TEST_F(FtpUploadTest, DeleteModeDeletesTheRemoteFilesOfTheMaskInAnyLetterCase) {
  startPeer();
  for (const char* name : {"ARTIKEL1.CSV", "artikel2.csv", "Artikel3.txt", "kunden.csv"}) {
    peer.putFile(QStringLiteral("/shop/") + QLatin1String(name), "x");
  }
  // The expected result is false even though both matching files are gone afterwards; the peer's
  // folder, not the return value, shows what was deleted.
  EXPECT_FALSE(putDataFile(QStringLiteral("Artikel*.csv"), true));
  EXPECT_EQ(peer.files(QStringLiteral("/shop")), (QStringList{QStringLiteral("Artikel3.txt"), QStringLiteral("kunden.csv")}));
  EXPECT_TRUE(logs().isEmpty());
}

TEST_F(FtpUploadTest, AFailingFileMakesTheDirectoryUploadFailAndIsLeftOutOfTheSentFiles) {
  // Nine failures cover the three steps of three tries that b.jpg gets. With eight, the last try
  // would succeed and the file would count as sent.
  startPeer({{{QStringLiteral("b.jpg"), 9}}, {}, {}, false});
  peer.makeFolder(QStringLiteral("/shop"));
  const QString a = exportFile(QStringLiteral("bilder/a.jpg"), "a");
  const QString b = exportFile(QStringLiteral("bilder/b.jpg"), "b");
  const QString c = exportFile(QStringLiteral("bilder/c.jpg"), "c");
  const QString marked = exportFile(QStringLiteral("bilder/my_noupload_list.jpg"), "n");
  // The noupload check respects letter case: this file is sent, while my_noupload_list.jpg is held
  // back.
  const QString capital = exportFile(QStringLiteral("bilder/NoUpload.jpg"), "N");
  exportFile(QStringLiteral("bilder/d.txt"), "d");
  QStringList sent;
  EXPECT_FALSE(putMultiFiles(exportPath(QStringLiteral("bilder/*.jpg")), false, &sent));
  // Files are taken in name order without regard to case, so NoUpload.jpg comes last. The peer
  // lists its folder by character code, which puts the capital N first in the next check.
  EXPECT_EQ(sent, (QStringList{a, c, capital}));
  EXPECT_EQ(peer.files(QStringLiteral("/shop")),
            (QStringList{QStringLiteral("NoUpload.jpg"), QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
  EXPECT_EQ(peer.commands(QStringLiteral("STOR")).size(), 3 + 9);  // b.jpg: three steps of three tries
  // The repeated steps for b.jpg share the login of the whole run, unlike the data file upload,
  // which logs in once per call.
  EXPECT_EQ(peer.commands(QStringLiteral("USER")).size(), 1);
  const QString failed = QStringLiteral("FEHLER: FTP (Daten-Upload), Datei-Fehler '") + b + u'\'';
  const QString done = QStringLiteral("' wurde übertragen und in Upload-Cache-Tabelle eingetragen");
  // Each failed step of b.jpg writes its own error line, hence three of them. The closing summary
  // line appears although the upload returns false, so it is no proof that everything arrived.
  EXPECT_EQ(logs(), (QStringList{kUp + a + done, failed, failed, failed, kUp + c + done,
                                 QStringLiteral("FTP (Daten-Upload) !!, Datei '") + marked +
                                     QStringLiteral("' wird nicht übertragen, 'noupload' in Dateiname"),
                                 kUp + capital + done,
                                 QStringLiteral("FTP (Daten-Upload), Dateien '") + exportPath(QStringLiteral("bilder/*.jpg")) +
                                     QStringLiteral("' wurden übertragen")}));
  // Without the cache check the real dates and sizes are recorded all the same.
  QStringList rows = cacheRows();
  rows.sort();
  // A row reads as path, bar and size in bytes; the files hold one byte. The failed b.jpg and the
  // marked file must leave no row, or a later run that uses the cache could take them for current.
  QStringList expected = {capital + QStringLiteral("|1"), a + QStringLiteral("|1"), c + QStringLiteral("|1")};
  expected.sort();
  EXPECT_EQ(rows, expected);
}

TEST_F(FtpUploadTest, TheCacheSendsOnlyNewAndChangedFiles) {
  startPeer();
  peer.makeFolder(QStringLiteral("/shop"));
  const QString a = exportFile(QStringLiteral("a.csv"), "a");
  const QString b = exportFile(QStringLiteral("b.csv"), "b");
  const QString mask = exportPath(QStringLiteral("*.csv"));
  EXPECT_TRUE(putMultiFiles(mask, true));
  // The content grows from one byte to six, so the file counts as changed by its size and the test
  // does not depend on how fine the file times are.
  exportFile(QStringLiteral("b.csv"), "bigger");
  QStringList sent;
  EXPECT_TRUE(putMultiFiles(mask, true, &sent));
  EXPECT_EQ(sent, QStringList{b});
  EXPECT_TRUE(logs().contains(kUp + a + QStringLiteral("' wurde nicht übertragen, Datei ist aktuell")));
  EXPECT_EQ(peer.bytes(QStringLiteral("/shop/b.csv")), QByteArray("bigger"));
  // Two puts in the first run and one in the second: a.csv was skipped without any transfer.
  EXPECT_EQ(peer.commands(QStringLiteral("STOR")).size(), 3);

  // Without the check an unchanged file goes again; that the cache holds it already is a warning, not a failure.
  sent.clear();
  EXPECT_TRUE(putMultiFiles(mask, false, &sent));
  EXPECT_EQ(sent, (QStringList{a, b}));
  EXPECT_TRUE(logs().contains(QStringLiteral("WARNUNG: Datei '") + a +
                              QStringLiteral("' kein Eintrag in Upload-Cache-Tabelle, gleiche Datei bereits eingetragen")));
}

// A put cut short leaves its part on the server under the file's name. The next version has the
// size and the hour of the one recorded before the cut, which the cache alone would call current:
// the next run must send it all the same, through either directory upload that judges by the cache.
TEST_F(FtpUploadTest, APutCutShortIsSentAgainByTheNextRunWhateverTheFilesSizeAndTime) {
  constexpr qint64 kCut = 1000;
  FtpFaults faults;
  // Puts of these two names stop after 1000 bytes. The 100-byte versions stay below that and
  // arrive whole; the 5000-byte version is cut in each try.
  faults.cutUploads = {{QStringLiteral("multi.csv"), kCut}, {QStringLiteral("listed.csv"), kCut}};
  startPeer(faults);
  peer.makeFolder(QStringLiteral("/shop"));
  gaUploadFiles.add(1, QStringLiteral("listed.csv"));
  const struct {
    const char* name;
    std::function<bool()> upload;
  } cases[] = {
      {"multi.csv", [&] { return putMultiFiles(exportPath(QStringLiteral("multi.csv")), true); }},
      {"listed.csv", [&] { return putDiffFiles(exportPath(QStringLiteral("*.csv")), 1, true); }},
  };
  const QDateTime now = QDateTime::currentDateTime();
  const QByteArray first(100, 'a');
  const QByteArray next(100, 'c');
  const QByteArray cutShort(5 * kCut, 'b');
  for (const auto& c : cases) {
    const QString name = QString::fromLatin1(c.name);
    SCOPED_TRACE(c.name);
    const QString file = exportPath(name);
    const QString remote = QStringLiteral("/shop/") + name;
    // The first and the last version are both 100 bytes long and only 20 minutes apart, differing
    // in content alone. If the row of this first upload outlived the cut put, the last version
    // would be skipped and the server would keep the 1000-byte part.
    test::writeChangedAt(file, first, now.addSecs(-40 * 60));
    EXPECT_TRUE(c.upload());
    EXPECT_EQ(peer.bytes(remote), first);

    test::writeChangedAt(file, cutShort, now);
    EXPECT_FALSE(c.upload());
    EXPECT_EQ(peer.bytes(remote), cutShort.left(kCut));  // every try was cut, and its part stayed

    test::writeChangedAt(file, next, now.addSecs(-20 * 60));
    EXPECT_TRUE(c.upload());
    EXPECT_EQ(peer.bytes(remote), next);
    EXPECT_TRUE(cacheRows().contains(file + QStringLiteral("|100"))) << cacheRows().join(u' ').toStdString();
  }
}

// A row that cannot be taken out would outlive a put cut short: the file is not sent, with a line
// that says why, and the server keeps the earlier file whole; once the row can go, the file goes.
TEST_F(FtpUploadTest, AFileWhoseRowCannotBeTakenOutIsNotSent) {
  startPeer();
  peer.makeFolder(QStringLiteral("/shop"));
  const QString file = exportFile(QStringLiteral("a.csv"), "first");
  const QString mask = exportPath(QStringLiteral("*.csv"));
  ASSERT_TRUE(putMultiFiles(mask, true));
  // The trigger aborts each DELETE on the cache table, while inserts still work. The upload has to
  // remove the old row before it starts a put, so this blocks it at exactly that step.
  erp.execute(QStringLiteral(
      "CREATE TRIGGER keep_rows BEFORE DELETE ON BrmZAMOFTPFiles BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
  exportFile(QStringLiteral("a.csv"), "second, larger");
  // Remembers how many lines the first, successful run wrote, so that the checks below see just
  // those of the blocked run.
  const qsizetype before = logs().size();

  QStringList sent;
  EXPECT_FALSE(putMultiFiles(mask, true, &sent));
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_EQ(peer.bytes(QStringLiteral("/shop/a.csv")), QByteArray("first"));
  EXPECT_EQ(cacheRows(), QStringList{file + QStringLiteral("|5")});
  const QStringList lines = logs().mid(before);
  // A fatal check, because the lines are read by index afterwards. The first is compared by its
  // beginning, since the database's own error text follows it.
  ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("FEHLER: FTP-Dateieintrag in Tabelle 'BrmZAMOFTPFiles' bei Datei '") +
                                  file + QStringLiteral("' konnte nicht entfernt werden, Fehler:")))
      << lines[0].toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("FEHLER: ") + kUp + file +
                          QStringLiteral("' wurde nicht übertragen, ihr Eintrag in der Upload-Cache-Tabelle konnte "
                                         "nicht entfernt werden"));

  erp.execute(QStringLiteral("DROP TRIGGER keep_rows"));
  // The surviving row still says 5 bytes and the file now has 14, so it counts as changed, and its
  // row is replaced.
  EXPECT_TRUE(putMultiFiles(mask, true));
  EXPECT_EQ(peer.bytes(QStringLiteral("/shop/a.csv")), QByteArray("second, larger"));
  EXPECT_EQ(cacheRows(), QStringList{file + QStringLiteral("|14")});
}

TEST_F(FtpUploadTest, AMaskWithoutFilesNeedsNoLogin) {
  startPeer();
  EXPECT_FALSE(putMultiFiles(exportPath(QStringLiteral("*.none")), true));
  // The files are selected before the peer is contacted, so an empty selection returns false
  // without a single FTP command.
  EXPECT_TRUE(peer.commands().isEmpty());
  EXPECT_EQ(traces(), (QStringList{QStringLiteral("FTPPutMultiFiles-Start: ") + exportPath(QStringLiteral("*.none")),
                                   QStringLiteral("FTPPutMultiFiles: Keine Dateien nach Selektion ") +
                                       exportPath(QStringLiteral("*.none")) + QStringLiteral(" gefunden")}));
}

TEST_F(FtpUploadTest, DiffUploadsTakeTheListedFilesOfTheirRowAndGoOnPastAMissingOne) {
  startPeer();
  peer.makeFolder(QStringLiteral("/shop"));
  const QString a = exportFile(QStringLiteral("lager/a.xml"), "a");
  const QString c = exportFile(QStringLiteral("lager/c.xml"), "c");
  exportFile(QStringLiteral("lager/other.xml"), "o");
  gaUploadFiles.add(3, QStringLiteral("a.xml"));
  // This entry lies between those of row 3. A loop that ended at the first entry without a name
  // for its row would send a.xml and miss c.xml.
  gaUploadFiles.add(4, QStringLiteral("other.xml"));  // a gap in row 3
  gaUploadFiles.add(3, QStringLiteral("missing.xml"));
  gaUploadFiles.add(3, QStringLiteral("c.xml"));
  QStringList sent;
  // The missing file makes the result false, but c.xml, listed after it, is still sent. Although
  // other.xml exists and fits the mask, it stays behind because row 3 does not name it.
  EXPECT_FALSE(putDiffFiles(exportPath(QStringLiteral("lager/*.xml")), 3, true, &sent));
  EXPECT_EQ(sent, (QStringList{a, c}));
  const QString done = QStringLiteral("' wurde übertragen und in Upload-Cache-Tabelle eingetragen");
  EXPECT_EQ(logs(), (QStringList{kUp + a + done,
                                 QStringLiteral("FEHLER: ") + kUp + exportPath(QStringLiteral("lager/missing.xml")) +
                                     QStringLiteral("' nicht vorhanden"),
                                 kUp + c + done,
                                 QStringLiteral("FTP (Daten-Upload), Diff-Dateien '") + exportPath(QStringLiteral("lager/*.xml")) +
                                     QStringLiteral(" / DataDir3' wurden übertragen")}));
  EXPECT_EQ(peer.files(QStringLiteral("/shop")), (QStringList{QStringLiteral("a.xml"), QStringLiteral("c.xml")}));

  // Row 4 holds only its own file.
  EXPECT_TRUE(putDiffFiles(exportPath(QStringLiteral("lager/*.xml")), 4, true));
  EXPECT_EQ(peer.files(QStringLiteral("/shop")),
            (QStringList{QStringLiteral("a.xml"), QStringLiteral("c.xml"), QStringLiteral("other.xml")}));
  EXPECT_TRUE(logs().last().endsWith(QStringLiteral(" / DataDir4' wurden übertragen")));
}

// Folder settings carried over from Windows name their files with "\\". Each upload sends the file
// and names it, in its lines and in the upload cache, by the one path the program uses.
TEST_F(FtpUploadTest, LocalPathsWrittenWithBackslashesAreSentAndNamedWithSlashes) {
  startPeer();
  peer.makeFolder(QStringLiteral("/shop"));
  const QString a = exportFile(QStringLiteral("bilder/a.jpg"), "a");
  const QString b = exportFile(QStringLiteral("lager/b.xml"), "b");
  const QString c = exportFile(QStringLiteral("c.csv"), "c");
  // Takes the path by value, so the replacement changes a copy and the expected values below keep
  // their slashes.
  const auto windows = [](QString path) { return path.replace(u'/', u'\\'); };
  QStringList sent;
  EXPECT_TRUE(putMultiFiles(windows(exportPath(QStringLiteral("bilder/*.jpg"))), true, &sent));
  gaUploadFiles.add(2, QStringLiteral("b.xml"));
  // The same list goes into both uploads, so it ends with the files of both in call order.
  EXPECT_TRUE(putDiffFiles(windows(exportPath(QStringLiteral("lager/*.xml"))), 2, true, &sent));
  EXPECT_TRUE(putDataFile(windows(c)));
  EXPECT_EQ(sent, (QStringList{a, b}));
  EXPECT_EQ(peer.files(QStringLiteral("/shop")),
            (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.xml"), QStringLiteral("c.csv")}));
  // Two rows for three sent files: the single data file upload makes no entry in the cache table.
  QStringList expectedRows{a + QStringLiteral("|1"), b + QStringLiteral("|1")};
  expectedRows.sort();
  EXPECT_EQ(cacheRows(), expectedRows);
  const QString done = QStringLiteral("' wurde übertragen und in Upload-Cache-Tabelle eingetragen");
  EXPECT_EQ(logs(), (QStringList{kUp + a + done,
                                 QStringLiteral("FTP (Daten-Upload), Dateien '") + exportPath(QStringLiteral("bilder/*.jpg")) +
                                     QStringLiteral("' wurden übertragen"),
                                 kUp + b + done,
                                 QStringLiteral("FTP (Daten-Upload), Diff-Dateien '") + exportPath(QStringLiteral("lager/*.xml")) +
                                     QStringLiteral(" / DataDir2' wurden übertragen"),
                                 kUp + c + QStringLiteral("' wurde übertragen (Aufruf:1)")}));
  // Covers the trace as well: a Start line that printed the path as it was passed in would still
  // contain a backslash.
  EXPECT_TRUE(traces().filter(QStringLiteral("\\")).isEmpty()) << traces().join(u'\n').toStdString();
}

}  // namespace
}  // namespace zamo
