// The article export on the embedded ERP: a generated catalogue of shirts in four colours (four
// variants an article), each variant with an EAN, purchase prices, stock on two stock places and a
// price in each of two price lists, exported by the export run ArtExport as the program runs it,
// over one profile whose data configuration file names the catalogue's columns, the two price
// lists, the stock of the main warehouse's places (an export function with a warehouse filter),
// the main supplier's purchase price and the available stock (figure columns).
//
// Three catalogue sizes: a small one, half the large one and the large one. For each it prints the
// seconds of the export (wall and CPU time), the SQL statements per variant (statementCount of the
// database layer) and the peak resident memory of the export; then the time ratio from half the
// large catalogue to the large one. Beside them the targets: the large catalogue of 100,000 variants in at most 60 s (for
// another size the target in proportion), statements per variant the same at every size, at most
// 2.2 times the time when the catalogue doubles, a peak of at most 300 MB (the target holds for
// XML with split files; a CSV file's figure is shown beside it).
//
//   article_export_bench [--format CSV|XML] [--size N] [--small N] [--split N] [--patterns 0]
//                        [--trace 1]
//
// --format chooses the profile's ExportFormat, --split the records per XML part file
// (XMLSplitFile); --patterns 0 leaves the replace pattern file out (what the patterns cost). With
// --trace 1 it first prints every statement (as written, with its parameters) of the export of one
// article with its four variants.
//
// The catalogue of each size is generated in a child process of its own; the export then runs in
// a second child, which logs in anew, so that its peak memory is the export's own and the state of
// one size never meets the next. An export that logs an error line, or whose file lacks records,
// ends the benchmark with the error lines and without figures.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "articleexport/article_export.h"
#include "bench_erp.h"
#include "erp/ol_login.h"
#include "foundation/run_state.h"
#include "cpu_time.h"
#include "peak_memory.h"
#include "platform/db/connection.h"
#include "platform/text/win1252.h"
#include "platform/values/error.h"

