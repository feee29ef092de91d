// The positions of purchase documents: new documents, follow-up documents that took their
// source's positions over, and the failures of both under each ParkOnError setting.
#include <gtest/gtest.h>

#include "erp/import_state.h"
#include "orderimport/purchase_positions.h"
#include "platform/values/error.h"
#include "positions_test.h"

namespace zamo::test {
namespace {

class PurchasePositionsTest : public PositionsTest {
 protected:
  PurchasePositionsTest() { gbEKBeleg = true; }

  bool run(ol::Document& document, bool stockFlag = false) { return AddEKBelegPositions(document, stockFlag); }

  // A purchase document of supplier 70000, dated 03.02.2026.
  static std::unique_ptr<ol::Document> newPurchaseDocument(const QString& type = QStringLiteral("EBE")) {
    auto document = std::make_unique<ol::Document>();
    const QDateTime date(QDate(2026, 2, 3), QTime(0, 0), Qt::UTC);
    EXPECT_TRUE(document->initialize(oMandant, ol::kPurchaseDocument));
    EXPECT_TRUE(document->setDocumentType(type, date, 2026));
    document->head().period = oMandant->period(date);
    EXPECT_TRUE(document->setAccount(QStringLiteral("70000")));
    return document;
  }

  // A follow-up (EWE) of a stored purchase order whose positions are 10: 5 x TASSE-1 at 1.50,
  // 20: 3 x T-shirt 100010 size M (variant 2) at 4.50, and 30: a text.
  std::unique_ptr<ol::Document> followUp() {
    auto source = newPurchaseDocument();
    const struct {
      const char* number;
      const char* article;  // none: a text position
      std::int32_t variant;
      int quantity;
    } lines[] = {{"10", "TASSE-1", 0, 5}, {"20", "100010", 2, 3}, {"30", nullptr, 0, 0}};
    for (const auto& line : lines) {
      auto position = newPosition(*source);
      ol::PositionFields& f = position->fields();
      f.positionNumber = QString::fromLatin1(line.number);
      if (line.article) {
        EXPECT_TRUE(position->bSetArtikel(QString::fromLatin1(line.article), line.variant));
        f.quantity = Currency::fromInt(line.quantity);
      } else {
        f.kind = ol::kTextPosition;
        f.longText = QStringLiteral("Lieferung frei Haus");
      }
      EXPECT_TRUE(source->positions().append(position));
    }
    EXPECT_TRUE(source->save());
    auto document = newPurchaseDocument(QStringLiteral("EWE"));
    EXPECT_TRUE(document->linkToProcess(source->documentId(), QStringLiteral("EWE"), document->head().date, 2026, 0, true));
    EXPECT_EQ(document->positions().count(), 3);
    return document;
  }
};

TEST_F(PurchasePositionsTest, AnOrderWithoutPositionsLeavesTheDocumentEmpty) {
  loadPositions({});
  auto document = newPurchaseDocument();
  const qsizetype before = logLines().size();
  EXPECT_TRUE(run(*document));
  EXPECT_EQ(document->positions().count(), 0);
  EXPECT_EQ(logLines().mid(before), QStringList{u8("WARNUNG: EK-Beleg hat keine Positionen oder Belegpositionen initialisieren fehlgeschlagen")});
}

TEST_F(PurchasePositionsTest, NewPositionsOfArticlesAndTexts) {
  loadPositions({{{u8("ArticleNo"), u8("100002")}, {u8("Quantity"), u8("4")}},
                 {{u8("LineNo"), u8("7")}, {u8("ArticleText2"), u8("erste Zeile\nzweite Zeile")}, {u8("ArticleText4"), u8("dritte")}},
                 {{u8("ArticleNo"), u8("TASSE-1")}, {u8("Quantity"), u8("6")}, {u8("Price"), u8("1.40")}}});
  auto document = newPurchaseDocument();
  EXPECT_TRUE(run(*document));
  // Without a price the purchase document takes the article's purchase price.
  EXPECT_EQ(rows(*document), (QStringList{u8("1|1|100002|0|4|3.2|"),
                                          u8("7|3||0|0|0|erste Zeile\r\nzweite Zeile\r\ndritte"),
                                          u8("8|1|TASSE-1|0|6|1.4|")}));
  EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(PurchasePositionsTest, AnUnknownArticleStopsOrBecomesAnErrorText) {
  for (const bool park : {false, true}) {
    SCOPED_TRACE(park ? "ParkOnError" : "no ParkOnError");
    cfg.ParkOnError = park;
    ol::resetTestHooks();
    loadOrderFile(QStringLiteral("three_positions.xml"));
    auto document = newPurchaseDocument();
    const qsizetype before = logLines().size();
    EXPECT_FALSE(run(*document));
    const QStringList first{u8("1|1|100001|0|2|8.4|Spülmaschinenfester Becher aus Steingut.")};
    if (park) {
      EXPECT_EQ(rows(*document),
                (first + QStringList{u8("2|3||0|0|0|Fehlerhafte oder fehlende Artikelnummer: 555555\r\nBecher "
                                        "Sonderanfertigung\r\nMenge:1\r\nPreis:9.95"),
                                     u8("3|1|100002|0|3|3.2|")}));
      EXPECT_EQ(logLines().mid(before), QStringList());
    } else {
      EXPECT_EQ(rows(*document), first);
      EXPECT_EQ(logLines().mid(before),
                QStringList{u8("FEHLER: EK-Belegpositionen Artikel setzen, evtl. Artikelnummer nicht vorhanden: 555555")});
      // The third position is never read.
      EXPECT_FALSE(ol::callJournal().contains(u8("bSetArtikel(100002,0)")));
    }
  }
}

TEST_F(PurchasePositionsTest, APositionWithoutArticleAndTextStopsInEitherMode) {
  for (const bool park : {false, true}) {
    SCOPED_TRACE(park ? "ParkOnError" : "no ParkOnError");
    cfg.ParkOnError = park;
    loadPositions({{{u8("LineNo"), u8("4")}, {u8("Quantity"), u8("2")}}, {{u8("ArticleNo"), u8("100001")}}});
    auto document = newPurchaseDocument();
    const qsizetype before = logLines().size();
    EXPECT_FALSE(run(*document));
    EXPECT_EQ(document->positions().count(), 0);
    EXPECT_EQ(logLines().mid(before), QStringList());
    // The position after it is never read.
    EXPECT_FALSE(ol::callJournal().contains(u8("bSetArtikel(100001,0)")));
  }
}

// A position whose serial numbers or batch cannot be recorded is left out with one line, and the
// order positions after it still come in. The goods are yet to come: nothing is tested against the
// stock, but the count must match and a batch article must name its batch.
TEST_F(PurchasePositionsTest, StockDataThatCannotBeRecordedLeavesThePositionOut) {
  const struct {
    const char* article;
    const char* line;
  } cases[] = {
      {"100050", "FEHLER: EK-Artikelposition an Beleg anfügen ('100050') , Belegpositionen mit Seriennummer(n), Anzahl "
                 "Seriennummern ungleich Positionsmenge: 1/100050, Menge:1, SN:"},
      {"100060", "FEHLER: EK-Artikelposition an Beleg anfügen ('100060') , Belegpositionen mit Chargen, Chargenangabe "
                 "fehlt: 1/100060, Lagerplatz:HL/HL-01-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.article);
    loadPositions({{{u8("ArticleNo"), u8(c.article)}, {u8("Quantity"), u8("1")}}, {{u8("ArticleNo"), u8("100002")}}});
    auto document = newPurchaseDocument();
    const qsizetype before = errorLines().size();
    EXPECT_FALSE(run(*document, true));
    EXPECT_EQ(rows(*document), QStringList{u8("1|1|100002|0|1|3.2|")});
    // The step writes its line; the positions loop does not repeat it.
    EXPECT_EQ(errorLines().mid(before), QStringList{QStringLiteral("log: ") + u8(c.line)});
  }
  // Without the stock flag nothing is recorded, and nothing fails.
  loadPositions({{{u8("ArticleNo"), u8("100050")}}, {{u8("ArticleNo"), u8("100060")}}});
  auto document = newPurchaseDocument();
  EXPECT_TRUE(run(*document, false));
  EXPECT_EQ(document->positions().count(), 2);
}

TEST_F(PurchasePositionsTest, AnErrorRaisedStopsThePositions) {
  loadPositions({{{u8("ArticleNo"), u8("100001")}}, {{u8("ArticleNo"), u8("100002")}}});
  ol::injectFault(ol::FaultPoint::RecalculatePosition, ol::Fault::raising(4711, u8("Kaputt")));
  auto document = newPurchaseDocument();
  EXPECT_FALSE(run(*document));
  EXPECT_EQ(document->positions().count(), 0);
  EXPECT_EQ(errorLines(), QStringList{u8("log: FEHLER: EK-Artikelposition an Beleg anfügen ('100001') , 4711-Kaputt")});
}

// In a follow-up every order position updates its counterpart among the taken-over positions and
// nothing is added.
TEST_F(PurchasePositionsTest, AFollowUpUpdatesTheTakenOverPositions) {
  loadPositions({{{u8("ArticleNo"), u8("tasse-1")}, {u8("LineNo"), u8("10")}, {u8("Quantity"), u8("4")}},
                 {{u8("ArticleNo"), u8("100010")}, {u8("ArticleVariantID"), u8("2")}, {u8("Price"), u8("4.20")}},
                 {{u8("LineNo"), u8("30")}, {u8("ArticleText1"), u8("wird nicht gelesen")}}});
  auto document = followUp();
  EXPECT_TRUE(run(*document));
  // The T-shirt keeps no quantity of its own: the order gives none, so it is 1.
  EXPECT_EQ(rows(*document), (QStringList{u8("10|1|TASSE-1|0|4|1.5|"), u8("20|1|100010|2|1|4.2|"),
                                          u8("30|3||0|0|0|Lieferung frei Haus")}));
  EXPECT_EQ(errorLines(), QStringList());
}

// A follow-up takes no stock entry over: what the order names is all it holds. The source's lines
// 10 and 20 each come with two entries, line 30 with one; the order names a place for line 10
// only, and no line for 30.
TEST_F(PurchasePositionsTest, AFollowUpKeepsNoStockEntriesOfItsSource) {
  auto source = newPurchaseDocument();
  const struct {
    const char* number;
    const char* article;
    int quantity;
    bool secondEntry;
  } lines[] = {{"10", "100001", 5, true}, {"20", "100002", 3, true}, {"30", "100001", 1, false}};
  for (const auto& line : lines) {
    auto position = newPosition(*source);
    EXPECT_TRUE(position->bSetArtikel(u8(line.article), 0));
    position->fields().positionNumber = u8(line.number);
    position->fields().quantity = Currency::fromInt(line.quantity);
    EXPECT_TRUE(position->recalculate());
    position->stockLocations().item(1).serialNumbers = QStringList{u8("SN-") + u8(line.number)};
    if (line.secondEntry) {
      position->stockLocations().add({Currency::fromInt(1), Currency::fromInt(1), 2, u8("HL/HL-01-02"), {}, {}});
    }
    EXPECT_TRUE(source->positions().append(position));
  }
  ASSERT_TRUE(source->save());
  auto document = newPurchaseDocument(QStringLiteral("EWE"));
  ASSERT_TRUE(document->linkToProcess(source->documentId(), QStringLiteral("EWE"), document->head().date, 2026, 0, true));
  ASSERT_EQ(document->positions().item(1)->stockLocations().count(), 2);

  loadPositions({{{u8("ArticleNo"), u8("100001")}, {u8("LineNo"), u8("10")}, {u8("Quantity"), u8("4")},
                  {u8("StockLocation"), u8("VS-01")}},
                 {{u8("ArticleNo"), u8("100002")}, {u8("LineNo"), u8("20")}, {u8("Quantity"), u8("3")}}});
  EXPECT_TRUE(run(*document, true));
  QStringList entries;
  for (int i = 1; i <= document->positions().count(); ++i) {
    const ol::DocumentPosition& position = *document->positions().item(i);
    QStringList places;
    for (int k = 1; k <= position.stockLocations().count(); ++k) {
      const ol::StockLocationEntry& entry = position.stockLocations().item(k);
      places << entry.placeText + u' ' + entry.quantity.toInvariantText() + u' ' + entry.serialNumbers.join(u',');
    }
    entries << position.fields().positionNumber + u':' + places.join(u';');
  }
  EXPECT_EQ(entries, (QStringList{u8("10:VS/VS-01 4 "), u8("20:"), u8("30:")}));
  EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(PurchasePositionsTest, AnOrderPositionWithoutCounterpart) {
  const Elements wrongLine{{u8("ArticleNo"), u8("TASSE-1")}, {u8("LineNo"), u8("20")}, {u8("Quantity"), u8("2")}};
  const Elements later{{u8("ArticleNo"), u8("100010")}, {u8("ArticleVariantID"), u8("2")}, {u8("Quantity"), u8("7")}};
  for (const bool park : {false, true}) {
    SCOPED_TRACE(park ? "ParkOnError" : "no ParkOnError");
    cfg.ParkOnError = park;
    loadPositions({wrongLine, later});
    auto document = followUp();
    const qsizetype before = logLines().size();
    EXPECT_FALSE(run(*document));
    const QString missing = u8("EK-Belegpositionen Artikel-Übernahme, Artikelnummer nicht in Ausgangsbeleg vorhanden: TASSE-1 "
                               "(Position:20");
    EXPECT_EQ(logLines().mid(before), QStringList{(park ? u8("WARNUNG: ") : u8("FEHLER: ")) + missing});
    EXPECT_EQ(document->head().memo,
              park ? u8("\r\nZAMO Beleg-Übernahme: Fehler bei Positions-Übernahme - ArtikelNr 'TASSE-1' / Menge:2 nicht im "
                        "Ausgangsbeleg, keine Übernahme der Menge")
                   : QString());
    // With ParkOnError the order positions after it are still taken over.
    EXPECT_EQ(document->positions().item(2)->fields().quantity, Currency::fromInt(park ? 7 : 3));
    EXPECT_EQ(document->positions().count(), 3);
  }
}

}  // namespace
}  // namespace zamo::test
