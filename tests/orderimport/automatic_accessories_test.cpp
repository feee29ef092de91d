#include "orderimport/automatic_accessories.h"

#include <gtest/gtest.h>

#include "orderimport/sales_positions.h"
#include "platform/db/recordset.h"
#include "platform/officeline/ol_errors.h"
#include "positions_test.h"

namespace zamo::test {
namespace {

// The teapot KANNE-1 of tests/fixtures/orderimport/accessories.sql with its accessories: SIEB-1
// (fixed quantity 1, manual price 3), FILTER-1 (2 per teapot, price list 7: 1 from 1 piece, 0.80
// from 5, 0.70 from 10) and through the group TEEZUB the cup TASSE-1 (one per two teapots, its own
// price 4.50) and 100040, which is no sales article.
class AccessoriesTest : public PositionsTest {
 protected:
  AccessoriesTest() { erp.loadSqlFile(fixturePath(QStringLiteral("orderimport/accessories.sql"))); }

  // A main position of the article appended to the document, as the sales positions leave it.
  std::shared_ptr<ol::DocumentPosition> mainPosition(ol::Document& document, const QString& article,
                                                     const char* quantity) {
    auto position = newPosition(document);
    position->fields().positionNumber = document.positions().nextPositionNumber(ol::kArticlePosition);
    EXPECT_TRUE(position->bSetArtikel(article, 0));
    position->fields().quantity = Currency::fromDouble(QString::fromLatin1(quantity).toDouble());
    EXPECT_TRUE(document.positions().append(position));
    position->recalculate();
    return position;
  }

  // One entry of KANNE-1 only: SIEB-1 with the quantity rule and factor given, at a manual price.
  void onlyEntry(int rule, const char* factor) {
    erp.execute(QStringLiteral("DELETE FROM KHKArtikelZubehoer WHERE ZubehoerID <> 1"));
    erp.execute(QStringLiteral("UPDATE KHKArtikelZubehoer SET Mengenberechnung = ?, MengenFaktor = ?"),
                {Variant(rule), Variant(QString::fromLatin1(factor).toDouble())});
  }

  // The positions after the first as "article|quantity|price|discount".
  static QStringList accessories(const ol::Document& document) {
    QStringList out;
    for (int i = 2; i <= document.positions().count(); ++i) {
      const auto position = document.positions().item(i);
      out << QStringList{position->article().articleNumber, position->fields().quantity.toInvariantText(),
                         position->fields().price.toInvariantText(), position->fields().discount.toInvariantText()}
                 .join(u'|');
    }
    return out;
  }