namespace {

constexpr int kVariantsPerArticle = 4;
constexpr int kPriceLists = 2;
constexpr double kTargetSeconds = 60;
constexpr int kTargetSize = 100000;
constexpr double kTargetDoubling = 2.2;
constexpr double kTargetPeakMb = 300;

struct Figures {
  double seconds = 0;
  double cpuSeconds = 0;  // user and system time of the export: what the machine's load disturbs least
  double statements = 0;
  double peakMb = 0;
  double lines = 0;   // data lines of a CSV file; 0 for XML
  double files = 0;   // files the export left in its folder
  double errors = 0;  // error lines the export logged
  bool peakRestarted = false;
};

struct Options {
  QString format = QStringLiteral("CSV");
  int size = kTargetSize;
  int small = 10000;
  int split = 10000;
  int patterns = 1;  // 0: no ReplacePatterns.INI in the program's folder
};

// `variants` variants of shirts S000001 ...: four an article in the group tree SORTIMENT >
// BEKLEIDUNG, the colours 11 to 14 of the dimension "Farbe"; per variant an EAN, purchase prices,
// the supplier 70000's price, stock on the places HL-01-01 and VS-01, and a base price in the price
// lists VK1 and VK-Brutto. Bulk statements in one transaction.
void addVariantCatalogue(zamo::db::Connection& company, int variants) {
  const int articles = (variants + kVariantsPerArticle - 1) / kVariantsPerArticle;
  zamo::db::TransactionGuard transaction(company);
  company.execute(QStringLiteral(
      "INSERT INTO KHKArtikelgruppen (Mandant, Hauptartikelgruppe, Artikelgruppe, Vaterartikelgruppe, Bezeichnung, "
      "Gruppenebene, HatUntergruppen) VALUES (1, 'SORTIMENT', 'SORTIMENT', 'EMPTY', 'Sortiment', 1, -1), "
      "(1, 'SORTIMENT', 'BEKLEIDUNG', 'SORTIMENT', 'Bekleidung', 2, 0)"));
  company.execute(QStringLiteral("INSERT INTO KHKVarianten (Mandant, Variante, Bezeichnung, Sortierung) VALUES "
                                 "(1, 2, 'Farbe', 2)"));
  company.execute(QStringLiteral(
      "INSERT INTO KHKVariantenAuspraegungen (Mandant, AuspraegungID, Bezeichnung, Sortierung1, Sortierung2, Variante) "
      "VALUES (1, 11, 'rot', 1, 0, 2), (1, 12, 'blau', 2, 0, 2), (1, 13, 'grün', 3, 0, 2), (1, 14, 'schwarz', 4, 0, 2)"));
  company.execute(zamo::bench::numberedRows(articles) + QStringLiteral(
      "INSERT INTO KHKArtikel (Mandant, Artikelnummer, Matchcode, Bezeichnung1, Bezeichnung2, Basismengeneinheit, "
      "Verkaufsmengeneinheit, Lagermengeneinheit, Lagerfuehrung, Hauptartikelgruppe, Artikelgruppe, "
      "Vaterartikelgruppe, Steuerklasse, SachkontoVK, Hauptlieferant, IstVerkaufsartikel, IstVorlage, Aktiv) "
      "SELECT 1, printf('S%06d', i), 'Shirt ' || i, 'Shirt Modell ' || i, 'Baumwolle, ' || (150 + i % 50) || ' g', "
      "'Stk', 'Stk', 'Stk', -1, 'SORTIMENT', 'BEKLEIDUNG', 'SORTIMENT', 1, '8400', '70000', -1, 0, -1 FROM n"));
  // Variant i: article (i - 1) / 4 + 1, colour 11 + (i - 1) % 4. Put together with "+", not arg():
  // the printf formats hold what arg() would take for its markers.
  const QString rows = zamo::bench::numberedRows(variants);
  const QString variant = QStringLiteral(" printf('S%06d', (i - 1) / 4 + 1), 11 + (i - 1) % 4, ");
  company.execute(rows + QStringLiteral(
      "INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID, EANNummer, Gewicht, KalkulatorischerEK, "
      "LetzterEK, MittlererEK, Lagerbestand, LagerbestandOhneDispo, LagerbestandVerfuegbar, Hauptlieferant, Dispoformel) "
      "SELECT 1,") + variant + QStringLiteral("printf('41%011d', i), 0.2 + (i % 5) / 100.0, 4.5, 4.4, 4.45, "
      "20 + i % 30, 20 + i % 30, 15 + i % 30, '70000', 1 FROM n"));
  company.execute(rows + QStringLiteral(
      "INSERT INTO KHKArtikelLieferant (Mandant, Artikelnummer, AuspraegungID, Lieferant, Bestellnummer, Hauptlieferant, "
      "Einzelpreis) SELECT 1,") + variant + QStringLiteral("'70000', 'L-' || i, -1, 4.25 FROM n"));
  const char* const listIds[kPriceLists] = {"1,", "2,"};  // VK1 and VK-Brutto of the demo company
  const char* const amounts[kPriceLists] = {"12.95", "15.41"};
  for (int list = 0; list < kPriceLists; ++list) {
    company.execute(rows + QStringLiteral(
        "INSERT INTO KHKPreislistenArtikel (Mandant, ListeID, Artikelnummer, AuspraegungID, AbMenge, Einzelpreis) "
        "SELECT 1, ") + QLatin1String(listIds[list]) + variant + QStringLiteral("0, ") + QLatin1String(amounts[list]) +
        QStringLiteral(" + (i % 4) FROM n"));
  }
  // Stock rows from 1,000,000 on, clear of the demo's: a place of the main warehouse and the
  // dispatch warehouse.
  company.execute(rows + QStringLiteral(
      "INSERT INTO KHKLagerplatzbestaende (Mandant, BestandsID, PlatzID, Lagerkennung, Artikelnummer, AuspraegungID, "
      "Bestand) SELECT 1, 1000000 + 2 * i, 1, 'HL',") + variant + QStringLiteral("10 + i % 20 FROM n"));
  company.execute(rows + QStringLiteral(
      "INSERT INTO KHKLagerplatzbestaende (Mandant, BestandsID, PlatzID, Lagerkennung, Artikelnummer, AuspraegungID, "
      "Bestand) SELECT 1, 1000001 + 2 * i, 3, 'VS',") + variant + QStringLiteral("5 + i % 7 FROM n"));
  transaction.commit();
}

// The profile's data configuration file: one line per variant and price list, the catalogue only.
const char* const kDataConfig =
    "; The benchmark's catalogue: one line per article variant and price list.\r\n"
    "KHKArtikel.Artikelnummer\r\n"
    "KHKArtikelVarianten.AuspraegungID AS Variante\r\n"
    "KHKArtikel.Bezeichnung1 AS Bezeichnung\r\n"
    "KHKArtikel.Bezeichnung2 AS Material\r\n"
    "KHKVarianten.Bezeichnung AS Merkmal\r\n"
    "KHKVariantenAuspraegungen.Bezeichnung AS Auspraegung\r\n"
    "KHKArtikelgruppen.Bezeichnung AS Warengruppe\r\n"
    "KHKArtikelVarianten.EANNummer AS EAN\r\n"
    "KHKArtikelVarianten.Gewicht\r\n"
    "KHKPreislisten.Bezeichnung AS Preisliste\r\n"
    "KHKPreislistenArtikel.AbMenge\r\n"
    "KHKPreislistenArtikel.Einzelpreis AS Preis\r\n"
    "KHKArtikelVarianten.LagerbestandVerfuegbar AS Bestand$LagerbestandVerfuegbar\r\n"
    "KHKArtikelVarianten.KalkulatorischerEK AS EK$HauptlieferantEK\r\n"
    "('KHKArtikel.$Function.Lagerbestand(' + KHKArtikel.Artikelnummer + ',' + "
    "CAST(KHKArtikelVarianten.AuspraegungID AS varchar(10)) + ',HL)') AS Hauptlager\r\n"
    "WHERE KHKArtikel.Hauptartikelgruppe='SORTIMENT' AND KHKArtikel.Aktiv=-1 AND KHKArtikel.IstVorlage=0\r\n";

// The replace patterns of the program's folder (ReplacePatterns.INI, the file every profile
// without a ReplacePatternsFile uses), as installations keep it for their CSV files: no line breaks,
// delimiters or qualifiers inside values.
const char* const kReplacePatterns = "VBCRLF= \r\n;=,\r\n\"='\r\n\t= \r\n";

QString exportFolder(const QString& root) { return root + QStringLiteral("/export"); }

// Appends the article export profile to the configuration and writes its data configuration file.
void addProfile(const QString& root, const Options& options) {
  zamo::bench::writeFile(root + QStringLiteral("/artikel-bench.cfg"), QByteArray(kDataConfig));
  if (options.patterns != 0) {
    zamo::bench::writeFile(root + QStringLiteral("/ReplacePatterns.INI"), QByteArray(kReplacePatterns));
  }
  QDir(root).mkpath(QStringLiteral("export"));
  QFile ini(root + QStringLiteral("/ZAMO.INI"));
  const QString extension = options.format.toLower();
  const QByteArray profile =
      QStringLiteral("[ProductExport]\r\nNumberFormat=0.00\r\nDataCfgFile1={ZAMOROOT}/artikel-bench.cfg\r\n"
                     "ExportFile1={ZAMOROOT}/export/artikel.%1\r\nExportFormat1=%2\r\nDelimiterCSV1=;\r\n"
                     "TextSeperatorCSV1=\"\r\nXMLEncoding1=UTF-8\r\nXMLSplitFile1=%3\r\n")
          .arg(extension, options.format)
          .arg(options.split)
          .toUtf8();
  if (!ini.open(QIODevice::Append) || ini.write("\r\n" + profile) != profile.size() + 2) {
    throw zamo::Error(1, QStringLiteral("cannot add the profile to ZAMO.INI"));
  }
}

// The child that makes the company: the demo company with the catalogue and the profile.
void makeCompany(const QString& root, int variants, const Options& options) {
  zamo::db::Connection company = zamo::bench::startProgram(root, QStringLiteral(ZAMO_SOURCE_DIR), QString());
  addVariantCatalogue(company, variants);
  addProfile(root, options);
  zamo::gbOLLogout(true, false);
}

int dataLines(const QString& file) {
  QFile csv(file);
  if (!csv.open(QIODevice::ReadOnly)) return 0;
  int lines = 0;
  while (!csv.readLine().isEmpty()) ++lines;
  return lines - 1;  // the header
}

// Prints the first error lines of the log (they tell why an export wrote nothing).
void printErrorLines() {
  constexpr int kShown = 5;
  QFile log(zamo::gsLogFile);
  if (!log.open(QIODevice::ReadOnly)) return;
  int errors = 0;
  for (const QByteArray& line : log.readAll().split('\n')) {
    if (!line.startsWith("!! ")) continue;
    if (++errors <= kShown) std::fprintf(stderr, "  %s\n", qPrintable(zamo::text::fromWin1252(line.trimmed())));
  }
  if (errors > kShown) std::fprintf(stderr, "  ... and %d more\n", errors - kShown);
}

void traceStatements(bool on) {
  if (!on) return zamo::db::setStatementObserver(nullptr);
  zamo::db::setStatementObserver([](const QString& sql, const QList<zamo::Variant>& parameters) {
    QStringList values;
    for (const zamo::Variant& v : parameters) values << v.toText();
    std::printf("  %s  [%s]\n", qPrintable(sql.simplified()), qPrintable(values.join(QStringLiteral(", "))));
  });
}

// The child that exports: logs in anew, restarts the peak memory, runs the article export.
Figures exportCatalogue(const QString& root, const Options& options, bool trace) {
  zamo::bench::resumeProgram(root);
  Figures figures;
  figures.peakRestarted = zamo::bench::restartPeakMemory();
  const std::uint64_t statements = zamo::db::statementCount();
  traceStatements(trace);
  const zamo::bench::Took took = zamo::bench::timed([] { zamo::ArtExport(false); });
  figures.seconds = took.seconds;
  figures.cpuSeconds = took.cpuSeconds;
  traceStatements(false);
  figures.statements = static_cast<double>(zamo::db::statementCount() - statements);
  figures.peakMb = zamo::bench::statusKb("VmHWM:") / 1024.0;
  const QStringList files = QDir(exportFolder(root)).entryList(QDir::Files);
  figures.files = files.size();
  if (options.format == QLatin1String("CSV")) figures.lines = dataLines(exportFolder(root) + QStringLiteral("/artikel.csv"));
  figures.errors = zamo::gnErrorCount;
  if (zamo::gnErrorCount > 0) {
    std::fprintf(stderr, "the export logged %d error lines (log %s):\n", int(zamo::gnErrorCount), qPrintable(zamo::gsLogFile));
    printErrorLines();
  }
  zamo::gbOLLogout(true, false);
  std::fflush(stdout);  // the child ends without flushing
  return figures;
}

struct NoFigures {
  int unused = 0;
};

// One size: the company made in one child, exported in another. Raises zamo::Error when the
// export did not write the whole catalogue.
Figures runSize(int variants, const Options& options, bool trace) {
  QTemporaryDir dir;
  const QString root = dir.path();
  zamo::bench::inChild<NoFigures>([&] {
    makeCompany(root, variants, options);
    return NoFigures{};
  });
  const Figures figures = zamo::bench::inChild<Figures>([&] { return exportCatalogue(root, options, trace); });
  const bool csv = options.format == QLatin1String("CSV");
  if (figures.errors > 0 || figures.files == 0 || (csv && figures.lines != double(variants) * kPriceLists)) {
    dir.setAutoRemove(false);
    throw zamo::Error(1, QStringLiteral("the export of %1 variants did not write the catalogue (%2 error lines, %3 "
                                        "files%4); the run is kept in %5")
                             .arg(variants)
                             .arg(figures.errors)
                             .arg(figures.files)
                             .arg(csv ? QStringLiteral(", %1 of %2 lines").arg(figures.lines).arg(variants * kPriceLists)
                                      : QString())
                             .arg(root));
  }
  return figures;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Options options;
  int trace = 0;
  zamo::bench::readOptions(app.arguments(), {{QStringLiteral("--size"), &options.size},
                                             {QStringLiteral("--small"), &options.small},
                                             {QStringLiteral("--split"), &options.split},
                                             {QStringLiteral("--patterns"), &options.patterns},
                                             {QStringLiteral("--trace"), &trace}});
  zamo::bench::readOptions(app.arguments(), {{QStringLiteral("--format"), &options.format}});
  options.format = options.format.toUpper();
  const bool knownFormat = options.format == QLatin1String("CSV") || options.format == QLatin1String("XML");
  if (!knownFormat || options.small < kVariantsPerArticle || 2 * options.small >= options.size || options.split < 0) {
    std::fprintf(stderr, "usage: article_export_bench [--format CSV|XML] [--size N] [--small N < size / 2] "
                         "[--split N] [--patterns 0] [--trace 1]\n");
    return 2;
  }
  try {
    if (trace != 0) {
      std::printf("statements of the export of one article with its %d variants:\n", kVariantsPerArticle);
      std::fflush(stdout);  // before the children, which would print it again
      runSize(kVariantsPerArticle, options, true);
    }
    const int sizes[] = {options.small, options.size / 2, options.size};
    Figures figures[3];
    for (int s = 0; s < 3; ++s) {
      figures[s] = runSize(sizes[s], options, false);
      std::printf("%-3s export of %7d variants (%d lines): %7.2f s (CPU %6.2f s), %6.2f statements/variant, "
                  "peak %6.1f MB%s\n",
                  qPrintable(options.format), sizes[s], sizes[s] * kPriceLists, figures[s].seconds,
                  figures[s].cpuSeconds, figures[s].statements / sizes[s], figures[s].peakMb,
                  figures[s].peakRestarted ? "" : " (peak since the process began)");
      std::fflush(stdout);
    }
    const Figures& half = figures[1];
    const Figures& large = figures[2];
    const double targetSeconds = kTargetSeconds * options.size / kTargetSize;
    // Statements the catalogue adds per variant between two sizes: what is left is the run's own.
    const double lower = (half.statements - figures[0].statements) / (sizes[1] - sizes[0]);
    const double upper = (large.statements - half.statements) / (sizes[2] - sizes[1]);
    const double ratio = large.seconds / half.seconds;
    const double peak = std::max({figures[0].peakMb, half.peakMb, large.peakMb});
    std::printf("target %d variants <= %.1f s: %.2f s (%s)\n", options.size, targetSeconds, large.seconds,
                verdict(large.seconds <= targetSeconds));
    std::printf("target statements per variant constant: %.3f from %d to %d, %.3f from %d to %d (%s)\n", lower,
                sizes[0], sizes[1], upper, sizes[1], sizes[2], verdict(std::abs(upper - lower) < 0.001));
    std::printf("target doubling %d -> %d <= %.1f x the time: %.2f x (%s; CPU time %.2f x)\n", sizes[1], sizes[2],
                kTargetDoubling, ratio, verdict(ratio <= kTargetDoubling), large.cpuSeconds / half.cpuSeconds);
    std::printf("target peak memory <= %.0f MB%s: %.1f MB (%s)\n", kTargetPeakMb,
                options.format == QLatin1String("XML") ? " with split files" : " (set for XML with split files)", peak,
                verdict(peak <= kTargetPeakMb));
  } catch (const zamo::Error& e) {
    std::fprintf(stderr, "article_export_bench: %s\n", qPrintable(e.description()));
    return 1;
  }
  return 0;
}
