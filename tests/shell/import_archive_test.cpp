/*
 * Drives ArchiveImportFile, which takes an imported file out of the order folder, through the
 * states the archive can be in, and compares the return value, the files left on disk and the log
 * lines. The fixture builds an order folder with one file and an empty archive folder and points
 * cfg at them. A test then changes settings or folders, makes the call and reads the result back
 * through files() and messages(). Settings and log file are globals, and a call moves or deletes
 * its file, so the tests that loop over a table rebuild what they need before each row.
 */
#include "shell/import_archive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <functional>

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/import_run_hooks.h"
#include "shell/shell_state.h"
#include "support/foundation_fixture.h"

namespace zamo {
namespace {

using test::readBytes;
using test::writeBytes;

// The two contents differ so that files() shows which copy ended up under which name: kOrder is
// the file being archived, kOlder the one already waiting at the target.
const QByteArray kOrder = "<OLWebOrder>neu</OLWebOrder>\r\n";
const QByteArray kOlder = "<OLWebOrder>alt</OLWebOrder>\r\n";
// Modification time given to the waiting file. A renamed copy carries it in its name, from year
// down to second: 2 January 2026, 03:04:05 turns x.xml into x_20260102030405.xml.
const QDateTime kOlderTime(QDate(2026, 1, 2), QTime(3, 4, 5));

// An order folder "orders" with the file x.xml, and an archive folder "archive".
class ImportArchiveTest : public test::FoundationTest {
 protected:
  // The shell state is global, so it is reset here and again in the destructor to keep one test
  // from reaching into the next.
  ImportArchiveTest() {
    resetShellState();
    QDir(dir.path()).mkpath(QStringLiteral("orders"));
    QDir(dir.path()).mkpath(QStringLiteral("archive"));
    cfg.XMLDir = path(QStringLiteral("orders"));
    cfg.XMLArchiveDir = path(QStringLiteral("archive"));
    gsLogFile = path(QStringLiteral("ZAMO.LOG"));
    writeBytes(source(), kOrder);
  }
  ~ImportArchiveTest() override { resetShellState(); }

  QString source() const { return path(QStringLiteral("orders/x.xml")); }

  // Puts a file with the older content and time at a path below the test folder. The ASSERTs end
  // only this helper, not the calling test, which goes on with the failure recorded.
  void putOlder(const QString& relative) {
    const QString file = path(relative);
    writeBytes(file, kOlder);
    QFile handle(file);
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
    // The time is set after the content, since writing would set it anew. ReadWrite opens the file
    // without truncating it, so the content stays.
    ASSERT_TRUE(handle.setFileTime(kOlderTime, QFileDevice::FileModificationTime));
  }

  // Every file below the test folder but the log, by path relative to it, with its content.
  QMap<QString, QByteArray> files() const {
    QMap<QString, QByteArray> found;
    // Links to folders are not followed, so a link archive/ERRORS that leads to the order folder
    // adds no entries. Empty folders do not show up either.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      const QString relative = QDir(dir.path()).relativeFilePath(file);
      if (relative != QLatin1String("ZAMO.LOG")) found.insert(relative, readBytes(file));
    }
    return found;
  }

