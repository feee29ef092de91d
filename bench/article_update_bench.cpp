// The article walk of a DUMMY order on the embedded ERP: one order of 1,000 positions, imported by
// gbImport as the program does in run-once mode, with updates wanted, new articles allowed and a
// ProductSearchFilter set. The positions come in five kinds, 200 each: found by their number,
// found by their EAN, found by the supplier's order number (after the EAN and the manufacturer
// number missed), found by the variant's product number (USER_Produktnummer, indexed), and new.
// Every found article is updated with texts, a price, purchase data and a weight; every new one is
// created from the template article. Once on a catalogue of the 1,000 articles the positions name,
// once on a catalogue of 100,000. Prints SQL statements per position (statementCount of the
// database layer) and the time per position of both, beside the target: the same statements per
// position whatever the catalogue holds.
//
//   article_update_bench [--positions N] [--articles N]
//
// Each case runs in a child process of its own (bench_erp.h).
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_erp.h"
#include "platform/db/connection.h"
#include "platform/values/error.h"

namespace {

constexpr int kKinds = 5;

struct Figures {
  double seconds = 0;
  double statements = 0;
  double updated = 0;  // articles the walk updated
  double created = 0;  // articles the walk created
  double errors = 0;   // error lines of the run
};

// The order: position p (1-based) names article B<p> by the key of its kind, or a new article.
void writeOrder(const QString& folder, int positions) {
  QString xml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<OLWebOrder><Version1.0/><TransactionHeader>"
      "<TransactionID>1</TransactionID></TransactionHeader><OrderHeader><DocType>DUMMY</DocType><DebNo>10000</DebNo>"
      "</OrderHeader><OrderPositions>");
  for (int p = 1; p <= positions; ++p) {
    QString keys;
    switch (p % kKinds) {
      case 0: keys = QStringLiteral("<ArticleNo>B%1</ArticleNo>").arg(p, 6, 10, QChar(u'0')); break;
      case 1: keys = QStringLiteral("<ArticleNo>SHOP-%1</ArticleNo><EANNumber>40%2</EANNumber>").arg(p).arg(p, 11, 10, QChar(u'0')); break;
      case 2:
        // An EAN and a manufacturer number that no article holds (the update then writes them).
        keys = QStringLiteral("<ArticleNo>SHOP-%1</ArticleNo><EANNumber>49%2</EANNumber>"
                              "<ManufactorArticleNo>X-%1</ManufactorArticleNo><SupplierArticleNo>S-%1</SupplierArticleNo>")
                   .arg(p)
                   .arg(p, 11, 10, QChar(u'0'));
        break;
      case 3: keys = QStringLiteral("<ArticleNo>SHOP-%1</ArticleNo><VariantProductNumber>P-%1</VariantProductNumber>").arg(p); break;
      default: keys = QStringLiteral("<ArticleNo>NEU-%1</ArticleNo>").arg(p); break;
    }
    xml += QStringLiteral("<Pos>%1<ArticleText1>Artikel %2</ArticleText1><ArticleText2>Aktualisiert</ArticleText2>"
                          "<Weight>0.25</Weight><Pricelist>VK1</Pricelist><Price>9.90</Price><Supplier>70000</Supplier>"
                          "<BuyPrice>3.10</BuyPrice></Pos>")
               .arg(keys)
               .arg(p);
  }
  xml += QStringLiteral("</OrderPositions></OLWebOrder>\r\n");
  zamo::bench::writeFile(folder + QStringLiteral("/dummy.xml"), xml.toLatin1());
}

int countOf(zamo::db::Connection& company, const QString& sql) {
  return company.openRecordset(sql).value(0).toInt32();
}

// One case: a catalogue of `articles` articles, one DUMMY order of `positions` positions.
Figures runCase(int positions, int articles) {
  QTemporaryDir dir;
  const QString root = dir.path();
  zamo::db::Connection company = zamo::bench::startProgram(
      root, QStringLiteral(ZAMO_SOURCE_DIR),
      QStringLiteral("UpdateProductData=1\r\nProductImportXML=1\r\nProductImportXMLTemplateArtNo=999999\r\n"
                     "ProductSearchFilter=KHKArtikel.Aktiv=-1\r\n"));
  zamo::bench::addCatalogue(company, articles);
  writeOrder(root + QStringLiteral("/orders"), positions);

  const zamo::bench::ImportFigures run = zamo::bench::timedImport();
  Figures figures;
  figures.seconds = run.seconds;
  figures.statements = run.statements;
  figures.updated = countOf(company, QStringLiteral("SELECT COUNT(*) FROM KHKArtikel WHERE Bezeichnung2 = 'Aktualisiert' "
                                                    "AND Artikelnummer LIKE 'B%'"));
  figures.created = countOf(company, QStringLiteral("SELECT COUNT(*) FROM KHKArtikel WHERE Artikelnummer LIKE 'NEU-%'"));
  figures.errors = zamo::bench::endProgram(dir);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int positions = 1000;
  int articles = 100000;
  zamo::bench::readOptions(app.arguments(),
                           {{QStringLiteral("--positions"), &positions}, {QStringLiteral("--articles"), &articles}});
  if (positions < kKinds || articles < positions) {
    std::fprintf(stderr, "usage: article_update_bench [--positions N >= %d] [--articles N >= positions]\n", kKinds);
    return 2;
  }
  try {
    const Figures small = zamo::bench::inChild<Figures>([&] { return runCase(positions, positions); });
    const Figures large = zamo::bench::inChild<Figures>([&] { return runCase(positions, articles); });
    const auto report = [positions](const QString& name, const Figures& f) {
      std::printf("%-28s %4.0f updated, %4.0f created in %6.2f s: %6.2f ms/position, %6.2f statements/position\n",
                  qPrintable(name), f.updated, f.created, f.seconds, 1000 * f.seconds / positions,
                  f.statements / positions);
    };
    std::printf("DUMMY order of %d positions (%d kinds)\n", positions, kKinds);
    report(QStringLiteral("catalogue of %1 articles").arg(positions), small);
    report(QStringLiteral("catalogue of %1 articles").arg(articles), large);
    std::printf("target statements per position constant: %.2f and %.2f (%s)\n", small.statements / positions,
                large.statements / positions, small.statements == large.statements ? "met" : "MISSED");
    const int expectedCreated = positions / kKinds;
    const int expectedUpdated = positions - expectedCreated;
    for (const Figures& f : {small, large}) {
      if (f.errors > 0 || f.updated != expectedUpdated || f.created != expectedCreated) {
        std::printf("NOT EVERY POSITION WAS HANDLED: %.0f updated of %d, %.0f created of %d, %.0f error lines\n",
                    f.updated, expectedUpdated, f.created, expectedCreated, f.errors);
        return 1;
      }
    }
  } catch (const zamo::Error& e) {
    std::fprintf(stderr, "article_update_bench: %s\n", qPrintable(e.description()));
    return 1;
  }
  return 0;
}
