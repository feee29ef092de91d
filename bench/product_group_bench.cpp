// The product group export on the embedded ERP: a generated article group tree exported by the
// export run ArtExport as the program runs it, over one profile with the demo's data configuration
// file for the OLProductgroups document (demo/config/warengruppen.cfg: code and name on each of the
// three levels), once with extended logging off and once with it on, as the demo configuration
// has it.
//
// The tree: per level-1 group three level-2 groups, per level-2 group twelve level-3 groups, so 40
// groups and 36 rows of the statement (one per level-3 group) per level-1 group. For each case
// it prints the seconds of the export (wall and CPU time, the fastest of three runs: a fraction of a
// second is easily disturbed by the machine's load) and the bytes one export adds to the extended
// log; then the ratio of the two times. Beside them the target: with extended logging on at most 2
// times the time with it off.
//
//   product_group_bench [--groups N]
//
// --groups sets the size of the tree (default 4,000; taken down to a multiple of 40).
//
// The tree is generated in a child process of its own; each case then runs in a child of its own,
// which logs in anew, so that the state of one case never meets the next. An export that logs an
// error line, or whose file lacks groups, ends the benchmark with its log kept and without figures.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "articleexport/article_export.h"
#include "bench_erp.h"
#include "cpu_time.h"
#include "erp/ol_login.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/db/connection.h"
#include "platform/values/error.h"

