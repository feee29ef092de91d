// Opening a 200,000-row record set over a 10-column table, beside the floor: a bare sqlite3 step
// loop that reads every value of the same query. Prints time per run (Google Benchmark) and, in
// a summary, the peak memory of each way against the raw size of the data it returns (8 bytes
// per number, the UTF-8 bytes of each text).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>

#include "peak_memory.h"
#include "platform/db/connection.h"

namespace {

constexpr int kRows = 200000;
const char* const kQuery = "SELECT * FROM Artikel";
QString g_file;

void createTable(const QString& file) {
  zamo::db::Connection db = zamo::db::Connection::open(QStringLiteral("sqlite:") + file);
  db.execute(QStringLiteral(
      "CREATE TABLE Artikel (Id int PRIMARY KEY, Artikelnummer varchar(20), Bezeichnung varchar(50), "
      "Matchcode varchar(50), Menge int, Status smallint, Preis money, Gewicht float, Angelegt datetime, Aktiv bit)"));
  zamo::db::TransactionGuard guard(db);
  for (int i = 0; i < kRows; ++i) {
    db.execute(
        QStringLiteral("INSERT INTO Artikel VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {zamo::Variant(i), zamo::Variant(QStringLiteral("A%1").arg(i, 7, 10, QLatin1Char('0'))),
         zamo::Variant(QStringLiteral("Artikel Nummer %1 mit Text").arg(i)),
         zamo::Variant(QStringLiteral("ART %1").arg(i % 1000)), zamo::Variant(i % 500),
         zamo::Variant::fromInt16(static_cast<std::int16_t>(i % 3)), zamo::Variant(zamo::Currency::fromRaw(12345 + i)),
         zamo::Variant(i * 0.25), zamo::Variant(QDateTime(QDate(2024, 1, 1).addDays(i % 365), QTime(8, 30), Qt::UTC)),
         zamo::Variant(i % 2 == 0)});
  }
  guard.commit();
}

// The floor: every value of every row read through the sqlite3 API. Returns the raw data size.
std::int64_t bareStepLoop(sqlite3* db, std::int64_t& checksum) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
  std::int64_t raw = 0;
  const int n = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < n; ++c) {
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
          checksum += sqlite3_column_int64(st, c);
          raw += 8;
          break;
        case SQLITE_FLOAT:
          checksum += static_cast<std::int64_t>(sqlite3_column_double(st, c));
          raw += 8;
          break;
        case SQLITE_NULL:
          break;
        default: {
          const unsigned char* text = sqlite3_column_text(st, c);
          const int bytes = sqlite3_column_bytes(st, c);
          checksum += bytes + text[0];
          raw += bytes;
          break;
        }
      }
    }
  }
  sqlite3_finalize(st);
  return raw;
}

std::int64_t readAll(zamo::db::Recordset& rs) {
  std::int64_t checksum = 0;
  const int n = rs.fields().count();
  for (; !rs.isEOF(); rs.moveNext()) {
    for (int c = 0; c < n; ++c) checksum += static_cast<std::int64_t>(rs.value(c).type());
  }
  return checksum;
}

void BM_BareStepLoop(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(g_file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  std::int64_t checksum = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bareStepLoop(db, checksum));
  sqlite3_close(db);
}

void BM_RecordsetOpen(benchmark::State& state) {
  zamo::db::Connection db = zamo::db::Connection::open(QStringLiteral("sqlite:") + g_file);
  for (auto _ : state) {
    zamo::db::Recordset rs = db.openRecordset(QString::fromLatin1(kQuery));
    benchmark::DoNotOptimize(rs.recordCount());
  }
}

void BM_RecordsetOpenAndReadEveryValue(benchmark::State& state) {
  zamo::db::Connection db = zamo::db::Connection::open(QStringLiteral("sqlite:") + g_file);
  for (auto _ : state) {
    zamo::db::Recordset rs = db.openRecordset(QString::fromLatin1(kQuery));
    benchmark::DoNotOptimize(readAll(rs));
  }
}

// The order import opens many small sets: one row by key, opened and closed, against the same
// lookup through the sqlite3 API. The argument chooses the statement: 0 a new text for every
// lookup (the key written into it, as SQL built from data is), 1 the same text with the key bound
// to "?", which both sides prepare once and keep.
const char* const kLookup = "SELECT * FROM Artikel WHERE Id = ";

QString lookupSql(bool repeated, int id) {
  return QString::fromLatin1(kLookup) + (repeated ? QStringLiteral("?") : QString::number(id));
}