  // The log's messages, without time and marks.
  QStringList messages() const {
    QStringList lines;
    for (QString line : test::readLines(gsLogFile)) {
      // The mark has to go first: it shifts the line by three characters, and the cut of 20
      // characters below counts from the unmarked start. A line shorter than that becomes an empty
      // string but still counts as a message.
      if (line.startsWith(QLatin1String("!! ")) || line.startsWith(QLatin1String("!  "))) line.remove(0, 3);
      lines.append(line.mid(20));
    }
    return lines;
  }
};

// Where the file of the order folder goes, in each state of the archive; the file is never lost,
// and a file with errors never replaces an earlier copy.
TEST_F(ImportArchiveTest, EveryStateKeepsTheFile) {
  const QString fullPath = path(QStringLiteral("orders/x.xml"));
  const QString errorsA =
      QStringLiteral("XML-Datei mit Fehlern archiviert unter '") + path(QStringLiteral("archive/ERRORS/")) + "' : x.xml";
  // Logged when the copy of a file with errors lands in the archive folder itself because there is
  // no usable ERRORS below it.
  const QString errorsB = QStringLiteral("XML-Datei mit Fehlern archiviert '(Kein ") +
                          path(QStringLiteral("archive/ERRORS")) + " Ordner vorhanden) : x.xml";
  const QString intoOrderFolderErrors =
      QStringLiteral("FEHLER: Datei mit Fehlern in den Ordner ERRORS des Import-Verzeichnisses verschoben: ");
  const QString kept =
      QStringLiteral("FEHLER: Datei konnte nicht archiviert werden, Datei bleibt im Import-Verzeichnis: ");
  // Both names are filled in by a single arg() call, so a percent sign in the first path cannot be
  // taken for the second placeholder.
  const QString renamedLine = QStringLiteral("Vorhandene Archiv-Datei umbenannt: '%1' in '%2'");
  // The map "after" lists all files expected below the test folder, so a stray copy fails the row
  // too. Without errors a waiting namesake in the archive is overwritten, with errors it is
  // renamed first. A true leftFolder says only that the file is gone from the order folder: with
  // no archive folder configured and no errors it is true while "after" is empty, because the file
  // is deleted.
  const struct Case {
    const char* state;
    bool withErrors;
    std::function<void()> arrange;
    bool leftFolder;
    QMap<QString, QByteArray> after;
    QStringList lines;  // the log's lines, each beginning as given
  } cases[] = {
      {"archive", false, [] {}, true, {{"archive/x.xml", kOrder}}, {"XML-Datei archiviert: x.xml"}},
      {"archive, namesake waiting",
       false,
       [this] { putOlder(QStringLiteral("archive/x.xml")); },
       true,
       {{"archive/x.xml", kOrder}},
       {"XML-Datei archiviert: x.xml"}},
      {"ERRORS",
       true,
       [this] { QDir(dir.path()).mkpath(QStringLiteral("archive/ERRORS")); },
       true,
       {{"archive/ERRORS/x.xml", kOrder}},
       {errorsA}},
      {"ERRORS, namesake waiting",
       true,
       [this] {
         QDir(dir.path()).mkpath(QStringLiteral("archive/ERRORS"));
         putOlder(QStringLiteral("archive/ERRORS/x.xml"));
       },
       true,
       {{"archive/ERRORS/x.xml", kOrder}, {"archive/ERRORS/x_20260102030405.xml", kOlder}},
       {renamedLine.arg(path(QStringLiteral("archive/ERRORS/x.xml")),
                        path(QStringLiteral("archive/ERRORS/x_20260102030405.xml"))),
        errorsA}},
      {"no ERRORS, namesake waiting",
       true,
       [this] { putOlder(QStringLiteral("archive/x.xml")); },
       true,
       {{"archive/x.xml", kOrder}, {"archive/x_20260102030405.xml", kOlder}},
       {renamedLine.arg(path(QStringLiteral("archive/x.xml")), path(QStringLiteral("archive/x_20260102030405.xml"))),
        errorsB}},
      // A folder "ERRORS" that is the order folder itself takes no copy: the archive folder does.
      {"ERRORS is the order folder",
       true,
       [this] { ASSERT_TRUE(QFile::link(path(QStringLiteral("orders")), path(QStringLiteral("archive/ERRORS")))); },
       true,
       {{"archive/x.xml", kOrder}},
       {"FEHLER: Datei konnte nicht im Ordner ERRORS archiviert werden: " + fullPath, errorsB}},
      {"no archive folder configured",
       false,
       [] { cfg.XMLArchiveDir.clear(); },
       true,
       {},
       {"Warnung: Archiv-Verzeichnis nicht konfiguriert, Datei wurde nicht archiviert: " + fullPath}},
      // Left in the order folder, the file would be taken up again by every run; "ERRORS" below
      // it is listed by no mask.
      {"no archive folder configured, errors",
       true,
       [] { cfg.XMLArchiveDir.clear(); },
       true,
       {{"orders/ERRORS/x.xml", kOrder}},
       {"Warnung: Archiv-Verzeichnis nicht konfiguriert, Datei wurde nicht archiviert: " + fullPath,
        intoOrderFolderErrors + path(QStringLiteral("orders/ERRORS/x.xml"))}},
      {"no archive folder configured, errors, namesake waiting in ERRORS",
       true,
       [this] {
         cfg.XMLArchiveDir.clear();
         QDir(dir.path()).mkpath(QStringLiteral("orders/ERRORS"));
         putOlder(QStringLiteral("orders/ERRORS/x.xml"));
       },
       true,
       {{"orders/ERRORS/x.xml", kOrder}, {"orders/ERRORS/x_20260102030405.xml", kOlder}},
       {"Warnung: Archiv-Verzeichnis nicht konfiguriert, Datei wurde nicht archiviert: " + fullPath,
        renamedLine.arg(path(QStringLiteral("orders/ERRORS/x.xml")),
                        path(QStringLiteral("orders/ERRORS/x_20260102030405.xml"))),
        intoOrderFolderErrors + path(QStringLiteral("orders/ERRORS/x.xml"))}},
      {"no archive folder configured, errors, ERRORS cannot be made",
       true,
       [this] {
         cfg.XMLArchiveDir.clear();
         // A plain file named ERRORS keeps the folder from being made, so the order file stays
         // where it is and the call returns false. The expected line stops at the opening bracket
         // and leaves the text behind it open.
         writeBytes(path(QStringLiteral("orders/ERRORS")), "a file");
       },
       false,
       {{"orders/x.xml", kOrder}, {"orders/ERRORS", "a file"}},
       {"Warnung: Archiv-Verzeichnis nicht konfiguriert, Datei wurde nicht archiviert: " + fullPath,
        "FEHLER: Datei mit Fehlern bleibt im Import-Verzeichnis: " + fullPath + " ("}},
      {"archive folder missing",
       false,
       [this] { cfg.XMLArchiveDir = path(QStringLiteral("missing")); },
       false,
       {{"orders/x.xml", kOrder}},
       {kept + fullPath}},
      {"archive folder missing, errors",
       true,
       [this] { cfg.XMLArchiveDir = path(QStringLiteral("missing")); },
       false,
       {{"orders/x.xml", kOrder}},
       {kept + fullPath}},
      {"archive folder is the order folder",
       false,
       [this] { cfg.XMLArchiveDir = path(QStringLiteral("orders/")); },
       false,
       {{"orders/x.xml", kOrder}},
       {kept + fullPath}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // Brings back the same start for each row, whatever the row before left behind: a moved order
    // file, a link or file named ERRORS, old log lines, a cleared or redirected XMLArchiveDir.
    QDir(path(QStringLiteral("archive"))).removeRecursively();
    QDir(path(QStringLiteral("orders"))).removeRecursively();
    QFile::remove(gsLogFile);
    QDir(dir.path()).mkpath(QStringLiteral("orders"));
    QDir(dir.path()).mkpath(QStringLiteral("archive"));
    cfg.XMLArchiveDir = path(QStringLiteral("archive"));
    writeBytes(source(), kOrder);
    // Has to run after the reset, which would otherwise undo what the row sets up.
    c.arrange();

    EXPECT_EQ(ArchiveImportFile(fullPath, ArchivedFile::OrderFile, c.withErrors), c.leftFolder);
    EXPECT_EQ(files(), c.after);
    const QStringList logged = messages();
    // Checked ahead of the loop, which uses one index for both lists. A mismatch ends the whole
    // test, so the rows after it do not run.
    ASSERT_EQ(logged.size(), c.lines.size()) << logged.join(u'\n').toStdString();
    for (qsizetype i = 0; i < logged.size(); ++i)
      EXPECT_TRUE(logged[i].startsWith(c.lines[i])) << logged[i].toStdString();
  }
}

// CSV files and order files that failed to load show their full path; only the text B of an
// order file after its orders has the "'" before "(Kein".
TEST_F(ImportArchiveTest, LinesOfEachKindOfFile) {
  const QString fullPath = path(QStringLiteral("orders/x.xml"));
  const QString errors = path(QStringLiteral("archive/ERRORS"));
  // The kind passed in decides the wording, not the file's extension: x.xml is logged as a CSV
  // file in the first three rows. The errorsFolder flag tells whether ERRORS exists below the
  // archive folder, which itself is there in each row.
  const struct {
    ArchivedFile kind;
    bool withErrors;
    bool errorsFolder;
    QString line;
  } cases[] = {
      {ArchivedFile::CsvFile, false, false, "CSV-Datei archiviert: " + fullPath},
      {ArchivedFile::CsvFile, true, true,
       "CSV-Datei mit Fehlern archiviert unter '" + errors + "/' : " + fullPath},
      {ArchivedFile::CsvFile, true, false,
       "CSV-Datei archiviert (Kein " + errors + " Ordner vorhanden) : " + fullPath},
      {ArchivedFile::UnloadedOrderFile, true, true,
       "XML-Datei mit Fehlern archiviert unter '" + errors + "/' : " + fullPath},
      {ArchivedFile::UnloadedOrderFile, true, false,
       "XML-Datei mit Fehlern archiviert (Kein " + errors + " Ordner vorhanden) : " + fullPath},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    QDir(path(QStringLiteral("archive"))).removeRecursively();
    QDir(dir.path()).mkpath(c.errorsFolder ? QStringLiteral("archive/ERRORS") : QStringLiteral("archive"));
    QFile::remove(gsLogFile);
    // The call of the row before took the file away, so it is written anew.
    writeBytes(fullPath, kOrder);
    EXPECT_TRUE(ArchiveImportFile(fullPath, c.kind, c.withErrors));
    // Compared in full, where the test above takes prefixes: exactly one line, with nothing after
    // it.
    EXPECT_EQ(messages(), QStringList{c.line});
  }
}

// Without an archive folder a CSV file whose conversion failed goes where an order file with errors
// goes; a converted one is deleted.
TEST_F(ImportArchiveTest, WithoutArchiveFolderACsvFileWithErrorsGoesIntoTheOrderFoldersErrors) {
  cfg.XMLArchiveDir.clear();
  const QString failed = path(QStringLiteral("orders/failed.csv"));
  const QString converted = path(QStringLiteral("orders/converted.csv"));
  writeBytes(failed, "A;B\r\n");
  writeBytes(converted, "A;B\r\n1;2\r\n");
  EXPECT_TRUE(ArchiveImportFile(failed, ArchivedFile::CsvFile, true));
  EXPECT_TRUE(ArchiveImportFile(converted, ArchivedFile::CsvFile, false));
  // The converted file is found nowhere, and x.xml, which neither call named, is untouched.
  EXPECT_EQ(files(), (QMap<QString, QByteArray>{{"orders/ERRORS/failed.csv", "A;B\r\n"}, {"orders/x.xml", kOrder}}));
  EXPECT_TRUE(messages().contains(
      QStringLiteral("FEHLER: Datei mit Fehlern in den Ordner ERRORS des Import-Verzeichnisses verschoben: ") +
      path(QStringLiteral("orders/ERRORS/failed.csv"))));
}

// The file leaves the order folder only once its copy is complete: when the copy is written, the
// copy and the file are both there.
TEST_F(ImportArchiveTest, FileIsDeletedOnlyAfterItsCopy) {
  QStringList seen;
  // The hook runs between the writing of the copy and the deletion of the source, the only moment
  // when both checks can hold. It captures a local by reference, so it must not be called once
  // this test has returned.
  importRunHooks().archiveCopyWritten = [&](const QString& file) {
    EXPECT_EQ(readBytes(file), kOrder);
    EXPECT_TRUE(QFile::exists(source()));
    seen.append(file);
  };
  EXPECT_TRUE(ArchiveImportFile(source(), ArchivedFile::OrderFile, false));
  // Shows that the hook ran exactly once; without this, its checks could be passed over unnoticed.
  EXPECT_EQ(seen, QStringList{path(QStringLiteral("archive/x.xml"))});
  EXPECT_FALSE(QFile::exists(source()));
}

// Folder settings carried over from Windows use "\\": the lines name the paths the program uses.
TEST_F(ImportArchiveTest, LinesNameThePathsTheProgramUses) {
  // The path is taken by value, so the replacement changes a copy and not the caller's string.
  const auto windows = [](QString path) { return path.replace(u'/', u'\\'); };
  QDir(dir.path()).mkpath(QStringLiteral("archive/ERRORS"));
  cfg.XMLArchiveDir = windows(path(QStringLiteral("archive")));
  // On Linux a backslash is an ordinary character in a file name, so there the call finds the
  // folder and the file only if both the setting and the argument are converted to forward
  // slashes.
  EXPECT_TRUE(ArchiveImportFile(windows(source()), ArchivedFile::CsvFile, true));
  EXPECT_EQ(messages(), QStringList{QStringLiteral("CSV-Datei mit Fehlern archiviert unter '") +
                                    path(QStringLiteral("archive/ERRORS/")) + QStringLiteral("' : ") + source()});
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("archive/ERRORS/x.xml"))));
}

}  // namespace
}  // namespace zamo