namespace {

constexpr int kTargetGroups = 4000;
constexpr double kTargetRatio = 2.0;
constexpr int kSubGroups = 3;    // level-2 groups per level-1 group
constexpr int kLeafGroups = 12;  // level-3 groups per level-2 group
constexpr int kGroupsPerTop = 1 + kSubGroups + kSubGroups * kLeafGroups;
constexpr int kRuns = 3;  // per case; the fastest counts

struct Figures {
  double seconds = 0;
  double cpuSeconds = 0;
  double extendedLogBytes = 0;  // what the export added to the extended log
  double groups = 0;            // group nodes in the written document
  double errors = 0;            // error lines the exports of a case logged
};

// `tops` level-1 groups G0001 ..., each with its level-2 groups G0001-1 ... and their level-3
// groups G0001-1-01 ..., in place of the demo company's groups. Bulk statements in one transaction.
void addGroupTree(zamo::db::Connection& company, int tops) {
  zamo::db::TransactionGuard transaction(company);
  company.execute(QStringLiteral("DELETE FROM KHKArtikelgruppen"));
  const QString insert = QStringLiteral(
      "INSERT INTO KHKArtikelgruppen (Mandant, Hauptartikelgruppe, Artikelgruppe, Vaterartikelgruppe, Bezeichnung, "
      "Gruppenebene, HatUntergruppen) ");
  // Put together with "+", not arg(): the printf formats hold what arg() would take for its markers.
  company.execute(zamo::bench::numberedRows(tops) + insert + QStringLiteral(
      "SELECT 1, printf('G%04d', i), printf('G%04d', i), 'EMPTY', 'Warengruppe ' || i, 1, -1 FROM n"));
  // Level-2 group i: level-1 group (i - 1) / 3 + 1, number (i - 1) % 3 + 1.
  const QString sub = QString::number(kSubGroups);
  company.execute(zamo::bench::numberedRows(tops * kSubGroups) + insert + QStringLiteral(
      "SELECT 1, printf('G%04d', (i - 1) / ") + sub + QStringLiteral(" + 1), printf('G%04d-%d', (i - 1) / ") + sub +
      QStringLiteral(" + 1, (i - 1) % ") + sub + QStringLiteral(" + 1), printf('G%04d', (i - 1) / ") + sub +
      QStringLiteral(" + 1), 'Untergruppe ' || i, 2, -1 FROM n"));
  // Level-3 group i: level-2 group j = (i - 1) / 12 + 1, number (i - 1) % 12 + 1.
  const QString leaf = QString::number(kLeafGroups);
  const QString parent = QStringLiteral("(i - 1) / ") + leaf;  // j - 1
  company.execute(zamo::bench::numberedRows(tops * kSubGroups * kLeafGroups) + insert + QStringLiteral(
      "SELECT 1, printf('G%04d', ") + parent + QStringLiteral(" / ") + sub + QStringLiteral(" + 1), "
      "printf('G%04d-%d-%02d', ") + parent + QStringLiteral(" / ") + sub + QStringLiteral(" + 1, ") + parent +
      QStringLiteral(" % ") + sub + QStringLiteral(" + 1, (i - 1) % ") + leaf + QStringLiteral(" + 1), "
      "printf('G%04d-%d', ") + parent + QStringLiteral(" / ") + sub + QStringLiteral(" + 1, ") + parent +
      QStringLiteral(" % ") + sub + QStringLiteral(" + 1), 'Feingruppe ' || i, 3, 0 FROM n"));
  transaction.commit();
}

QString exportFile(const QString& root) { return root + QStringLiteral("/export/warengruppen.xml"); }

// Appends the product group profile to the configuration: the demo's data configuration file.
void addProfile(const QString& root) {
  QDir(root).mkpath(QStringLiteral("export"));
  QFile ini(root + QStringLiteral("/ZAMO.INI"));
  const QByteArray profile =
      QStringLiteral("[ProductExport]\r\nDataCfgFile1=%1/demo/config/warengruppen.cfg\r\n"
                     "ExportFile1={ZAMOROOT}/export/warengruppen.xml\r\nExportFormat1=XML\r\nXMLEncoding1=UTF-8\r\n")
          .arg(QStringLiteral(ZAMO_SOURCE_DIR))
          .toUtf8();
  if (!ini.open(QIODevice::Append) || ini.write("\r\n" + profile) != profile.size() + 2) {
    throw zamo::Error(1, QStringLiteral("cannot add the profile to ZAMO.INI"));
  }
}

// The child that makes the company: the demo company with the group tree and the profile.
void makeCompany(const QString& root, int tops) {
  zamo::db::Connection company = zamo::bench::startProgram(root, QStringLiteral(ZAMO_SOURCE_DIR), QString());
  addGroupTree(company, tops);
  addProfile(root);
  zamo::gbOLLogout(true, false);
}

qint64 fileSize(const QString& path) {
  const QFileInfo file(path);
  return file.exists() ? file.size() : 0;
}

// One article export, timed.
Figures timedExport(const QString& root) {
  const QString extendedLog = zamo::extendedLogFileName(zamo::gsLogFile);
  const qint64 before = fileSize(extendedLog);
  Figures figures;
  const zamo::bench::Took took = zamo::bench::timed([] { zamo::ArtExport(false); });
  figures.seconds = took.seconds;
  figures.cpuSeconds = took.cpuSeconds;
  figures.extendedLogBytes = static_cast<double>(fileSize(extendedLog) - before);
  QFile written(exportFile(root));
  if (written.open(QIODevice::ReadOnly)) figures.groups = static_cast<double>(written.readAll().count("<NODE_Productgroup"));
  return figures;
}

// The child that exports: logs in anew, sets extended logging as asked, runs the article export
// kRuns times and gives the fastest run (the errors of all of them).
Figures exportGroups(const QString& root, bool extendedLogging) {
  zamo::bench::resumeProgram(root);
  zamo::cfg.ExtendedLogging = extendedLogging;
  Figures fastest;
  for (int run = 0; run < kRuns; ++run) {
    const Figures figures = timedExport(root);
    if (run == 0 || figures.seconds < fastest.seconds) fastest = figures;
  }
  fastest.errors = zamo::gnErrorCount;
  zamo::gbOLLogout(true, false);
  return fastest;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int groups = kTargetGroups;
  zamo::bench::readOptions(app.arguments(), {{QStringLiteral("--groups"), &groups}});
  const int tops = groups / kGroupsPerTop;
  if (tops < 1 || tops > 9999) {
    std::fprintf(stderr, "usage: product_group_bench [--groups N, %d to %d]\n", kGroupsPerTop, 9999 * kGroupsPerTop);
    return 2;
  }
  groups = tops * kGroupsPerTop;
  const int rows = tops * kSubGroups * kLeafGroups;
  try {
    QTemporaryDir dir;
    const QString root = dir.path();
    zamo::bench::inChild<Figures>([&] {
      makeCompany(root, tops);
      return Figures{};
    });
    Figures figures[2];
    for (const bool on : {false, true}) {
      const Figures& f = figures[on ? 1 : 0] = zamo::bench::inChild<Figures>([&] { return exportGroups(root, on); });
      if (f.errors > 0 || f.groups != groups) {
        dir.setAutoRemove(false);
        throw zamo::Error(1, QStringLiteral("the export with extended logging %1 did not write the tree (%2 error "
                                            "lines, %3 of %4 groups); the run is kept in %5")
                                 .arg(on ? QStringLiteral("on") : QStringLiteral("off"))
                                 .arg(f.errors)
                                 .arg(f.groups)
                                 .arg(groups)
                                 .arg(root));
      }
      std::printf("product groups, %d groups (%d rows), extended logging %-3s: %7.2f s (CPU %6.2f s), extended log "
                  "%9.1f KB\n",
                  groups, rows, on ? "on" : "off", f.seconds, f.cpuSeconds, f.extendedLogBytes / 1024.0);
      std::fflush(stdout);
    }
    const double ratio = figures[1].seconds / figures[0].seconds;
    std::printf("target extended logging on <= %.1f x off: %.2f x (%s; CPU time %.2f x)\n", kTargetRatio, ratio,
                ratio <= kTargetRatio ? "met" : "MISSED", figures[1].cpuSeconds / figures[0].cpuSeconds);
  } catch (const zamo::Error& e) {
    std::fprintf(stderr, "product_group_bench: %s\n", qPrintable(e.description()));
    return 1;
  }
  return 0;
}
