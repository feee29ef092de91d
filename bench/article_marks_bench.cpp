// The article export with marks on the embedded ERP, as the ERP's users meet it: the demo company
// with generated articles beside its own (20,000 by default: 20,017 articles with 20,020 variants
// in all, the records the export writes and marks), one profile
// whose data configuration file reads what is not marked yet and has an UPDATE line that marks each
// exported variant in a user field, exported by ArtExport as the program runs it, as CSV and as XML.
//
// Beside the export an ERP user's program updates one article again and again, on a connection of
// its own, for as long as the export runs (a pause of 10 ms between two updates). It waits for a
// lock up to 60 s, longer than the program's own busy time of 30 s, so that its wait is measured
// rather than cut short.
//
// Prints per format: the seconds of the export (wall and CPU time), the peak resident memory of the
// export, the variants marked, the second writer's updates with the longest and the median wait,
// and what the marks' pauses between two transactions cost: their number, their wall and processor
// time (of the exporting thread) in all, and the mean pause beside the mean transaction before it.
// An export that logs an error line, does not mark every variant, or whose second writer failed
// ends the benchmark without figures, keeping the run's folder.
//
//   article_marks_bench [--articles N] [--format CSV|XML|BOTH] [--split N] [--marks 0]
//
// --split sets the records per XML part file (XMLSplitFile; 0, the default, writes one file).
// --marks 0 leaves the UPDATE line out: what the second writer waits for the reading and writing
// alone.
// Each format gets a company of its own, generated in a child process; the export runs in a second
// child, which logs in anew, so that its peak memory is the export's own.
#include <sqlite3.h>
#include <time.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "articleexport/article_export.h"
#include "bench_erp.h"
#include "erp/ol_login.h"
#include "foundation/clock.h"
#include "foundation/run_state.h"
#include "cpu_time.h"
#include "peak_memory.h"
#include "platform/db/connection.h"
#include "platform/values/error.h"

namespace {

struct Options {
  int articles = 20000;
  QString format = QStringLiteral("BOTH");
  int split = 0;
  int marks = 1;
};

struct Figures {
  double seconds = 0;
  double cpuSeconds = 0;
  double peakMb = 0;
  double articles = 0;  // articles in the ERP
  double exported = 0;  // variants the profile reads
  double marked = 0;    // variants marked after the export
  double errors = 0;    // error lines the export logged
  double updates = 0;   // updates of the second writer during the export
  double failed = 0;    // updates of the second writer that failed
  double longestWait = 0;
  double medianWait = 0;
  double pauses = 0;             // the marks' pauses between two transactions
  double pauseSeconds = 0;       // their wall time in all
  double pauseCpuSeconds = 0;    // the processor time of the exporting thread in them
  double timedTransactions = 0;  // the transactions between two pauses, whose time is known
  double transactionSeconds = 0; // their wall time in all
  bool peakRestarted = false;
};

// The processor time of the calling thread in seconds.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// The program's clock, watched for the marks' pauses. On SQLite the marks pause between two
// transactions, letting window messages run and sleeping a millisecond at a time until the clock
// says the pause is over; nothing else in an article export sleeps through the program's clock. A
// pause runs from the look at the clock before its first sleep to the look after its last one; what
// lies between two pauses is the transaction between them (with its two looks at the clock).
class PauseWatch final : public zamo::Clock {
 public:
  PauseWatch() : m_system(zamo::clock()) {
    m_timer.start();
    zamo::setClock(this);
  }
  ~PauseWatch() override { zamo::setClock(nullptr); }
  PauseWatch(const PauseWatch&) = delete;
  PauseWatch& operator=(const PauseWatch&) = delete;

