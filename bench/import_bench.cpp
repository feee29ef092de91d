// The import run on the embedded ERP: generated orders of 5 positions each, half of known
// customers and half of new ones, imported by gbImport as the program does in run-once mode
// (configuration loaded, forced login, the start's database update scripts, then the run), with
// an address recognition rule of each kind configured: an exact one (Referenz), a lower-cased one
// (EMail) and patterns (Name1, street, city). Once into the demo company as it comes, once into a
// large company: the demo company holding 100,000 addresses with their accounts, 100,000 articles
// and 100,000 documents more (with their positions, processes and shop order ids).
//
// Prints for each company orders per second and SQL statements per order (statementCount of the
// database layer) of the whole run, and statements per order of a known customer, of a new one,
// and per further position, each from runs of one and of six orders of that kind; beside the
// targets: at least 100 orders per second, at most 1.5 times the time per order on the large
// company, at most 60 statements for a known customer's order of 5 positions and 90 for a new
// customer's, the same per further position on both. Then the time of one search of each
// recognition rule at the large company's size.
//
//   import_bench [--orders N] [--size N] [--trace 1]
//
// With --trace 1 it also prints, for the demo company, every statement (as written, with its
// parameters) of one order of a known and one of a new customer: where the repeats are.
//
// Each case runs in a child process of its own, so that the program-wide state of one never
// meets the other.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench_erp.h"
#include "foundation/settings.h"
#include "partners/address_recognition.h"
#include "platform/db/connection.h"
#include "platform/values/error.h"
#include "transfer/order_fields.h"
#include "transfer/order_file_reader.h"

