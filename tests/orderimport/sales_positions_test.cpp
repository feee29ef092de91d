#include <gtest/gtest.h>

#include "orderimport/sales_positions.h"
#include "platform/officeline/ol_errors.h"
#include "positions_test.h"

namespace zamo::test {
namespace {

class SalesPositionsTest : public PositionsTest {
 protected:
  bool run(ol::Document& document, bool stockFlag = false) {
    errorText = QStringLiteral("unchanged");
    return AddVKBelegPositions(document, errorText, stockFlag);
  }

  QString errorText;
};

TEST_F(SalesPositionsTest, OrderWithoutPositionsLeavesTheDocumentEmpty) {
  loadPositions({});
  auto document = newDocument();
  const qsizetype logged = logLines().size();
  EXPECT_TRUE(run(*document));
  EXPECT_EQ(document->positions().count(), 0);
  EXPECT_EQ(errorText, QStringLiteral("unchanged"));
  EXPECT_EQ(logLines().mid(logged), QStringList{u8("WARNUNG: Beleg hat keine Positionen oder Belegpositionen initialisieren fehlgeschlagen")});
}

TEST_F(SalesPositionsTest, UnknownArticleStopsTheOrderWithoutParkOnError) {
  loadOrderFile(QStringLiteral("three_positions.xml"));
  auto document = newDocument();
  EXPECT_FALSE(run(*document));
  EXPECT_EQ(rows(*document), QStringList{u8("1|1|100001|0|2|8.4|Spülmaschinenfester Becher aus Steingut.")});
  EXPECT_EQ(errorText, u8("Belegpositionen, Artikelnummer nicht vorhanden oder nicht Aktiv: 555555"));
  EXPECT_TRUE(logLines().contains(u8("FEHLER: Belegpositionen, Artikelnummer ist nicht vorhanden oder nicht Aktiv: 555555")));
  // The third position is never read.
  EXPECT_FALSE(traceLines().contains(u8("bSetArtikel: 100002")));
}

TEST_F(SalesPositionsTest, UnknownArticleBecomesAnErrorTextPositionWithParkOnError) {
  cfg.ParkOnError = true;
  loadOrderFile(QStringLiteral("three_positions.xml"));
  auto document = newDocument();
  EXPECT_FALSE(run(*document));
  EXPECT_EQ(rows(*document),
            (QStringList{u8("1|1|100001|0|2|8.4|Spülmaschinenfester Becher aus Steingut."),
                         u8("2|3||0|0|0|Fehlerhafte oder fehlende Artikelnummer: 555555\r\nBecher "
                            "Sonderanfertigung\r\nMenge:1\r\nPreis:9.95"),
                         u8("3|1|100002|0|3|6.5|")}));
  EXPECT_EQ(errorText, u8("Belegpositionen, Artikelnummer nicht vorhanden oder nicht Aktiv: 555555"));
}

// A position without article number and without texts cannot be imported, whatever other keys it
// carries; with ParkOnError it still leaves a text position behind, so the document can be parked.
TEST_F(SalesPositionsTest, PositionWithoutArticleNumberOrTextIsMissingData) {
  const QString missing = u8("Belegpositionen, Artikelnummer oder Menge oder Text nicht angegeben");
  for (const bool park : {false, true}) {
    SCOPED_TRACE(park ? "ParkOnError" : "no ParkOnError");
    cfg.ParkOnError = park;
    loadPositions({{{u8("LineNo"), u8("7")}, {u8("EANNumber"), u8("4012345000016")}, {u8("Quantity"), u8("2")}}});
    auto document = newDocument();
    EXPECT_FALSE(run(*document));
    EXPECT_EQ(errorText, missing);
    EXPECT_EQ(rows(*document),
              park ? QStringList{u8("7|3||0|0|0|Fehlerhafte oder fehlende Artikelnummer: \r\nMenge:2\r\nPreis:")}
                   : QStringList());
    EXPECT_TRUE(logLines().contains(QStringLiteral("FEHLER: ") + missing));
  }
}

TEST_F(SalesPositionsTest, GroupAndTextPositions) {
  loadOrderFile(QStringLiteral("text_positions.xml"));
  auto document = newDocument();
  EXPECT_TRUE(run(*document)) << errorText.toStdString();
  ASSERT_EQ(document->positions().count(), 5);
  auto kindAndText = [&](int index) {
    const ol::PositionFields& f = document->positions().item(index)->fields();
    return QStringLiteral("%1|%2|%3|%4").arg(f.kind).arg(f.positionNumber, f.texts.at(0), f.longText);
  };
  EXPECT_EQ(kindAndText(1), u8("0|1|Küche|"));
  EXPECT_EQ(kindAndText(3), u8("2|1|Summe Küche|"));
  EXPECT_EQ(kindAndText(4), u8("3|2||Geschenkverpackung\r\nmit Karte\r\nBitte nicht knicken"));
  EXPECT_EQ(kindAndText(5), u8("2|1|Summe|"));
  EXPECT_EQ(document->positions().item(2)->article().articleNumber, QStringLiteral("100001"));
}

// The source document of a follow-up order: group title 5, TASSE-1 (not stock-managed, stored in
// lower case) as position 10 and 100001 (stock-managed) as position 11, at prices of their own.
class TakenOverPositionsTest : public SalesPositionsTest {
 protected:
  std::unique_ptr<ol::Document> followUpDocument() {
    auto source = newDocument(QStringLiteral("VVA"));
    auto add = [&](const QString& number, std::int16_t kind, const QString& article, const char* price) {
      auto position = newPosition(*source);
      if (kind == ol::kArticlePosition) {
        EXPECT_TRUE(position->bSetArtikel(article, 0));
      }
      position->fields().kind = kind;
      position->fields().texts.at(0) = kind == ol::kGroupTitlePosition ? u8("Geschirr") : position->fields().texts.at(0);
      position->fields().positionNumber = number;
      position->fields().quantity = Currency::fromInt(2);
      if (price) position->fields().price = Currency::fromDouble(QString::fromLatin1(price).toDouble());
      EXPECT_TRUE(source->positions().append(position));
    };
    add(QStringLiteral("5"), ol::kGroupTitlePosition, QString(), nullptr);
    add(QStringLiteral("10"), ol::kArticlePosition, QStringLiteral("TASSE-1"), "3.99");
    add(QStringLiteral("11"), ol::kArticlePosition, QStringLiteral("100001"), "7.77");
    EXPECT_TRUE(source->save()) << source->errors().entries().join(u';').toStdString();
    erp.execute(QStringLiteral("UPDATE KHKVKBelegePositionen SET Artikelnummer = 'tasse-1' WHERE Artikelnummer = 'TASSE-1'"));

    auto document = newDocument();
    EXPECT_TRUE(document->linkToProcess(source->documentId(), QStringLiteral("VPW"), document->head().date, 2026, 0, true));
    EXPECT_EQ(document->positions().count(), 3);
    return document;
  }
};

TEST_F(TakenOverPositionsTest, OrderPositionsUpdateTheMatchingTakenOverPositions) {
  auto document = followUpDocument();
  ol::resetTestHooks();
  loadOrderFile(QStringLiteral("taken_over.xml"));
  EXPECT_TRUE(run(*document)) << errorText.toStdString();
  EXPECT_EQ(rows(*document),
            (QStringList{u8("5|0||0|2|0|"),
                         // matched by article (letter case ignored) and LineNo: the order's quantity and price
                         u8("10|1|tasse-1|0|4|4.2|"),
                         // matched by article alone: the order's quantity, the taken-over price
                         u8("11|1|100001|0|3|7.77|Spülmaschinenfester Becher aus Steingut."),
                         // another LineNo: a new position, marked as not from the source
                         u8("20|1|TASSE-1|0|1|4.2|\r\n! ACHTUNG: Position nicht aus Referenzbeleg !")}));
  // The web-shop type reserves stock: the reservations of stock-managed lines are released.
  EXPECT_EQ(ol::callJournal().filter(QStringLiteral("ResetStockAllocation")),
            QStringList{QStringLiteral("ResetStockAllocation(11)")});
}

TEST_F(SalesPositionsTest, ErrorOfTheErpEndsTheCallWithTheUnexpectedError) {
  ol::injectFault(ol::FaultPoint::SetPositionArticle, ol::Fault::raising(-2147217900, u8("Verbindung getrennt")));
  loadOrderFile(QStringLiteral("three_positions.xml"));
  cfg.ParkOnError = true;
  auto document = newDocument();
  EXPECT_FALSE(run(*document));
  EXPECT_EQ(document->positions().count(), 0);
  EXPECT_EQ(errorText, u8("Unbekannter Fehler: Artikelposition an Beleg anfügen ('100001') , -2147217900-Verbindung getrennt"));
  EXPECT_TRUE(logLines().contains(u8("FEHLER: Artikelposition an Beleg anfügen ('100001') , -2147217900-Verbindung getrennt")));
}

// A serial number or batch that cannot be assigned fails the order but not the other positions.
TEST_F(SalesPositionsTest, StockAssignmentFailureLetsTheOtherPositionsThrough) {
  QStringList serialCalls;
  orderImportHooks().AssignSerialNumbers = [&](ol::DocumentPosition& position, bool stockFlag, QString& error) {
    serialCalls << position.fields().positionNumber + (stockFlag ? u8(":stock") : u8(":none"));
    if (position.fields().positionNumber != QStringLiteral("1")) return true;
    error = u8("Seriennummer nicht auf Lager");
    return false;
  };
  bool batchForFirst = false;
  orderImportHooks().AssignBatch = [&](ol::DocumentPosition& position, bool, QString&) {
    batchForFirst = batchForFirst || position.fields().positionNumber == QStringLiteral("1");
    return true;
  };
  loadPositions({{{u8("LineNo"), u8("1")}, {u8("ArticleNo"), u8("100001")}},
                 {{u8("LineNo"), u8("2")}, {u8("ArticleNo"), u8("100002")}}});
  auto document = newDocument();
  EXPECT_FALSE(run(*document, true));
  EXPECT_EQ(document->positions().count(), 2);
  EXPECT_EQ(errorText, u8("Seriennummer nicht auf Lager"));
  EXPECT_EQ(serialCalls, (QStringList{u8("1:stock"), u8("2:stock")}));
  EXPECT_FALSE(batchForFirst);
}

TEST_F(SalesPositionsTest, AccessoriesOnlyWhenAskedForAndAllowed) {
  struct Case {
    const char* withAccessory;
    std::int16_t accessoryBlock;
    const char* expected;  // "" no call, else the suppress flag
  } cases[] = {{"-1", 0, "0"}, {"1", 0, "0"}, {"2", 0, ""}, {"", 0, ""}, {"1", 1, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("WithAccessory ") + c.withAccessory + " block " + std::to_string(c.accessoryBlock));
    QString calls;
    // The stand-in's articles have no matrix: a step before the accessories marks the position.
    orderImportHooks().AssignSerialNumbers = [&](ol::DocumentPosition& position, bool, QString&) {
      position.fields().accessoryBlock = c.accessoryBlock;
      return true;
    };
    orderImportHooks().AddAutomaticAccessories = [&](ol::Document& document, ol::DocumentPosition& position, bool suppress) {
      EXPECT_EQ(document.positions().item(document.positions().count()).get(), &position);
      calls += suppress ? u'1' : u'0';
    };
    loadPositions({{{u8("ArticleNo"), u8("100010")}, {u8("ArticleVariantID"), u8("2")}, {u8("WithAccessory"), u8(c.withAccessory)}}});
    auto document = newDocument();
    const qsizetype logged = logLines().size();
    EXPECT_TRUE(run(*document));
    EXPECT_EQ(calls, u8(c.expected));
    EXPECT_EQ(logLines().mid(logged).contains(
                  u8("WARNUNG: Zubehör-Artikel anfügen nicht möglich, da Variantenartikel mit Option Matrix zusammenhalten "
                     "kein Zubehör erlaubt, Artikel:100010(Pos:1)")),
              c.accessoryBlock > 0);
  }
}

TEST_F(SalesPositionsTest, VariantRunsAreMarkedWhileTheMandantOptionIsOff) {
  const QList<Elements> order = {{{u8("ArticleNo"), u8("100010")}, {u8("ArticleVariantID"), u8("1")}},
                                 {{u8("ArticleNo"), u8("100010")}, {u8("ArticleVariantID"), u8("2")}},
                                 {{u8("ArticleNo"), u8("100001")}},
                                 {{u8("ArticleNo"), u8("100010")}, {u8("ArticleVariantID"), u8("3")}}};
  for (const char* option : {"0", "-1"}) {
    SCOPED_TRACE(std::string("option 411: ") + option);
    erp.setProperty(411, u8(option));
    loadPositions(order);
    auto document = newDocument();
    EXPECT_TRUE(run(*document));
    QStringList marks;
    for (int i = 1; i <= document->positions().count(); ++i) {
      marks << QString::number(document->positions().item(i)->fields().variantRunMark);
    }
    EXPECT_EQ(marks.join(u','), QString::fromLatin1(option) == QStringLiteral("0") ? u8("2,1,0,2") : u8("0,0,0,0"));
  }
}

// Where a later piece must do work for the order, its stand-in fails the order visibly; where that
// piece would do nothing, the order goes through.
TEST_F(SalesPositionsTest, MissingPiecesFailOnlyWhereTheyWouldWork) {
  struct Case {
    const char* name;
    Elements position;
    bool stockFlag;
    const char* errorText;  // nullptr: the order goes through
  } cases[] = {
      {"plain", {{u8("ArticleNo"), u8("100001")}}, true, nullptr},
      {"stock place",
       {{u8("ArticleNo"), u8("100001")}, {u8("StockLocation"), u8("HL-01-01")}},
       false,
       "Unbekannter Fehler: Artikelposition an Beleg anfügen ('100001') , 429-Lagerplatz setzen nicht verfügbar: HL-01-01"},
      {"serial numbers without stock flag", {{u8("ArticleNo"), u8("100050")}}, false, nullptr},
      {"serial numbers", {{u8("ArticleNo"), u8("100050")}}, true,
       "Seriennummern zuordnen nicht verfügbar: 1/100050"},
      {"batch article without BatchNo", {{u8("ArticleNo"), u8("100060")}}, true, nullptr},
      {"batch", {{u8("ArticleNo"), u8("100060")}, {u8("BatchNo"), u8("CH-7")}}, true,
       "Chargen zuordnen nicht verfügbar: 1/100060"},
      {"accessories", {{u8("ArticleNo"), u8("100001")}, {u8("WithAccessory"), u8("1")}}, false,
       "Unbekannter Fehler: Artikelposition an Beleg anfügen ('100001') , 429-Zubehör-Artikel anfügen nicht verfügbar: "
       "100001"},
      {"accessories of a text position", {{u8("ArticleText1"), u8("Gruß")}, {u8("WithAccessory"), u8("1")}}, false,
       nullptr},
      {"configurator for an existing article", {{u8("ArticleNo"), u8("100001")}, {u8("PKExecute"), u8("1")}}, false,
       nullptr},
      {"article update", {{u8("ArticleNo"), u8("100001")}, {u8("UpdateProductData"), u8("1")}}, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadPositions({c.position});
    auto document = newDocument();
    const qsizetype logged = logLines().size();
    const bool ok = run(*document, c.stockFlag);
    if (!c.errorText) {
      EXPECT_TRUE(ok) << errorText.toStdString();
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(errorText, u8(c.errorText));
    EXPECT_FALSE(logLines().mid(logged).filter(u8("nicht verfügbar")).filter(QRegularExpression(QStringLiteral("^FEHLER: "))).isEmpty());
  }
}

}  // namespace
}  // namespace zamo::test