  QDateTime now() const override { return m_system.now(); }
  void sleep(int milliseconds) override {
    if (!m_inPause) {
      m_inPause = true;
      m_pauseStart = m_lastLook;
      m_pauseStartCpu = threadCpuSeconds();
    }
    m_afterSleep = true;
    m_system.sleep(milliseconds);
  }
  qint64 steadyMilliseconds() const override {
    const double now = m_timer.nsecsElapsed() / 1e9;
    if (m_inPause && m_afterSleep) {
      m_pauseEnd = now;
      m_pauseEndCpu = threadCpuSeconds();
    } else if (m_inPause) {
      m_inPause = false;
      ++figures.pauses;
      figures.pauseSeconds += m_pauseEnd - m_pauseStart;
      figures.pauseCpuSeconds += m_pauseEndCpu - m_pauseStartCpu;
      if (m_lastPauseEnd >= 0) {
        ++figures.timedTransactions;
        figures.transactionSeconds += m_pauseStart - m_lastPauseEnd;
      }
      m_lastPauseEnd = m_pauseEnd;
    }
    m_afterSleep = false;
    m_lastLook = now;
    return m_system.steadyMilliseconds();
  }

  // The pauses and transactions seen so far (the fields of the marks' pauses).
  mutable Figures figures;

 private:
  zamo::Clock& m_system;
  QElapsedTimer m_timer;
  mutable bool m_inPause = false;
  mutable bool m_afterSleep = false;
  mutable double m_lastLook = 0;
  mutable double m_pauseStart = 0;
  mutable double m_pauseStartCpu = 0;
  mutable double m_pauseEnd = 0;
  mutable double m_pauseEndCpu = 0;
  mutable double m_lastPauseEnd = -1;
};

// The file of the company database that bench::startProgram sets up in `root`.
QString companyFile(const QString& root) { return root + QStringLiteral("/OLBench.db"); }

// The profile's data configuration file: the variants not marked yet, each marked once exported.
const char* const kDataConfig =
    "; The benchmark's catalogue, each variant marked once its file has its name.\r\n"
    "KHKArtikel.Artikelnummer\r\n"
    "KHKArtikelVarianten.AuspraegungID AS Variante\r\n"
    "KHKArtikel.Bezeichnung1 AS Bezeichnung\r\n"
    "KHKArtikelVarianten.EANNummer AS EAN\r\n"
    "KHKArtikelVarianten.LagerbestandVerfuegbar AS Bestand\r\n"
    "WHERE KHKArtikel.Aktiv=-1 AND KHKArtikelVarianten.USER_Exportiert=0\r\n";
const char* const kUpdateLine =
    "UPDATE KHKArtikelVarianten SET USER_Exportiert=-1 WHERE Mandant=$1 AND Artikelnummer='$Artikelnummer' "
    "AND AuspraegungID=$AuspraegungID\r\n";

// The child that makes the company: the demo company, the catalogue, the user field of the marks
// and the profile.
void makeCompany(const QString& root, const Options& options, const QString& format) {
  zamo::db::Connection company = zamo::bench::startProgram(root, QStringLiteral(ZAMO_SOURCE_DIR), QString());
  zamo::bench::addCatalogue(company, options.articles);
  company.execute(
      QStringLiteral("ALTER TABLE KHKArtikelVarianten ADD COLUMN USER_Exportiert smallint NOT NULL DEFAULT 0"));
  zamo::bench::writeFile(root + QStringLiteral("/artikel-marks.cfg"),
                         QByteArray(kDataConfig) + (options.marks != 0 ? QByteArray(kUpdateLine) : QByteArray()));
  QDir(root).mkpath(QStringLiteral("export"));
  QFile ini(root + QStringLiteral("/ZAMO.INI"));
  const QByteArray profile =
      QStringLiteral("[ProductExport]\r\nNumberFormat=0.00\r\nDataCfgFile1={ZAMOROOT}/artikel-marks.cfg\r\n"
                     "ExportFile1={ZAMOROOT}/export/artikel.%1\r\nExportFormat1=%2\r\nDelimiterCSV1=;\r\n"
                     "TextSeperatorCSV1=\"\r\nXMLEncoding1=UTF-8\r\nXMLSplitFile1=%3\r\n")
          .arg(format.toLower(), format)
          .arg(options.split)
          .toUtf8();
  if (!ini.open(QIODevice::Append) || ini.write("\r\n" + profile) != profile.size() + 2) {
    throw zamo::Error(1, QStringLiteral("cannot add the profile to ZAMO.INI"));
  }
  zamo::gbOLLogout(true, false);
}

// An ERP user's program: updates one article on a connection of its own until told to stop,
// timing each update.
class SecondWriter {
 public:
  explicit SecondWriter(const QString& databaseFile) {
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(m_db);
      throw zamo::Error(1, QStringLiteral("the second writer cannot open ") + databaseFile);
    }
    sqlite3_busy_timeout(m_db, 60000);
    m_thread = std::thread([this] { run(); });
  }
  ~SecondWriter() {
    stop();
    sqlite3_close_v2(m_db);
  }
  SecondWriter(const SecondWriter&) = delete;
  SecondWriter& operator=(const SecondWriter&) = delete;

