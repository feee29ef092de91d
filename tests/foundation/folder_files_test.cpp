#include "foundation/folder_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "support/foundation_fixture.h"
#include "support/held_files.h"
#include "support/obeying_permissions.h"
#include "support/persons_copies.h"
#include "support/qt_printers.h"

namespace zamo {
namespace {

using test::readBytes;
using test::writeBytes;

class FolderFilesTest : public test::FoundationTest {
 protected:
  // Every entry of the temp folder, hidden ones included, sorted.
  QStringList allEntries(const QString& folder) const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }

  // Sets the last change of the entry itself (a link's own, not its target's) that many seconds
  // back.
  static void changedSecondsAgo(const QString& entry, int seconds) {
    timespec then{};
    clock_gettime(CLOCK_REALTIME, &then);
    then.tv_sec -= seconds;
    const timespec times[2] = {then, then};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(entry).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << entry.toStdString();
  }

  // An hour back: long before this program started, as a run killed earlier left the entry.
  static void makeOld(const QString& entry) { changedSecondsAgo(entry, 3600); }

  // Puts into `folder` what a killed run of this program left there (`leftovers`, changed before
  // this program started) and, all old too, entries of other forms beside them.
  void plantLeftoversAndLookalikes(const QString& folder, const QStringList& leftovers) {
    QDir().mkpath(folder);
    for (const QString& name : leftovers + lookalikes()) {
      if (name == QStringLiteral(".dir.1f.tmp")) {
        QDir(folder).mkdir(name);
      } else if (name == QStringLiteral(".link.2e.tmp")) {
        QFile::link(path(QStringLiteral("old target")), folder + u'/' + name);
      } else {
        writeBytes(folder + u'/' + name, "left");
      }
      makeOld(folder + u'/' + name);
    }
  }

