/*
 * Runs AddVKBelegPositions against orders loaded into the import's state and checks the positions
 * the document then holds, the returned flag, the error text and the log. The positions come from
 * the loaded order and not from an argument, so a test loads its order before it calls run(). Most
 * tests start from a new document; the derived fixture saves a source document and links a second
 * one to it, so the order meets positions that are already there. The ERP tables, cfg and injected
 * faults are set first, as they steer the call.
 */
#include <gtest/gtest.h>

#include "orderimport/sales_positions.h"
#include "platform/officeline/ol_errors.h"
#include "positions_test.h"

namespace zamo::test {
namespace {

class SalesPositionsTest : public PositionsTest {
 protected:
  // Puts a known word into errorText first, so a test can tell a text the call left alone from one
  // it emptied or set. The result covers the whole order: the tests expect false even where other
  // positions were added to the document.
  bool run(ol::Document& document, bool stockFlag = false) {
    errorText = QStringLiteral("unchanged");
    return AddVKBelegPositions(document, errorText, stockFlag);
  }

  // Filled by reference in run(), so it holds the message of the latest call only.
  QString errorText;
};

TEST_F(SalesPositionsTest, OrderWithoutPositionsLeavesTheDocumentEmpty) {
  loadPositions({});
  auto document = newDocument();
  // Taken once the document exists, so lines logged while loading the order or creating the
  // document do not count.
  const qsizetype logged = logLines().size();
  EXPECT_TRUE(run(*document));
  EXPECT_EQ(document->positions().count(), 0);
  // An empty order is a success with a warning: the error text still holds the word run() put
  // there.
  EXPECT_EQ(errorText, QStringLiteral("unchanged"));
  EXPECT_EQ(logLines().mid(logged), QStringList{u8("WARNUNG: Beleg hat keine Positionen oder Belegpositionen initialisieren fehlgeschlagen")});
}

TEST_F(SalesPositionsTest, UnknownArticleStopsTheOrderWithoutParkOnError) {
  loadOrderFile(QStringLiteral("three_positions.xml"));
  auto document = newDocument();
  EXPECT_FALSE(run(*document));
  // A row starts with position number, kind and article number; the last three fields are
  // quantity, price and long text. The position before the unknown article stays in the document
  // although the call fails.
  EXPECT_EQ(rows(*document), QStringList{u8("1|1|100001|0|2|8.4|Spülmaschinenfester Becher aus Steingut.")});
  // The log line checked next has an extra "ist" in its wording, so the two messages cannot share
  // one constant.
  EXPECT_EQ(errorText, u8("Belegpositionen, Artikelnummer nicht vorhanden oder nicht Aktiv: 555555"));
  EXPECT_TRUE(logLines().contains(u8("FEHLER: Belegpositionen, Artikelnummer ist nicht vorhanden oder nicht Aktiv: 555555")));
  // The third position is never read.
  EXPECT_FALSE(traceLines().contains(u8("bSetArtikel: 100002")));
}

TEST_F(SalesPositionsTest, UnknownArticleBecomesAnErrorTextPositionWithParkOnError) {
  cfg.ParkOnError = true;
  loadOrderFile(QStringLiteral("three_positions.xml"));
  auto document = newDocument();
  // Parking does not turn the failure into a success; the caller still gets false together with a
  // document that has all three positions.
  EXPECT_FALSE(run(*document));
  // The failed position becomes kind 3, a text position, without article and with quantity and
  // price 0. What was ordered, 1 at 9.95, survives only in its text, and the third position is
  // still read after it.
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
  // Both passes expect the same message: ParkOnError decides what is left in the document, not how
  // the failure is reported.
  const QString missing = u8("Belegpositionen, Artikelnummer oder Menge oder Text nicht angegeben");
  for (const bool park : {false, true}) {
    SCOPED_TRACE(park ? "ParkOnError" : "no ParkOnError");
    cfg.ParkOnError = park;
    // The EAN does not stand in for the article number. LineNo 7 shows up as the position number
    // of the parked text, and as the order has no price, that text ends in an empty "Preis:".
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

// Positions without an article: kind 0 is a group title, 2 a total and 3 a free text, whose parts
// are joined by line breaks into the long text.
TEST_F(SalesPositionsTest, GroupAndTextPositions) {
  loadOrderFile(QStringLiteral("text_positions.xml"));
  auto document = newDocument();
  EXPECT_TRUE(run(*document)) << errorText.toStdString();
  // Stops the test on a wrong count, because the checks below reach for items up to 5; items are
  // counted from 1.
  ASSERT_EQ(document->positions().count(), 5);
  auto kindAndText = [&](int index) {
    const ol::PositionFields& f = document->positions().item(index)->fields();
    // The kind is filled in first and the three texts together in one pass, so a percent sign
    // inside a text is not taken for a placeholder.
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
  // Builds, saves and then links, in that order: linkToProcess() needs the id of a stored
  // document, and the change of letter case works on stored rows. The link brings over three
  // positions before any order is read.
  std::unique_ptr<ol::Document> followUpDocument() {
    auto source = newDocument(QStringLiteral("VVA"));
    auto add = [&](const QString& number, std::int16_t kind, const QString& article, const char* price) {
      auto position = newPosition(*source);
      if (kind == ol::kArticlePosition) {
        // The article is set before the fields below, so that the number, quantity and price given
        // here overwrite anything it filled in.
        EXPECT_TRUE(position->bSetArtikel(article, 0));
      }
      position->fields().kind = kind;
      position->fields().texts.at(0) = kind == ol::kGroupTitlePosition ? u8("Geschirr") : position->fields().texts.at(0);
      position->fields().positionNumber = number;
      position->fields().quantity = Currency::fromInt(2);
      // Without a price the field keeps its value, as for the group title, which the test later
      // sees with price 0.
      if (price) position->fields().price = Currency::fromDouble(QString::fromLatin1(price).toDouble());
      EXPECT_TRUE(source->positions().append(position));
    };
    add(QStringLiteral("5"), ol::kGroupTitlePosition, QString(), nullptr);
    add(QStringLiteral("10"), ol::kArticlePosition, QStringLiteral("TASSE-1"), "3.99");
    add(QStringLiteral("11"), ol::kArticlePosition, QStringLiteral("100001"), "7.77");
    EXPECT_TRUE(source->save()) << source->errors().entries().join(u';').toStdString();
    // The order names TASSE-1 while the stored row now says tasse-1, so the match only works if
    // letter case is ignored.
    erp.execute(QStringLiteral("UPDATE KHKVKBelegePositionen SET Artikelnummer = 'tasse-1' WHERE Artikelnummer = 'TASSE-1'"));

    auto document = newDocument();
    EXPECT_TRUE(document->linkToProcess(source->documentId(), QStringLiteral("VPW"), document->head().date, 2026, 0, true));
    EXPECT_EQ(document->positions().count(), 3);
    return document;
  }
};

TEST_F(TakenOverPositionsTest, OrderPositionsUpdateTheMatchingTakenOverPositions) {
  auto document = followUpDocument();
  // Comes after the source and the linked document are set up, so that the stock calls checked at
  // the end are those of the run.
  ol::resetTestHooks();
  loadOrderFile(QStringLiteral("taken_over.xml"));
  EXPECT_TRUE(run(*document)) << errorText.toStdString();
  // All three source positions had quantity 2. The title keeps it, while positions 10 and 11 take
  // 4 and 3 from the order. A matched row keeps the spelling tasse-1 of the source; the added
  // position 20 has the spelling of the order.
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
  // Makes setting an article raise an ERP error, which is a different failure from an article that
  // does not exist.
  ol::injectFault(ol::FaultPoint::SetPositionArticle, ol::Fault::raising(-2147217900, u8("Verbindung getrennt")));
  loadOrderFile(QStringLiteral("three_positions.xml"));
  // Switched on to show that parking does not apply here: no text position is left, and the call
  // ends at the first article.
  cfg.ParkOnError = true;
  auto document = newDocument();
  EXPECT_FALSE(run(*document));
  EXPECT_EQ(document->positions().count(), 0);
  // The error text gets the prefix "Unbekannter Fehler: ", while the log line has the same message
  // after "FEHLER: ".
  EXPECT_EQ(errorText, u8("Unbekannter Fehler: Artikelposition an Beleg anfügen ('100001') , -2147217900-Verbindung getrennt"));
  EXPECT_TRUE(logLines().contains(u8("FEHLER: Artikelposition an Beleg anfügen ('100001') , -2147217900-Verbindung getrennt")));
}

// A serial number or batch that cannot be assigned fails the order but not the other positions.
TEST_F(SalesPositionsTest, StockAssignmentFailureLetsTheOtherPositionsThrough) {
  // The grinder keeps serial numbers and batches: with its serial numbers refused, its batch (in
  // no stock either) is not tried, so the serial number text is the one reported.
  erp.execute(QStringLiteral("UPDATE KHKArtikel SET Nachweispflicht = 3 WHERE Artikelnummer = '100050'"));
  // The first position names a batch but no serial number, and no Quantity either. The message
  // expected below therefore shows quantity 1 against an empty serial number list.
  loadPositions({{{u8("LineNo"), u8("1")}, {u8("ArticleNo"), u8("100050")}, {u8("BatchNo"), u8("CH-1")}},
                 {{u8("LineNo"), u8("2")}, {u8("ArticleNo"), u8("100002")}}});
  auto document = newDocument();
  EXPECT_FALSE(run(*document, true));
  // Both positions are in the document although the call failed: the refused serial number does
  // not remove its own position or stop the next one.
  EXPECT_EQ(document->positions().count(), 2);
  EXPECT_EQ(errorText, u8("Belegpositionen mit Seriennummer(n), Anzahl Seriennummern ungleich Positionsmenge: "
                          "1/100050, Menge:1, SN:"));
  EXPECT_TRUE(document->positions().item(1)->stockLocations().item(1).batches.isEmpty());
}

TEST_F(SalesPositionsTest, AccessoriesOnlyWhenAskedFor) {
  // Links the accessory to variant 2 of article 100010, which is the variant the orders below ask
  // for.
  erp.execute(QStringLiteral("INSERT INTO KHKArtikelZubehoer (Mandant, ZubehoerID, Ursprungsnummer, "
                             "UrsprungsAuspraegungID, Zubehoernummer, Automatisch) VALUES (1, 1, '100010', 2, 'TASSE-1', -1)"));
  // Only "-1" and "1" count as yes here; "2" and an empty value add nothing, and none of the four
  // is an error.
  const struct {
    const char* withAccessory;
    bool added;
  } cases[] = {{"-1", true}, {"1", true}, {"2", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("WithAccessory ") + c.withAccessory);
    loadPositions({{{u8("ArticleNo"), u8("100010")}, {u8("ArticleVariantID"), u8("2")}, {u8("WithAccessory"), u8(c.withAccessory)}}});
    auto document = newDocument();
    EXPECT_TRUE(run(*document));
    // Skips the ordered article itself. The accessory follows as position 2 with quantity 1,
    // though the order gives neither number nor quantity for it.
    EXPECT_EQ(rows(*document).mid(1), c.added ? QStringList{u8("2|1|TASSE-1|0|1|4.5|")} : QStringList{});
  }
}

TEST_F(SalesPositionsTest, VariantRunsAreMarkedWhileTheMandantOptionIsOff) {
  // Two variants of one article in a row, a different article, then the first article again, so
  // that a run is both continued and broken.
  const QList<Elements> order = {{{u8("ArticleNo"), u8("100010")}, {u8("ArticleVariantID"), u8("1")}},
                                 {{u8("ArticleNo"), u8("100010")}, {u8("ArticleVariantID"), u8("2")}},
                                 {{u8("ArticleNo"), u8("100001")}},
                                 {{u8("ArticleNo"), u8("100010")}, {u8("ArticleVariantID"), u8("3")}}};
  for (const char* option : {"0", "-1"}) {
    SCOPED_TRACE(std::string("option 411: ") + option);
    // Set before the document is created and the positions are added, as the option is read from
    // the ERP's properties.
    erp.setProperty(411, u8(option));
    loadPositions(order);
    auto document = newDocument();
    EXPECT_TRUE(run(*document));
    QStringList marks;
    for (int i = 1; i <= document->positions().count(); ++i) {
      marks << QString::number(document->positions().item(i)->fields().variantRunMark);
    }
    // The first variant of a run is marked 2 and the next one 1. Article 100001 gets 0 and ends
    // the run, so the last variant starts a new one with 2. With the option at -1 no position is
    // marked.
    EXPECT_EQ(marks.join(u','), QString::fromLatin1(option) == QStringLiteral("0") ? u8("2,1,0,2") : u8("0,0,0,0"));
  }
}

// Without a configurator module installed, positions that do not ask for a configuration run go
// through.
TEST_F(SalesPositionsTest, PositionsThatNeedNoConfiguratorGoThroughWithoutItsModule) {
  // Each position names an article that exists. Neither PKExecute nor UpdateProductData may then
  // make the missing module an error, even with the stock flag on.
  const struct {
    const char* name;
    Elements position;
  } cases[] = {
      {"plain", {{u8("ArticleNo"), u8("100001")}}},
      {"configurator for an existing article", {{u8("ArticleNo"), u8("100001")}, {u8("PKExecute"), u8("1")}}},
      {"article update", {{u8("ArticleNo"), u8("100001")}, {u8("UpdateProductData"), u8("1")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    loadPositions({c.position});
    auto document = newDocument();
    EXPECT_TRUE(run(*document, true)) << errorText.toStdString();
  }
}

}  // namespace
}  // namespace zamo::test