  void stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  // The waits in seconds, one per update; valid after stop().
  const std::vector<double>& waits() const { return m_waits; }
  int failed() const { return m_failed; }

 private:
  void run() {
    int n = 0;
    while (!m_stop) {
      const QByteArray sql = QStringLiteral("UPDATE KHKArtikel SET Bezeichnung2='Bearbeitet %1' WHERE Mandant=1 AND "
                                            "Artikelnummer='B000100'")
                                 .arg(++n)
                                 .toUtf8();
      QElapsedTimer timer;
      timer.start();
      const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
      m_waits.push_back(timer.nsecsElapsed() / 1e9);
      if (rc != SQLITE_OK) ++m_failed;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  sqlite3* m_db = nullptr;
  std::atomic<bool> m_stop{false};
  std::vector<double> m_waits;
  int m_failed = 0;
  std::thread m_thread;
};

double countOf(const QString& root, const QString& sql) {
  zamo::db::Connection company = zamo::db::Connection::open(QStringLiteral("sqlite:") + companyFile(root));
  return company.openRecordset(sql).value(0).toDouble();
}

// The child that exports: logs in anew, restarts the peak memory, runs the article export with the
// second writer beside it.
Figures exportCatalogue(const QString& root) {
  zamo::bench::resumeProgram(root);
  Figures figures;
  figures.articles = countOf(root, QStringLiteral("SELECT COUNT(*) FROM KHKArtikel"));
  figures.exported = countOf(root, QStringLiteral("SELECT COUNT(*) FROM KHKArtikelVarianten v JOIN KHKArtikel a ON "
                                                  "a.Mandant=v.Mandant AND a.Artikelnummer=v.Artikelnummer WHERE "
                                                  "a.Aktiv=-1"));
  figures.peakRestarted = zamo::bench::restartPeakMemory();
  std::vector<double> waits;
  {
    SecondWriter user(companyFile(root));
    PauseWatch watch;
    const zamo::bench::Took took = zamo::bench::timed([] { zamo::ArtExport(false); });
    figures.seconds = took.seconds;
    figures.cpuSeconds = took.cpuSeconds;
    figures.pauses = watch.figures.pauses;
    figures.pauseSeconds = watch.figures.pauseSeconds;
    figures.pauseCpuSeconds = watch.figures.pauseCpuSeconds;
    figures.timedTransactions = watch.figures.timedTransactions;
    figures.transactionSeconds = watch.figures.transactionSeconds;
    user.stop();
    waits = user.waits();
    figures.failed = user.failed();
  }
  figures.peakMb = zamo::bench::statusKb("VmHWM:") / 1024.0;
  figures.updates = static_cast<double>(waits.size());
  if (!waits.empty()) {
    std::sort(waits.begin(), waits.end());
    figures.longestWait = waits.back();
    figures.medianWait = waits[waits.size() / 2];
  }
  figures.errors = zamo::gnErrorCount;
  figures.marked = countOf(root, QStringLiteral("SELECT COUNT(*) FROM KHKArtikelVarianten WHERE USER_Exportiert<>0"));
  if (zamo::gnErrorCount > 0) {
    std::fprintf(stderr, "the export logged %d error lines (log %s)\n", int(zamo::gnErrorCount),
                 qPrintable(zamo::gsLogFile));
  }
  zamo::gbOLLogout(true, false);
  std::fflush(stdout);  // the child ends without flushing
  return figures;
}

struct NoFigures {
  int unused = 0;
};

Figures runFormat(const Options& options, const QString& format) {
  QTemporaryDir dir;
  const QString root = dir.path();
  zamo::bench::inChild<NoFigures>([&] {
    makeCompany(root, options, format);
    return NoFigures{};
  });
  const Figures figures = zamo::bench::inChild<Figures>([&] { return exportCatalogue(root); });
  const double toMark = options.marks != 0 ? figures.exported : 0;
  if (figures.errors > 0 || figures.marked != toMark || figures.failed > 0) {
    dir.setAutoRemove(false);
    throw zamo::Error(1, QStringLiteral("the %1 export marked %2 of %3 variants (%4 error lines, %5 failed updates of "
                                        "the second writer); the run is kept in %6")
                             .arg(format)
                             .arg(figures.marked)
                             .arg(figures.exported)
                             .arg(figures.errors)
                             .arg(figures.failed)
                             .arg(root));
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Options options;
  zamo::bench::readOptions(app.arguments(),
                           {{QStringLiteral("--articles"), &options.articles},
                            {QStringLiteral("--split"), &options.split},
                            {QStringLiteral("--marks"), &options.marks}});
  zamo::bench::readOptions(app.arguments(), {{QStringLiteral("--format"), &options.format}});
  options.format = options.format.toUpper();
  QStringList formats;
  if (options.format == QLatin1String("BOTH")) {
    formats = {QStringLiteral("CSV"), QStringLiteral("XML")};
  } else if (options.format == QLatin1String("CSV") || options.format == QLatin1String("XML")) {
    formats = {options.format};
  }
  if (formats.isEmpty() || options.articles < 1 || options.split < 0) {
    std::fprintf(stderr, "usage: article_marks_bench [--articles N] [--format CSV|XML|BOTH] [--split N] [--marks 0]\n");
    return 2;
  }
  try {
    for (const QString& format : formats) {
      const Figures f = runFormat(options, format);
      std::printf("%s export %s marks, %.0f articles in the ERP, %.0f variants marked: %7.2f s (CPU %6.2f s), "
                  "peak %6.1f MB%s\n",
                  qPrintable(format), options.marks != 0 ? "with" : "without", f.articles, f.marked, f.seconds, f.cpuSeconds, f.peakMb,
                  f.peakRestarted ? "" : " (peak since the process began)");
      std::printf("    second writer updating one article meanwhile: %.0f updates, longest wait %.3f s, median "
                  "%.4f s\n",
                  f.updates, f.longestWait, f.medianWait);
      if (f.pauses > 0) {
        std::printf("    marks' pauses between transactions: %.0f, %.3f s in all (CPU %.3f s), mean %.2f ms after a "
                    "transaction of %.2f ms on average\n",
                    f.pauses, f.pauseSeconds, f.pauseCpuSeconds, 1000 * f.pauseSeconds / f.pauses,
                    f.timedTransactions > 0 ? 1000 * f.transactionSeconds / f.timedTransactions : 0.0);
      }
      std::fflush(stdout);
    }
  } catch (const zamo::Error& e) {
    std::fprintf(stderr, "article_marks_bench: %s\n", qPrintable(e.description()));
    return 1;
  }
  return 0;
}
