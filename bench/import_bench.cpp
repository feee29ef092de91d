// The import run on the embedded ERP: 1,000 generated orders of 5 positions each, imported by
// gbImport as the program does in run-once mode (configuration loaded, forced login, the start's
// database update scripts, then the run). Once into the demo company as it comes, once into the
// demo company holding 100,000 documents more (with their positions, processes and shop order
// ids). Prints orders per second, SQL statements per order (statementCount of the database
// layer) and the time per order of the full ERP against the empty one, beside the targets:
// at least 100 orders per second, the same statements per order, at most 1.5 times the time.
//
//   import_bench [--orders N] [--documents N]
//
// Each case runs in a child process of its own, so that the program-wide state of one never
// meets the other.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench_erp.h"
#include "platform/db/connection.h"
#include "platform/values/error.h"

namespace {

constexpr int kPositions = 5;
constexpr int kOrdersPerFile = 5;

struct Figures {
  double seconds = 0;
  double statements = 0;
  double documents = 0;  // documents the run added
};

// Files of five orders each; the customers 10000 and 10001 of the demo company, five positions of
// its articles (the T-shirt with a variant) with quantities that reach the price break.
void writeOrders(const QString& folder, int orders) {
  const char* articles[] = {"100001", "100002", "100010", "100001", "100002"};
  int number = 1;
  for (int file = 1; number <= orders; ++file) {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<OLOrders><Version1.1/>");
    for (int i = 0; i < kOrdersPerFile && number <= orders; ++i, ++number) {
      xml += QStringLiteral("<OLWebOrder><TransactionHeader><TransactionID>%1</TransactionID></TransactionHeader>"
                            "<OrderHeader><OrderDate>03.02.2026</OrderDate><DebNo>%2</DebNo></OrderHeader><OrderPositions>")
                 .arg(number)
                 .arg(number % 2 == 0 ? 10000 : 10001);
      for (int p = 0; p < kPositions; ++p) {
        xml += QStringLiteral("<Pos><ArticleNo>%1</ArticleNo>%2<Quantity>%3</Quantity></Pos>")
                   .arg(QString::fromLatin1(articles[p]),
                        p == 2 ? QStringLiteral("<ArticleVariantID>2</ArticleVariantID>") : QString())
                   .arg(1 + (number + p) % 12);
      }
      xml += QStringLiteral("</OrderPositions></OLWebOrder>");
    }
    xml += QStringLiteral("</OLOrders>");
    zamo::bench::writeFile(QDir(folder).filePath(QStringLiteral("bench-%1.xml").arg(file, 4, 10, QChar(u'0'))), xml.toLatin1());
  }
}

// `count` documents of earlier orders: over five years up to this one, of four sales types, each
// with five positions, its process and the link, and a shop order id in the program's user field.
void addDocuments(zamo::db::Connection& company, int count) {
  zamo::db::TransactionGuard transaction(company);
  const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                              .arg(count);
  company.execute(numbers + QStringLiteral(
      "INSERT INTO KHKVKBelege (Mandant, BelID, Belegjahr, Belegnummer, Belegkennzeichen, Belegdatum, Periode, "
      "A0Empfaenger, A0Name1, WKz, Nettobetrag, Steuerbetrag, Bruttobetrag, WebCommerceID, USER_ZAMOWebCommerceID) "
      "SELECT 1, i, 2026 - i % 5, 10001 + i / 20, CASE i % 4 WHEN 0 THEN 'VPW' WHEN 1 THEN 'VVA' WHEN 2 THEN 'VFR' "
      "ELSE 'VLL' END, printf('%04d-01-15 00:00:00', 2026 - i % 5), (2026 - i % 5) * 1000 + 1, "
      "CASE i % 2 WHEN 0 THEN '10000' ELSE '10001' END, 'Kunde ' || i, 'EUR', 50, 9.5, 59.5, NULL, "
      "'ALT-' || i || '|0000000' FROM n"));
  company.execute(numbers + QStringLiteral(
      "INSERT INTO KHKVKVorgaenge (Mandant, VorID, Empfaenger, Matchcode) "
      "SELECT 1, i, CASE i % 2 WHEN 0 THEN '10000' ELSE '10001' END, 'Kunde ' || i FROM n"));
  company.execute(numbers + QStringLiteral("INSERT INTO KHKVKBelegeVorgaenge (Mandant, BelID, VorID) SELECT 1, i, i FROM n"));
  for (int p = 1; p <= kPositions; ++p) {
    company.execute(numbers + QStringLiteral(
        "INSERT INTO KHKVKVorgaengePositionen (Mandant, VorPosID, VorID, Artikelnummer, Mengeneinheit, Bestellt) "
        "SELECT 1, (i - 1) * %1 + %2, i, '100001', 'Stk', 2 FROM n").arg(kPositions).arg(p));
    company.execute(numbers + QStringLiteral(
        "INSERT INTO KHKVKBelegePositionen (Mandant, BelPosID, BelID, VorPosID, Position, Positionsart, Artikelnummer, "
        "Bezeichnung1, Menge, Mengeneinheit, Einzelpreis, Gesamtpreis, Steuercode) "
        "SELECT 1, (i - 1) * %1 + %2, i, (i - 1) * %1 + %2, %2, 1, '100001', 'Kaffeebecher Steingut', 2, 'Stk', 5, "
        "10, 1 FROM n").arg(kPositions).arg(p));
  }
  for (const char* table : {"KHKVKBelege", "KHKVKVorgaenge", "KHKVKBelegePositionen", "KHKVKVorgaengePositionen"}) {
    company.execute(QStringLiteral("UPDATE ZamoIdCounters SET LastId = ? WHERE TableName = ?"),
                    {zamo::Variant(table == QLatin1String("KHKVKBelege") || table == QLatin1String("KHKVKVorgaenge")
                                       ? count
                                       : count * kPositions),
                     zamo::Variant(table)});
  }
  transaction.commit();
}

int documentCount(zamo::db::Connection& company) {
  return company.openRecordset(QStringLiteral("SELECT COUNT(*) FROM KHKVKBelege")).value(0).toInt32();
}

// One case: a fresh ERP holding `documents` documents more, `orders` orders imported.
Figures runCase(int orders, int documents) {
  QTemporaryDir dir;
  const QString root = dir.path();
  zamo::db::Connection company = zamo::bench::startProgram(root, QStringLiteral(ZAMO_SOURCE_DIR), QString());
  if (documents > 0) addDocuments(company, documents);
  const int before = documentCount(company);
  writeOrders(root + QStringLiteral("/orders"), orders);

  const zamo::bench::ImportFigures run = zamo::bench::timedImport();
  Figures figures;
  figures.seconds = run.seconds;
  figures.statements = run.statements;
  figures.documents = documentCount(company) - before;
  zamo::bench::endProgram(dir);
  return figures;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int orders = 1000;
  int documents = 100000;
  zamo::bench::readOptions(app.arguments(), {{QStringLiteral("--orders"), &orders}, {QStringLiteral("--documents"), &documents}});
  if (orders < 1 || documents < 0) {
    std::fprintf(stderr, "usage: import_bench [--orders N] [--documents N]\n");
    return 2;
  }
  try {
    const Figures empty = zamo::bench::inChild<Figures>([&] { return runCase(orders, 0); });
    const Figures full = zamo::bench::inChild<Figures>([&] { return runCase(orders, documents); });
    const auto report = [orders](const char* name, const Figures& f) {
      std::printf("%-28s %5.0f documents in %6.2f s: %7.1f orders/s, %6.1f ms/order, %6.1f statements/order\n", name,
                  f.documents, f.seconds, orders / f.seconds, 1000 * f.seconds / orders, f.statements / orders);
    };
    std::printf("import of %d orders of %d positions each\n", orders, kPositions);
    report("empty ERP", empty);
    report(qPrintable(QStringLiteral("ERP with %1 documents").arg(documents)), full);
    const double ratio = full.seconds / empty.seconds;
    const double speed = orders / std::max(empty.seconds, full.seconds);
    std::printf("target >= 100 orders/s: %.1f (%s)\n", speed, verdict(speed >= 100));
    std::printf("target statements per order constant: %.1f and %.1f (%s)\n", empty.statements / orders,
                full.statements / orders, verdict(empty.statements == full.statements));
    std::printf("target time per order at %d documents <= 1.5 x empty: %.2f x (%s)\n", documents, ratio,
                verdict(ratio <= 1.5));
    if (empty.documents != orders || full.documents != orders) {
      std::printf("NOT EVERY ORDER WAS IMPORTED: %.0f and %.0f of %d\n", empty.documents, full.documents, orders);
      return 1;
    }
  } catch (const zamo::Error& e) {
    std::fprintf(stderr, "import_bench: %s\n", qPrintable(e.description()));
    return 1;
  }
  return 0;
}