namespace {

constexpr int kPositions = 5;
constexpr int kOrdersPerFile = 5;

// The recognition rules timed one by one: each column alone, then the default rule (empty).
constexpr const char* kRules[] = {"Matchcode", "Name1",    "Name2", "LieferZusatz", "LieferStrasse", "LieferLand",
                                  "LieferPLZ", "LieferOrt", "EMail", "Referenz",     ""};
constexpr int kRuleCount = static_cast<int>(std::size(kRules));

struct Figures {
  double seconds = 0;
  double statements = 0;
  double documents = 0;  // documents the run added
  double known = 0;      // statements of one order of a known customer, 5 positions
  double created = 0;    // ... of a new customer, 5 positions
  double onePosition = 0;  // ... of a known customer, 1 position
  double searchMs[kRuleCount] = {};
};

// The order numbers handed out so far, across the runs of one case: every order is new to the ERP.
int gOrderNumber = 0;

enum class Customer { Known, New, Mixed };

// One order: a known customer (the demo's 10000 or 10001, recognised by their e-mail) or a new
// one (found by no rule: created from the template account), with `positions` positions of the
// demo's articles (the T-shirt with a variant) with quantities that reach the price break.
QString order(int number, bool known, int positions) {
  static const char* articles[] = {"100001", "100002", "100010", "100001", "100002"};
  QString customer;
  if (known) {
    customer = number % 2 == 0
                   ? QStringLiteral("<Name1>Anna Berger</Name1><Street>Lindenweg 4</Street><ZIPCode>50667</ZIPCode>"
                                    "<City>Köln</City><Country>DE</Country><EMail>anna.berger@example.com</EMail>")
                   : QStringLiteral("<Name1>Müller &amp; Co. KG</Name1><Street>Bahnhofstr. 12</Street>"
                                    "<ZIPCode>80335</ZIPCode><City>München</City><Country>DE</Country>"
                                    "<EMail>EINKAUF@mueller-co.example</EMail>");
  } else {
    customer = QStringLiteral("<Title>Frau</Title><Name1>Lena Vögel %1</Name1><Street>Schwarzwaldstraße %1</Street>"
                              "<ZIPCode>79102</ZIPCode><City>Freiburg</City><Country>DE</Country>"
                              "<EMail>lena.voegel.%1@example.org</EMail>")
                   .arg(number);
  }
  QString xml = QStringLiteral("<OLWebOrder><TransactionHeader><TransactionID>%1</TransactionID></TransactionHeader>"
                               "<OrderHeader><OrderDate>03.02.2026</OrderDate><Customer>%2</Customer></OrderHeader>"
                               "<OrderPositions>")
                    .arg(number)
                    .arg(customer);
  for (int p = 0; p < positions; ++p) {
    xml += QStringLiteral("<Pos><ArticleNo>%1</ArticleNo>%2<Quantity>%3</Quantity></Pos>")
               .arg(QString::fromLatin1(articles[p % kPositions]),
                    p % kPositions == 2 ? QStringLiteral("<ArticleVariantID>2</ArticleVariantID>") : QString())
               .arg(1 + (number + p) % 12);
  }
  return xml + QStringLiteral("</OrderPositions></OLWebOrder>");
}

// Files of five orders each into `folder`: `orders` orders of the customers asked for (mixed:
// every second one new).
void writeOrders(const QString& folder, int orders, Customer customer, int positions) {
  for (int file = 1, written = 0; written < orders; ++file) {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<OLOrders><Version1.1/>");
    for (int i = 0; i < kOrdersPerFile && written < orders; ++i, ++written) {
      const int number = ++gOrderNumber;
      const bool known = customer == Customer::Known || (customer == Customer::Mixed && number % 2 == 0);
      xml += order(number, known, positions);
    }
    xml += QStringLiteral("</OLOrders>");
    zamo::bench::writeFile(QDir(folder).filePath(QStringLiteral("bench-%1-%2.xml").arg(gOrderNumber).arg(file)),
                           xml.toUtf8());
  }
}

QString numbers(int count) {
  return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(count);
}

// `count` documents of earlier orders: over five years up to this one, of four sales types, each
// with five positions, its process and the link, and a shop order id in the program's user field.
void addDocuments(zamo::db::Connection& company, int count) {
  zamo::db::TransactionGuard transaction(company);
  company.execute(numbers(count) + QStringLiteral(
      "INSERT INTO KHKVKBelege (Mandant, BelID, Belegjahr, Belegnummer, Belegkennzeichen, Belegdatum, Periode, "
      "A0Empfaenger, A0Name1, WKz, Nettobetrag, Steuerbetrag, Bruttobetrag, WebCommerceID, USER_ZAMOWebCommerceID) "
      "SELECT 1, i, 2026 - i % 5, 10001 + i / 20, CASE i % 4 WHEN 0 THEN 'VPW' WHEN 1 THEN 'VVA' WHEN 2 THEN 'VFR' "
      "ELSE 'VLL' END, printf('%04d-01-15 00:00:00', 2026 - i % 5), (2026 - i % 5) * 1000 + 1, "
      "CASE i % 2 WHEN 0 THEN '10000' ELSE '10001' END, 'Kunde ' || i, 'EUR', 50, 9.5, 59.5, NULL, "
      "'ALT-' || i || '|0000000' FROM n"));
  company.execute(numbers(count) + QStringLiteral(
      "INSERT INTO KHKVKVorgaenge (Mandant, VorID, Empfaenger, Matchcode) "
      "SELECT 1, i, CASE i % 2 WHEN 0 THEN '10000' ELSE '10001' END, 'Kunde ' || i FROM n"));
  company.execute(numbers(count) + QStringLiteral("INSERT INTO KHKVKBelegeVorgaenge (Mandant, BelID, VorID) SELECT 1, i, i FROM n"));
  for (int p = 1; p <= kPositions; ++p) {
    company.execute(numbers(count) + QStringLiteral(
        "INSERT INTO KHKVKVorgaengePositionen (Mandant, VorPosID, VorID, Artikelnummer, Mengeneinheit, Bestellt) "
        "SELECT 1, (i - 1) * %1 + %2, i, '100001', 'Stk', 2 FROM n").arg(kPositions).arg(p));
    company.execute(numbers(count) + QStringLiteral(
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

// `count` customers and suppliers, address ids from 1001 on: names of 40 family names with 25
// given names (so that a name's prefix is shared by many), streets, postcodes, cities, e-mails and
// references of their own; a fifth of them with a delivery address link. Accounts: 8,000 debtors
// 10004 ... in the range new customers are numbered in, then six-digit debtors 200000 ... and, for
// the last tenth, creditors K... .
void addCustomers(zamo::db::Connection& company, int count) {
  zamo::db::TransactionGuard transaction(company);
  const auto table = [&](const char* name, const char* values) {
    company.execute(QStringLiteral("CREATE TEMP TABLE %1 (k int, v text)").arg(QLatin1String(name)));
    const QStringList list = QString::fromUtf8(values).split(u',');
    for (int k = 0; k < list.size(); ++k) {
      company.execute(QStringLiteral("INSERT INTO %1 (k, v) VALUES (?, ?)").arg(QLatin1String(name)),
                      {zamo::Variant(k), zamo::Variant(list[k])});
    }
    return list.size();
  };
  const int families = table("fam", "Müller,Schmidt,Schneider,Fischer,Weber,Meyer,Wagner,Becker,Schulz,Hoffmann,"
                                    "Schäfer,Koch,Bauer,Richter,Klein,Wolf,Schröder,Neumann,Schwarz,Zimmermann,"
                                    "Braun,Krüger,Hofmann,Hartmann,Lange,Schmitt,Werner,Schmitz,Krause,Meier,"
                                    "Lehmann,Schmid,Schulze,Maier,Köhler,Herrmann,König,Walter,Özdemir,Äbi");
  const int given = table("giv", "Anna,Lena,Jonas,Paul,Marie,Emma,Lukas,Felix,Sophie,Mia,Leon,Noah,Hanna,"
                                 "Elias,Lea,Ben,Laura,Tim,Julia,Max,Clara,Jan,Lina,Tom,Ida");
  const int streets = table("str", "Linden,Bahnhof,Haupt,Schul,Garten,Dorf,Kirch,Berg,Wald,Ring,Sonnen,Wiesen,"
                                   "Mühlen,Birken,Eichen,Rosen,Feld,Park,Markt,Brunnen");
  const int cities = table("cit", "Berlin,Hamburg,München,Köln,Frankfurt,Stuttgart,Düsseldorf,Leipzig,Dortmund,"
                                  "Essen,Bremen,Dresden,Hannover,Nürnberg,Duisburg,Bochum,Wuppertal,Bielefeld,Bonn,"
                                  "Münster,Mannheim,Karlsruhe,Augsburg,Wiesbaden,Mönchengladbach,Gelsenkirchen,"
                                  "Aachen,Braunschweig,Kiel,Chemnitz,Halle,Magdeburg,Freiburg,Krefeld,Mainz,Lübeck,"
                                  "Erfurt,Oberhausen,Rostock,Kassel,Hagen,Potsdam,Saarbrücken,Hamm,Ludwigshafen,"
                                  "Oldenburg,Mülheim,Osnabrück,Leverkusen,Ölbronn");
  company.execute(numbers(count) + QStringLiteral(
      "INSERT INTO KHKAdressen (Mandant, Adresse, Matchcode, Anrede, Name1, Name2, LieferZusatz, LieferStrasse, "
      "LieferPLZ, LieferOrt, LieferLand, Land, EMail, Referenz, Gruppe, Sprache, Erstkontakt, Aktiv) "
      "SELECT 1, 1000 + i, fam.v || ', ' || cit.v, 'Firma', fam.v || ', ' || giv.v, "
      "CASE WHEN i % 3 = 0 THEN 'Abteilung ' || (i % 7) END, CASE WHEN i % 5 = 0 THEN 'Haus ' || (i % 9) END, "
      "str.v || 'straße ' || (1 + i % 120), printf('%05d', 1000 + (i * 7) % 98000), cit.v, "
      "CASE WHEN i % 10 = 0 THEN 'AT' ELSE 'DE' END, CASE WHEN i % 10 = 0 THEN 'AT' ELSE 'DE' END, "
      "'kunde' || i || '@example.net', 'R-' || i, 'WEB', 'D', '2024-01-01 00:00:00', -1 FROM n "
      "JOIN fam ON fam.k = i % %1 JOIN giv ON giv.k = (i / %1) % %2 JOIN str ON str.k = i % %3 "
      "JOIN cit ON cit.k = (i / 7) % %4").arg(families).arg(given).arg(streets).arg(cities));
  company.execute(numbers(count) + QStringLiteral(
      "INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, KtoTyp, Adresse, Matchcode, Aktiv, Wkz, Preisliste, "
      "Besteuerung, Zahlungskond, Gruppe) "
      "SELECT 1, CASE WHEN i <= 8000 THEN printf('%05d', 10003 + i) WHEN i <= %1 THEN printf('%06d', 200000 + i) "
      "ELSE 'K' || i END, CASE WHEN i <= %1 THEN 'D' ELSE 'K' END, 0, 1000 + i, 'Kunde ' || i, -1, 'EUR', 1, 1, "
      "'RE14', 'WEB' FROM n").arg(count - count / 10));
  company.execute(numbers(count) + QStringLiteral(
      "INSERT INTO KHKAdressenVerweise (Mandant, Adresse, Kategorie, Verweis, Funktion, Eigentuemer) "
      "SELECT 1, 1000 + i, 41, k.Kto || '.0001', '*', -1 FROM n JOIN KHKKontokorrent k ON k.Mandant = 1 "
      "AND k.Adresse = 1000 + i WHERE i % 5 = 0"));
  company.execute(QStringLiteral("UPDATE ZamoIdCounters SET LastId = ? WHERE TableName = 'KHKAdressen'"),
                  {zamo::Variant(1000 + count)});
  for (const char* name : {"fam", "giv", "str", "cit"}) company.execute(QStringLiteral("DROP TABLE ") + QLatin1String(name));
  transaction.commit();
}

int documentCount(zamo::db::Connection& company) {
  return company.openRecordset(QStringLiteral("SELECT COUNT(*) FROM KHKVKBelege")).value(0).toInt32();
}

// Prints each statement the observer sees, with its parameters.
void traceStatements(bool on) {
  if (!on) {
    std::fflush(stdout);  // the child ends without flushing
    return zamo::db::setStatementObserver(nullptr);
  }
  zamo::db::setStatementObserver([](const QString& sql, const QList<zamo::Variant>& parameters) {
    QStringList values;
    for (const zamo::Variant& v : parameters) values << v.toText();
    std::printf("  %s  [%s]\n", qPrintable(sql.simplified()), qPrintable(values.join(QStringLiteral(", "))));
  });
}

// The statements of one order of the kind asked for: a run of six orders less a run of one.
double statementsPerOrder(const QString& folder, Customer customer, int positions, bool trace) {
  writeOrders(folder, 1, customer, positions);
  if (trace) std::printf("statements of a run of one order of a %s customer:\n", customer == Customer::New ? "new" : "known");
  traceStatements(trace);
  const double one = zamo::bench::timedImport().statements;
  traceStatements(false);
  writeOrders(folder, 6, customer, positions);
  const double six = zamo::bench::timedImport().statements;
  return (six - one) / 5;
}

// The time of one search by each rule, for a customer that no rule finds among many that share
// the prefixes of its name, street and city.
void timeSearches(const QString& folder, Figures& figures) {
  const QString file = folder + QStringLiteral("/search.xml");
  zamo::bench::writeFile(
      file, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<OLWebOrder><Version1.0/><TransactionHeader>"
                           "<TransactionID>0</TransactionID></TransactionHeader><OrderHeader><Customer>"
                           "<Matchcode>Müller, Lena, Freiburg</Matchcode><Name1>Müller, Lenja</Name1>"
                           "<Name2>Abteilung 9</Name2><Name3>Haus 10</Name3><Street>Lindenstraße 999</Street>"
                           "<Country>FR</Country><ZIPCode>99999</ZIPCode><City>München-Au</City>"
                           "<EMail>nicht.bekannt@example.org</EMail><AddrRefNo>R-0</AddrRefNo></Customer>"
                           "</OrderHeader><OrderPositions><Pos><ArticleNo>100001</ArticleNo></Pos></OrderPositions>"
                           "</OLWebOrder>\r\n")
                .toUtf8());
  if (!zamo::XMLInit(file, QStringLiteral("search.xml")) || !zamo::XMLFirstPos()) {
    throw zamo::Error(1, QStringLiteral("the search order did not load"));
  }
  zamo::cfg.AddressRecognition2.clear();
  zamo::cfg.AddressRecognition3.clear();
  constexpr int kSearches = 20;
  for (int r = 0; r < kRuleCount; ++r) {
    zamo::cfg.AddressRecognition = QString::fromLatin1(kRules[r]);
    QElapsedTimer timer;
    timer.start();
    for (int s = 0; s < kSearches; ++s) {
      QString account;
      if (zamo::CheckAddress(account, false, false, false) != 0) throw zamo::Error(1, QStringLiteral("a search found"));
    }
    figures.searchMs[r] = timer.nsecsElapsed() / 1e6 / kSearches;
  }
  QFile::remove(file);
}

// One case: the demo company, or the large one of `size` addresses, articles and documents more.
Figures runCase(int orders, int size, bool trace) {
  QTemporaryDir dir;
  const QString root = dir.path();
  zamo::db::Connection company = zamo::bench::startProgram(
      root, QStringLiteral(ZAMO_SOURCE_DIR),
      QStringLiteral("AddressRecognition=Referenz\r\nAddressRecognition2=EMail\r\n"
                     "AddressRecognition3=Name1 LieferStrasse LieferOrt\r\n"));
  if (size > 0) {
    addDocuments(company, size);
    zamo::bench::addCatalogue(company, size);
    addCustomers(company, size);
  }
  const QString folder = root + QStringLiteral("/orders");
  Figures figures;
  figures.known = statementsPerOrder(folder, Customer::Known, kPositions, trace);
  figures.created = statementsPerOrder(folder, Customer::New, kPositions, trace);
  figures.onePosition = statementsPerOrder(folder, Customer::Known, 1, false);

  const int before = documentCount(company);
  writeOrders(folder, orders, Customer::Mixed, kPositions);
  const zamo::bench::ImportFigures run = zamo::bench::timedImport();
  figures.seconds = run.seconds;
  figures.statements = run.statements;
  figures.documents = documentCount(company) - before;
  if (size > 0) timeSearches(folder, figures);
  if (zamo::bench::endProgram(dir) > 0) throw zamo::Error(1, QStringLiteral("the run logged errors"));
  return figures;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int orders = 1000;
  int size = 100000;
  int trace = 0;
  zamo::bench::readOptions(app.arguments(), {{QStringLiteral("--orders"), &orders},
                                             {QStringLiteral("--size"), &size},
                                             {QStringLiteral("--trace"), &trace}});
  if (orders < 1 || size < 10000) {
    std::fprintf(stderr, "usage: import_bench [--orders N] [--size N >= 10000] [--trace 1]\n");
    return 2;
  }
  try {
    const Figures demo = zamo::bench::inChild<Figures>([&] { return runCase(orders, 0, trace != 0); });
    std::fflush(stdout);
    const Figures large = zamo::bench::inChild<Figures>([&] { return runCase(orders, size, false); });
    std::printf("import of %d orders of %d positions each, half of them of new customers\n", orders, kPositions);
    const auto report = [orders](const char* name, const Figures& f) {
      std::printf("%-26s %5.0f documents in %6.2f s: %7.1f orders/s, %6.1f ms/order, %6.1f statements/order\n", name,
                  f.documents, f.seconds, orders / f.seconds, 1000 * f.seconds / orders, f.statements / orders);
      std::printf("%-26s statements per order: known customer %.1f, new customer %.1f, per further position %.1f\n",
                  "", f.known, f.created, (f.known - f.onePosition) / (kPositions - 1));
    };
    report("demo company", demo);
    report(qPrintable(QStringLiteral("company of %1").arg(size)), large);
    const double speed = orders / std::max(demo.seconds, large.seconds);
    const double ratio = large.seconds / demo.seconds;
    std::printf("target >= 100 orders/s: %.1f (%s)\n", speed, verdict(speed >= 100));
    std::printf("target time per order at %d <= 1.5 x demo company: %.2f x (%s)\n", size, ratio, verdict(ratio <= 1.5));
    std::printf("target statements known customer <= 60: %.1f and %.1f (%s)\n", demo.known, large.known,
                verdict(std::max(demo.known, large.known) <= 60));
    std::printf("target statements new customer <= 90: %.1f and %.1f (%s)\n", demo.created, large.created,
                verdict(std::max(demo.created, large.created) <= 90));
    const double perPosition = demo.known - demo.onePosition;
    std::printf("target statements per further position the same on both: %s\n",
                verdict(perPosition == large.known - large.onePosition));
    std::printf("one search of each recognition rule among %d addresses (a customer no rule finds):\n", size);
    for (int r = 0; r < kRuleCount; ++r) {
      std::printf("  %-16s %8.3f ms\n", *kRules[r] ? kRules[r] : "(default rule)", large.searchMs[r]);
    }
    if (demo.documents != orders || large.documents != orders) {
      std::printf("NOT EVERY ORDER WAS IMPORTED: %.0f and %.0f of %d\n", demo.documents, large.documents, orders);
      return 1;
    }
  } catch (const zamo::Error& e) {
    std::fprintf(stderr, "import_bench: %s\n", qPrintable(e.description()));
    return 1;
  }
  return 0;
}