  // Old entries that are not this program's hidden files, though close to their form.
  static QStringList lookalikes() {
    return QStringList{
        QStringLiteral(".zamo-import.lock"),  // the import's lock file
        QStringLiteral(".notes.tmp"),         // no digits part
        QStringLiteral(".a.XYZ.tmp"),         // letters that are no hex digits
        QStringLiteral(".a.1F.tmp"),          // upper-case hex
        QStringLiteral(".a.123456789.tmp"),   // nine digits
        QStringLiteral("..1f.tmp"),           // no name
        QStringLiteral("orders.xml.1f.tmp"),  // no leading dot
        QStringLiteral(".a.1f.bak"),          // another ending
        QStringLiteral(".a.1f.tmp.x"),        // another ending
        QStringLiteral(".dir.1f.tmp"),        // a folder
        QStringLiteral(".link.2e.tmp"),       // a link to an old file
    } + test::personsCopiesOf(QStringLiteral("orders.xml"));
  }
};

TEST_F(FolderFilesTest, ListsPlainVisibleFilesByMaskSortedByName) {
  for (const char* name : {"b.XML", "a.xml", "C.xml", "A.xml", ".a.xml.1f.tmp", "notes.txt", "noext"}) {
    writeBytes(path(QString::fromLatin1(name)), "x");
  }
  QDir(dir.path()).mkdir(QStringLiteral("folder.xml"));
  QFile::link(path(QStringLiteral("a.xml")), path(QStringLiteral("link.xml")));
  QFile::link(path(QStringLiteral("folder.xml")), path(QStringLiteral("folderlink.xml")));

  struct Case {
    QString folder;
    QString mask;
    QStringList names;
  } cases[] = {
      {dir.path(), QStringLiteral("*.xml"),
       {QStringLiteral("A.xml"), QStringLiteral("a.xml"), QStringLiteral("b.XML"), QStringLiteral("C.xml"),
        QStringLiteral("link.xml")}},
      {dir.path(), QStringLiteral("*.*"),
       {QStringLiteral("A.xml"), QStringLiteral("a.xml"), QStringLiteral("b.XML"), QStringLiteral("C.xml"),
        QStringLiteral("link.xml"), QStringLiteral("noext"), QStringLiteral("notes.txt")}},
      {dir.path(), QStringLiteral("?.XML"),
       {QStringLiteral("A.xml"), QStringLiteral("a.xml"), QStringLiteral("b.XML"), QStringLiteral("C.xml")}},
      {QString(dir.path()).replace(u'/', u'\\') + u'\\', QStringLiteral("n*"),
       {QStringLiteral("noext"), QStringLiteral("notes.txt")}},
      {dir.path(), QStringLiteral("*.csv"), {}},
      {dir.path(), QString(), {}},
      {QString(), QStringLiteral("*.*"), {}},  // an empty folder setting never lists the current folder
      {QStringLiteral("  "), QStringLiteral("*.*"), {}},
      {path(QStringLiteral("missing")), QStringLiteral("*.*"), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listFilesByMask(c.folder, c.mask), c.names) << c.folder.toStdString() << " " << c.mask.toStdString();
  }
}

TEST_F(FolderFilesTest, FreeFileNameNeverNamesAnExistingEntry) {
  for (const char* name : {"orders.xml", "orders_1.xml", "README", ".profile", "archive.tar.gz"}) {
    writeBytes(path(QString::fromLatin1(name)), "x");
  }
  QDir(dir.path()).mkdir(QStringLiteral("taken"));
  struct Case {
    const char* name;
    const char* free;
  } cases[] = {
      {"new.xml", "new.xml"},          {"orders.xml", "orders_2.xml"}, {"ORDERS.xml", "ORDERS.xml"},
      {"README", "README_1"},          {".profile", ".profile_1"},     {"archive.tar.gz", "archive.tar_1.gz"},
      {"taken", "taken_1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(freeFileName(dir.path(), QString::fromLatin1(c.name)), QString::fromLatin1(c.free)) << c.name;
  }
}

TEST_F(FolderFilesTest, WritesNewFilesWithoutReplacingWaitingOnes) {
  writeBytes(path(QStringLiteral("order.xml")), "waiting");

  const FolderWrite first = writeNewFile(dir.path() + u'/', QStringLiteral("new.xml"), "one");
  ASSERT_TRUE(first.ok) << first.error.toStdString();
  EXPECT_EQ(first.path, path(QStringLiteral("new.xml")));
  EXPECT_TRUE(first.error.isEmpty());

  const FolderWrite second = writeNewFile(dir.path(), QStringLiteral("order.xml"), "two");
  ASSERT_TRUE(second.ok) << second.error.toStdString();
  EXPECT_EQ(second.path, path(QStringLiteral("order_1.xml")));

  EXPECT_EQ(readBytes(path(QStringLiteral("new.xml"))), QByteArray("one"));
  EXPECT_EQ(readBytes(path(QStringLiteral("order.xml"))), QByteArray("waiting"));
  EXPECT_EQ(readBytes(path(QStringLiteral("order_1.xml"))), QByteArray("two"));
  // Nothing of the hidden work files is left behind.
  EXPECT_EQ(allEntries(dir.path()),
            (QStringList{QStringLiteral("new.xml"), QStringLiteral("order.xml"), QStringLiteral("order_1.xml")}));

  const FolderWrite lost = writeNewFile(path(QStringLiteral("missing")), QStringLiteral("x.xml"), "three");
  EXPECT_FALSE(lost.ok);
  EXPECT_TRUE(lost.path.isEmpty());
  EXPECT_TRUE(lost.error.contains(path(QStringLiteral("missing")))) << lost.error.toStdString();
  EXPECT_FALSE(writeNewFile(QString(), QStringLiteral("x.xml"), "four").ok);
}

TEST_F(FolderFilesTest, CopiesIntoAFolderUnderAFreeNameAndKeepsTheSource) {
  QDir(dir.path()).mkdir(QStringLiteral("pickup"));
  QDir(dir.path()).mkdir(QStringLiteral("orders"));
  const QString source = path(QStringLiteral("pickup/a.xml"));
  const QByteArray content(200 * 1024, 'o');  // more than one copy block
  writeBytes(source, content);
  writeBytes(path(QStringLiteral("orders/a.xml")), "waiting");

  const FolderWrite copy = copyToNewFile(source, path(QStringLiteral("orders")), QStringLiteral("a.xml"));
  ASSERT_TRUE(copy.ok) << copy.error.toStdString();
  EXPECT_EQ(copy.path, path(QStringLiteral("orders/a_1.xml")));
  EXPECT_EQ(readBytes(copy.path), content);
  EXPECT_EQ(readBytes(path(QStringLiteral("orders/a.xml"))), QByteArray("waiting"));
  EXPECT_EQ(readBytes(source), content);

  const FolderWrite missing =
      copyToNewFile(path(QStringLiteral("pickup/gone.xml")), path(QStringLiteral("orders")), QStringLiteral("gone.xml"));
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.contains(QStringLiteral("gone.xml"))) << missing.error.toStdString();
  EXPECT_EQ(allEntries(path(QStringLiteral("orders"))), (QStringList{QStringLiteral("a.xml"), QStringLiteral("a_1.xml")}));
}

TEST_F(FolderFilesTest, CompleteCopyReplacesTheTargetOnlyWhenItSucceeds) {
  QDir(dir.path()).mkdir(QStringLiteral("archive"));
  const QString source = path(QStringLiteral("a.xml"));
  const QString target = path(QStringLiteral("archive/a.xml"));
  writeBytes(source, "new content");
  writeBytes(target, "old");

  QString error;
  EXPECT_TRUE(copyFileComplete(source, QString(target).replace(u'/', u'\\'), &error)) << error.toStdString();
  EXPECT_EQ(readBytes(target), QByteArray("new content"));
  EXPECT_EQ(readBytes(source), QByteArray("new content"));

  writeBytes(target, "old");
  EXPECT_FALSE(copyFileComplete(path(QStringLiteral("missing.xml")), target, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("missing.xml"))) << error.toStdString();
  EXPECT_EQ(readBytes(target), QByteArray("old"));

  // A file copied onto itself, however the path is spelled, must not be emptied.
  EXPECT_FALSE(copyFileComplete(target, path(QStringLiteral("archive/../archive/a.xml")), &error));
  EXPECT_EQ(readBytes(target), QByteArray("old"));
  EXPECT_FALSE(copyFileComplete(source, path(QStringLiteral("no folder/a.xml")), nullptr));
  EXPECT_EQ(allEntries(path(QStringLiteral("archive"))), QStringList{QStringLiteral("a.xml")});
}

TEST_F(FolderFilesTest, TheFirstWriteIntoAFolderRemovesTheHiddenFilesAKilledRunLeftThere) {
  const QString source = path(QStringLiteral("source.xml"));
  writeBytes(source, "copied");
  writeBytes(path(QStringLiteral("old target")), "target");
  makeOld(path(QStringLiteral("old target")));
  using Write = std::function<bool(const QString& folder)>;
  struct Case {
    const char* kind;
    Write write;
  } cases[] = {
      {"writeNewFile", [](const QString& folder) { return writeNewFile(folder, QStringLiteral("new.xml"), "x").ok; }},
      {"writeNewFileFrom",
       [](const QString& folder) {
         return writeNewFileFrom(folder, QStringLiteral("new.xml"), [](QIODevice& device) {
                  device.write("x");
                  return QString();
                }).ok;
       }},
      {"copyToNewFile",
       [&](const QString& folder) { return copyToNewFile(source, folder, QStringLiteral("new.xml")).ok; }},
      {"copyFileComplete",
       [&](const QString& folder) { return copyFileComplete(source, folder + QStringLiteral("/new.xml")); }},
  };
  for (const Case& c : cases) {
    const QString folder = path(QString::fromLatin1(c.kind));
    plantLeftoversAndLookalikes(folder, {QStringLiteral(".new.xml.1f.tmp"), QStringLiteral(".orders.xml.0.tmp"),
                                         QStringLiteral("..profile.deadbeef.tmp"), QStringLiteral(".a b.c.9.tmp"),
                                         QStringLiteral(".export.zip.5c.tmp.x7k2pq")});
    // Being written by another program on the folder or another instance of this one: changed a
    // second ago, while this program ran or too shortly before its start to tell.
    writeBytes(folder + QStringLiteral("/.new.xml.3c.tmp"), "in progress");
    changedSecondsAgo(folder + QStringLiteral("/.new.xml.3c.tmp"), 1);

    ASSERT_TRUE(c.write(folder)) << c.kind;
    QStringList expected = lookalikes() << QStringLiteral(".new.xml.3c.tmp") << QStringLiteral("new.xml");
    expected.sort();
    EXPECT_EQ(allEntries(folder), expected) << c.kind;
    EXPECT_EQ(readBytes(path(QStringLiteral("old target"))), QByteArray("target")) << c.kind;
  }
}

TEST_F(FolderFilesTest, LeftoversAreSweptOnlyFromTheFolderWrittenAndOnlyAtItsFirstWrite) {
  const QString leftover = QStringLiteral(".orders.xml.1f.tmp");
  const QString kept = path(QStringLiteral("kept"));
  plantLeftoversAndLookalikes(kept, {leftover});
  QDir(dir.path()).mkdir(QStringLiteral("other"));

  // Neither its parent folder nor a folder beside it is this folder.
  ASSERT_TRUE(writeNewFile(dir.path(), QStringLiteral("a.xml"), "x").ok);
  ASSERT_TRUE(copyToNewFile(path(QStringLiteral("a.xml")), path(QStringLiteral("other")), QStringLiteral("a.xml")).ok);
  EXPECT_TRUE(QFileInfo::exists(kept + u'/' + leftover));

  // Written into itself, by another spelling of its path, the folder loses the leftover.
  ASSERT_TRUE(writeNewFile(path(QStringLiteral("other/../kept/")), QStringLiteral("a.xml"), "x").ok);
  EXPECT_FALSE(QFileInfo::exists(kept + u'/' + leftover));

  // A run that ended before this one began cannot leave a file later: the folder is not listed
  // again.
  writeBytes(kept + u'/' + leftover, "left");
  makeOld(kept + u'/' + leftover);
  ASSERT_TRUE(writeNewFile(kept, QStringLiteral("b.xml"), "x").ok);
  EXPECT_TRUE(QFileInfo::exists(kept + u'/' + leftover));
}

// A program that runs for weeks sweeps at each run what a run killed beside it left since its last
// run, judged by that run's start rather than by the program's: the folder swept in the first run
// loses at the second run's first write there what was left between the two runs, and keeps what
// changed after the second run began.
TEST_F(FolderFilesTest, EachRunSweepsAgainWhatChangedBeforeItBegan) {
  const QString folder = path(QStringLiteral("orders"));
  QDir().mkpath(folder);
  holdRunCourse();
  ASSERT_TRUE(writeNewFile(folder, QStringLiteral("a.xml"), "a").ok);
  releaseRunCourse();

  const QString between = folder + QStringLiteral("/.b.xml.1f.tmp");
  writeBytes(between, "left between the runs");
  // More than the allowance for coarse file times must lie between its last change and the next
  // run's start: a span on the clocks, not a wait for the machine.
  QThread::msleep(2500);
  holdRunCourse();
  const QString young = folder + QStringLiteral("/.c.xml.2e.tmp");
  writeBytes(young, "being written as the run began");
  ASSERT_TRUE(writeNewFile(folder, QStringLiteral("d.xml"), "d").ok);
  releaseRunCourse();
  EXPECT_FALSE(QFileInfo::exists(between));
  EXPECT_TRUE(QFileInfo::exists(young));
}

// A folder that the run does not write into is swept all the same when asked, with each file
// named in the log; one that holds nothing of a killed run is only looked at, never written.
TEST_F(FolderFilesTest, AFolderTheRunDoesNotWriteIntoIsSweptWhenAsked) {
  gsLogFile = path(QStringLiteral("ZAMO_2602030905.LOG"));
  const QString errors = path(QStringLiteral("archive/ERRORS"));
  plantLeftoversAndLookalikes(errors, {QStringLiteral(".order-0073.xml.fe52a1c6.tmp"),
                                       QStringLiteral(".XMLHTTP_171226184807.XML.262dec83.tmp")});
  const QString clean = path(QStringLiteral("export"));
  QDir().mkpath(clean);
  writeBytes(clean + QStringLiteral("/gut.csv.backup"), "a person's copy");
  makeOld(clean + QStringLiteral("/gut.csv.backup"));
  makeOld(clean);
  const QDateTime cleanChanged = QFileInfo(clean).lastModified();

  holdRunCourse();
  sweepLeftoversOnce(errors);
  sweepLeftoversOnce(clean);
  sweepLeftoversOnce(path(QStringLiteral("missing")));
  sweepLeftoversOnce(QString());
  releaseRunCourse();

  QStringList expected = lookalikes();
  expected.sort();
  EXPECT_EQ(allEntries(errors), expected);
  EXPECT_EQ(allEntries(clean), QStringList{QStringLiteral("gut.csv.backup")});
  EXPECT_EQ(QFileInfo(clean).lastModified(), cleanChanged);
  QStringList lines = test::readLines(gsLogFile);
  for (QString& line : lines) line = line.section(QStringLiteral(" - "), 1);  // without the time
  EXPECT_EQ(lines, (QStringList{test::sweptLine(errors + QStringLiteral("/.XMLHTTP_171226184807.XML.262dec83.tmp")),
                                test::sweptLine(errors + QStringLiteral("/.order-0073.xml.fe52a1c6.tmp")),
                                test::sweptCountLine(errors, 2)}));
}

// Another instance of the program (a second configuration, the service) writes into the same
// folders; its working files look as old as a killed run's where its write takes long (a big
// archive) or began before this run. Held by their writer, they stay through this run's sweeps,
// asked for or at the first write, with no line, and so does the ZIP library's file of a held
// working file; once that writer is killed, the next run's sweep takes them, each with its line.
TEST_F(FolderFilesTest, WorkingFilesARunningWriterHoldsStayThroughSweepsAndGoOnceItIsKilled) {
  gsLogFile = path(QStringLiteral("ZAMO_2602030905.LOG"));
  const QString held = QStringLiteral(".orders.xml.1f.tmp");
  const QString heldArchive = QStringLiteral(".export.zip.5c.tmp");
  const QString librarysFile = QStringLiteral(".export.zip.5c.tmp.x7k2pq");
  const QString killedRuns = QStringLiteral(".kunden.csv.2e.tmp");
  using Sweep = std::function<void(const QString& folder)>;
  const struct {
    const char* how;
    Sweep sweep;
  } cases[] = {
      {"asked", [](const QString& folder) { sweepLeftoversOnce(folder); }},
      {"first write",
       [](const QString& folder) { EXPECT_TRUE(writeNewFile(folder, QStringLiteral("a.xml"), "a").ok); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const QString folder = path(QString::fromLatin1(c.how));
    QDir().mkpath(folder);
    const auto at = [&folder](const QString& name) { return folder + u'/' + name; };
    for (const QString& name : {held, heldArchive, librarysFile, killedRuns}) {
      writeBytes(at(name), "written");
      changedSecondsAgo(at(name), 3 * 3600);
    }
    test::HoldingProcess writer({at(held), at(heldArchive)});
    const qsizetype linesBefore = test::readLines(gsLogFile).size();

    holdRunCourse();
    c.sweep(folder);
    releaseRunCourse();
    for (const QString& name : {held, heldArchive, librarysFile}) {
      EXPECT_EQ(readBytes(at(name)), QByteArray("written")) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(at(killedRuns)));

    writer.kill();
    holdRunCourse();
    sweepLeftoversOnce(folder);
    releaseRunCourse();
    for (const QString& name : {held, heldArchive, librarysFile}) {
      EXPECT_FALSE(QFileInfo::exists(at(name))) << name.toStdString();
    }
    QStringList lines = test::readLines(gsLogFile).mid(linesBefore);
    for (QString& line : lines) line = line.section(QStringLiteral(" - "), 1);
    EXPECT_EQ(lines, (QStringList{test::sweptLine(at(killedRuns)), test::sweptCountLine(folder, 1),
                                  test::sweptLine(at(heldArchive)), test::sweptLine(at(librarysFile)),
                                  test::sweptLine(at(held)), test::sweptCountLine(folder, 3)}));
  }
}

// A sweep of another run that comes while a write is under way, when the write's working file
// already looks old to it, passes over that file: the write gets its name, and no line calls its
// file a leftover. (Here the other run's sweep is made in this process: a flock lock conflicts
// between two opens of the file in one process as between two processes.)
TEST_F(FolderFilesTest, AWriterHoldsItsWorkingFileUntilTheFileHasItsName) {
  gsLogFile = path(QStringLiteral("ZAMO_2602030905.LOG"));
  const QString folder = path(QStringLiteral("orders"));
  QDir().mkpath(folder);
  const FolderWrite written = writeNewFileFrom(folder, QStringLiteral("orders.xml"), [&](QIODevice& device) {
    auto& file = dynamic_cast<QFileDevice&>(device);
    file.write("<OLOrders/>");
    file.flush();
    makeOld(file.fileName());
    beginLeftoverSweeps();
    sweepLeftoversOnce(folder);
    return QString();
  });
  EXPECT_TRUE(written.ok) << written.error.toStdString();
  EXPECT_EQ(readBytes(folder + QStringLiteral("/orders.xml")), QByteArray("<OLOrders/>"));
  EXPECT_EQ(allEntries(folder), QStringList{QStringLiteral("orders.xml")});
  EXPECT_EQ(test::readLines(gsLogFile), QStringList());
}

// A folder that a sweep cannot look into, or a leftover there that it cannot remove, is named in a
// warning, once per run and folder however often the folder comes up; a missing folder is no
// warning (an ERRORS folder appears with its first file).
TEST_F(FolderFilesTest, AFolderThatCannotBeListedAndALeftoverThatCannotGoAreWarnedOfOncePerRun) {
  gsLogFile = path(QStringLiteral("ZAMO_2602030905.LOG"));
  const QString leftover = QStringLiteral(".order-0073.xml.fe52a1c6.tmp");
  const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
  const QString unlisted = QStringLiteral("' kann nicht nach übrig gebliebenen Dateien abgebrochener Läufe durchsucht "
                                          "werden: ") +
                           denied;
  using Sweep = std::function<void(const QString& folder)>;
  const Sweep asked = [](const QString& folder) { sweepLeftoversOnce(folder); };
  const struct {
    const char* folder;
    const char* closed;  // the folder whose permissions are `mode`
    mode_t mode;
    Sweep sweep;
    QString warning;  // after "WARNUNG: Ordner '<folder>"
  } cases[] = {
      {"orders/ERRORS", "orders/ERRORS", 0555, asked,
       QStringLiteral("': übrig gebliebene Datei(en) abgebrochener Läufe nicht gelöscht: '") + path("orders/ERRORS/") +
           leftover + QStringLiteral("': ") + denied},
      {"archive/ERRORS", "archive/ERRORS", 0333, asked, unlisted},
      {"export", "export", 0333,
       [](const QString& folder) { EXPECT_TRUE(writeNewFile(folder, QStringLiteral("a.csv"), "a").ok); }, unlisted},
      {"closed/ERRORS", "closed", 0666, asked, unlisted},
  };
  for (const auto& c : cases) {
    plantLeftoversAndLookalikes(path(QString::fromLatin1(c.folder)), {leftover});
    ASSERT_EQ(::chmod(QFile::encodeName(path(QString::fromLatin1(c.closed))).constData(), c.mode), 0);
  }
  QStringList expected;
  for (int run = 1; run <= 2; ++run) {
    const test::ObeyingPermissions obeying;
    holdRunCourse();
    for (int time = 1; time <= 2; ++time) {
      for (const auto& c : cases) c.sweep(path(QString::fromLatin1(c.folder)));
      sweepLeftoversOnce(path(QStringLiteral("missing/ERRORS")));
    }
    releaseRunCourse();
    for (const auto& c : cases) {
      expected << QStringLiteral("WARNUNG: Ordner '") + path(QString::fromLatin1(c.folder)) + c.warning;
    }
  }
  for (const auto& c : cases) {
    ASSERT_EQ(::chmod(QFile::encodeName(path(QString::fromLatin1(c.closed))).constData(), 0755), 0);
    EXPECT_TRUE(QFileInfo::exists(path(QString::fromLatin1(c.folder)) + u'/' + leftover)) << c.folder;
  }
  QStringList lines = test::readLines(gsLogFile);
  for (QString& line : lines) line = line.section(QStringLiteral(" - "), 1);
  EXPECT_EQ(lines, expected);
}

TEST_F(FolderFilesTest, SameFolderTest) {
  QDir(dir.path()).mkpath(QStringLiteral("orders/sub"));
  QFile::link(path(QStringLiteral("orders")), path(QStringLiteral("link")));
  const QString orders = path(QStringLiteral("orders"));
  struct Case {
    QString a;
    QString b;
    bool same;
  } cases[] = {
      {orders, orders + u'/', true},
      {orders, QString(orders).replace(u'/', u'\\') + u'\\', true},
      {orders, path(QStringLiteral("orders/sub/..")), true},
      {orders, path(QStringLiteral("link")), true},
      {path(QStringLiteral("gone")), path(QStringLiteral("gone/")), true},
      {orders, path(QStringLiteral("orders/sub")), false},
      {orders, path(QStringLiteral("Orders")), false},
      {orders, QString(), false},
      {QString(), QString(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSameFolder(c.a, c.b), c.same) << c.a.toStdString() << " | " << c.b.toStdString();
  }
}

}  // namespace
}  // namespace zamo