  static const char* warning() {
    return "WARNUNG: Der Artikel KANNE-1(Pos:1) hat Zubehör-Artikel, die keine Verkaufsartikel sind!";
  }
};

// An order of three teapots, in the Mandant's currency and in US dollars (rate 1.05 in February
// 2026): the accessories follow their teapot in article order, stored with the document. Manual
// and price-list prices are converted; the cup keeps the price the ERP gave it.
TEST_F(AccessoriesTest, OrderGetsDirectAndGroupAccessoriesInTheDocumentCurrency) {
  struct Case {
    const char* currency;
    const char* rate;
    QStringList stored;  // "number|article|quantity|price|price mark"
  } cases[] = {
      {"EUR", "1",
       {u8("1|KANNE-1|3|40|0"), u8("2|FILTER-1|6|0.8|0"), u8("3|SIEB-1|1|3|-1"), u8("4|TASSE-1|1|4.5|0")}},
      {"USD", "1.05",
       {u8("1|KANNE-1|3|40|0"), u8("2|FILTER-1|6|0.84|0"), u8("3|SIEB-1|1|3.15|-1"), u8("4|TASSE-1|1|4.5|0")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currency);
    loadPositions({{{u8("ArticleNo"), u8("KANNE-1")}, {u8("Quantity"), u8("3")}, {u8("WithAccessory"), u8("1")}}});
    auto document = newDocument();
    document->setCurrency(u8(c.currency));
    const qsizetype logged = logLines().size();
    QString errorText;
    bool stockFlag = false;
    ASSERT_TRUE(AddVKBelegPositions(*document, errorText, stockFlag)) << errorText.toStdString();
    EXPECT_EQ(logLines().mid(logged), QStringList{u8(warning())});
    EXPECT_DOUBLE_EQ(document->head().exchangeRate, QString::fromLatin1(c.rate).toDouble());

    // Tied to their teapot and to the entry they came from.
    const auto main = document->positions().item(1);
    QStringList ties;
    for (int i = 2; i <= document->positions().count(); ++i) {
      const auto position = document->positions().item(i);
      EXPECT_EQ(position->fields().linkValue, main->fields().linkValue);
      ties << QString::number(position->fields().accessoryEntryId);
    }
    EXPECT_EQ(ties, (QStringList{u8("2"), u8("1"), u8("3")}));

    ASSERT_TRUE(document->save()) << document->errors().item(1).toStdString();
    db::Recordset rows = erp.company().openRecordset(
        QStringLiteral("SELECT Positionsnummer, Artikelnummer, Menge, Einzelpreis, PreisVorgabe FROM "
                       "KHKVKBelegePositionen WHERE BelID = ? ORDER BY Position"),
        {Variant(document->documentId())});
    QStringList stored;
    for (; !rows.isEOF(); rows.moveNext()) {
      stored << QStringList{rows.value(0).toText(), rows.value(1).toText(), rows.value(2).toCurrency().toInvariantText(),
                            rows.value(3).toCurrency().toInvariantText(), rows.value(4).toText()}
                    .join(u'|');
    }
    EXPECT_EQ(stored, c.stored);
  }
}

TEST_F(AccessoriesTest, QuantityRulesDecideWhetherAndHowMany) {
  struct Case {
    int rule;
    const char* factor;
    const char* mainQuantity;
    const char* quantity;  // nullptr: no accessory
  } cases[] = {
      {1, "2", "0", "2"},       // a fixed quantity, also for a main quantity of 0
      {2, "2", "0", nullptr},   // every other rule needs a main quantity
      {2, "2", "3", "6"},
      {2, "0.5", "3", "1.5"},
      {3, "0.5", "3", "2"},     // per piece, rounded up to whole pieces
      {4, "2", "5", "2"},       // one per two pieces
      {4, "2", "1", nullptr},   // the calculator gives 0
      {5, "50", "3", "2"},      // one per 50 of the value 3 x 40
      {5, "200", "3", nullptr},
      {0, "2", "3", "0"},
      {0, "2", "0", nullptr},
      {6, "2", "3", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rule) + " x " + c.factor + " for " + c.mainQuantity);
    onlyEntry(c.rule, c.factor);
    auto document = newDocument();
    auto main = mainPosition(*document, u8("KANNE-1"), c.mainQuantity);
    AddAutomaticAccessories(*document, *main, false);
    EXPECT_EQ(accessories(*document), c.quantity ? QStringList{u8("SIEB-1|") + u8(c.quantity) + u8("|3|0")}
                                                 : QStringList{});
  }
}

// Price rule 3 takes the tier of the accessory's quantity, the list's decimals (255: the
// currency's) and the customer discount, folded into the price where the ERP does not show it
// separately.
TEST_F(AccessoriesTest, PriceListRuleTakesTierDecimalsAndCustomerDiscount) {
  struct Case {
    const char* quantity;
    int decimals;
    const char* separate;  // Mandant property 130; nullptr: not set
    const char* expected;  // "price|discount|price decimals"
  } cases[] = {
      {"5", 255, nullptr, "0.8|10|2"},   {"4.9", 255, nullptr, "1|10|2"}, {"12", 255, nullptr, "0.7|10|2"},
      {"0.5", 255, nullptr, "0|0|0"},    {"5", 3, "-1", "0.8|10|3"},      {"5", 3, "0", "0.72|0|3"},
      {"10", 1, "0", "0.6|0|1"},
  };
  erp.execute(QStringLiteral("UPDATE KHKKontokorrent SET Rabattsatz = 10 WHERE Kto = '10000'"));
  erp.execute(QStringLiteral("UPDATE KHKArtikelZubehoer SET Automatisch = 0 WHERE ZubehoerID <> 2"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.quantity) + " decimals " + std::to_string(c.decimals));
    erp.execute(QStringLiteral("UPDATE KHKArtikelZubehoer SET Mengenberechnung = 1, MengenFaktor = ? WHERE ZubehoerID = 2"),
                {Variant(QString::fromLatin1(c.quantity).toDouble())});
    erp.execute(QStringLiteral("UPDATE KHKPreislisten SET DezimalstellenPreis = ? WHERE ID = 7"), {Variant(c.decimals)});
    erp.execute(QStringLiteral("DELETE FROM KHKMandanten WHERE Eigenschaft = 130"));
    if (c.separate) erp.setProperty(130, u8(c.separate));
    auto document = newDocument();
    auto main = mainPosition(*document, u8("KANNE-1"), "1");
    AddAutomaticAccessories(*document, *main, false);
    ASSERT_EQ(document->positions().count(), 2);
    const ol::PositionFields& f = document->positions().item(2)->fields();
    EXPECT_EQ(QStringList({f.price.toInvariantText(), f.discount.toInvariantText(), QString::number(f.priceDecimals)})
                  .join(u'|'),
              u8(c.expected));
  }
}

TEST_F(AccessoriesTest, LookupModeChoosesOwnEntriesOrGroups) {
  struct Case {
    int mode;
    QStringList articles;
  } cases[] = {{0, {u8("FILTER-1"), u8("SIEB-1"), u8("TASSE-1")}},
               {1, {u8("FILTER-1"), u8("SIEB-1")}},
               {2, {u8("TASSE-1")}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    erp.execute(QStringLiteral("UPDATE KHKArtikel SET Zubehoerermittlung = ? WHERE Artikelnummer = 'KANNE-1'"),
                {Variant(c.mode)});
    auto document = newDocument();
    auto main = mainPosition(*document, u8("KANNE-1"), "3");
    const qsizetype logged = logLines().size();
    AddAutomaticAccessories(*document, *main, false);
    QStringList articles;
    for (const QString& row : accessories(*document)) articles << row.section(u'|', 0, 0);
    EXPECT_EQ(articles, c.articles);
    // Only the group holds an article that is not sold.
    EXPECT_EQ(logLines().mid(logged).contains(u8(warning())), c.mode != 1);
  }
}

// Sorted by article number, then entry number, then the sort keys of the accessory's variant.
TEST_F(AccessoriesTest, AccessoriesFollowArticleEntryAndVariantOrder) {
  erp.execute(QStringLiteral("DELETE FROM KHKArtikelZubehoer"));
  erp.execute(QStringLiteral(
      "INSERT INTO KHKArtikelZubehoer (Mandant, ZubehoerID, Ursprungsnummer, Zubehoernummer, ZubehoerAuspraegungID, "
      "Automatisch, Mengenberechnung, MengenFaktor) VALUES (1, 11, 'KANNE-1', '100010', 3, -1, 1, 1), "
      "(1, 12, 'KANNE-1', '100010', 1, -1, 1, 1), (1, 13, 'KANNE-1', '100001', 0, -1, 1, 1), "
      "(1, 14, 'KANNE-1', '100010', 2, -1, 1, 1)"));
  erp.execute(QStringLiteral("DELETE FROM KHKVariantenAuspraegungen"));
  erp.execute(QStringLiteral("INSERT INTO KHKVariantenAuspraegungen (Mandant, AuspraegungID, Bezeichnung, Sortierung1, "
                             "Sortierung2) VALUES (1, 1, 'S', 1, 3), (1, 2, 'M', 1, 2), (1, 3, 'L', 0, 9)"));
  auto document = newDocument();
  auto main = mainPosition(*document, u8("KANNE-1"), "1");
  AddAutomaticAccessories(*document, *main, false);
  QStringList order;
  for (int i = 2; i <= document->positions().count(); ++i) {
    const auto position = document->positions().item(i);
    order << position->article().articleNumber + u'/' + QString::number(position->article().variantId);
  }
  EXPECT_EQ(order, (QStringList{u8("100001/0"), u8("100010/3"), u8("100010/2"), u8("100010/1")}));
}

// Non-sales accessories are warned about whether or not anything is added; suppressed, nothing is.
TEST_F(AccessoriesTest, SuppressedOrNonSalesAccessoriesAddNothing) {
  struct Case {
    const char* name;
    bool onlyNonSales;
    bool suppress;
    int added;
  } cases[] = {{"suppressed", false, true, 0},
               {"one of each", false, false, 3},
               {"only a non-sales accessory", true, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.onlyNonSales) {
      erp.execute(QStringLiteral("UPDATE KHKArtikelZubehoer SET Automatisch = 0 WHERE ZubehoerID IN (1, 2, 4)"));
    }
    auto document = newDocument();
    auto main = mainPosition(*document, u8("KANNE-1"), "3");
    const qsizetype logged = logLines().size();
    AddAutomaticAccessories(*document, *main, c.suppress);
    EXPECT_EQ(document->positions().count(), 1 + c.added);
    EXPECT_EQ(logLines().mid(logged), QStringList{u8(warning())});
  }
}

// The accessory whose article the ERP refuses (an inactive one) is left out without a line.
TEST_F(AccessoriesTest, RefusedArticleIsSkippedSilently) {
  erp.execute(QStringLiteral("UPDATE KHKArtikel SET Aktiv = 0 WHERE Artikelnummer = 'SIEB-1'"));
  auto document = newDocument();
  auto main = mainPosition(*document, u8("KANNE-1"), "3");
  const qsizetype logged = logLines().size();
  AddAutomaticAccessories(*document, *main, false);
  EXPECT_EQ(accessories(*document), (QStringList{u8("FILTER-1|6|0.8|0"), u8("TASSE-1|1|4.5|0")}));
  EXPECT_EQ(logLines().mid(logged), QStringList{u8(warning())});
}

// A document currency without any stored rate is a missing rate: an error line, nothing
// converted, no price of 0 and the document's rate as it was. The accessories before stay.
TEST_F(AccessoriesTest, MissingExchangeRateIsAnErrorNotAZeroPrice) {
  erp.execute(QStringLiteral("INSERT INTO KHKWaehrungen (WKz, Bezeichnung, DezimalstellenPreis, DezimalstellenBetrag) "
                             "VALUES ('GBP', 'Pfund Sterling', 2, 2)"));
  erp.execute(QStringLiteral("UPDATE KHKArtikelZubehoer SET Preisgrundlagen = 0 WHERE ZubehoerID = 2"));
  auto document = newDocument();
  document->setCurrency(u8("GBP"));
  const double rateBefore = document->head().exchangeRate;
  auto main = mainPosition(*document, u8("KANNE-1"), "3");
  const qsizetype logged = logLines().size();
  AddAutomaticAccessories(*document, *main, false);
  EXPECT_EQ(accessories(*document), QStringList{u8("FILTER-1|6|1.5|0")});
  EXPECT_EQ(logLines().mid(logged),
            (QStringList{u8(warning()),
                         u8("FEHLER: Zubehör konnte nicht angefügt werden, Artikel:KANNE-1(Pos:1) / ") +
                             QString::number(ol::errors::kExchangeRateMissing) +
                             u8("-Kein Umrechnungskurs für die Währung 'GBP' in der Periode 2026002")}));
  EXPECT_DOUBLE_EQ(document->head().exchangeRate, rateBefore);
}

TEST_F(AccessoriesTest, ConvertPriceCurrencyGoesThroughTheMandantCurrency) {
  auto document = newDocument();
  document->setCurrency(u8("USD"));
  document->head().exchangeRate = 1;  // replaced by the stored rate of the period
  EXPECT_EQ(ConvertPriceCurrency(Currency::fromInt(10), *document, u8("EUR"), Currency::fromInt(1)).toInvariantText(),
            u8("10.5"));
  EXPECT_DOUBLE_EQ(document->head().exchangeRate, 1.05);
  // From Swiss francs (0.94 in January, the newest before February) through euros into dollars.
  EXPECT_EQ(ConvertPriceCurrency(Currency::fromInt(47), *document, u8("CHF"), Currency()).toInvariantText(),
            u8("52.5"));
}

}  // namespace
}  // namespace zamo::test
