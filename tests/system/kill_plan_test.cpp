/*
 * Checks both halves of a kill test: reading a run's progress from a log that is still growing,
 * and planning from it at which moments later runs are killed. Hand-written moments, file steps
 * and peer events of a measured run go into PhaseTimes, StepCounts and PeerCounts, and these feed
 * a KillPlanner along with a RunOutlook of what the next run will find. The planner is asked for a
 * moment with next() and usually told through landed() whether the kill hit, which decides if that
 * kind gets another turn. Many expected numbers follow by arithmetic from the helpers at the top,
 * so a change there means working them out again in the tests below. The log tests write real
 * files into a temporary folder but pass the time in by hand, so nothing has to wait.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kill_log.h"
#include "kill_plan.h"

namespace zamo::killtest {
namespace {

// The moments of an unkilled run of 5 orders as the log watch gives them: most of the run is the
// start and the wait of the fetch, the first order takes longer than the next ones, and the stock
// export was passed over between two looks. Its order files: three of one order, then a list of
// two, each archived a few ms after its last document stored. Its uploads: an archive to the FTP
// server in 5 ms, then files in 7.
PhaseMoments measuredRun() {
  // One moment per phase, indexed as phaseIndex() gives it. A phase lasts until the next one
  // reached: the status sweep takes 2710 - 2701 = 9 ms, and the stock export 0 ms, since the end
  // phase begins at the same 2875.
  PhaseMoments moments;
  moments.reachedAt = {0, 400, 2400, 2700, 2701, 2710, 2850, 2860, 2875, 2875};
  // The first step is measured from the begin of the phase, not from its own line: 2580 - 2400 =
  // 180 ms. The further ones take 30 ms each, the last of them up to the import end, 2700 - 2670.
  moments.stepsAt[phaseIndex("orders")] = {2401, 2580, 2610, 2640, 2670};
  // Each file has its name, its number of orders, the documents stored as {order within the file,
  // moment} and the moment of archiving. From the last store to the archive it takes 8, 6, 8 and
  // 10 ms, from which the tests expect a window of 8.
  moments.files = {{QStringLiteral("order-0001.xml"), 1, {{0, 2570}}, 2578},
                   {QStringLiteral("order-0002.xml"), 1, {{0, 2600}}, 2606},
                   {QStringLiteral("order-0003.xml"), 1, {{0, 2630}}, 2638},
                   {QStringLiteral("order-0004.xml"), 2, {{0, 2660}, {1, 2690}}, 2700}};
  // Both transfers lie inside the upload phase, 2860 to 2875, and the second begins in the
  // millisecond the first one ends.
  moments.transfers = {{Transfer::Archive, 2861, 2866}, {Transfer::Files, 2866, 2873}};
  return moments;
}
// The end phase has no successor, so its length comes from this: 2950 - 2875 = 75 ms.
constexpr qint64 kRunMs = 2950;
// The measured run found its orders in the pickup folder, none in the order folder.
constexpr RunStart kPickup{true, false};

// A run's outlook with `pending` orders in files as the kill test writes them: three files of one
// order, then a list of up to five, and again; it owes a status report of each kind.
RunOutlook outlookOf(int pending, RunStart start = kPickup) {
  // The reports owed are set whatever is pending, so even an outlook without orders expects one
  // report of each kind.
  RunOutlook outlook;
  outlook.start = start;
  outlook.reportsOwed = {1, 1, 1};
  for (int file = 1; pending > 0; ++file) {
    // Five pending orders become files of 1, 1, 1 and 2 orders; ten become 1, 1, 1, 5, 1 and 1,
    // which is six files. The minimum keeps the last list from taking more than is left, so that
    // pending ends at exactly 0.
    const int orders = file % 4 == 0 ? std::min(pending, 5) : 1;
    // The second value is how many orders of the same file still follow: a list of two gives {2,
    // 1} and {2, 0}. The time a stored document waits for its file to be archived grows with it.
    for (int i = 0; i < orders; ++i) outlook.orders.push_back({orders, orders - 1 - i});
    pending -= orders;
    ++outlook.waitingFiles;
  }
  // Files left in the order folder wait as well but are not fetched, so without a fetch the pickup
  // count stays 0 while waitingFiles does not.
  if (start.fetchFiles) outlook.pickupFiles = outlook.waitingFiles;
  return outlook;
}

// A run's outlook in a turn that downloads the orders from the FTP server, with `files` order files
// there, each of one order, deleted or renamed once fetched.
RunOutlook ftpOutlookOf(int files, bool rename) {
  // Built from no pending orders, so pickupFiles stays 0 although the run does fetch. The files
  // are entered by hand below; passing their number to outlookOf() would make them pickup files
  // too, and their steps would be expected in the pickup folder.
  RunOutlook outlook = outlookOf(0, {files > 0, false});
  outlook.turn = {true, rename};
  outlook.remoteFiles = files;
  outlook.waitingFiles = files;
  // Each file holds one order with none after it, so no order here lies in a file of several.
  for (int file = 0; file < files; ++file) outlook.orders.push_back({1, 0});
  return outlook;
}

// Keys that differ in finalName alone are different kinds: the removal of a leftover copy in the
// order folder is (orders, Remove, false), that of an order file under its own name (orders,
// Remove, true).
StepKey key(const char* place, StepKind kind, bool finalName) { return {QString::fromLatin1(place), kind, finalName}; }

// Works on its own copy, so a table of cases can vary the layout of one outlook without touching
// the others.
RunOutlook withArchive(RunOutlook outlook, ArchiveLayout layout) {
  outlook.turn.archive = layout;
  return outlook;
}

// The peer events of two measured runs, one in each turn of the FTP intake, each fetching three
// order files: an archive and two files uploaded, a report of each kind and the order request.
constexpr PeerEvents kDeletingRun = {1, 2, 3, 3, 0, 1, 1, 1, 1, 0};
// The values stand in the order of PeerWindow. Against the deleting run the 3 moves from the
// deletions to the renames, and the last 1 is a delivery through an order's only document, which
// the other run lacks. The window not listed, the cut upload, is zero by aggregate initialization.
constexpr PeerEvents kRenamingRun = {1, 2, 3, 0, 3, 1, 1, 1, 1, 1};

// Both runs are needed: deletions show up in one turn and renames in the other, and a window no
// run has shown is expected 0 times.
PeerCounts measuredPeers() {
  PeerCounts peers;
  peers.observe(kDeletingRun, std::nullopt, ftpOutlookOf(3, false));
  peers.observe(kRenamingRun, std::nullopt, ftpOutlookOf(3, true));
  return peers;
}

// The file steps of the measured run, each `count` times in its phase: the fetch's copies of its
// four files into the order folder, the archive's, the export's files and the ZIP archive.
struct KindOfStep {
  // The phase is kept by name and turned into an index in stepsOf(), so the table stays readable
  // and does not depend on the order of the phases.
  StepKey key;
  int count;
  const char* phase;
};
// The tests lean on there being eight kinds, for instance when 300 turns have to give 37 or 38 to
// each. The counts of 4 go with the four order files of outlookOf(5); those of the export, the ZIP
// and the settings do not depend on the orders.
const KindOfStep kMeasuredSteps[] = {
    {key("pickup", StepKind::Remove, true), 4, "fetch"},
    {key("orders", StepKind::Write, false), 4, "fetch"},
    {key("orders", StepKind::Rename, true), 4, "fetch"},
    {key("archive", StepKind::Rename, true), 4, "orders"},
    {key("export", StepKind::Write, false), 5, "export"},
    {key("export", StepKind::Rename, true), 5, "export"},
    {key("zip", StepKind::Write, false), 12, "export"},
    {key("settings", StepKind::Write, false), 1, "end"},
};

// Numbers the calls of each kind from 1, as the planner's count does. The false at the end of the
// traced step marks a call that succeeded; a test flips it to get failed ones.
QList<RunStep> stepsOf(std::initializer_list<KindOfStep> kinds) {
  QList<RunStep> steps;
  for (const KindOfStep& kind : kinds) {
    for (int n = 1; n <= kind.count; ++n) steps.append({{kind.key, n, 0, QString(), false}, phaseIndex(kind.phase)});
  }
  return steps;
}

// No kill phase is passed, which stands for a run that went to its end, so the counts of all its
// phases may be taken. The outlook gives the number of files that later expectations are scaled
// from.
StepCounts measuredSteps() {
  StepCounts counts;
  QList<RunStep> steps;
  for (const KindOfStep& kind : kMeasuredSteps) steps += stepsOf({kind});
  counts.observe(steps, std::nullopt, outlookOf(5));
  return counts;
}

std::size_t at(const char* name) { return phaseIndex(name); }

// Has to return void because ASSERT_TRUE leaves the function by a plain return; that ends this
// helper, not the test calling it. The file is closed when `out` goes out of scope, which puts the
// text on disk before the test calls read().
void append(const QString& file, const QByteArray& text) {
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::Append));
  out.write(text);
}

// The number given to read() is the moment in the run, in ms, and everything found in that call
// gets it. Several phases can therefore share one moment, while a line written earlier but read
// later takes the later one.
TEST(LogWatch, TakesThePhasesAndTheStepsAsTheLinesArrive) {
  QTemporaryDir folder;
  const QString log = folder.filePath(QStringLiteral("ZAMO_2601011200_Extended.LOG"));
  const QString plain = folder.filePath(QStringLiteral("ZAMO_2601011200.LOG"));
  append(log, "Standard: an earlier run: Start Beleg-Import\r\n");
  LogWatch watch(folder.path());
  append(log, "Standard: Start Beleg-Import ---\r\n");
  // This line and the next carry text of the order loop, one in the log without "_Extended", the
  // other behind the prefix of a trace. The loop is expected at 20 and not at 10, so neither may
  // count.
  append(plain, "XML-Datei Start ---\r\n");
  append(log, "Extended: a trace: XML-Datei Start ---\r\n");
  watch.read(10);
  // Ends in the middle of a line. The half line must not count at 20 and must not be lost either,
  // since its other half comes with the next append.
  append(log, "Standard: XML-Datei Start ---\r\nStandard: XML-Beleg Start ---\r\nStandard: XML-Beleg St");
  watch.read(20);
  EXPECT_EQ(watch.phase(), at("orders"));
  // Completes the cut line, then brings two phases in one read, which both get 30. The literal is
  // split after \xfc because the f that follows is a hex digit and would be taken into the escape.
  // The last line has the text of a step but comes after the loop, so it adds none.
  append(log,
         "art ---\r\nStandard: Zusammenfassung ---\r\nStandard: Belegstatus-Aktualisierung wird gepr\xfc"
         "ft\r\nStandard: XML-Beleg Start\r\n");
  watch.read(30);
  const PhaseMoments& moments = watch.moments();
  EXPECT_EQ(watch.phase(), at("status sweep"));
  EXPECT_EQ(moments.reachedAt[at("start")], 0);
  EXPECT_EQ(moments.reachedAt[at("fetch")], 10);
  EXPECT_EQ(moments.reachedAt[at("orders")], 20);
  EXPECT_EQ(moments.reachedAt[at("import end")], 30);
  EXPECT_EQ(moments.reachedAt[at("status sweep")], 30);
  EXPECT_EQ(moments.reachedAt[at("export")], -1);
  // The parentheses around the list are needed: the preprocessor splits macro arguments at commas
  // inside braces, though not at those inside parentheses.
  EXPECT_EQ(moments.stepsAt[at("orders")], (QList<qint64>{20, 30})) << "a step line once whole, none after the loop";
}

// Follows two files through loading, storing and archiving. storedNotArchived() is non-null from
// the first document stored until the line that archives the file, which is the window a kill
// after a stored document aims at.
TEST(LogWatch, TakesTheOrderFilesDocumentsStoredAndArchived) {
  QTemporaryDir folder;
  const QString log = folder.filePath(QStringLiteral("ZAMO_2601011200_Extended.LOG"));
  LogWatch watch(folder.path());
  append(log,
         "Standard: 01.01.26 12:00:00 - XML-Datei Start ---\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Datei laden: /job/orders/order-0004.xml\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Beleg Start ---\r\n"
         "Standard: 01.01.26 12:00:00 - Beleg wurde angelegt/gespeichert, Belegart: Web-Shop Bestellung (VPW)\r\n");
  watch.read(10);
  // An ASSERT, since the next line dereferences the pointer; with an EXPECT a failure would end in
  // a crash instead of a message.
  ASSERT_NE(watch.storedNotArchived(), nullptr) << "a document stored, its file not archived";
  EXPECT_EQ(watch.storedNotArchived()->name, QStringLiteral("order-0004.xml"));
  append(log,
         "Standard: 01.01.26 12:00:00 - XML-Beleg Start ---\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Beleg verarbeiten, Bestell-Nr: KT-5\r\n");
  watch.read(20);
  EXPECT_NE(watch.storedNotArchived(), nullptr) << "the next order of the file is still in the window";
  // The store line comes with a remark in parentheses this time and has to be recognized all the
  // same. Archiving closes the first file; loading the second alone opens no window, since nothing
  // of it is stored yet.
  append(log,
         "Standard: 01.01.26 12:00:00 - Beleg (Vorverkaufsbeleg als Interessent) wurde angelegt/gespeichert, ...\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Datei archiviert: order-0004.xml\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Datei Start ---\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Datei laden: /job/orders/order-0005.xml\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Beleg Start ---\r\n");
  watch.read(30);
  EXPECT_EQ(watch.storedNotArchived(), nullptr) << "archived; the next file has nothing stored yet";
  // Store, error and archiving come in one read, so the window opens and closes between two looks
  // and storedNotArchived() is null again. The archiving line for files with errors has another
  // wording and gives the file name last.
  append(log,
         "Standard: 01.01.26 12:00:00 - Beleg wurde angelegt/gespeichert, ...\r\n"
         "Standard: !! 01.01.26 12:00:00 - FEHLER: something after the store\r\n"
         "Standard: 01.01.26 12:00:00 - XML-Datei mit Fehlern archiviert unter '/job/archive/ERRORS/' : order-0005.xml\r\n"
         "Standard: 01.01.26 12:00:00 - Zusammenfassung ---\r\n");
  watch.read(40);
  EXPECT_EQ(watch.storedNotArchived(), nullptr);
  const PhaseMoments& moments = watch.moments();
  ASSERT_EQ(moments.files.size(), 2);
  EXPECT_EQ(moments.files[0].orders, 2);
  EXPECT_EQ(moments.files[0].archivedAt, 30);
  ASSERT_EQ(moments.files[0].stored.size(), 2);
  // The order counts from 0 within its file, so the second document of the first file has order 1.
  EXPECT_EQ(moments.files[0].stored[1].order, 1);
  EXPECT_EQ(moments.files[0].stored[1].at, 30);
  EXPECT_EQ(moments.files[1].name, QStringLiteral("order-0005.xml"));
  EXPECT_EQ(moments.files[1].archivedAt, 40) << "a file with errors is archived too";
  // Receives the file a document belongs to. storedDocument() counts from 0 across all files of
  // the run: documents 0 and 1 are in order-0004.xml, document 2 is the first of order-0005.xml,
  // and 3 is past the end and gives null.
  const OrderFileMoments* file = nullptr;
  ASSERT_NE(moments.storedDocument(2, &file), nullptr);
  EXPECT_EQ(moments.storedDocument(2)->at, 40);
  EXPECT_EQ(file->name, QStringLiteral("order-0005.xml")) << "the run's third document stored";
  EXPECT_EQ(moments.storedDocument(3), nullptr);
  // Only the line with the error mark counts; the one that archives a file "mit Fehlern" is no
  // error line of its own.
  EXPECT_EQ(watch.errorLines().size(), 1);
}

TEST(LogWatch, TakesTheStagesThatLogNothingFirstAndTheFtpTransfersFromTheTraces) {
  QTemporaryDir folder;
  const QString log = folder.filePath(QStringLiteral("ZAMO_2601011200_Extended.LOG"));
  LogWatch watch(folder.path());
  // The ZIP stage shows in a trace alone, so the same text in a standard line must not start it.
  // The transfer trace comes too early on purpose: the upload stage has not begun.
  append(log,
         "Standard: Start Export / Upload ---\r\n"
         "Standard: a line that says ZIPPING.... is no trace\r\n"
         "Extended: ZIPPING....\r\n"
         "Extended: FTPPutDataFile-Start: /job/zip/daten.zip\r\n");
  watch.read(10);
  EXPECT_EQ(watch.moments().reachedAt[at("zip")], 10);
  EXPECT_EQ(watch.moments().reachedAt[at("upload")], -1);
  EXPECT_EQ(watch.transferring(), nullptr) << "a transfer before the upload stage is none of it";
  // The same transfer line as before, now behind the begin of the upload, so this time it counts.
  append(log,
         "Extended: FTP-Upload Start...\r\n"
         "Extended: FTPPutDataFile-Start: /job/zip/daten.zip\r\n");
  watch.read(20);
  EXPECT_EQ(watch.phase(), at("upload"));
  ASSERT_NE(watch.transferring(), nullptr);
  EXPECT_EQ(watch.transferring()->kind, Transfer::Archive);
  // The archive's transfer ends with this standard line, at 25. The literal is split after \xfc
  // because b is a hex digit and would be read as part of the escape.
  append(log, "Standard: FTP (Daten-Upload), Datei '/job/zip/daten.zip' wurde \xfc" "bertragen (Aufruf:1)\r\n");
  watch.read(25);
  EXPECT_EQ(watch.transferring(), nullptr) << "sent: the logout is no part of it";
  // The end trace of the archive is read at 30, but the transfer has to keep the 25 it got from
  // the line before. In the same read the transfer of the files begins.
  append(log,
         "Extended: FTPPutDataFile-End: /job/zip/daten.zip\r\n"
         "Extended: FTPPutMultiFiles-Start: /job/export/*.csv\r\n");
  watch.read(30);
  ASSERT_NE(watch.transferring(), nullptr);
  EXPECT_EQ(watch.transferring()->kind, Transfer::Files);
  // For the files it is the end trace that closes the transfer, at 45.
  append(log, "Extended: FTPPutMultiFiles-End: /job/export/*.csv\r\nStandard: Dateien kopieren: Remotedir3\r\n");
  watch.read(45);
  EXPECT_EQ(watch.transferring(), nullptr);
  // The outputs the program removed by its own rule, by the lines that name them at their end.
  append(log,
         "Standard: 01.01.26 12:00:00 - ZIP-Archiv ohne Inhalt entfernt: '/job/zip/daten.zip'\r\n"
         "Extended: Datei entfernt: '/job/zip/a trace.zip'\r\n"
         "Standard: 01.01.26 12:00:00 - entfernt: '/job/zip/daten.zip' wird neu erstellt\r\n");
  // Of the three lines one counts: a standard line that ends with the removed file's path. The
  // second is a trace, and in the third more text follows the path.
  watch.read(46);
  EXPECT_EQ(watch.removedFiles(), QStringList{QStringLiteral("/job/zip/daten.zip")});
  const PhaseMoments& moments = watch.moments();
  // Two entries and not three: the transfer trace seen before the upload stage left none behind.
  ASSERT_EQ(moments.transfers.size(), 2);
  ASSERT_NE(moments.transfer(Transfer::Archive), nullptr);
  EXPECT_EQ(moments.transfer(Transfer::Archive)->begunAt, 20);
  EXPECT_EQ(moments.transfer(Transfer::Archive)->endedAt, 25);
  EXPECT_EQ(moments.transfer(Transfer::Files)->begunAt, 30);
  EXPECT_EQ(moments.transfer(Transfer::Files)->endedAt, 45);
  // The moments are turned into lengths here, 25 - 20 = 5 and 45 - 30 = 15. The 50 is the length
  // of the whole run.
  const PhaseTimes times(moments, 50, kPickup);
  EXPECT_EQ(times.transferMs(Transfer::Archive), 5);
  EXPECT_EQ(times.transferMs(Transfer::Files), 15);
}

// Flags carry the wall clock in ms since the epoch, not the moment handed to read(), so the test
// can only bracket them between two readings of the clock.
TEST(LogWatch, TakesTheFlagsRecordedWithTheMomentItReadTheirLines) {
  QTemporaryDir folder;
  const QString log = folder.filePath(QStringLiteral("ZAMO_2601011200_Extended.LOG"));
  LogWatch watch(folder.path());
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  // Three of the six lines are flags. The first reports a status to the shop and names no
  // document, the fifth is a trace, and the sixth has no line end yet. The first literal is split
  // after \xfc because c is a hex digit; in "erf\xfcllt" the l is none, so no split is needed
  // there.
  append(log,
         "Standard: 01.01.26 12:00:00 - HTTP-XML Status aktualisiert auf Berechnet/Erledigt, Bestell-Nr: KT-1 , "
         "R\xfc" "ckmeldung: OK\r\n"
         "Standard: 01.01.26 12:00:00 - Beleg '2026-10001' aktualisiert auf Berechnet, Bestell-Nr: KT-1\r\n"
         "Standard: 01.01.26 12:00:00 - Beleg '2026-10001' aktualisiert auf Vorgang erf\xfcllt, Bestell-Nr: KT-1\r\n"
         "Standard: 01.01.26 12:00:01 - Beleg '2026-7' aktualisiert auf OP bezahlt (ohne HTTP-Link), Bestell-Nr: KT-7\r\n"
         "Extended: 01.01.26 12:00:01 - Beleg '2026-8' aktualisiert auf teil-geliefert, Bestell-Nr: KT-8\r\n"
         "Standard: 01.01.26 12:00:01 - Beleg '2026-9' aktualisiert auf vollst");
  watch.read(10);
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  const QList<FlagLine>& flags = watch.flagLines();
  ASSERT_EQ(flags.size(), 3) << "the log's lines only, each once whole";
  EXPECT_EQ(flags[0].document, QStringLiteral("2026-10001"));
  EXPECT_EQ(flags[0].orderId, QStringLiteral("KT-1"));
  EXPECT_EQ(flags[0].state, QStringLiteral("Berechnet"));
  // The log has the single byte fc for the umlaut, and the state must come out as the proper
  // character, so the bytes are decoded as Latin-1 and not as UTF-8.
  EXPECT_EQ(flags[1].state, QStringLiteral("Vorgang erf\u00fcllt"));
  // The remark "(ohne HTTP-Link)" in the line is not part of the state.
  EXPECT_EQ(flags[2].state, QStringLiteral("OP bezahlt"));
  EXPECT_EQ(flags[2].orderId, QStringLiteral("KT-7"));
  for (const FlagLine& flag : flags) {
    EXPECT_GE(flag.readAtMs, before);
    EXPECT_LE(flag.readAtMs, after);
  }
}

// phaseAfter(n) gives the phase once n whole lines have been read, so that a step known by its
// place among the lines can be put into a phase. Traces count as lines even though they change no
// phase; otherwise the numbers would drift. The half line at the end is not counted, and a number
// past the lines read gives the last phase.
TEST(LogWatch, TellsThePhaseAfterEachLineTheTracesToo) {
  QTemporaryDir folder;
  const QString log = folder.filePath(QStringLiteral("ZAMO_2601011200_Extended.LOG"));
  LogWatch watch(folder.path());
  append(log,
         "Standard: Start ---\r\n"
         "Extended: a trace\r\n"
         "Standard: Start Beleg-Import ---\r\n"
         "Extended: a trace\r\n"
         "Standard: Start Export / Upload ---\r\n"
         "Standard: half a li");
  watch.read(10);
  EXPECT_EQ(watch.phaseAfter(0), at("start")) << "a step before the first line";
  EXPECT_EQ(watch.phaseAfter(2), at("start"));
  EXPECT_EQ(watch.phaseAfter(3), at("fetch"));
  EXPECT_EQ(watch.phaseAfter(4), at("fetch")) << "a trace keeps the phase";
  EXPECT_EQ(watch.phaseAfter(5), at("export"));
  EXPECT_EQ(watch.phaseAfter(9), at("export")) << "lines not read yet: the last phase read";
}

TEST(PhaseTimes, TakesEachPhaseFromTheRunAndTheOrderLoopByItsSteps) {
  PhaseMoments withoutStockExport = measuredRun();
  // A moment of -1 means the phase was not reached. Without its last two phases the run ends in
  // the upload, whose length is then taken up to the end of the run: 2880 - 2860 = 20 ms.
  withoutStockExport.reachedAt[at("stock export")] = -1;
  withoutStockExport.reachedAt[at("end")] = -1;
  const PhaseTimes times(measuredRun(), kRunMs, kPickup);
  const PhaseTimes shorter(withoutStockExport, 2880, kPickup);
  struct Case {
    // A reference, so `times` and `shorter` have to outlive the table.
    const PhaseTimes& times;
    const char* phase;
    int pending;
    bool passes;
    qint64 lengthMs;
  };
  // The order loop is the one length here that grows with the orders: 180 ms for the first and 30
  // for each further one, so 12 orders give 180 + 11 * 30 = 510. Without orders neither the loop
  // nor the import end is passed. A phase can be passed and still last 0 ms, as the stock export
  // shows; that differs from one the run never reached.
  const Case cases[] = {
      {times, "start", 5, true, 400},
      {times, "fetch", 0, true, 2000},
      {times, "orders", 5, true, 300},
      {times, "orders", 12, true, 510},
      {times, "orders", 1, true, 180},
      {times, "orders", 0, false, 0},
      {times, "import end", 5, true, 1},
      {times, "import end", 0, false, 0},
      {times, "status sweep", 0, true, 9},
      {times, "stock export", 5, true, 0},
      {times, "end", 5, true, 75},
      {shorter, "upload", 5, true, 20},
      {shorter, "stock export", 5, false, 0},
      {shorter, "end", 5, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.times.passes(at(c.phase), c.pending), c.passes) << c.phase << " with " << c.pending;
    EXPECT_EQ(c.times.lengthMs(at(c.phase), c.pending, kPickup), c.lengthMs) << c.phase << " with " << c.pending;
  }
  // The first step has its own length and all later ones share another, so step 3 gives the same
  // 30 ms as step 1 would.
  EXPECT_EQ(times.stepMs(at("orders"), 0), 180);
  EXPECT_EQ(times.stepMs(at("orders"), 3), 30);
  EXPECT_EQ(times.storedWindowMs(0), 8) << "files archived 8, 6, 8 and 10 ms after their last document";
  EXPECT_EQ(times.storedWindowMs(3), 8 + 3 * 30) << "and the further orders of a list before that";
}

// The fetch waits once for each folder that holds files, so its length is kept by the kind of run
// start. An unknown length is -1, which must not be mixed up with 0.
TEST(PhaseTimes, KeepsTheFetchForEachKindOfRunStart) {
  PhaseTimes times(measuredRun(), kRunMs, kPickup);
  const RunStart nothing{false, false};
  const RunStart left{false, true};
  const RunStart both{true, true};
  EXPECT_EQ(times.lengthMs(at("fetch"), 5, kPickup), 2000);
  EXPECT_EQ(times.lengthMs(at("fetch"), 5, both), -1) << "no run has shown two waits yet";
  // A run that found files in both folders waited twice; one that found none, not at all.
  PhaseMoments twice = measuredRun();
  // Moves the phases from the order loop on, which lengthens the fetch alone: 2400 + 2500 - 400 =
  // 4500 ms. The length of the run moves by the same 2500, so the end phase keeps its 75.
  for (std::size_t phase = at("orders"); phase < kPhaseCount; ++phase) twice.reachedAt[phase] += 2500;
  times.observe(twice, kRunMs + 2500, both);
  PhaseMoments none = measuredRun();
  // Here the fetch shrinks to 2400 - 1900 - 400 = 100 ms.
  for (std::size_t phase = at("orders"); phase < kPhaseCount; ++phase) none.reachedAt[phase] -= 1900;
  times.observe(none, kRunMs - 1900, nothing);
  EXPECT_EQ(times.lengthMs(at("fetch"), 5, both), 4500);
  EXPECT_EQ(times.lengthMs(at("fetch"), 5, nothing), 100);
  EXPECT_EQ(times.lengthMs(at("fetch"), 5, kPickup), 2000) << "each kind keeps its own";
  EXPECT_EQ(times.lengthMs(at("fetch"), 5, left), -1);
  EXPECT_EQ(times.lengthMs(at("start"), 5, left), 400) << "the other phases do not depend on it";
}

// Passes four runs to the same PhaseTimes one after the other, each replacing only what it went
// all through. The expected values build on the runs before, so the order of the blocks matters.
TEST(PhaseTimes, FollowsThePhasesALaterRunWentAllThrough) {
  PhaseTimes times(measuredRun(), kRunMs, kPickup);
  // Killed in its export: the sweep had reports to send, the first order went faster.
  PhaseMoments killed;
  // Phases not set here count as not reached, so the export at 3100 is the last one this run came
  // to.
  killed.reachedAt[at("fetch")] = 500;
  killed.reachedAt[at("orders")] = 2500;
  killed.reachedAt[at("import end")] = 2600;
  killed.reachedAt[at("status sweep")] = 2600;
  killed.reachedAt[at("export")] = 3100;
  // The first step takes 2540 - 2500 = 40 ms and the second 2600 - 2540 = 60, so four orders are
  // expected to take 40 + 3 * 60 = 220.
  killed.stepsAt[at("orders")] = {2500, 2540};
  // A length of -1 stands for a killed run. Its last phase has no end to measure by, so the export
  // keeps the 140 ms from before, and so do the phases after it.
  times.observe(killed, -1, kPickup);
  EXPECT_EQ(times.lengthMs(at("start"), 2, kPickup), 500);
  EXPECT_EQ(times.lengthMs(at("orders"), 4, kPickup), 40 + 3 * 60);
  EXPECT_EQ(times.lengthMs(at("import end"), 2, kPickup), 0);
  EXPECT_EQ(times.lengthMs(at("status sweep"), 2, kPickup), 500);
  EXPECT_EQ(times.lengthMs(at("export"), 2, kPickup), 140) << "the phase the run was killed in keeps its length";
  EXPECT_EQ(times.lengthMs(at("end"), 2, kPickup), 75);
  EXPECT_EQ(times.storedWindowMs(0), 8) << "no file archived in it";

  // An unkilled run without orders: its last phase ends with it, the order loop keeps its times.
  PhaseMoments unkilled = measuredRun();
  // With the order loop and the import end not reached, the fetch lasts up to the status sweep:
  // 2701 - 400 = 2301 ms. The loop keeps its 220 ms from the killed run.
  unkilled.reachedAt[at("orders")] = -1;
  unkilled.reachedAt[at("import end")] = -1;
  unkilled.stepsAt[at("orders")].clear();
  // The end phase is measured up to the end of the run, 3000 - 2900 = 100 ms.
  unkilled.reachedAt[at("end")] = 2900;
  times.observe(unkilled, 3000, kPickup);
  EXPECT_EQ(times.lengthMs(at("orders"), 4, kPickup), 220);
  EXPECT_EQ(times.lengthMs(at("end"), 2, kPickup), 100);
  EXPECT_EQ(times.lengthMs(at("fetch"), 2, kPickup), 2301) << "up to the next phase the run reached";

  // A run of one order: its first step is the whole loop, the further ones keep their length.
  PhaseMoments oneOrder = measuredRun();
  // One step fills the whole loop, 2700 - 2400 = 300 ms. It says nothing about further orders, so
  // these stay at the 60 ms of the killed run.
  oneOrder.stepsAt[at("orders")] = {2401};
  // The window is now 2670 - 2650 = 20 ms, replacing the 8, and one further order of the same file
  // adds 60.
  oneOrder.files = {{QStringLiteral("order-0001.xml"), 1, {{0, 2650}}, 2670}};
  times.observe(oneOrder, kRunMs, kPickup);
  EXPECT_EQ(times.lengthMs(at("orders"), 4, kPickup), 300 + 3 * 60);
  EXPECT_EQ(times.storedWindowMs(1), 20 + 60) << "the file of the latest run";

  // A phase the measured run did not go through stays out, whatever a later run shows.
  PhaseMoments withoutEnd = measuredRun();
  // What the first run passed decides which phases are planned at all, and later runs change only
  // their lengths. Hence the end phase stays out, although the second run reaches it.
  withoutEnd.reachedAt[at("end")] = -1;
  PhaseTimes noEnd(withoutEnd, kRunMs, kPickup);
  noEnd.observe(measuredRun(), kRunMs, kPickup);
  EXPECT_FALSE(noEnd.passes(at("end"), 5));
}

// A case of the steps of a kind a run is expected to make in its outlook.
struct StepsExpected {
  // Shown when the case fails, since the tables are run in a loop and the failing line alone would
  // not tell which case it was.
  const char* what;
  StepKey key;
  RunOutlook outlook;
  int expected;
};

TEST(StepCounts, ExpectsTheOrderFilesStepsInProportionToTheFilesWaiting) {
  const StepCounts counts = measuredSteps();
  // Order file steps scale with the files: 4 steps for 4 files make 6 for the six files of
  // outlookOf(10). Which files count depends on the place: the pickup folder's steps go by
  // pickupFiles, the archive's by all waiting files, so with files left in the order folder alone
  // the first gives 0 and the second still 6. The export's 5 do not scale.
  const StepsExpected cases[] = {
      {"as measured", key("orders", StepKind::Write, false), outlookOf(5), 4},
      {"six files for four", key("orders", StepKind::Write, false), outlookOf(10), 6},
      {"the pickup folder's by its own files", key("pickup", StepKind::Remove, true), outlookOf(5, {false, true}), 0},
      {"the archive's by all that wait", key("archive", StepKind::Rename, true), outlookOf(10, {false, true}), 6},
      {"no archive's without archive folder", key("archive", StepKind::Rename, true),
       withArchive(outlookOf(5), ArchiveLayout::NoArchive), 0},
      {"no ERRORS' where the archive lacks it", key("errors", StepKind::Rename, true),
       withArchive(outlookOf(5), ArchiveLayout::NoErrorsFolder), 0},
      {"the pickup folder's removals in a turn that renames", key("pickup", StepKind::Remove, true),
       ftpOutlookOf(0, true), 0},
      {"the export's whatever waits", key("export", StepKind::Write, false), outlookOf(0, {false, false}), 5},
      {"a kind never seen", key("upload", StepKind::Write, false), outlookOf(5), 0},
  };
  for (const StepsExpected& c : cases) EXPECT_EQ(counts.expected(c.key, c.outlook), c.expected) << c.what;
  // The writes of the ZIP file belong to the export phase here, because that is the phase they
  // were recorded in, whatever the place is called.
  EXPECT_EQ(counts.phaseOf(key("zip", StepKind::Write, false), 3), at("export"));
  EXPECT_EQ(counts.keys().size(), std::size(kMeasuredSteps));
}

// Order files and the shop's answers go through the same folders but are counted by different
// numbers: fetching an answer by shopFiles, archiving and removing it by waitingAnswers, and the
// other files by what is left once the answers are taken off.
TEST(StepCounts, ExpectsTheShopsAnswersStepsApartFromTheOtherOrderFiles) {
  // A measured run fetched four pickup files and the shop's answer, which held a bad order: each
  // had its hidden copy in the order folder named, was archived or put into ERRORS and removed.
  const auto with = [](int pickup, int shop, int waitingAnswers, int badAnswers) {
    RunOutlook outlook;
    // More answers waiting than the shop now offers means that an earlier run left some behind, so
    // the run starts with files already there.
    outlook.start = {pickup > 0, waitingAnswers > shop};
    outlook.pickupFiles = pickup;
    outlook.shopFiles = shop;
    outlook.waitingFiles = pickup + waitingAnswers;
    outlook.waitingAnswers = waitingAnswers;
    // One of the pickup files is taken as bad in each case, and the bad answers come on top.
    outlook.badFiles = 1 + badAnswers;
    outlook.badAnswers = badAnswers;
    return outlook;
  };
  StepCounts counts;
  // Four pickup files and one answer, one bad file among each: 3 of the pickup files go into the
  // archive and 1 into ERRORS, while all 4 are removed from the order folder.
  counts.observe(stepsOf({{key("orders", StepKind::Write, false), 4, "fetch"},
                          {key("answers", StepKind::Write, false), 1, "fetch"},
                          {key("answers", StepKind::Rename, true), 1, "fetch"},
                          {key("archive", StepKind::Rename, true), 3, "orders"},
                          {key("errors", StepKind::Rename, true), 1, "orders"},
                          {key("orders", StepKind::Remove, true), 4, "orders"},
                          {key("answer-errors", StepKind::Rename, true), 1, "orders"},
                          {key("answers", StepKind::Remove, true), 1, "orders"}}),
                 std::nullopt, with(4, 1, 1, 1));
  // Each case changes one of the numbers. With no new answer but one left from before, no copy is
  // expected; with one new and one left, both are removed, so 2. The archive's 3 are the 4 pickup
  // files less the bad one.
  const StepsExpected cases[] = {
      {"the pickup files' copies without the answer's", key("orders", StepKind::Write, false), with(8, 1, 1, 0), 8},
      {"the answer's copy", key("answers", StepKind::Write, false), with(8, 1, 1, 0), 1},
      {"no answer's copy where the shop offers nothing new", key("answers", StepKind::Write, false), with(8, 0, 0, 0), 0},
      {"no answer's copy for one a killed run left", key("answers", StepKind::Rename, true), with(0, 0, 1, 0), 0},
      {"the removal of the answer a killed run left and the new one's", key("answers", StepKind::Remove, true),
       with(0, 1, 2, 0), 2},
      {"the pickup files' removals", key("orders", StepKind::Remove, true), with(2, 1, 2, 0), 2},
      {"the archive's of the pickup files only", key("archive", StepKind::Rename, true), with(4, 1, 1, 0), 3},
      {"ERRORS' of the bad answer", key("answer-errors", StepKind::Rename, true), with(4, 1, 1, 1), 1},
      {"no ERRORS' of a good answer", key("answer-errors", StepKind::Rename, true), with(4, 1, 1, 0), 0},
      {"no ERRORS' of the answer where the archive lacks it", key("answer-errors", StepKind::Rename, true),
       withArchive(with(4, 1, 1, 1), ArchiveLayout::NoErrorsFolder), 0},
  };
  for (const StepsExpected& c : cases) EXPECT_EQ(counts.expected(c.key, c.outlook), c.expected) << c.what;
}

// A killed run's count is taken only for kinds whose phase lies before the one it was killed in; a
// later count may have been cut short by the kill. Of the last two counts taken the lower one
// holds, so that a kill is rarely planned at a step that does not come.
TEST(StepCounts, TakesAKilledRunsStepsOnlyWhereItWasKilledAfterThem) {
  StepCounts counts = measuredSteps();
  // Killed in the export: the fetch and the archive made all their steps, the export not yet.
  counts.observe(stepsOf({{key("pickup", StepKind::Remove, true), 2, "fetch"},
                          {key("archive", StepKind::Rename, true), 2, "orders"},
                          {key("export", StepKind::Write, false), 2, "export"},
                          {key("upload", StepKind::Open, false), 1, "upload"}}),
                 at("export"), outlookOf(5));
  // The measured run gave 4 and the killed one 2 for the same files, so 2 holds.
  EXPECT_EQ(counts.expected(key("pickup", StepKind::Remove, true), outlookOf(5)), 2);
  EXPECT_EQ(counts.expected(key("orders", StepKind::Write, false), outlookOf(5)), 4)
      << "a run that went past the fetch without one says nothing";
  EXPECT_EQ(counts.expected(key("export", StepKind::Write, false), outlookOf(5)), 5) << "killed in its phase";
  EXPECT_EQ(counts.expected(key("settings", StepKind::Write, false), outlookOf(5)), 1) << "killed before it";
  // The kind is known from now on and raises the number of keys by one, but it has no count that
  // may be used, so no step of it is planned.
  EXPECT_EQ(counts.expected(key("upload", StepKind::Open, false), outlookOf(5)), 0)
      << "first seen in a run killed before its phase ended";
  EXPECT_EQ(counts.keys().size(), std::size(kMeasuredSteps) + 1);
  // A run that found no order file tells nothing of how many steps a file takes.
  counts.observe({}, std::nullopt, outlookOf(0, {false, false}));
  EXPECT_EQ(counts.expected(key("pickup", StepKind::Remove, true), outlookOf(5)), 2);
  EXPECT_EQ(counts.expected(key("export", StepKind::Write, false), outlookOf(5)), 5) << "nor one that wrote none";
  // The fewer of what the last two runs that went through the kind give.
  const QList<RunStep> fetched = stepsOf({{key("pickup", StepKind::Remove, true), 4, "fetch"}});
  // Killed in the order loop, so the fetch was complete and its 4 counts. The two latest are now 2
  // and 4, which still gives 2; one more run with 4 pushes the 2 out.
  counts.observe(fetched, at("orders"), outlookOf(5));
  EXPECT_EQ(counts.expected(key("pickup", StepKind::Remove, true), outlookOf(5)), 2);
  counts.observe(fetched, std::nullopt, outlookOf(5));
  EXPECT_EQ(counts.expected(key("pickup", StepKind::Remove, true), outlookOf(5)), 4);
}

TEST(StepCounts, KnowsAKindOnlyOnceOneOfItsCallsChangedAFile) {
  // ERRORS takes the files that hold a bad order: one waits here.
  RunOutlook outlook = outlookOf(5);
  outlook.badFiles = 1;
  StepCounts counts;
  // Both calls start out as failed, so the kind must stay unknown and get no turn. A kill waiting
  // for such a call would interrupt no change to a file.
  QList<RunStep> failed = stepsOf({{key("errors", StepKind::Rename, true), 2, "orders"}});
  for (RunStep& step : failed) step.traced.failed = true;
  counts.observe(failed, std::nullopt, outlook);
  EXPECT_TRUE(counts.keys().isEmpty()) << "calls that failed reach nothing";
  EXPECT_EQ(counts.expected(key("errors", StepKind::Rename, true), outlook), 0) << "nor are they planned";
  // One success makes the kind known. The failed call keeps its number and still counts, so 2
  // steps are expected for one bad file.
  failed.first().traced.failed = false;
  counts.observe(failed, std::nullopt, outlook);
  EXPECT_EQ(counts.keys(), QList<StepKey>{key("errors", StepKind::Rename, true)}) << "once one changed a file";
  EXPECT_EQ(counts.expected(key("errors", StepKind::Rename, true), outlook), 2) << "numbered with the failed one";
  // Two calls for one bad file give four for two. The waiting files stay the same, which shows
  // that ERRORS goes by the bad files alone.
  outlook.badFiles = 2;
  EXPECT_EQ(counts.expected(key("errors", StepKind::Rename, true), outlook), 4) << "in proportion to the bad files";
}

// Three rules meet here: events of the FTP intake scale with the files on the server and need the
// turn that causes them, reports follow what the run owes, and uploads keep the measured number.
TEST(PeerCounts, ExpectsTheFtpIntakesEventsInTheirTurnOnlyAndInProportionToTheFilesOnTheServer) {
  const PeerCounts peers = measuredPeers();
  struct Case {
    const char* what;
    PeerWindow window;
    RunOutlook outlook;
    int expected;
  };
  // Three downloads for three files make six for six. Downloads come in both FTP turns, deletions
  // and renames in one each, and a turn of the pickup copy has none of them.
  const Case cases[] = {
      {"downloads as measured", PeerWindow::OrderDownload, ftpOutlookOf(3, true), 3},
      {"six files for three", PeerWindow::OrderDownload, ftpOutlookOf(6, false), 6},
      {"none in a turn of the pickup copy", PeerWindow::OrderDownload, outlookOf(5), 0},
      {"none with no file on the server", PeerWindow::OrderDelete, ftpOutlookOf(0, false), 0},
      {"deletions in a turn that deletes", PeerWindow::OrderDelete, ftpOutlookOf(2, false), 2},
      {"no deletion in a turn that renames", PeerWindow::OrderDelete, ftpOutlookOf(2, true), 0},
      {"renames in a turn that renames", PeerWindow::OrderRename, ftpOutlookOf(6, true), 6},
      {"no rename in a turn that deletes", PeerWindow::OrderRename, ftpOutlookOf(6, false), 0},
      {"uploads whatever the intake", PeerWindow::FileUpload, outlookOf(5), 2},
      {"reports as the run owes them", PeerWindow::PaidReport, ftpOutlookOf(0, true), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(peers.expected(c.window, c.outlook), c.expected) << c.what;
  RunOutlook owing = outlookOf(5);
  // The reports owed are in the order delivered, invoiced and paid. They replace the measured
  // count of 1 rather than scale it, but a kind no run has shown stays at 0 whatever is owed.
  owing.reportsOwed = {0, 3, 2};
  EXPECT_EQ(peers.expected(PeerWindow::DeliveredReport, owing), 0) << "none owed: how many come is a guess";
  EXPECT_EQ(peers.expected(PeerWindow::InvoicedReport, owing), 3);
  EXPECT_EQ(PeerCounts().expected(PeerWindow::InvoicedReport, owing), 0) << "a kind no run has shown yet";

  // A run killed in the export went all through the fetch and the status sweep, not the upload.
  PeerCounts later = peers;
  // Nine values this time, the rest being zero. The run was killed in the export, before the
  // upload, so its 4 file uploads are not taken and the 2 measured before stay.
  later.observe({5, 4, 3, 3, 0, 0, 3, 3, 1}, at("export"), ftpOutlookOf(3, false));
  EXPECT_EQ(later.expected(PeerWindow::FileUpload, outlookOf(5)), 2) << "killed before its phase";
  EXPECT_EQ(later.expected(PeerWindow::OrderDownload, ftpOutlookOf(3, false)), 3);
  // Three files were on the server but one was downloaded. Between 3 and 1 the lower holds, as it
  // does for the file uploads between 2 and 4.
  later.observe({5, 4, 1, 1, 0, 0, 3, 3, 1}, std::nullopt, ftpOutlookOf(3, false));
  EXPECT_EQ(later.expected(PeerWindow::OrderDownload, ftpOutlookOf(3, false)), 1) << "the fewer of the last two";
  EXPECT_EQ(later.expected(PeerWindow::FileUpload, outlookOf(5)), 2);
  // With a second run of 4 uploads the measured 2 is no longer among the last two, so the
  // expectation rises to 4.
  later.observe({5, 4, 1, 1, 0, 0, 3, 3, 1}, std::nullopt, ftpOutlookOf(3, false));
  EXPECT_EQ(later.expected(PeerWindow::FileUpload, outlookOf(5)), 4);

  // The windows by what the peers read: the base name of an FTP command's path, a request's path.
  using Windows = QList<PeerWindow>;
  // The archive is told by its file name, not by the ending: another ZIP file further down belongs
  // to no window.
  EXPECT_EQ(ftpWindowsOf(QStringLiteral("STOR"), QStringLiteral("/shop/daten.zip")), Windows{PeerWindow::ArchiveUpload});
  // A file's upload is one the cut is drawn among as well.
  EXPECT_EQ(ftpWindowsOf(QStringLiteral("STOR"), QStringLiteral("/shop/kunden.csv")),
            (Windows{PeerWindow::FileUpload, PeerWindow::CutUpload}));
  // The name a file is renamed to decides, and the command that only announces a rename, RNFR,
  // marks nothing. This way each rename counts once.
  EXPECT_EQ(ftpWindowsOf(QStringLiteral("RNTO"), QStringLiteral("/orders/done_order-0004.xml")),
            Windows{PeerWindow::OrderRename});
  EXPECT_EQ(ftpWindowsOf(QStringLiteral("STOR"), QStringLiteral("/shop/export.zip")), Windows{});
  EXPECT_EQ(ftpWindowsOf(QStringLiteral("RNFR"), QStringLiteral("order-0004.xml")), Windows{});
  // The status request's pass tells the kind of report; the order number and the other values play
  // no part in that.
  EXPECT_EQ(shopWindowsOf(QStringLiteral("/status?pass=invoiced&order=12&Versand=&Belegart=VSS")),
            Windows{PeerWindow::InvoicedReport});
  EXPECT_EQ(shopWindowsOf(QStringLiteral("/orders?from=17")), Windows{PeerWindow::OrderRequest});
  EXPECT_EQ(shopWindowsOf(QStringLiteral("/favicon.ico")), Windows{});
  // A delivery reported through an order's only document is a delivery report as well.
  EXPECT_EQ(shopWindowsOf(QStringLiteral("/status?pass=delivered&order=13&deliverycomplete=1&Versand=&Belegart=VLL")),
            Windows{PeerWindow::DeliveredReport});
  EXPECT_EQ(shopWindowsOf(QStringLiteral("/status?pass=delivered&order=13&deliverycomplete=1&Versand=&Belegart=VSS")),
            (Windows{PeerWindow::DeliveredReport, PeerWindow::OnlyDocumentDeliveredReport}));
}

// These events go by the orders the run itself stores as delivered, not by the reports owed, so
// they are expected even when no report is. As with the other windows, a run has to have shown one
// first.
TEST(PeerCounts, ExpectsADeliveryThroughAnOrdersOnlyDocumentForEachOrderDeliveredAtOnceTheRunStores) {
  RunOutlook outlook = outlookOf(5);
  outlook.reportsOwed = {0, 0, 0};
  outlook.deliveredAtOnce = 2;
  EXPECT_EQ(measuredPeers().expected(PeerWindow::OnlyDocumentDeliveredReport, outlook), 2);
  EXPECT_EQ(measuredPeers().expected(PeerWindow::DeliveredReport, outlook), 0) << "no more than the users' are owed";
  PeerCounts none;
  // The deleting run has 0 for this window, so one such run alone leaves the kind unknown.
  none.observe(kDeletingRun, std::nullopt, ftpOutlookOf(3, false));
  EXPECT_EQ(none.expected(PeerWindow::OnlyDocumentDeliveredReport, outlook), 0) << "before a run showed one";
  outlook.deliveredAtOnce = 0;
  EXPECT_EQ(measuredPeers().expected(PeerWindow::OnlyDocumentDeliveredReport, outlook), 0);
}

// Plans `kills` kills of runs like `outlook` and counts them by phase and by kind of file step,
// checking that each moment lies within the phase, step or window it was drawn in and each file
// step among those the run is expected to make. Every kill lands.
std::map<std::string, int> plan(int kills, const RunOutlook& outlook, std::uint64_t seed,
                                std::vector<KillMoment>* moments, const StepCounts& steps = measuredSteps(),
                                const PeerCounts& peers = PeerCounts()) {
  // Built in the same way as what the planner gets, so the checks below can work out the span and
  // the expected count of each moment on their own and compare.
  const PhaseTimes times(measuredRun(), kRunMs, kPickup);
  KillPlanner planner(times, steps, seed, peers);
  const int pending = outlook.pendingOrders();
  std::map<std::string, int> counts;
  for (int i = 0; i < kills; ++i) {
    const KillMoment moment = planner.next(outlook);
    // Each moment is reported as landed at once. The planner counts what has been reached by that,
    // so leaving landed() out would change which kinds come next.
    planner.landed(moment, true);
    if (moments != nullptr) moments->push_back(moment);
    // A moment is one of three sorts: an event a peer sees, a file step, or a time after a log
    // line. The first two carry a count from 1 up to what is expected and no span, so they are
    // left before the checks on time.
    if (moment.peer) {
      const PeerWindowKind& window = peerWindow(moment.peer->window);
      EXPECT_GE(moment.peer->count, 1);
      EXPECT_EQ(moment.peer->expected, peers.expected(moment.peer->window, outlook));
      EXPECT_LE(moment.peer->count, moment.peer->expected);
      EXPECT_EQ(moment.phase, window.phase);
      ++counts[window.name];
      continue;
    }
    if (moment.fileStep) {
      EXPECT_GE(moment.fileStep->count, 1);
      EXPECT_EQ(moment.fileStep->expected, steps.expected(moment.fileStep->key, outlook));
      EXPECT_LE(moment.fileStep->count, moment.fileStep->expected);
      EXPECT_EQ(moment.phase, steps.phaseOf(moment.fileStep->key, moment.fileStep->count));
      ++counts[moment.fileStep->key.text().toStdString()];
      continue;
    }
    const char* name = kPhases[moment.phase].name;
    EXPECT_TRUE(times.passes(moment.phase, pending)) << name << " with " << pending;
    EXPECT_NE(moment.window, Window::FtpArchive) << "the FTP peer times the transfers";
    EXPECT_NE(moment.window, Window::FtpFiles);
    // For a stored document the occurrence counts over all waiting orders of the run, so it can be
    // used as an index into them. The span depends on how many orders of the same file are still
    // to come.
    if (moment.window == Window::StoredInFileOfOne || moment.window == Window::StoredInFileOfSeveral) {
      EXPECT_EQ(moment.phase, at("orders"));
      EXPECT_GE(moment.occurrence, 0);
      EXPECT_LT(moment.occurrence, pending) << "one document stored per waiting order";
      const RunOutlook::WaitingOrder& order = outlook.orders.at(moment.occurrence);
      EXPECT_EQ(order.fileOrders > 1, moment.window == Window::StoredInFileOfSeveral) << "order " << moment.occurrence;
      EXPECT_EQ(moment.spanMs, times.storedWindowMs(order.after));
    } else if (kPhases[moment.phase].step != nullptr) {
      EXPECT_GE(moment.step, 0);
      EXPECT_LT(moment.step, pending) << "a step per waiting order";
      // In a phase with steps the span is that of the one step drawn, 180 or 30 ms, and not that
      // of the whole loop.
      EXPECT_EQ(moment.spanMs, times.stepMs(moment.phase, moment.step));
    } else {
      EXPECT_EQ(moment.step, 0) << name;
      EXPECT_EQ(moment.spanMs, times.lengthMs(moment.phase, pending, outlook.start)) << name;
    }
    // Spans that are too short to hit are not to be planned at all. The time after the line lies
    // in a half-open range, since a value equal to the span would already fall into what comes
    // next.
    EXPECT_GE(moment.spanMs, kShortestSpanMs) << name;
    EXPECT_GE(moment.afterMs, 0);
    EXPECT_LT(moment.afterMs, moment.spanMs) << name;
    ++counts[name];
  }
  return counts;
}

int sum(const std::map<std::string, int>& counts, std::initializer_list<const char*> phases) {
  int total = 0;
  // A phase never drawn has no entry in the map, and at() would throw for it, so it is looked up
  // first and counts as 0.
  for (const char* phase : phases) total += counts.count(phase) != 0 ? counts.at(phase) : 0;
  return total;
}

// Counts all file steps, of whatever kind; the peers' events and the log's moments are left out.
int fileSteps(const std::vector<KillMoment>& moments) {
  return static_cast<int>(std::count_if(moments.begin(), moments.end(), [](const KillMoment& m) { return m.fileStep.has_value(); }));
}

// The windows a turn that copies from the pickup folder reaches: the uploads, the reports and the
// order request.
constexpr PeerWindow kCopyTurnWindows[] = {PeerWindow::ArchiveUpload,   PeerWindow::FileUpload,
                                           PeerWindow::DeliveredReport, PeerWindow::InvoicedReport,
                                           PeerWindow::PaidReport,      PeerWindow::OrderRequest};

// Turns run in fours, three for file steps or peer events and one for the log. Within the three, a
// kind waits for its second kill until each of the others that can be reached has had one.
TEST(KillPlanner, ReachesEachKindOfFileStepAndEachPeerWindowOnceBeforeAnyTwiceInThreeTurnsOfFour) {
  for (const std::uint64_t seed : {1U, 20260203U, 77U}) {
    const PhaseTimes times(measuredRun(), kRunMs, kPickup);
    const KillPlanner planner(times, measuredSteps(), seed, measuredPeers());
    // 8 + 11 = 19 kinds need 19 turns, and a log turn after each full three of them adds 19 / 3 =
    // 6, so 25 in all.
    EXPECT_EQ(planner.fullRound(), 8 + 11 + 6) << "eight kinds, eleven windows, a log turn after each three";
    // The six windows a turn of the pickup copy reaches and the eight kinds of step: fourteen
    // turns, a log turn after each three of them.
    std::vector<KillMoment> moments;
    // 14 kinds and 4 log turns make 18: counted from 0, the log has turns 3, 7, 11 and 15. All 14
    // others must then be different, which the counts of exactly 1 below prove.
    const std::map<std::string, int> counts = plan(14 + 4, outlookOf(5), seed, &moments, measuredSteps(), measuredPeers());
    EXPECT_EQ(fileSteps(moments), 8) << "seed " << seed;
    for (const KindOfStep& kind : kMeasuredSteps) EXPECT_EQ(counts.count(kind.key.text().toStdString()), 1U);
    for (const PeerWindow window : kCopyTurnWindows) EXPECT_EQ(counts.count(peerWindow(window).name), 1U);
    for (std::size_t i = 0; i < moments.size(); ++i) {
      EXPECT_EQ(moments[i].fileStep.has_value() || moments[i].peer.has_value(), i % 4 != 3)
          << "turn " << i << ", seed " << seed;
    }
    // Then each kind again, its steps drawn among those expected, so that many kills sweep them.
    std::vector<KillMoment> many;
    // No peer counts are passed here, so all 300 turns outside the log go to the eight kinds of
    // file step. That is 37.5 for each, hence 37 or 38.
    const std::map<std::string, int> sweep = plan(400, outlookOf(5), seed, &many);
    EXPECT_EQ(fileSteps(many), 300);
    std::map<std::string, std::set<int>> hit;
    for (const KillMoment& moment : many) {
      if (moment.fileStep) hit[moment.fileStep->key.text().toStdString()].insert(moment.fileStep->count);
    }
    for (const KindOfStep& kind : kMeasuredSteps) {
      const std::string text = kind.key.text().toStdString();
      EXPECT_GE(sweep.at(text), 37) << text;
      EXPECT_LE(sweep.at(text), 38) << text;
      // Checks that the step within a kind is really drawn and does not stay at the first. Of the
      // 12 writes of the ZIP at least 6 different ones must turn up in some 37 draws.
      EXPECT_GE(2 * hit[text].size(), static_cast<std::size_t>(kind.count)) << text << ": half its steps at least";
    }
  }
}

// A missed kill does not count as a kill of its kind, so the kind is still owed its first one. It
// goes behind the kinds not tried yet, so a step that keeps failing cannot hold up the others.
TEST(KillPlanner, GivesAKindOfStepWhoseKillDidNotLandAnotherTurnBeforeAnyKindGetsASecond) {
  const PhaseTimes times(measuredRun(), kRunMs, kPickup);
  KillPlanner planner(times, measuredSteps(), 20260203);
  const KillMoment missed = planner.next(outlookOf(5));
  ASSERT_TRUE(missed.fileStep);
  planner.landed(missed, false);
  std::vector<StepKey> next;
  // Collects eight file steps after the missed one and passes over the log turns in between. They
  // are the seven other kinds and, last, the missed one again.
  while (next.size() < std::size(kMeasuredSteps)) {
    const KillMoment moment = planner.next(outlookOf(5));
    planner.landed(moment, true);
    if (moment.fileStep) next.push_back(moment.fileStep->key);
  }
  EXPECT_EQ(std::count(next.begin(), next.end(), missed.fileStep->key), 1);
  EXPECT_EQ(next.back(), missed.fileStep->key) << "after the kinds not tried yet";
  EXPECT_EQ(planner.stepKills().size(), std::size(kMeasuredSteps));
  // Kills that landed are the ones counted: the kind that was tried twice has 1 like the rest.
  for (const KindOfStep& kind : kMeasuredSteps) EXPECT_EQ(planner.stepKills().value(kind.key), 1);
}

// A kind that appears while the planning is under way has no kills yet, but must not jump the
// queue ahead of kinds that regular runs make.
TEST(KillPlanner, GivesAKindOfStepOnlyALaterRunShowedItsTurnAfterThoseTheUnkilledRunsShowed) {
  const PhaseTimes times(measuredRun(), kRunMs, kPickup);
  KillPlanner planner(times, measuredSteps(), 20260203);
  std::vector<StepKey> planned;
  // Plans until that many file steps have been collected in total, not that many more; log turns
  // are taken on the way but not counted.
  const auto plan = [&](std::size_t steps) {
    while (planned.size() < steps) {
      const KillMoment moment = planner.next(outlookOf(5));
      planner.landed(moment, true);
      if (moment.fileStep) planned.push_back(moment.fileStep->key);
    }
  };
  plan(3);
  // A killed run left a hidden copy in the order folder, which the next run removed: a kind the
  // runs have seldom reached, as far as the planner knows.
  const StepKey leftover = key("orders", StepKind::Remove, false);
  // The steps of the measured run go in again along with the new one, so their counts stay as they
  // were and the leftover is the only difference.
  QList<RunStep> steps = stepsOf({{leftover, 1, "fetch"}});
  for (const KindOfStep& kind : kMeasuredSteps) steps += stepsOf({kind});
  planner.steps().observe(steps, std::nullopt, outlookOf(5));
  // Nine in total: the eight measured kinds, three of which were planned before, and then the new
  // one.
  plan(std::size(kMeasuredSteps) + 1);
  EXPECT_EQ(planned.back(), leftover) << "after each kind the unkilled runs made";
}

TEST(KillPlanner, GivesWhatOnlyOneTurnBringsTheFirstTurnThatBringsIt) {
  // Two runs of the pickup copy, then one that downloads and renames, and again: the FTP server's
  // downloads and renames come only with the third, and get it before the kinds of step and the
  // windows the other runs brought as well.
  const RunOutlook turns[] = {outlookOf(3), outlookOf(3), ftpOutlookOf(3, true)};
  const PhaseTimes times(measuredRun(), kRunMs, kPickup);
  KillPlanner planner(times, measuredSteps(), 77, measuredPeers());
  // With a log turn after each three others, turn 3 is the log's. The runs that rename are turns 2
  // and 5, so both are free for a peer event.
  std::vector<PeerWindow> inThirdRuns;
  for (int turn = 0; turn < 6; ++turn) {
    const KillMoment moment = planner.next(turns[turn % 3]);
    planner.landed(moment, true);
    if (turn % 3 == 2) {
      ASSERT_TRUE(moment.peer) << "turn " << turn;
      inThirdRuns.push_back(moment.peer->window);
    }
  }
  // Sorted because the seed decides which of the two comes first; the test asks only that both
  // came.
  std::sort(inThirdRuns.begin(), inThirdRuns.end());
  EXPECT_EQ(inThirdRuns, (std::vector<PeerWindow>{PeerWindow::OrderDownload, PeerWindow::OrderRename}));
}

TEST(KillPlanner, GivesWhatOnlyOneTurnBringsTheNextTurnThatBringsItAgainWhereItsKillDidNotLand) {
  const RunOutlook turns[] = {outlookOf(3), outlookOf(3), ftpOutlookOf(3, true)};
  const PhaseTimes times(measuredRun(), kRunMs, kPickup);
  KillPlanner planner(times, measuredSteps(), 77, measuredPeers());
  std::optional<PeerWindow> missed;
  std::vector<PeerWindow> inThirdRuns;
  // Nine turns make three runs that rename, at 2, 5 and 8; the log's turns, 3 and 7, fall on other
  // runs.
  for (int turn = 0; turn < 9; ++turn) {
    const KillMoment moment = planner.next(turns[turn % 3]);
    const bool third = turn % 3 == 2;
    if (third) {
      ASSERT_TRUE(moment.peer) << "turn " << turn;
      inThirdRuns.push_back(moment.peer->window);
    }
    // The first of them finds the run with fewer files on the server than planned.
    const bool lands = !third || missed.has_value();
    // Set on the first of these runs and kept, so this is the one kill that does not land; later
    // ones find it set and do.
    if (!lands) missed = moment.peer->window;
    planner.landed(moment, lands);
  }
  ASSERT_EQ(inThirdRuns.size(), 3U);
  // The window not tried yet goes ahead of the missed one. A third run has just two such windows,
  // so the missed one follows directly.
  EXPECT_NE(inThirdRuns[1], inThirdRuns[0]) << "the other one first";
  EXPECT_EQ(inThirdRuns[2], inThirdRuns[0]) << "then the missed one, before the kinds the other runs bring";
}

// The hundred log turns go round three groups: the order loop, the status sweep, and the start,
// fetch and end together. The groups take turns rather than being weighted by length, or the 2000
// ms of the fetch would take most of them.
TEST(KillPlanner, GivesTheLogsTurnsByGroupsWithoutTheStagesFileStepsOrPeersMark) {
  for (const std::uint64_t seed : {1U, 20260203U, 77U}) {
    std::vector<KillMoment> moments;
    const std::map<std::string, int> counts = plan(400, outlookOf(5), seed, &moments, measuredSteps(), measuredPeers());
    EXPECT_EQ(sum(counts, {"export", "zip"}), 0) << "their every moment is a file step";
    EXPECT_EQ(sum(counts, {"upload"}), 0) << "its FTP transfers are the FTP peer's to time";
    // 100 turns over three groups are 34, 33 and 33; the one left over goes to the group that
    // comes first.
    EXPECT_EQ(sum(counts, {"orders"}), 34) << "a third of the hundred log turns, seed " << seed;
    EXPECT_EQ(sum(counts, {"status sweep"}), 33);
    EXPECT_EQ(sum(counts, {"start", "fetch", "end"}), 33) << "import end (1 ms) and stock export (0 ms) left out";
  }
}

TEST(KillPlanner, GivesAPeerWindowItsFirstMomentThenTheOtherAndTheFirstAgainWhereItsKillDidNotLand) {
  // Without file steps the three turns of four go to the peers' windows, in a turn of the pickup
  // copy to the six it reaches. The reports' kills come first at their arrival (a flag recorded
  // before the shop's answer shows there), the order request's once answered.
  const PhaseTimes times(measuredRun(), kRunMs, kPickup);
  KillPlanner planner(times, StepCounts(), 20260203, measuredPeers());
  std::map<PeerWindow, std::vector<PeerMoment>> moments;
  bool paidMissed = false;
  // 32 turns hold 8 for the log and 24 for the six windows, so four for each. That is enough to
  // see the two moments alternate twice.
  for (int turn = 0; turn < 32; ++turn) {
    const KillMoment moment = planner.next(outlookOf(5));
    if (!moment.peer) {
      planner.landed(moment, true);
      continue;
    }
    moments[moment.peer->window].push_back(moment.peer->moment);
    // The first payment report the run made was its last: the kill did not land.
    const bool missed = moment.peer->window == PeerWindow::PaidReport && !paidMissed;
    // Remembers the miss, so exactly one of the payment kills fails and the later ones land.
    paidMissed = paidMissed || missed;
    planner.landed(moment, !missed);
  }
  const std::vector<PeerMoment> arrivalFirst = {PeerMoment::Arrival, PeerMoment::Answered, PeerMoment::Arrival,
                                                PeerMoment::Answered};
  EXPECT_EQ(moments[PeerWindow::DeliveredReport], arrivalFirst);
  EXPECT_EQ(moments[PeerWindow::ArchiveUpload], arrivalFirst);
  EXPECT_EQ(moments[PeerWindow::OrderRequest], (std::vector<PeerMoment>{PeerMoment::Answered, PeerMoment::Arrival,
                                                                        PeerMoment::Answered, PeerMoment::Arrival}));
  // The missed arrival is tried again before the other moment gets its turn, so Arrival stands
  // twice at the begin. The moments change over with kills that landed, not with those planned.
  EXPECT_EQ(moments[PeerWindow::PaidReport], (std::vector<PeerMoment>{PeerMoment::Arrival, PeerMoment::Arrival,
                                                                      PeerMoment::Answered, PeerMoment::Arrival}))
      << "its missed kill tried again, and a turn more for it";
  EXPECT_EQ(moments.count(PeerWindow::OrderDownload), 0U) << "no order file waits on the FTP server";
  // Arrival was planned three times, but the missed one is not counted.
  EXPECT_EQ(planner.peerKills(PeerWindow::PaidReport, PeerMoment::Arrival), 2);
  EXPECT_EQ(planner.peerEventsMissed(), 1);
}

TEST(KillPlanner, GivesACutUploadItsOneMomentMidwayEveryTurn) {
  // Runs that put a file once each, and nothing else a peer sees.
  PeerEvents cut{};
  // Leaves every other window at zero, so the turns for peers can go nowhere else.
  cut[static_cast<std::size_t>(PeerWindow::CutUpload)] = 1;
  PeerCounts peers;
  peers.observe(cut, std::nullopt, outlookOf(5));
  peers.observe(cut, std::nullopt, outlookOf(5));
  // Only over the record of an earlier version.
  EXPECT_EQ(peers.expected(PeerWindow::CutUpload, outlookOf(5)), 0);
  // Before this is set the same counts give 0: having seen such uploads is not enough, the outlook
  // has to say that the files are recorded.
  RunOutlook recorded = outlookOf(5);
  recorded.filesRecorded = true;
  EXPECT_EQ(peers.expected(PeerWindow::CutUpload, recorded), 1);
  const PhaseTimes times(measuredRun(), kRunMs, kPickup);
  KillPlanner planner(times, StepCounts(), 20260203, peers);
  std::vector<PeerMoment> moments;
  for (int turn = 0; turn < 8; ++turn) {
    const KillMoment moment = planner.next(recorded);
    planner.landed(moment, true);
    if (!moment.peer) continue;
    EXPECT_EQ(moment.peer->window, PeerWindow::CutUpload);
    EXPECT_EQ(moment.peer->count, 1);
    moments.push_back(moment.peer->moment);
  }
  // Eight turns less two for the log. Other uploads are hit at their arrival or once answered, but
  // a cut has to happen while the data is on its way, so there is nothing to alternate with.
  EXPECT_EQ(moments, std::vector<PeerMoment>(6, PeerMoment::Midway));
  EXPECT_EQ(planner.peerKills(PeerWindow::CutUpload, PeerMoment::Midway), 6);
  EXPECT_EQ(peerMoments(PeerWindow::CutUpload), QList<PeerMoment>{PeerMoment::Midway});
  EXPECT_EQ(peerMoments(PeerWindow::FileUpload), (QList<PeerMoment>{PeerMoment::Arrival, PeerMoment::Answered}));
}

TEST(KillPlanner, GivesTheFtpIntakesWindowsTheirTurnsInTheRunsThatReachThem) {
  // Runs by turns: the pickup copy, the download with deletions, with renames; each finds three
  // order files where its turn takes them.
  const RunOutlook turns[] = {outlookOf(3), ftpOutlookOf(3, false), ftpOutlookOf(3, true)};
  const PhaseTimes times(measuredRun(), kRunMs, kPickup);
  KillPlanner planner(times, StepCounts(), 1, measuredPeers());
  std::map<PeerWindow, int> planned;
  // The runs repeat every 3 turns and the log every 4, so over 60 turns the log's 15 fall evenly
  // on the three kinds of run. Each kind keeps 15 of its 20 for the peers, and no window misses
  // its chance by always meeting a log turn.
  for (int turn = 0; turn < 60; ++turn) {
    const RunOutlook& outlook = turns[turn % 3];
    const KillMoment moment = planner.next(outlook);
    planner.landed(moment, true);
    if (!moment.peer) continue;
    ++planned[moment.peer->window];
    switch (moment.peer->window) {
      case PeerWindow::OrderDownload:
        EXPECT_TRUE(outlook.turn.ftp) << "turn " << turn;
        break;
      case PeerWindow::OrderDelete:
        EXPECT_TRUE(outlook.turn.ftp && !outlook.turn.rename) << "turn " << turn;
        break;
      case PeerWindow::OrderRename:
        EXPECT_TRUE(outlook.turn.ftp && outlook.turn.rename) << "turn " << turn;
        break;
      default:
        break;
    }
  }
  for (const PeerWindow window : {PeerWindow::OrderDownload, PeerWindow::OrderDelete, PeerWindow::OrderRename}) {
    // Deletions and renames each come in one run of three, so the floor is low; the switch above
    // checks that none was planned in a run that cannot bring it.
    EXPECT_GE(planned[window], 4) << peerWindow(window).name;
  }
}

TEST(KillPlanner, HitsEveryOrderOfARun) {
  std::vector<KillMoment> moments;
  // 1600 turns give 400 to the log, of which about 133 go to the order loop and about a third of
  // those to an order's begin. That leaves around nine for each of five orders, so a floor of 3
  // holds with room to spare.
  plan(1600, outlookOf(5), 20260203, &moments);
  std::map<int, int> perStep;
  std::map<int, int> perDocument;
  for (const KillMoment& moment : moments) {
    if (moment.fileStep || moment.phase != at("orders")) continue;
    // An order can be hit in two ways: at a step, where `step` tells which, or in the window after
    // its document was stored, where `occurrence` does. Each way has to reach all five.
    if (moment.window == Window::None) ++perStep[moment.step];
    if (moment.window != Window::None) ++perDocument[moment.occurrence];
  }
  ASSERT_EQ(perStep.size(), 5U);
  for (const auto& [step, count] : perStep) EXPECT_GE(count, 3) << "order " << step + 1;
  ASSERT_EQ(perDocument.size(), 5U) << "after each one's document stored";
  for (const auto& [document, count] : perDocument) EXPECT_GE(count, 3) << "document " << document + 1;
}

TEST(KillPlanner, GivesTheOrderLoopsFirstLogTurnsToTheWindowAfterAStoredDocument) {
  // The order loop's log turns: the window after a document stored in a file of one order, then in
  // a file of several; then an order's begin, and again.
  for (const std::uint64_t seed : {1U, 2U, 20260203U}) {
    std::vector<KillMoment> moments;
    // 36 turns hold 9 for the log, 3 of them for the order loop, so each of its three sorts comes
    // exactly once, and in a fixed order whatever the seed.
    plan(36, outlookOf(5), seed, &moments);
    std::vector<Window> orderLoop;
    for (const KillMoment& moment : moments) {
      if (!moment.fileStep && moment.phase == at("orders")) orderLoop.push_back(moment.window);
    }
    const std::vector<Window> expected = {Window::StoredInFileOfOne, Window::StoredInFileOfSeveral, Window::None};
    EXPECT_EQ(orderLoop, expected) << "seed " << seed;
  }
  // Without a list among the waiting orders, its turn goes to the next; without file steps and
  // peer events, every turn goes to the log.
  RunOutlook singles = outlookOf(3);
  const PhaseTimes times(measuredRun(), kRunMs, kPickup);
  KillPlanner planner(times, StepCounts(), 1);
  EXPECT_EQ(planner.next(singles).window, Window::StoredInFileOfOne);
  // Uses up the turns of the two other groups, so the fourth call is the order loop's again. With
  // nothing but log turns to give, the planner moves on by next() alone.
  planner.next(singles);
  planner.next(singles);
  const KillMoment second = planner.next(singles);
  EXPECT_EQ(second.phase, at("orders"));
  // Three files of one order leave no list to aim at. The turn is not lost but goes to the next
  // sort, an order's begin.
  EXPECT_EQ(second.window, Window::None);
}

TEST(KillPlanner, LeavesOutWhatTakesNoMeasurableTimeAndAFetchNoRunLikeItHasShown) {
  // The measured run found its orders in the pickup folder; a run that finds files a killed run
  // left in the order folder waits once more, for how long no run has shown yet.
  const std::map<std::string, int> likeMeasured = plan(1200, outlookOf(5), 20260203, nullptr);
  // The two plans differ only in the run start. With files in both folders the fetch has a length
  // of -1, and a span nobody knows gives no moment to draw.
  const std::map<std::string, int> leftOver = plan(1200, outlookOf(5, {true, true}), 20260203, nullptr);
  EXPECT_GE(likeMeasured.count("fetch"), 1U);
  EXPECT_EQ(leftOver.count("fetch"), 0U);
  // The map has an entry only for what was drawn at least once, so a count of 0 means never in
  // 1200 turns. The start and the end must go on getting their share of the group they form with
  // the fetch.
  for (const auto* counts : {&likeMeasured, &leftOver}) {
    EXPECT_EQ(counts->count("import end"), 0U) << "1 ms";
    EXPECT_EQ(counts->count("stock export"), 0U) << "0 ms";
    EXPECT_GE(counts->at("start"), 20);
    EXPECT_GE(counts->at("end"), 20);
  }
}

TEST(KillPlanner, LeavesOutTheOrderLoopAndTheOrderFilesStepsWhenNoOrderWaits) {
  std::vector<KillMoment> moments;
  // Four kinds of file step are left, those of the export, the ZIP and the settings, because those
  // of the order files scale down to 0 with no file waiting.
  const std::map<std::string, int> counts = plan(24, outlookOf(0, {false, false}), 20260203, &moments);
  EXPECT_EQ(sum(counts, {"orders", "import end"}), 0);
  for (const KillMoment& moment : moments) {
    if (!moment.fileStep) continue;
    const QString& place = moment.fileStep->key.place;
    EXPECT_TRUE(place != QLatin1String("pickup") && place != QLatin1String("orders") && place != QLatin1String("archive"))
        << place.toStdString();
  }
  // Still three turns of four: 18 of 24. Having fewer kinds to choose from does not hand their
  // turns to the log.
  EXPECT_EQ(fileSteps(moments), 18);
  // Of the 6 log turns the order loop can take none, so the other two groups share them, 3 each.
  EXPECT_EQ(sum(counts, {"status sweep"}), 3) << "the turn of the order loop passes on";
  EXPECT_EQ(sum(counts, {"start", "fetch", "end"}), 3);
}

// A kill that showed a fault can be repeated only if the seed fixes the whole plan, so nothing but
// the seed, the outlooks and the answers to landed() may steer it.
TEST(KillPlanner, ASeedGivesTheSamePlanAgain) {
  std::vector<KillMoment> first;
  std::vector<KillMoment> again;
  std::vector<KillMoment> other;
  plan(30, outlookOf(5), 20260203, &first, measuredSteps(), measuredPeers());
  plan(30, outlookOf(5), 20260203, &again, measuredSteps(), measuredPeers());
  plan(30, outlookOf(5), 20260204, &other, measuredSteps(), measuredPeers());
  // Compares field by field, the drawn time included. Passing both ends of both lists makes plans
  // of different length unequal instead of reading past the shorter one.
  const auto same = [](const std::vector<KillMoment>& a, const std::vector<KillMoment>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const KillMoment& x, const KillMoment& y) {
      // First checks that both or neither have a file step, so the second half may look into y's
      // once x is known to have one. The peer events are compared in the same way.
      const bool sameStep = x.fileStep.has_value() == y.fileStep.has_value() &&
                            (!x.fileStep || (x.fileStep->key == y.fileStep->key && x.fileStep->count == y.fileStep->count));
      const bool samePeer = x.peer.has_value() == y.peer.has_value() &&
                            (!x.peer || (x.peer->window == y.peer->window && x.peer->moment == y.peer->moment &&
                                         x.peer->count == y.peer->count));
      return sameStep && samePeer && x.phase == y.phase && x.step == y.step && x.window == y.window &&
             x.occurrence == y.occurrence && x.afterMs == y.afterMs;
    });
  };
  EXPECT_TRUE(same(first, again));
  // Guards against a planner that ignores its seed, which would pass the check above.
  EXPECT_FALSE(same(first, other));
}

}  // namespace
}  // namespace zamo::killtest