void BM_BareSingleRowLookup(benchmark::State& state) {
  const bool repeated = state.range(0) != 0;
  sqlite3* db = nullptr;
  sqlite3_open_v2(g_file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* kept = nullptr;
  if (repeated) sqlite3_prepare_v2(db, lookupSql(true, 0).toUtf8().constData(), -1, &kept, nullptr);
  int id = 0;
  for (auto _ : state) {
    const int key = id++ % kRows;
    sqlite3_stmt* st = kept;
    if (repeated) {
      sqlite3_bind_int(st, 1, key);
    } else {
      sqlite3_prepare_v2(db, lookupSql(false, key).toUtf8().constData(), -1, &st, nullptr);
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
    }
    if (repeated) {
      sqlite3_reset(st);
    } else {
      sqlite3_finalize(st);
    }
  }
  sqlite3_finalize(kept);
  sqlite3_close(db);
}

void lookups(benchmark::State& state, zamo::db::LockType lock) {
  const bool repeated = state.range(0) != 0;
  zamo::db::Connection db = zamo::db::Connection::open(QStringLiteral("sqlite:") + g_file);
  int id = 0;
  for (auto _ : state) {
    const int key = id++ % kRows;
    zamo::db::Recordset rs = db.openRecordset(lookupSql(repeated, key),
                                              repeated ? QList<zamo::Variant>{zamo::Variant(key)} : QList<zamo::Variant>{},
                                              lock);
    benchmark::DoNotOptimize(readAll(rs));
  }
}

void BM_RecordsetSingleRowLookup(benchmark::State& state) { lookups(state, zamo::db::LockType::ReadOnly); }
void BM_UpdatableSingleRowLookup(benchmark::State& state) { lookups(state, zamo::db::LockType::Optimistic); }

BENCHMARK(BM_BareSingleRowLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordsetSingleRowLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdatableSingleRowLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareStepLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsetOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsetOpenAndReadEveryValue)->Unit(benchmark::kMillisecond);

// The peak memory an action adds, measured in a child process that starts from this small one, so
// that memory freed by earlier runs cannot hide any.
long peakKb(const std::function<void()>& prepare, const std::function<void()>& action) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    prepare();
    zamo::bench::restartPeakMemory();
    const long before = zamo::bench::statusKb("VmRSS:");
    action();
    const long peak = zamo::bench::statusKb("VmHWM:") - before;
    if (write(pipeFds[1], &peak, sizeof peak) != static_cast<ssize_t>(sizeof peak)) _exit(1);
    _exit(0);
  }
  long peak = -1;
  if (read(pipeFds[0], &peak, sizeof peak) != static_cast<ssize_t>(sizeof peak)) peak = -1;
  waitpid(child, nullptr, 0);
  close(pipeFds[0]);
  close(pipeFds[1]);
  return peak;
}

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The best of seven runs in CPU time, which other processes on the machine disturb least.
template <typename F>
double bestMs(F f) {
  double best = 1e300;
  for (int i = 0; i < 7; ++i) {
    const double start = cpuMs();
    f();
    best = std::min(best, cpuMs() - start);
  }
  return best;
}

void summary() {
  sqlite3* bare = nullptr;
  zamo::db::Connection db;
  std::int64_t checksum = 0;
  std::int64_t raw = 0;
  const auto openBare = [&] { sqlite3_open_v2(g_file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr); };
  const auto openDb = [&] { db = zamo::db::Connection::open(QStringLiteral("sqlite:") + g_file); };
  const long bareKb = peakKb(openBare, [&] { bareStepLoop(bare, checksum); });
  const long openKb = peakKb(openDb, [&] {
    zamo::db::Recordset rs = db.openRecordset(QString::fromLatin1(kQuery));
    benchmark::DoNotOptimize(rs.recordCount());
  });

  openBare();
  openDb();
  const double bareMs = bestMs([&] { raw = bareStepLoop(bare, checksum); });
  const double openMs = bestMs([&] {
    zamo::db::Recordset rs = db.openRecordset(QString::fromLatin1(kQuery));
    benchmark::DoNotOptimize(rs.recordCount());
  });
  const double readMs = bestMs([&] {
    zamo::db::Recordset rs = db.openRecordset(QString::fromLatin1(kQuery));
    benchmark::DoNotOptimize(readAll(rs));
  });
  sqlite3_close(bare);

  const double rawMb = raw / 1048576.0;
  std::printf("\nRecord set over %d rows x 10 columns, raw data %.1f MB (CPU time, best of 7)\n", kRows, rawMb);
  std::printf("  bare step loop          %8.1f ms   peak +%6.1f MB\n", bareMs, bareKb / 1024.0);
  std::printf("  record set open         %8.1f ms   peak +%6.1f MB   %.2fx time, %.2fx raw size\n", openMs,
              openKb / 1024.0, openMs / bareMs, openKb / 1024.0 / rawMb);
  std::printf("  open and read all       %8.1f ms                     %.2fx time\n", readMs, readMs / bareMs);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  g_file = dir.filePath(QStringLiteral("bench.db"));
  createTable(g_file);
  summary();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
