/*
 * Starts a small probe program under a watch on its file operations, and checks which calls are
 * numbered as steps, which call a requested kill hits, and what is on disk afterwards. The fixture
 * holds the watch (m_watch) and the folder (m_root) that the tests share with their helpers. run()
 * turns the watch into environment variables, starts the probe and reads its "done" lines, and the
 * trace is then read and compared as text. Files must be put in place and m_watch changed before
 * run(), and the trace read before the next run(), which deletes it. The later tests also check
 * malformed variables, the preload list and the trace reader by itself.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <utility>

#include "kill_job.h"
#include "kill_steps.h"
#include "platform/values/error.h"
#include "step_probe_test.h"
#include "support/qt_printers.h"

namespace zamo::killtest {
namespace {

// The text is matched inside a longer log line. Its spaces do no harm in the variable that lists
// the places, because the fields there are separated by tabs.
constexpr const char* kMarker = "the upload begins";

// What a run of the probe left.
struct ProbeRun {
  // Stays false when run() itself had to end a hanging probe, so that a timeout is not taken for
  // the kill under test.
  bool killed = false;  // ended by SIGKILL
  // Keeps -1 after a kill or a timeout, which no check for exit code 0 can mistake for success.
  int exitCode = -1;    // when it ended by itself
  int done = 0;         // the operations it reported done
  QString errors;       // its standard error
};

// True for finalName shows as "final" in the trace and in the kill variable, false as "aside".
StepKey stepKey(const char* place, StepKind kind, bool finalName) {
  return StepKey{QString::fromLatin1(place), kind, finalName};
}

// The probe in a folder of its own: "box" watches box/*, "cache" watches cache/* once a log line
// held kMarker, final names are *.xml and final-*, the log is logs/*.LOG; other/ and box/ERRORS/
// lie in no place.
class KillSteps : public StepProbeTest {
 public:
  // A failed ASSERT in the base's SetUp only returns from that function, so the failure has to be
  // asked for here before m_root is used.
  void SetUp() override {
    StepProbeTest::SetUp();
    if (HasFatalFailure()) return;
    // mkpath makes missing parents too, so "box/ERRORS" also brings "box" into being.
    for (const char* sub : {"box/ERRORS", "other", "cache", "logs"}) {
      ASSERT_TRUE(QDir(m_root).mkpath(QLatin1String(sub)));
    }
    m_watch.places = {{QStringLiteral("box"), path("box/*"), QString()},
                      {QStringLiteral("cache"), path("cache/*"), QLatin1String(kMarker)}};
    // The patterns are held against the file's name without its folder: b.xml and final-d are
    // final, a.tmp is aside.
    m_watch.finalNames = {QStringLiteral("*.xml"), QStringLiteral("final-*")};
    m_watch.logGlob = path("logs/*.LOG");
    // The trace lies directly in the folder, outside both places, and so cannot become a step
    // itself.
    m_watch.tracePath = path("trace");
  }

  QString path(const QString& relative) const { return m_root + u'/' + relative; }
  QString path(const char* relative) const { return path(QString::fromUtf8(relative)); }

  // Runs in the test's own process, which does not have the watch's environment, so these writes
  // are neither counted nor killed. The file is closed on return and therefore complete before a
  // probe starts. A failed ASSERT leaves only this helper, and the test goes on.
  void putFile(const char* relative, const QByteArray& bytes) {
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative;
    file.write(bytes);
  }

  // The file's bytes, or nullopt when there is none.
  std::optional<QByteArray> fileBytes(const char* relative) const {
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // An empty file gives an empty array and not nullopt. The kill cases rely on this to tell a
    // file that was opened but never written from one that was never made.
    return file.readAll();
  }

  // Runs the probe on `operations`, in which "@/" stands for the folder; `tweak` changes the
  // environment after the watch put its variables there.
  ProbeRun run(QStringList operations, const std::optional<std::pair<StepKey, int>>& killAt,
               const std::function<void(QProcessEnvironment&)>& tweak = {}) {
    // The list is a copy, so the caller's operations keep their "@/" and can be run again.
    // "@/box/a.xml" becomes the folder's path followed by "/box/a.xml".
    for (QString& operation : operations) operation.replace(QStringLiteral("@/"), m_root + u'/');
    // Without this a run that writes no trace would be judged by the one before it. There may be
    // no file yet, so the result is not looked at.
    QFile::remove(m_watch.tracePath);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The probe's path goes along because the preload list depends on the libraries that this
    // program loads.
    m_watch.apply(environment, QStringLiteral(ZAMO_KILL_STEPS_PROBE), killAt);
    // Comes after apply(), which would otherwise overwrite the malformed values that a test puts
    // in.
    if (tweak) tweak(environment);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setWorkingDirectory(m_root);
    // The arguments go to the probe without a shell, so spaces and even an empty text arrive as
    // they are.
    probe.start(QStringLiteral(ZAMO_KILL_STEPS_PROBE), operations);
    ProbeRun result;
    // The limit is two minutes. A probe that could not be started ends up here as well.
    if (!probe.waitForFinished(120000)) {
      ADD_FAILURE() << "the probe did not end: " << probe.errorString().toStdString();
      probe.kill();
      probe.waitForFinished();
      // probe.kill() sends SIGKILL too. Going on to the evaluation below would report that as the
      // watch's kill, so the untouched result is returned.
      return result;
    }
    // For a process ended by a signal QProcess on Unix gives CrashExit and the signal's number as
    // the exit code. Another signal, such as that of a segmentation fault, therefore does not
    // count as killed.
    result.killed = probe.exitStatus() == QProcess::CrashExit && probe.exitCode() == SIGKILL;
    if (probe.exitStatus() == QProcess::NormalExit) result.exitCode = probe.exitCode();
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
      // result.done is the number of lines seen so far, so the first line must be "done 1". A line
      // that is missing or doubled fails here, while the counting goes on.
      EXPECT_EQ(line, QStringLiteral("done %1").arg(result.done + 1));
      ++result.done;
    }
    result.errors = QString::fromUtf8(probe.readAllStandardError());
    return result;
  }
};

// The trace as lines "step|kill place kind class count loglines path", the folder as "@".
QStringList traceLines(const QList<TracedStep>& steps, const QString& root) {
  QStringList lines;
  for (const TracedStep& step : steps) {
    QString file = step.path;
    // The temporary folder differs from run to run; with "@" in its stead the expected lines can
    // be written down as constants.
    file.replace(root, QStringLiteral("@"));
    // The four texts are filled in together and the path last, so a percent sign in the path is
    // not taken for a later argument. The second write under a final name after one log line reads
    // "step box write final 2 1 @/box/b.xml".
    lines.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(step.killed ? QStringLiteral("kill") : QStringLiteral("step"), step.key.place,
                          QLatin1String(stepKindName(step.key.kind)),
                          step.key.finalName ? QStringLiteral("final") : QStringLiteral("aside"))
                     .arg(step.count)
                     .arg(step.logLines)
                     .arg(file));
  }
  return lines;
}

// Each kind's calls are numbered 1, 2, 3... in the order of the trace.
void expectNumberedInOrder(const QList<TracedStep>& steps) {
  // A key not seen yet gives 0, so its first step must carry 1. Place, kind and the class of the
  // name make up the key together, and each such key has its own numbers.
  QMap<StepKey, int> last;
  for (const TracedStep& step : steps) {
    EXPECT_EQ(step.count, last.value(step.key) + 1) << step.key.text().toStdString();
    // Takes over the number found and not the one expected: after 1, 3, 4 only the 3 is reported.
    last[step.key] = step.count;
  }
}

// One kill: the files before it, the operations, the step named for the kill and what must hold
// afterwards.
struct StepKillCase {
  const char* name;
  // May be empty, for a case that needs no files beforehand.
  std::function<void(KillSteps&)> setUp;
  QStringList operations;
  StepKey key;
  // Counted from 1 among the calls with the same key, not among the operations.
  int count;
  int done;                // the operations done before the kill
  const char* killedPath;  // the kill line's file, "@" the folder
  std::function<void(const KillSteps&)> check;  // the call that kills did not happen
  QList<StepPlace> morePlaces = {};
};

// The cases share one folder and one fixture, so each round first undoes what the last one left
// and then sets up, runs and checks.
TEST_F(KillSteps, TheNthCallOfItsKindKillsTheProgramInsteadOfHappening) {
  using Bytes = std::optional<QByteArray>;
  // The count follows calls, not operations. In the "fwrite" case the write at fwrite is number 1
  // and the flush at fclose number 2. The kill at 2 comes within the first operation, so none is
  // reported done, and the file is there but empty because its open had happened.
  const QList<StepKillCase> cases = {
      {"the second open of a file aside", {},
       {"write", "@/box/a.tmp", "A", "write", "@/box/b.xml", "B", "write", "@/box/c.tmp", "C"},
       stepKey("box", StepKind::Open, false), 2, 2, "@/box/c.tmp",
       [](const KillSteps& t) {
         // a.tmp is the first open aside, b.xml has a count of its own as a final name, and c.tmp
         // is the second aside. The kill thus falls into the third operation, after two were done.
         EXPECT_EQ(t.fileBytes("box/c.tmp"), std::nullopt);
         EXPECT_EQ(t.fileBytes("box/b.xml"), Bytes("B"));
       }},
      {"the second write under a final name", {}, {"write", "@/box/a.xml", "A", "write", "@/box/b.xml", "B"},
       stepKey("box", StepKind::Write, true), 2, 1, "@/box/b.xml",
       [](const KillSteps& t) { EXPECT_EQ(t.fileBytes("box/b.xml"), Bytes("")); }},
      {"a truncation", [](KillSteps& t) { t.putFile("box/a.xml", "whole"); }, {"truncate", "@/box/a.xml"},
       stepKey("box", StepKind::Write, true), 1, 0, "@/box/a.xml",
       [](const KillSteps& t) { EXPECT_EQ(t.fileBytes("box/a.xml"), Bytes("whole")); }},
      {"a rename", [](KillSteps& t) { t.putFile("box/a.tmp", "A"); }, {"rename", "@/box/a.tmp", "@/box/a.xml"},
       stepKey("box", StepKind::Rename, true), 1, 0, "@/box/a.xml",
       [](const KillSteps& t) {
         // Both ends are looked at: the target must not be there yet and the source must still
         // have its content.
         EXPECT_EQ(t.fileBytes("box/a.xml"), std::nullopt);
         EXPECT_EQ(t.fileBytes("box/a.tmp"), Bytes("A"));
       }},
      {"a rename of names relative to a folder's descriptor", [](KillSteps& t) { t.putFile("box/a.tmp", "A"); },
       {"renameat2", "@/box", "a.tmp", "a.xml"}, stepKey("box", StepKind::Rename, true), 1, 0, "@/box/a.xml",
       [](const KillSteps& t) { EXPECT_EQ(t.fileBytes("box/a.xml"), std::nullopt); }},
      {"a rename out of the place, counted where the file was", [](KillSteps& t) { t.putFile("box/a.xml", "A"); },
       {"rename", "@/box/a.xml", "@/other/a.tmp"}, stepKey("box", StepKind::Rename, true), 1, 0, "@/box/a.xml",
       [](const KillSteps& t) {
         // The target lies in no place, so the step goes by the source, whose name is final.
         EXPECT_EQ(t.fileBytes("box/a.xml"), Bytes("A"));
         EXPECT_EQ(t.fileBytes("other/a.tmp"), std::nullopt);
       }},
      {"an unlink", [](KillSteps& t) { t.putFile("box/a.xml", "A"); }, {"unlink", "@/box/a.xml"},
       stepKey("box", StepKind::Remove, true), 1, 0, "@/box/a.xml",
       [](const KillSteps& t) { EXPECT_EQ(t.fileBytes("box/a.xml"), Bytes("A")); }},
      {"a remove of a file", [](KillSteps& t) { t.putFile("box/a.tmp", "A"); }, {"remove", "@/box/a.tmp"},
       stepKey("box", StepKind::Remove, false), 1, 0, "@/box/a.tmp",
       [](const KillSteps& t) { EXPECT_EQ(t.fileBytes("box/a.tmp"), Bytes("A")); }},
      {"a stream opened for writing", {}, {"fwrite", "@/box/a.xml", "T"}, stepKey("box", StepKind::Open, true), 1,
       0, "@/box/a.xml", [](const KillSteps& t) { EXPECT_EQ(t.fileBytes("box/a.xml"), std::nullopt); }},
      {"a stream's buffer written out at fclose", {}, {"fwrite", "@/box/a.xml", "T"},
       stepKey("box", StepKind::Write, true), 2, 0, "@/box/a.xml",
       [](const KillSteps& t) { EXPECT_EQ(t.fileBytes("box/a.xml"), Bytes("")); }},
      {"a file made by mkstemp", {}, {"mkstemp", "@/box/m.XXXXXX"}, stepKey("box", StepKind::Open, false), 1, 0,
       "@/box/m.XXXXXX",
       [](const KillSteps& t) { EXPECT_EQ(QDir(t.path("box")).entryList(QDir::Files), QStringList()); }},
      {"an unnamed file linked under its name", {}, {"tmpfile-link", "@/box", "a.xml", "T"},
       stepKey("box", StepKind::Rename, true), 1, 0, "@/box/a.xml",
       [](const KillSteps& t) { EXPECT_EQ(t.fileBytes("box/a.xml"), std::nullopt); }},
      {"a path relative to the working folder", {}, {"chdir", "@/box", "write", "a.xml", "T"},
       stepKey("box", StepKind::Open, true), 1, 1, "@/box/a.xml",
       [](const KillSteps& t) { EXPECT_EQ(t.fileBytes("box/a.xml"), std::nullopt); }},
      {"a second place of one name, which shares its counts", {},
       {"write", "@/box/ERRORS/a.xml", "A", "write", "@/box/b.xml", "B"}, stepKey("box", StepKind::Open, true), 2, 1,
       "@/box/b.xml",
       [](const KillSteps& t) {
         // This file's open is number 1 and that of box/b.xml number 2, although two globs match
         // them. With separate counts number 2 would never come and the probe would end by itself.
         EXPECT_EQ(t.fileBytes("box/ERRORS/a.xml"), Bytes("A"));
         EXPECT_EQ(t.fileBytes("box/b.xml"), std::nullopt);
       },
       {{QStringLiteral("box"), QString(), QString()}}},
  };
  // Kept aside because a case may append places, which the next round must not see.
  const QList<StepPlace> places = m_watch.places;
  for (const StepKillCase& c : cases) {
    SCOPED_TRACE(c.name);
    // These are the files the cases may leave. The mkstemp case expects no file at all in box, so
    // a new case that leaves another name there has to add it here.
    for (const char* file : {"box/a.tmp", "box/a.xml", "box/b.xml", "box/c.tmp", "box/ERRORS/a.xml", "other/a.tmp"}) {
      QFile::remove(path(file));
    }
    m_watch.places = places;
    // Taken by value, since the glob is changed while the case itself is const.
    for (StepPlace place : c.morePlaces) {
      place.glob = path("box/ERRORS/*");
      m_watch.places.append(place);
    }
    // Must come after the clean-up above, which would delete the files it puts.
    if (c.setUp) c.setUp(*this);
    const ProbeRun result = run(c.operations, std::pair{c.key, c.count});
    EXPECT_TRUE(result.killed) << "exit code " << result.exitCode << ", " << result.errors.toStdString();
    EXPECT_EQ(result.done, c.done);
    const QList<TracedStep> steps = trace();
    // last() on an empty list is not allowed, so the test stops here if nothing was traced.
    ASSERT_FALSE(steps.isEmpty());
    const TracedStep& last = steps.last();
    EXPECT_TRUE(last.killed);
    EXPECT_EQ(last.key, c.key) << last.key.text().toStdString();
    EXPECT_EQ(last.count, c.count);
    // A rename is shown by its target when that lies in a place. The mkstemp case shows the
    // template with its X's, because the kill comes before a name is made.
    EXPECT_EQ(last.path, QString::fromUtf8(c.killedPath).replace(QStringLiteral("@"), m_root));
    // A kill ends the program, so no line but the last may be one.
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) EXPECT_FALSE(steps[i].killed);
    expectNumberedInOrder(steps);
    c.check(*this);
  }
}

TEST_F(KillSteps, CountsTheStepsInOrderWithTheLogLinesBeforeEachAndAllStdioWritesAndUnnamedFiles) {
  // Has content, so that cutting it to nothing is a change and gives a step. Its name is final
  // through "final-*".
  putFile("box/final-d", "whole");
  const ProbeRun result = run({"write", "@/box/a.tmp", "A",       "log",    "@/logs/run.LOG", "one",
                               "fwrite", "@/box/b.xml", "B",      "tmpfile-link", "@/box", "c.xml", "C",
                               "log",    "@/logs/run.LOG", "two", "rename", "@/box/a.tmp", "@/box/a.xml",
                               "unlink", "@/box/b.xml", "truncate", "@/box/final-d"},
                              std::nullopt);
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  EXPECT_EQ(result.done, 8);
  QStringList lines = traceLines(trace(), m_root);
  // The unnamed file shows as the number /proc gives it.
  static const QRegularExpression unnamed(QStringLiteral(R"(@/box/#\d+ \(deleted\)$)"));
  // The number after "#" differs from run to run, so "#123 (deleted)" is brought to "#N
  // (deleted)". The pattern is tied to the line's end.
  for (QString& line : lines) line.replace(unnamed, QStringLiteral("@/box/#N (deleted)"));
  // Numbers run on across files: the two writes to b.xml are 1 and 2 under final names, and the
  // truncation of final-d, which counts as a write, is 3. The log calls have no lines of their own
  // but raise the second number, from 0 to 1 after "one" and to 2 after "two".
  const QStringList expected = {
      "step box open aside 1 0 @/box/a.tmp",
      "step box write aside 1 0 @/box/a.tmp",
      "step box open final 1 1 @/box/b.xml",
      "step box write final 1 1 @/box/b.xml",  // fwrite
      "step box write final 2 1 @/box/b.xml",  // fclose, which writes the buffer
      "step box open aside 2 1 @/box/#tmpfile",
      "step box write aside 2 1 @/box/#N (deleted)",
      "step box rename final 1 1 @/box/c.xml",
      "step box rename final 2 2 @/box/a.xml",
      "step box remove final 1 2 @/box/b.xml",
      "step box write final 3 2 @/box/final-d",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(fileBytes("box/c.xml"), std::optional<QByteArray>("C"));
  EXPECT_EQ(fileBytes("logs/run.LOG"), std::optional<QByteArray>("one\ntwo\n"));
}

// Two proofs work together. An earlier call counted as an open under a final name would bring the
// kill too soon, and one counted as anything else would add a line to the trace.
TEST_F(KillSteps, CallsOutsideThePlacesAndReadingNeitherCountNorKill) {
  putFile("box/read.xml", "R");
  ASSERT_TRUE(QDir(m_root).mkpath(QStringLiteral("box/folder")));
  // The kill names the first open under a final name in box: only the last operation's may be it.
  const ProbeRun result = run({"write", "@/other/a.xml", "A",         // a folder that is no place
                               "open-read", "@/box/read.xml",          // reading
                               "write", "@/box/ERRORS/a.xml", "E",     // a folder below the place
                               "write", "@/cache/db.xml", "D",         // a place whose marker did not come
                               "remove", "@/box/folder",               // a folder removed
                               "log", "@/logs/run.LOG", "no marker",  // the log
                               "write", "@/box/b.xml", "B"},
                              std::pair{stepKey("box", StepKind::Open, true), 1});
  EXPECT_TRUE(result.killed) << result.errors.toStdString();
  // Six of the seven operations finish; the kill falls into the last.
  EXPECT_EQ(result.done, 6);
  EXPECT_EQ(traceLines(trace(), m_root), QStringList{"kill box open final 1 1 @/box/b.xml"});
  // The write in the place still waiting for its marker did take effect; it was merely not traced.
  EXPECT_EQ(fileBytes("cache/db.xml"), std::optional<QByteArray>("D"));
}

TEST_F(KillSteps, TheJobsWatchGivesTheShopsAnswersPlacesOfTheirOwnInTheOrderFoldersAndTheArchive) {
  for (const char* sub : {"orders/ERRORS", "archive/ERRORS", "pickup"}) ASSERT_TRUE(QDir(m_root).mkpath(QLatin1String(sub)));
  // Replaces the fixture's watch, places and patterns alike, so run() now works with the one the
  // job makes for this folder.
  m_watch = Job(QString(), m_root).stepWatch(path("trace"));
  // An answer and an order file fetched into the order folder through hidden copies, the one
  // archived, the other put into ERRORS, each removed then; another answer into the order folder's
  // ERRORS, another order file into the archive.
  const ProbeRun result = run({"write",  "@/orders/.XMLHTTP_1.XML.a1.tmp",        "A",
                               "rename", "@/orders/.XMLHTTP_1.XML.a1.tmp",        "@/orders/XMLHTTP_1.XML",
                               "write",  "@/orders/.order-0001.xml.b2.tmp",       "B",
                               "rename", "@/orders/.order-0001.xml.b2.tmp",       "@/orders/order-0001.xml",
                               "write",  "@/archive/.XMLHTTP_1.XML.c3.tmp",       "A",
                               "rename", "@/archive/.XMLHTTP_1.XML.c3.tmp",       "@/archive/XMLHTTP_1.XML",
                               "unlink", "@/orders/XMLHTTP_1.XML",
                               "write",  "@/archive/ERRORS/.order-0001.xml.d4.tmp", "B",
                               "rename", "@/archive/ERRORS/.order-0001.xml.d4.tmp", "@/archive/ERRORS/order-0001.xml",
                               "unlink", "@/orders/order-0001.xml",
                               "write",  "@/orders/ERRORS/XMLHTTP_2.XML",          "C",
                               "write",  "@/archive/ERRORS/XMLHTTP_3.XML",         "D",
                               "write",  "@/archive/order-0002.xml",               "E"},
                              std::nullopt);
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  // The name decides within one folder: XMLHTTP_ files go to the answer places, order files to the
  // others, and hidden copies follow the name inside theirs but count as aside. The answers in
  // both ERRORS folders share "answer-errors", so the second one gets number 2. Without a log
  // operation the log line count stays 0.
  const QStringList expected = {
      "step answers open aside 1 0 @/orders/.XMLHTTP_1.XML.a1.tmp",
      "step answers write aside 1 0 @/orders/.XMLHTTP_1.XML.a1.tmp",
      "step answers rename final 1 0 @/orders/XMLHTTP_1.XML",
      "step orders open aside 1 0 @/orders/.order-0001.xml.b2.tmp",
      "step orders write aside 1 0 @/orders/.order-0001.xml.b2.tmp",
      "step orders rename final 1 0 @/orders/order-0001.xml",
      "step answer-archive open aside 1 0 @/archive/.XMLHTTP_1.XML.c3.tmp",
      "step answer-archive write aside 1 0 @/archive/.XMLHTTP_1.XML.c3.tmp",
      "step answer-archive rename final 1 0 @/archive/XMLHTTP_1.XML",
      "step answers remove final 1 0 @/orders/XMLHTTP_1.XML",
      "step errors open aside 1 0 @/archive/ERRORS/.order-0001.xml.d4.tmp",
      "step errors write aside 1 0 @/archive/ERRORS/.order-0001.xml.d4.tmp",
      "step errors rename final 1 0 @/archive/ERRORS/order-0001.xml",
      "step orders remove final 1 0 @/orders/order-0001.xml",
      "step answer-errors open final 1 0 @/orders/ERRORS/XMLHTTP_2.XML",
      "step answer-errors write final 1 0 @/orders/ERRORS/XMLHTTP_2.XML",
      "step answer-errors open final 2 0 @/archive/ERRORS/XMLHTTP_3.XML",
      "step answer-errors write final 2 0 @/archive/ERRORS/XMLHTTP_3.XML",
      "step archive open final 1 0 @/archive/order-0002.xml",
      "step archive write final 1 0 @/archive/order-0002.xml",
  };
  EXPECT_EQ(traceLines(trace(), m_root), expected);
}

TEST_F(KillSteps, AMarkerBringsItsPlaceInFromTheLogLineThatHoldsIt) {
  const QString log = path("logs/run.LOG");
  // The marker stands in the middle of the line, which shows that it need not be the whole line.
  const QString marked = QStringLiteral("now %1 here").arg(QLatin1String(kMarker));
  // A and B are written before the marked line and leave no trace. C is therefore number 1, with
  // two log lines before it, and D number 2, with three.
  const QStringList operations = {
      "write", "@/other/note", kMarker,  // the marker elsewhere than in the log brings nothing in
      "write", "@/cache/db", "A", "log", log, "starting",  //
      "write", "@/cache/db", "B", "log", log, marked,      //
      "write", "@/cache/db", "C", "log", log, "more",      //
      "write", "@/cache/db", "D"};
  const ProbeRun whole = run(operations, std::nullopt);
  EXPECT_EQ(whole.exitCode, 0) << whole.errors.toStdString();
  EXPECT_EQ(whole.done, 8);
  EXPECT_EQ(traceLines(trace(), m_root), (QStringList{"step cache open aside 1 2 @/cache/db",
                                                      "step cache write aside 1 2 @/cache/db",
                                                      "step cache open aside 2 3 @/cache/db",
                                                      "step cache write aside 2 3 @/cache/db"}));

  // The first counted write is that of C. The five operations before it are done, B's write among
  // them, yet they do not use up the count.
  const ProbeRun killed = run(operations, std::pair{stepKey("cache", StepKind::Write, false), 1});
  EXPECT_TRUE(killed.killed) << killed.errors.toStdString();
  EXPECT_EQ(killed.done, 5);
  // C's open had already cut the file, so B is gone, and the kill kept C from being written.
  EXPECT_EQ(fileBytes("cache/db"), std::optional<QByteArray>(""));

  // Without the marker in the log the place never takes part, and nothing kills.
  const ProbeRun unmarked =
      run({"write", "@/cache/db", "A", "log", "@/logs/run.LOG", "the upload", "write", "@/cache/db", "B"},
          std::pair{stepKey("cache", StepKind::Write, false), 1});
  // "the upload" is only a part of the marker and does not bring the place in.
  EXPECT_EQ(unmarked.exitCode, 0) << unmarked.errors.toStdString();
  EXPECT_EQ(unmarked.done, 3);
  EXPECT_TRUE(trace().isEmpty());
}

TEST_F(KillSteps, UntilItsMarkerComesAFileFallsToTheNextPlaceThatHoldsIt) {
  // As the company database: "db" until the upload begins, the upload cache from then on.
  m_watch.places.append({QStringLiteral("db"), path("cache/*"), QString()});
  const QString log = path("logs/run.LOG");
  const ProbeRun result =
      run({"write", "@/cache/db", "A", "log", log, QStringLiteral("and %1").arg(QLatin1String(kMarker)), "write",
           "@/cache/db", "B"},
          std::nullopt);
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  // Both places have the same glob. The one with the marker stands first in the list and takes the
  // file as soon as it takes part; until then the file falls through to "db". Each place numbers
  // its own steps from 1.
  EXPECT_EQ(traceLines(trace(), m_root),
            (QStringList{"step db open aside 1 0 @/cache/db", "step db write aside 1 0 @/cache/db",
                         "step cache open aside 1 1 @/cache/db", "step cache write aside 1 1 @/cache/db"}));
}

TEST_F(KillSteps, APlaceWithAnEndTakesPartOnlyBetweenItsMarkerAndItsEnd) {
  // As the upload cache: the company database from the upload stage's first line to the stock
  // export's, "db" before and after.
  m_watch.places[1].until = QStringLiteral("the upload ends");
  m_watch.places.append({QStringLiteral("db"), path("cache/*"), QString()});
  const QString log = path("logs/run.LOG");
  // The last log line holds the marker a second time, after the end has come.
  const QStringList operations = {
      "write", "@/cache/db", "A", "log", log, QStringLiteral("and %1").arg(QLatin1String(kMarker)),
      "write", "@/cache/db", "B", "log", log, "the upload ends here",
      "write", "@/cache/db", "C", "log", log, QLatin1String(kMarker),
      "write", "@/cache/db", "D"};
  const ProbeRun result = run(operations, std::nullopt);
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  // D still belongs to "db": once ended, the place is not brought back by its marker. The numbers
  // of "db" go on at 2 and 3 after the gap, and are not begun again.
  EXPECT_EQ(traceLines(trace(), m_root),
            (QStringList{"step db open aside 1 0 @/cache/db", "step db write aside 1 0 @/cache/db",
                         "step cache open aside 1 1 @/cache/db", "step cache write aside 1 1 @/cache/db",
                         "step db open aside 2 2 @/cache/db", "step db write aside 2 2 @/cache/db",
                         "step db open aside 3 3 @/cache/db", "step db write aside 3 3 @/cache/db"}));
}

TEST_F(KillSteps, ACallThatCannotChangeAFileIsNoStepAndOneThatFailedIsTracedSo) {
  // old.xml is the taken name and the file appended to, empty.xml already has the size it is cut
  // to, and a.tmp is there so that its rename fails for the missing folder alone.
  putFile("box/old.xml", "old");
  putFile("box/empty.xml", "");
  putFile("box/a.tmp", "A");
  // None of the first seven can change a file; the rename into a missing folder could, had the
  // folder been there. The kill names the first removal under a final name: the last operation's.
  const QStringList operations = {
      "try-unlink", "@/box/none.xml",                 // nothing there
      "try-rename", "@/box/none.tmp", "@/box/x.xml",   // nothing there to rename
      "append", "@/box/old.xml", "",                 // opened without cutting, nothing written
      "truncate", "@/box/empty.xml",                 // cut to the size it has
      "try-tmpfile-link", "@/box", "old.xml", "T",    // a link onto a name that is taken
      "try-remove", "@/box/none.xml",                 // nothing there
      "open-read", "@/box/old.xml",                  // reading
      "try-rename", "@/box/a.tmp", "@/box/missing/a.xml",
      "unlink", "@/box/old.xml"};
  const ProbeRun result = run(operations, std::pair{stepKey("box", StepKind::Remove, true), 1});
  EXPECT_TRUE(result.killed) << "exit code " << result.exitCode << ", " << result.errors.toStdString();
  // The probe also prints "done" after a "try-" operation that failed, so eight are reported
  // before the kill in the ninth.
  EXPECT_EQ(result.done, 8);
  QStringList lines = traceLines(trace(), m_root);
  static const QRegularExpression unnamed(QStringLiteral(R"(@/box/#\d+ \(deleted\)$)"));
  for (QString& line : lines) line.replace(unnamed, QStringLiteral("@/box/#N (deleted)"));
  // The unnamed file is made and written, which changes the folder's content on disk, but not its
  // link onto the taken name.
  EXPECT_EQ(lines, (QStringList{"step box open aside 1 0 @/box/#tmpfile", "step box write aside 1 0 @/box/#N (deleted)",
                                "step box rename aside 1 0 @/box/a.tmp", "kill box remove final 1 0 @/box/old.xml"}));
  // Read once more as steps, since the text form does not show whether a call failed.
  const QList<TracedStep> steps = trace();
  // Guards the fixed indexes below.
  ASSERT_EQ(steps.size(), 4);
  EXPECT_TRUE(steps[0].changed());
  EXPECT_TRUE(steps[2].failed);
  // The failed rename keeps its line and its number, because the call was made and might have
  // changed something, but it does not count as a change. Nor does the killed step below, whose
  // call never happened.
  EXPECT_FALSE(steps[2].changed());
  EXPECT_FALSE(steps[3].changed());
  // Also shows that the empty append, the link onto this name and the killed unlink left the
  // content alone.
  EXPECT_EQ(fileBytes("box/old.xml"), std::optional<QByteArray>("old"));
  EXPECT_EQ(fileBytes("box/a.tmp"), std::optional<QByteArray>("A"));
}

TEST_F(KillSteps, AMalformedVariableIsReportedAndNothingIsCountedOrKilled) {
  // Each value breaks one rule. A kill needs all four words, a number from 1 without a tail, a
  // listed place, a known kind, and "final" or "aside". A place needs tabs between its fields, an
  // absolute glob, at most four fields and no empty end text. A final pattern holds no slash, and
  // the log's glob is absolute.
  const QList<std::pair<const char*, const char*>> cases = {
      {"ZAMO_KILL_AT", "box open final"},
      {"ZAMO_KILL_AT", "box open final 0"},
      {"ZAMO_KILL_AT", "box open final 1x"},
      {"ZAMO_KILL_AT", "nowhere open final 1"},
      {"ZAMO_KILL_AT", "box scribble final 1"},
      {"ZAMO_KILL_AT", "box open later 1"},
      {"ZAMO_KILL_PLACES", "box /tmp/*"},
      {"ZAMO_KILL_PLACES", "box\tbox/*"},
      {"ZAMO_KILL_PLACES", "box\t/tmp/*\tmarker\tuntil\tmore"},
      {"ZAMO_KILL_PLACES", "box\t/tmp/*\tmarker\t"},
      {"ZAMO_KILL_FINAL", "box/*.xml"},
      {"ZAMO_KILL_LOG", "logs/*.LOG"},
  };
  for (const auto& [caseName, caseValue] : cases) {
    // Plain pointers, because a lambda cannot capture structured bindings before C++20.
    const char* const variable = caseName;
    const char* const value = caseValue;
    SCOPED_TRACE(std::string(variable) + "=" + value);
    // The kill asked for is valid and would hit the probe's first open, so a probe that finishes
    // shows that the malformed value switched the kill off.
    const ProbeRun result = run({"write", "@/box/a.xml", "A"}, std::pair{stepKey("box", StepKind::Open, true), 1},
                                [&](QProcessEnvironment& environment) {
                                  environment.insert(QLatin1String(variable), QString::fromUtf8(value));
                                });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.done, 1);
    EXPECT_TRUE(result.errors.startsWith(QStringLiteral("error\t%1: ").arg(QLatin1String(variable))))
        << result.errors.toStdString();
    EXPECT_EQ(fileBytes("box/a.xml"), std::optional<QByteArray>("A"));
    QFile traceFile(m_watch.tracePath);
    ASSERT_TRUE(traceFile.open(QIODevice::ReadOnly));
    const QByteArray text = traceFile.readAll();
    // The one line is the error; a step for the write would make it two.
    EXPECT_EQ(text.count('\n'), 1) << text.toStdString();
    // An error line makes the trace unreadable, so a mistyped variable cannot pass for a run
    // without steps.
    EXPECT_THROW(readTrace(m_watch.tracePath), Error);
  }
}

TEST_F(KillSteps, ThePreloadPutsASanitizerRuntimeFirstKeepsAnEarlierOneAndDropsAKillNotAsked) {
  // A program without a sanitizer runtime of its own to load.
  const QString plain = QStandardPaths::findExecutable(QStringLiteral("true"));
  ASSERT_FALSE(plain.isEmpty());
  // Starts out empty, so the values below come from this test and apply() alone.
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral("/opt/first.so"));
  environment.insert(QStringLiteral("ZAMO_KILL_AT"), QStringLiteral("box open final 1"));
  m_watch.apply(environment, plain, std::nullopt);
  EXPECT_EQ(environment.value(QStringLiteral("LD_PRELOAD")), QStringLiteral("/opt/first.so:") + stepLibrary());
  // apply() without a kill must take an old one out, or an environment used again would kill the
  // next run too.
  EXPECT_FALSE(environment.contains(QStringLiteral("ZAMO_KILL_AT")));
  // One place a line, with tabs between its fields; the marker's field is left out when there is
  // none.
  EXPECT_EQ(environment.value(QStringLiteral("ZAMO_KILL_PLACES")),
            QStringLiteral("box\t%1\ncache\t%2\t%3").arg(path("box/*"), path("cache/*"), QLatin1String(kMarker)));
  // Applied again, as to the next run: the library once.
  m_watch.apply(environment, plain, std::pair{stepKey("box", StepKind::Write, false), 3});
  EXPECT_EQ(environment.value(QStringLiteral("LD_PRELOAD")), QStringLiteral("/opt/first.so:") + stepLibrary());
  EXPECT_EQ(environment.value(QStringLiteral("ZAMO_KILL_AT")), QStringLiteral("box write aside 3"));

  // A GCC sanitizer build loads libasan, which must come before every other library: here ldd is a
  // stand-in that says so for a program of that name.
  putFile("ldd",
          "#!/bin/sh\n"
          "case \"$1\" in */gcc-built) printf '\\tlinux-vdso.so.1 (0x00007ffd)\\n"
          "\\tlibasan.so.8 => /usr/lib/libasan.so.8 (0x00007f10)\\n\\tlibubsan.so.1 => /usr/lib/libubsan.so.1 "
          "(0x00007f20)\\n\\tlibc.so.6 => /lib/libc.so.6 (0x00007f30)\\n' ;; *) exit 1 ;; esac\n");
  // Needed to run it as a command. It comes after putFile(), as it also takes away the right to
  // write.
  ASSERT_TRUE(QFile::setPermissions(path("ldd"), QFile::ReadOwner | QFile::ExeOwner));
  const QByteArray searchPath = qgetenv("PATH");
  // Puts the folder first in this process's own search path, so that the name "ldd" finds the
  // script before the system's.
  qputenv("PATH", m_root.toUtf8() + ':' + searchPath);
  // Caught here so that the search path is restored below even when apply() throws an Error.
  try {
    // There is no such file; its name alone decides what the script answers.
    m_watch.apply(environment, path("gcc-built"), std::nullopt);
  } catch (const Error& error) {
    ADD_FAILURE() << error.description().toStdString();
  }
  qputenv("PATH", searchPath);
  // The runtime comes before the entry that was there already, and the library, applied for the
  // third time, still stands once at the end.
  EXPECT_EQ(environment.value(QStringLiteral("LD_PRELOAD")),
            QStringLiteral("/usr/lib/libasan.so.8:/opt/first.so:") + stepLibrary());

  // The form for messages: a final name is written out here, while the kill variable has the word
  // "final".
  EXPECT_EQ(stepKey("zip", StepKind::Open, false).text(), QStringLiteral("zip open aside"));
  EXPECT_EQ(stepKey("export", StepKind::Write, true).text(), QStringLiteral("export write under a final name"));
}

TEST_F(KillSteps, ReadingATraceRefusesWhatTheLibraryDoesNotWrite) {
  // In order: an error line, count 0, a negative log line count, no path, an unknown kind, an
  // unknown class of name, an unknown first word, a step after the kill, and a last line without
  // its line end, as a write cut short would leave it.
  const QList<QByteArray> cases = {
      "error\tZAMO_KILL_AT: something\n",
      "step\tbox\twrite\tfinal\t0\t0\t/x\n",
      "step\tbox\twrite\tfinal\t1\t-1\t/x\n",
      "step\tbox\twrite\tfinal\t1\t0\n",
      "step\tbox\tcopy\tfinal\t1\t0\t/x\n",
      "step\tbox\twrite\tlater\t1\t0\t/x\n",
      "jump\tbox\twrite\tfinal\t1\t0\t/x\n",
      "kill\tbox\twrite\tfinal\t1\t0\t/x\nstep\tbox\twrite\tfinal\t2\t0\t/x\n",
      "step\tbox\twrite\tfinal\t1\t0\t/x",
  };
  for (const QByteArray& text : cases) {
    SCOPED_TRACE(text.toStdString());
    putFile("trace", text);
    EXPECT_THROW(readTrace(path("trace")), Error);
  }
  EXPECT_THROW(readTrace(path("none")), Error);
  // A "failed" line must name a step already in the trace, by place, kind, class and count, and
  // only once. The cases name none, a wrong count, a wrong class, carry two fields too many, and
  // name the same step twice.
  for (const char* text : {"failed\tbox\twrite\tfinal\t1\n",
                           "step\tbox\twrite\tfinal\t1\t0\t/x\nfailed\tbox\twrite\tfinal\t2\n",
                           "step\tbox\twrite\tfinal\t1\t0\t/x\nfailed\tbox\twrite\taside\t1\n",
                           "step\tbox\twrite\tfinal\t1\t0\t/x\nfailed\tbox\twrite\tfinal\t1\t0\t/x\n",
                           "step\tbox\twrite\tfinal\t1\t0\t/x\nfailed\tbox\twrite\tfinal\t1\nfailed\tbox\twrite\tfinal\t1\n"}) {
    SCOPED_TRACE(text);
    putFile("trace", text);
    EXPECT_THROW(readTrace(path("trace")), Error);
  }
  // The failure is told after another step has begun, so it must be matched by its key and not
  // with the line before it. It marks the first step and adds none, which leaves two.
  putFile("trace", "step\tbox\twrite\tfinal\t1\t0\t/x\nstep\tbox\topen\taside\t1\t0\t/y\nfailed\tbox\twrite\tfinal\t1\n");
  const QList<TracedStep> failed = readTrace(path("trace"));
  ASSERT_EQ(failed.size(), 2);
  EXPECT_TRUE(failed[0].failed);
  EXPECT_FALSE(failed[1].failed);
  // The path is the last field and reaches to the line's end, so a tab within it belongs to it.
  // The kill line has number 2 without a number 1 before it: the reader does not check the
  // numbering, which is left to expectNumberedInOrder().
  putFile("trace", "step\tbox\twrite\tfinal\t1\t0\t/x/a\tb\nkill\tbox\topen\taside\t2\t3\t/y\n");
  const QList<TracedStep> steps = readTrace(path("trace"));
  ASSERT_EQ(steps.size(), 2);
  EXPECT_EQ(steps[0].path, QStringLiteral("/x/a\tb"));
  EXPECT_FALSE(steps[0].killed);
  EXPECT_EQ(steps[1].key, stepKey("box", StepKind::Open, false));
  EXPECT_EQ(steps[1].count, 2);
  EXPECT_EQ(steps[1].logLines, 3);
  EXPECT_TRUE(steps[1].killed);
}

}  // namespace
}  // namespace zamo::killtest
