/*
 * Checks document positions from the choice of article to the stored rows, against an in-memory
 * view of the document and the SQL tables behind it. A position is attached to a document, given a
 * quantity and an article, which brings price, tax code and texts, and then appended.
 * Recalculating the document turns the positions into line amounts, group sums, discounts and tax
 * lines, and saving writes head, positions and process lines in one transaction. Refusals show up
 * as a false result plus error entries on the document, while misuse and raised faults arrive as
 * exceptions.
 */
#include "platform/officeline/document_position.h"

#include <gtest/gtest.h>

#include "document_fixture.h"
#include "platform/officeline/delivery_note.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/tax_code.h"
#include "support/qt_printers.h"

namespace zamo::ol {
namespace {

// Takes decimal text rather than a double, so that expected values such as 6.22 are exact.
Currency money(const char* text) { return Variant(text).toCurrency(); }

// The demo company, and for the prices:
// - customer 10100, gross prices from the gross list VK-Brutto (2, based on VK1);
// - customer 10101, net prices from VK-Brutto; customer 10102 from list 7, whose base list 8
//   names 7 again; customer 10103 from list 9, whose base list does not exist;
// - the T-shirt 100010 with an article price of 12.00 in VK1 beside the variant prices, and
//   without the price of variant 2;
// - the tea 100002 sold in cartons of 12 tins.
class DocumentPositionTest : public test::DocumentFixture {
 protected:
  DocumentPositionTest() {
    // The price row for variant 0 applies from quantity 0 and serves as the article's own price.
    // Deleting the row of variant 2 forces the fallback to it, while variant 3 keeps its own row.
    // The factor 12 turns cartons into tins, so 3 cartons are a base quantity of 36.
    company.execute(QStringLiteral(
        "INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, Adresse, Preisliste, Preiskennzeichen, Besteuerung, Wkz) "
        "VALUES (1, '10100', 'D', 7, 2, -1, 1, 'EUR'), (1, '10101', 'D', 7, 2, 0, 1, 'EUR'), "
        "(1, '10102', 'D', 7, 7, 0, 1, 'EUR'), (1, '10103', 'D', 7, 9, 0, 1, 'EUR'); "
        "INSERT INTO KHKPreislisten (Mandant, ID, Bezeichnung, Basisliste, DezimalstellenPreis) VALUES "
        "(1, 7, 'Zyklus A', 8, 2), (1, 8, 'Zyklus B', 7, 2), (1, 9, 'Basis fehlt', 99, 2); "
        "INSERT INTO KHKPreislistenArtikel (Mandant, ListeID, Artikelnummer, AuspraegungID, AbMenge, Einzelpreis) "
        "VALUES (1, 1, '100010', 0, 0, 12); "
        "DELETE FROM KHKPreislistenArtikel WHERE Artikelnummer = '100010' AND AuspraegungID = 2; "
        "UPDATE KHKArtikel SET Verkaufsmengeneinheit = 'Krt', UmrechnungsfaktorVK = 12 WHERE Artikelnummer = '100002'"));
  }

  // A new position of the document with that article, appended.
  std::shared_ptr<DocumentPosition> article(Document& doc, const QString& number, std::int32_t variant,
                                            const char* quantity) {
    // EXPECT is used here because a failing ASSERT needs a function without a return value. The
    // next number is derived from the positions already in the document, so it is asked for before
    // the append.
    auto position = std::make_shared<DocumentPosition>();
    EXPECT_TRUE(position->attach(doc));
    EXPECT_TRUE(position->initialize(1));
    position->fields().positionNumber = doc.positions().nextPositionNumber(kArticlePosition);
    // The quantity has to be there before bSetArtikel(), which picks the price: 12 mugs get 7.90
    // from the break at 10, a single one 8.40.
    position->fields().quantity = money(quantity);
    EXPECT_TRUE(position->bSetArtikel(number, variant)) << entries(doc);
    EXPECT_TRUE(doc.positions().append(position)) << entries(doc);
    // The document shares this object. Fields that a test changes afterwards, such as a discount,
    // therefore count at the next recalculation.
    return position;
  }

  // A new position of another kind with its text, appended.
  std::shared_ptr<DocumentPosition> other(Document& doc, std::int16_t kind, const QString& text) {
    // No article is set, since these kinds carry only text: a text position in its long text, a
    // group title or sum in the first short text.
    auto position = std::make_shared<DocumentPosition>();
    EXPECT_TRUE(position->attach(doc));
    position->fields().kind = kind;
    position->fields().positionNumber = doc.positions().nextPositionNumber(kind);
    (kind == kTextPosition ? position->fields().longText : position->fields().texts[0]) = text;
    EXPECT_TRUE(doc.positions().append(position));
    // A title or sum changes the grouping, so the group numbers are settled again once it is in
    // the list. A text position belongs to the article numbering and needs no such step.
    if (kind != kTextPosition) doc.positions().numberGroups();
    return position;
  }

  // The stored positions of a document: kind, number, article, quantity, base quantity, price, line.
  QStringList storedPositions(int documentClass, std::int32_t documentId) {
    // A table name cannot be a bound parameter, so it is put into the statement as text, while the
    // document id is bound. An empty article number leaves two blanks in a row in the result.
    QStringList rows;
    db::Recordset rs = company.openRecordset(
        QStringLiteral("SELECT Positionsart, Positionsnummer, Artikelnummer, AuspraegungID, Menge, Basismenge, "
                       "Einzelpreis, Gesamtpreis, Steuercode FROM %1 WHERE BelID = ? ORDER BY Position")
            .arg(documentClass == kSalesDocument ? QStringLiteral("KHKVKBelegePositionen")
                                                 : QStringLiteral("KHKEKBelegePositionen")),
        {Variant(documentId)});
    for (; !rs.isEOF(); rs.moveNext()) {
      QStringList row;
      for (int i = 0; i < rs.fields().count(); ++i) row << rs.value(i).toText();
      rows << row.join(u' ');
    }
    return rows;
  }
};

// A net document: a group with a quantity break and a discounted position in cartons, a text, a
// variant priced by its article row; two tax rates; a percentage and an amount discount.
TEST_F(DocumentPositionTest, ANetDocumentAddsUpItsLinesDiscountsAndTaxes) {
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  other(*doc, kGroupTitlePosition, QStringLiteral("Küche"));
  // The tax codes stand for the rates used below: code 1 is 19 %, code 2 is 7 %.
  auto mugs = article(*doc, QStringLiteral("100001"), 0, "12");
  auto tea = article(*doc, QStringLiteral("100002"), 0, "3");
  // Set after the append, as are the head discounts, so the amounts are read only after
  // recalculate().
  tea->fields().discount = Currency::fromInt(10);
  auto sum = other(*doc, kGroupSumPosition, QStringLiteral("Summe Küche"));
  other(*doc, kTextPosition, QStringLiteral("Danke\r\nfür Ihren Einkauf"));
  auto shirt = article(*doc, QStringLiteral("100010"), 2, "1");
  // The array counts from 0, but discountBase() counts from 1: discounts[0] works on
  // discountBase(1). Without isAmount the second entry would not be taken as a fixed sum.
  doc->head().discounts[0].percent = Currency::fromInt(5);
  doc->head().discounts[1].amount = money("8.13");
  doc->head().discounts[1].isAmount = true;

  EXPECT_EQ(mugs->fields().price, money("7.9")) << "quantity break from 10";
  EXPECT_EQ(mugs->fields().taxCode, 1);
  EXPECT_EQ(tea->fields().taxCode, 2);
  EXPECT_EQ(tea->fields().unit, QStringLiteral("Krt"));
  EXPECT_EQ(shirt->fields().price, money("12")) << "variant without its own price: the article's row";
  ASSERT_TRUE(doc->recalculate()) << entries(*doc);

  // Lines: 12 * 7.90 = 94.80; 3 * 6.50 = 19.50 less 10 % = 17.55; 12.00. Group sum 112.35.
  EXPECT_EQ(mugs->lineAmount(), money("94.8"));
  EXPECT_EQ(tea->lineAmount(), money("17.55"));
  EXPECT_EQ(tea->fields().baseQuantity, Currency::fromInt(36));
  // Only the lines between title and sum count: 94.80 + 17.55. The shirt follows the sum and stays
  // out of it.
  EXPECT_EQ(sum->lineAmount(), money("112.35"));
  // Discount 1: 5 % of 124.35 = 6.2175, 6.22; discount 2: 8.13 of the remaining 118.13.
  EXPECT_EQ(doc->discountBase(1), money("124.35"));
  EXPECT_EQ(doc->head().discounts[0].amount, money("6.22"));
  EXPECT_EQ(doc->discountBase(2), money("118.13"));
  // The base for a third discount is what the first two leave: 118.13 - 8.13 = 110.00. It equals
  // the net total because no third discount is set.
  EXPECT_EQ(doc->discountBase(3), money("110"));
  // The 14.35 of discount shared by the lines: 19 % lines 106.80 take 12.32, 7 % lines 17.55 the
  // remaining 2.03. Tax 19 % on 94.48 = 17.95, 7 % on 15.52 = 1.09.
  ASSERT_EQ(doc->taxLines().size(), 2);
  // The two nets must add up to 110.00 exactly. Giving the last rate the remainder of the
  // discount, not a separately rounded share, ensures that.
  EXPECT_EQ(doc->taxLines()[0].net, money("94.48"));
  EXPECT_EQ(doc->taxLines()[0].tax, money("17.95"));
  EXPECT_EQ(doc->taxLines()[1].net, money("15.52"));
  EXPECT_EQ(doc->taxLines()[1].tax, money("1.09"));
  // The tax total is the sum of the rounded taxes per rate, 17.95 + 1.09 = 19.04, and 110.00 +
  // 19.04 = 129.04.
  EXPECT_EQ(doc->netTotal(), money("110"));
  EXPECT_EQ(doc->taxTotal(), money("19.04"));
  EXPECT_EQ(doc->grossTotal(), money("129.04"));

  ASSERT_TRUE(doc->save()) << entries(*doc);
  // Text and article positions share one numbering, so the text is 3 and the shirt 4. Title and
  // sum both carry the group number 1. The group sum is stored as the total of its own row, with
  // quantity, price and tax code 0.
  EXPECT_EQ(storedPositions(kSalesDocument, doc->documentId()),
            QStringList({"0 1  0 0 0 0 0 0", "1 1 100001 0 12 12 7,9 94,8 1", "1 2 100002 0 3 36 6,5 17,55 2",
                         "2 1  0 0 0 0 112,35 0", "3 3  0 0 0 0 0 0", "1 4 100010 2 1 1 12 12 1"}));
  db::Recordset head = company.openRecordset(
      QStringLiteral("SELECT Nettobetrag, Steuerbetrag, Bruttobetrag, RabattBetrag1, RabattBetrag2 FROM KHKVKBelege"));
  EXPECT_EQ(head.value(0).toCurrency(), money("110"));
  EXPECT_EQ(head.value(1).toCurrency(), money("19.04"));
  EXPECT_EQ(head.value(2).toCurrency(), money("129.04"));
  EXPECT_EQ(head.value(3).toCurrency(), money("6.22"));
  EXPECT_EQ(head.value(4).toCurrency(), money("8.13"));
  // The line break inside the text must survive the round trip as it was entered.
  EXPECT_EQ(company.openRecordset(QStringLiteral("SELECT Langtext FROM KHKVKBelegePositionen WHERE Positionsart = 3"))
                .value(0)
                .toText(),
            QStringLiteral("Danke\r\nfür Ihren Einkauf"));
  // One process line per article line: ordered as the document says, nothing delivered yet.
  EXPECT_EQ(company.openRecordset(QStringLiteral("SELECT COUNT(*), SUM(Bestellt), SUM(Geliefert) FROM "
                                                 "KHKVKVorgaengePositionen WHERE VorID = ?"),
                                  {Variant(doc->head().processId)})
                .value(1)
                .toCurrency(),
            Currency::fromInt(16));
}

// A gross document: gross list prices as they are, net prices of the base list made gross; the
// tax is the part of the gross sums. The same gross list on a net document gives net prices.
TEST_F(DocumentPositionTest, GrossAndNetListsAreConvertedToTheDocumentsMode) {
  // The price mode comes with the account: 10100 has the gross flag, 10101 uses the same list
  // without it.
  auto gross = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10100"));
  ASSERT_TRUE(gross->head().pricesIncludeTax);
  auto mug = article(*gross, QStringLiteral("100001"), 0, "1");
  auto tea = article(*gross, QStringLiteral("100002"), 0, "2");
  // The mug is found in the gross list itself and stays at 9.99. The tea is found only in the base
  // list, so 6.50 * 1.07 = 6.955 is rounded to 6.96.
  EXPECT_EQ(mug->fields().price, money("9.99"));
  EXPECT_EQ(tea->fields().price, money("6.96")) << "6.50 net of the base list plus 7 %";
  ASSERT_TRUE(gross->recalculate());
  // 9.99 holds 1.60 of 19 % tax; 13.92 holds 0.91 of 7 %.
  EXPECT_EQ(gross->grossTotal(), money("23.91"));
  // 9.99 * 19 / 119 = 1.60 and 13.92 * 7 / 107 = 0.91, together 2.51. The net is the rest, 23.91 -
  // 2.51 = 21.40.
  EXPECT_EQ(gross->taxTotal(), money("2.51"));
  EXPECT_EQ(gross->netTotal(), money("21.4"));

  auto net = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10101"));
  auto netMug = article(*net, QStringLiteral("100001"), 0, "1");
  // 9.99 / 1.19 = 8.3950, rounded to 8.39 or 8.40 depending on the fourth decimal: the exact
  // quotient is 8.39496, hence 8.39.
  EXPECT_EQ(netMug->fields().price, money("8.39")) << "9.99 gross less 19 %";
  EXPECT_EQ(netMug->fields().priceDecimals, 2) << "VK-Brutto has the currency's decimals";
}

TEST_F(DocumentPositionTest, APriceListCycleEndsWithAnErrorEntry) {
  // The search starts at the customer's list and follows the base lists. The cycle message
  // therefore gives the whole path, and the other one names the absent list 99, not list 9 that
  // refers to it.
  const struct {
    const char* account;
    const char* entry;
  } cases[] = {
      {"10102", "Preisliste 7: Kreislauf der Basislisten (7 -> 8 -> 7), kein Preis ermittelt"},
      {"10103", "Preisliste 99 nicht gefunden, kein Preis ermittelt"},
  };
  for (const auto& c : cases) {
    // A new document for each case starts with no entries, so the comparison sees those of this
    // case alone.
    auto doc = document(kSalesDocument, QStringLiteral("VPW"), QString::fromLatin1(c.account));
    auto position = std::make_shared<DocumentPosition>();
    ASSERT_TRUE(position->attach(*doc));
    // A price that cannot be found does not refuse the article. The call succeeds, the error entry
    // reports the problem and the price stays zero.
    EXPECT_TRUE(position->bSetArtikel(QStringLiteral("100001"), 0));
    EXPECT_EQ(errorsOf(*doc), QStringList{QString::fromUtf8(c.entry)}) << c.account;
    EXPECT_EQ(position->fields().price, Currency()) << c.account;
  }
}

TEST_F(DocumentPositionTest, AnUnknownOrInactiveArticleOrVariantIsRefused) {
  company.execute(QStringLiteral("UPDATE KHKArtikel SET Aktiv = 0 WHERE Artikelnummer = '100003'"));
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  // The last two differ: 100010 has variants, but no number 9, whereas 100001 is sold without
  // variants and so takes only 0.
  const struct {
    const char* article;
    std::int32_t variant;
    const char* entry;
  } cases[] = {
      {"999000", 0, "Artikel '999000' nicht gefunden"},
      {"100003", 0, "Artikel '100003' ist nicht aktiv"},
      {"100010", 9, "Artikel '100010' hat keine Variante 9"},
      {"100001", 1, "Artikel '100001' hat keine Variante 1"},
  };
  for (const auto& c : cases) {
    auto position = std::make_shared<DocumentPosition>();
    ASSERT_TRUE(position->attach(*doc));
    // A marker text that a refused article must leave alone. It would show a call that fills in
    // fields before its checks are done.
    position->fields().longText = QStringLiteral("unverändert");
    EXPECT_FALSE(position->bSetArtikel(QString::fromLatin1(c.article), c.variant)) << c.article;
    // The document is the same in each pass, so a single entry here also shows that a new call
    // drops the entries of the one before.
    EXPECT_EQ(errorsOf(*doc), QStringList{QString::fromUtf8(c.entry)}) << c.article;
    EXPECT_TRUE(position->article().articleNumber.isEmpty()) << c.article;
    EXPECT_EQ(position->fields().longText, QStringLiteral("unverändert")) << c.article;
  }
  // An article position whose article was refused is refused by the check.
  auto refused = std::make_shared<DocumentPosition>();
  ASSERT_TRUE(refused->attach(*doc));
  // The list accepts a position without an article; it is check() that refuses it, naming the
  // position by this number.
  refused->fields().positionNumber = QStringLiteral("7");
  ASSERT_TRUE(doc->positions().append(refused));
  EXPECT_FALSE(doc->check());
  EXPECT_EQ(errorsOf(*doc), QStringList{QStringLiteral("Position 7: kein Artikel gesetzt")});
}

TEST_F(DocumentPositionTest, TheArticleBringsItsDataInTheDocumentsLanguage) {
  // The value 3 sets both of the lowest two bits, so the flag test with 2 and the question for
  // serial numbers can both be true. The changed price unit makes the price count for 10 pieces.
  company.execute(QStringLiteral("UPDATE KHKArtikel SET Nachweispflicht = 3, Stuecklistentyp = 2, PreiseinheitVK = 2 "
                                 "WHERE Artikelnummer = '100001'"));
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  // Set before the article, because the texts are copied into the position when bSetArtikel()
  // runs.
  doc->head().language = QStringLiteral("E");
  auto mug = article(*doc, QStringLiteral("100001"), 0, "25");
  const PositionArticle& a = mug->article();
  // article() holds what was read from the article, while fields() holds the values of this line,
  // which may be changed later.
  EXPECT_EQ(a.articleNumber, QStringLiteral("100001"));
  EXPECT_TRUE(a.stockManaged);
  EXPECT_TRUE(a.requiresSerialNumbers());
  EXPECT_EQ(a.evidenceFlags & 2, 2);
  EXPECT_EQ(a.partListKind, 2);
  EXPECT_EQ(a.baseUnit, QStringLiteral("Stk"));
  EXPECT_EQ(a.defaultPriceDecimals, 2);
  const PositionFields& f = mug->fields();
  EXPECT_EQ(f.texts[0], QStringLiteral("Stoneware coffee mug"));
  EXPECT_EQ(f.longText, QStringLiteral("Dishwasher-safe stoneware mug."));
  EXPECT_EQ(f.purchasePrice, money("2.1"));
  EXPECT_EQ(f.glAccount, QStringLiteral("8400"));
  // 25 mugs at 7.90 for 10: 19.75.
  EXPECT_EQ(mug->lineAmount(), money("19.75"));
  // Switched to the base unit, the base quantity stays as set.
  auto tins = article(*doc, QStringLiteral("100002"), 0, "6");
  // Six cartons of 12 tins.
  EXPECT_EQ(tins->fields().baseQuantity, Currency::fromInt(72));
  // Unit, unit kind and base quantity are changed together. With them in step, recalculate()
  // leaves 6 as it is and does not multiply by 12 again.
  tins->fields().unit = tins->article().baseUnit;
  tins->fields().unitKind = 0;
  tins->fields().baseQuantity = tins->fields().quantity;
  ASSERT_TRUE(doc->recalculate());
  EXPECT_EQ(tins->fields().baseQuantity, Currency::fromInt(6));
  // A variant with a price of its own takes it before the article's.
  EXPECT_EQ(article(*doc, QStringLiteral("100010"), 3, "1")->fields().price, money("14.95"));
}

TEST_F(DocumentPositionTest, TaxCodesFollowTheDocumentsTaxation) {
  // Tax class 3 leads to code 3, which is valid from 1 July 2026 and names code 1 as its
  // substitute before that date.
  company.execute(QStringLiteral(
      "INSERT INTO KHKSteuertabelle (Steuercode, Bezeichnung, Steuersatz, GueltigAb, AltBuchenAuf) VALUES "
      "(3, 'Umsatzsteuer neu', 21, '2026-07-01 00:00:00', 1); INSERT INTO KHKSteuerklassen (Steuerklasse, Land, "
      "Lieferung) VALUES (3, '*', 3)"));
  // The dates 30 June and 1 July test both sides of the start of validity, whose first day already
  // counts. Class 4 has no row, and the result is code 0 rather than an error.
  const struct {
    std::int16_t taxClass;
    std::int16_t taxation;
    const char* euCountry;
    QDate date;
    std::int16_t code;
  } cases[] = {
      {1, 1, "", QDate(2026, 2, 3), 1},     {2, 1, "", QDate(2026, 2, 3), 2},
      {1, 2, "AT", QDate(2026, 2, 3), 10},  {1, 3, "AT", QDate(2026, 2, 3), 20},  // threshold exceeded in AT
      {2, 3, "AT", QDate(2026, 2, 3), 21},  {1, 3, "FR", QDate(2026, 2, 3), 1},   // not in FR
      {1, 5, "", QDate(2026, 2, 3), 11},    {1, 0, "", QDate(2026, 2, 3), 11},
      {3, 1, "", QDate(2026, 6, 30), 1},    {3, 1, "", QDate(2026, 7, 1), 3},     // valid from July only
      {4, 1, "", QDate(2026, 2, 3), 0},
  };
  for (const auto& c : cases) {
    // The function is called directly, so each combination of class, taxation and country can be
    // tried without an account that has it.
    EXPECT_EQ(articleTaxCode(*m_mandant, c.taxClass, c.taxation, QString::fromLatin1(c.euCountry),
                             QDateTime(c.date, QTime(0, 0), Qt::UTC)),
              c.code)
        << "class " << c.taxClass << " taxation " << c.taxation << " " << c.euCountry << " "
        << c.date.toString().toStdString();
  }
}

TEST_F(DocumentPositionTest, PositionNumbersAndGroupsFollowTheKinds) {
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  DocumentPositions& positions = doc->positions();
  // In an empty document both numberings start at 1, as articles and groups are counted apart.
  EXPECT_EQ(positions.nextPositionNumber(kArticlePosition), QStringLiteral("1"));
  EXPECT_EQ(positions.nextPositionNumber(kGroupTitlePosition), QStringLiteral("1"));
  other(*doc, kGroupTitlePosition, QStringLiteral("A"));
  auto first = article(*doc, QStringLiteral("100001"), 0, "1");
  // Changed by hand after the append: the next number follows the number found in the list, not
  // the count of positions.
  first->fields().positionNumber = QStringLiteral("10");
  other(*doc, kTextPosition, QStringLiteral("Hinweis"));
  other(*doc, kGroupSumPosition, QStringLiteral("Summe A"));
  other(*doc, kGroupTitlePosition, QStringLiteral("B"));
  EXPECT_EQ(positions.nextPositionNumber(kArticlePosition), QStringLiteral("12")) << "after 10 and the text 11";
  EXPECT_EQ(positions.nextPositionNumber(kGroupSumPosition), QStringLiteral("2"));
  // Item 5 is the title B. Numbering the groups replaces the odd text with 2, but leaves the 10
  // and 11 of article and text positions alone.
  positions.item(5)->fields().positionNumber = QStringLiteral("x");
  positions.numberGroups();
  QStringList numbers;
  for (int i = 1; i <= positions.count(); ++i) numbers << positions.item(i)->fields().positionNumber;
  // In list order: title A, article, text, sum A, title B. The sum has the number of the title it
  // closes.
  EXPECT_EQ(numbers, QStringList({"1", "10", "11", "1", "2"}));
  // Positions are counted from 1, and an index outside the list gives a null pointer, so callers
  // have to test for it.
  EXPECT_EQ(positions.item(0), nullptr);
  EXPECT_EQ(positions.item(6), nullptr);

  // A position goes to its own document once.
  auto otherDoc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  // The position is bound to the document it was attached to, so another document refuses it, and
  // its own one refuses to hold it twice. Neither attempt changes the list.
  EXPECT_FALSE(otherDoc->positions().append(first));
  EXPECT_FALSE(positions.append(first));
  EXPECT_EQ(positions.count(), 5);
}

// A delivery note that takes the order's lines over delivers them in the order's process.
TEST_F(DocumentPositionTest, AFollowUpDocumentTakesTheLinesOverAndDeliversThem) {
  auto order = document(kSalesDocument, QStringLiteral("VVA"), QStringLiteral("10000"));
  article(*order, QStringLiteral("100001"), 0, "4");
  other(*order, kTextPosition, QStringLiteral("Hinweis"));
  article(*order, QStringLiteral("100002"), 0, "2");
  // The order must be stored first: the follow-up document finds it by its id, and the process
  // lines are written by this save.
  ASSERT_TRUE(order->save()) << entries(*order);

  auto delivery = document(kSalesDocument, QStringLiteral("VLL"), QStringLiteral("10000"));
  ASSERT_TRUE(delivery->linkToProcess(order->documentId(), QStringLiteral("VLL"), day(2026, 2, 3), 2026, 0, true));
  // The text position is taken over along with the two article lines.
  ASSERT_EQ(delivery->positions().count(), 3);
  auto taken = delivery->positions().item(1);
  EXPECT_TRUE(taken->isTakenOver());
  EXPECT_EQ(taken->article().articleNumber, QStringLiteral("100001"));
  EXPECT_EQ(taken->fields().price, money("8.4"));
  // Both positions point to the same process line. That is how the delivered quantity is booked
  // against the order's line instead of opening a new one.
  EXPECT_EQ(taken->processPositionId(), order->positions().item(1)->processPositionId());
  // Less than ordered, so ordered and delivered quantity differ in the stored line.
  taken->fields().quantity = Currency::fromInt(3);
  ASSERT_TRUE(delivery->save()) << entries(*delivery);

  // The GG pair and the article kind go along with Bestellt and Geliefert.
  db::Recordset lines = company.openRecordset(
      QStringLiteral("SELECT Artikelnummer, Bestellt, Geliefert, GGBestellt, GGGeliefert, PosType FROM "
                     "KHKVKVorgaengePositionen ORDER BY VorPosID"));
  QStringList rows;
  for (; !lines.isEOF(); lines.moveNext()) {
    QStringList row;
    for (int i = 0; i < 6; ++i) row << lines.value(i).toText();
    rows << row.join(u' ');
  }
  EXPECT_EQ(rows, QStringList({"100001 4 3 4 3 1", "100002 2 2 2 2 1"}));
  EXPECT_EQ(storedPositions(kSalesDocument, delivery->documentId()).size(), 3);
}

// The stand-in's delivery note of an order: the order's account, carrier and shop order id
// without its flags, the parcel number, and the lines in the quantities asked for.
TEST_F(DocumentPositionTest, ADeliveryNoteOfAnOrderDeliversItsLines) {
  // A user field needs both the column in the table and its registration for the document class.
  company.execute(QStringLiteral("ALTER TABLE KHKVKBelege ADD USER_ParcelID varchar(250); INSERT INTO USysClassFields "
                                 "(Class, Field, Type, Size) VALUES ('VKBeleg', 'USER_ParcelID', 10, 250)"));
  auto order = document(kSalesDocument, QStringLiteral("VVA"), QStringLiteral("10000"));
  article(*order, QStringLiteral("100001"), 0, "4");
  article(*order, QStringLiteral("100002"), 0, "2");
  order->head().carrier = QStringLiteral("UPS");
  // The part behind the bar is the flags. The delivery note must carry SHOP17001 alone.
  order->setUserField(QStringLiteral("USER_ZAMOWebCommerceID"), Variant(QStringLiteral("SHOP17001|1000000")));
  ASSERT_TRUE(order->save()) << entries(*order);

  DeliveryNote note;
  note.date = day(2026, 2, 4);
  note.parcelId = QStringLiteral("4711");
  // Only the second line is listed, with quantity zero. The first line is not mentioned and goes
  // out in full, which gives 4/4 and 2/0 below. No type is set, and the note becomes a VLL.
  note.quantities = {{2, Currency()}};
  const std::int32_t id = saveDeliveryNote(m_mandant, order->documentId(), note);
  EXPECT_EQ(scalar(QStringLiteral("SELECT Belegkennzeichen || ' ' || A0Empfaenger || ' ' || Versand || ' ' || "
                                  "USER_ZAMOWebCommerceID || ' ' || USER_ParcelID FROM KHKVKBelege WHERE BelID = ?"),
                   {Variant(id)}),
            Variant(QStringLiteral("VLL 10000 UPS SHOP17001 4711")));
  EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(GGBestellt || '/' || GGGeliefert, ' ') FROM "
                                  "KHKVKVorgaengePositionen")),
            Variant(QStringLiteral("4/4 2/0")));

  // Only a delivering type of a stored document.
  note.typeCode = QStringLiteral("VFR");
  EXPECT_THROW(saveDeliveryNote(m_mandant, order->documentId(), note), Error);
  // Back to a delivering type, so that the unknown order id is the only reason left for the
  // refusal.
  note.typeCode = QStringLiteral("VLL");
  EXPECT_THROW(saveDeliveryNote(m_mandant, 999, note), Error);
  // The order and the one delivery note: neither refused call has left a document behind.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KHKVKBelege")).toInt32(), 2);
}

// The last rows a save writes are the process positions: their failure takes the head, the
// process and the positions back as well.
TEST_F(DocumentPositionTest, PositionsAreStoredInTheTransactionOfTheHead) {
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  article(*doc, QStringLiteral("100001"), 0, "1");
  article(*doc, QStringLiteral("100002"), 0, "1");
  // The trigger lets the first process line in and aborts at the second. By then the save has
  // already written rows, so there is something to take back.
  company.execute(QStringLiteral("CREATE TRIGGER second_line BEFORE INSERT ON KHKVKVorgaengePositionen "
                                 "WHEN EXISTS (SELECT 1 FROM KHKVKVorgaengePositionen) "
                                 "BEGIN SELECT RAISE(ABORT, 'Platte voll'); END"));
  const QStringList before = snapshot();
  EXPECT_FALSE(doc->save());
  EXPECT_TRUE(doc->errors().item(1).contains(QStringLiteral("Platte voll"))) << entries(*doc);
  EXPECT_EQ(snapshot(), before);
  // The rollback has to reach the objects too: ids handed out during the save would otherwise
  // refer to rows that do not exist.
  EXPECT_EQ(doc->positions().item(1)->positionId(), 0);
  EXPECT_EQ(doc->positions().item(1)->processPositionId(), 0);
}

TEST_F(DocumentPositionTest, APurchaseDocumentPaysThePurchasePriceWithoutAList) {
  // The two fields are registered for different classes, one for purchase and one for sales
  // positions.
  company.execute(QStringLiteral(
      "ALTER TABLE KHKEKBelegePositionen ADD USER_Lieferwoche int; INSERT INTO USysClassFields (Class, Field, Type, "
      "Size) VALUES ('EKBelegPosition', 'USER_Lieferwoche', 4, 0), ('VKBelegPosition', 'USER_Farbe', 10, 20)"));
  auto doc = document(kPurchaseDocument, QStringLiteral("EBE"), QStringLiteral("70000"));
  auto tea = article(*doc, QStringLiteral("100002"), 0, "5");
  // The price 3.20 comes from the article's purchase price; no price list is involved.
  EXPECT_EQ(tea->fields().price, money("3.2"));
  tea->setUserField(QStringLiteral("USER_Lieferwoche"), QStringLiteral("12"));
  // The class of the document decides which user fields a position has, so a field known only to
  // sales positions is refused.
  EXPECT_THROW(tea->setUserField(QStringLiteral("USER_Farbe"), QStringLiteral("rot")), Error) << "a sales position field";
  ASSERT_TRUE(doc->save()) << entries(*doc);
  EXPECT_EQ(storedPositions(kPurchaseDocument, doc->documentId()), QStringList{"1 1 100002 0 5 60 3,2 16 2"});
  EXPECT_EQ(company.openRecordset(QStringLiteral("SELECT USER_Lieferwoche FROM KHKEKBelegePositionen")).value(0).toInt32(),
            12);
  // 5 * 3.20 = 16.00 net, plus 7 % = 1.12, makes 17.12.
  EXPECT_EQ(company.openRecordset(QStringLiteral("SELECT Bruttobetrag FROM KHKEKBelege")).value(0).toCurrency(),
            money("17.12"));
}

TEST_F(DocumentPositionTest, TestHooksMakeTheArticleAndTheRecalculationRefuseOrRaise) {
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  auto position = std::make_shared<DocumentPosition>();
  ASSERT_TRUE(position->attach(*doc));
  // The operations share one position and one document by reference. The first case ends with a
  // successful call that sets the article, so the later cases recalculate a position that has one.
  const struct {
    FaultPoint point;
    const char* call;
    std::function<bool()> operation;
  } cases[] = {
      {FaultPoint::SetPositionArticle, "bSetArtikel(100001,0)",
       [&] { return position->bSetArtikel(QStringLiteral("100001"), 0); }},
      {FaultPoint::RecalculatePosition, "RecalculatePosition()", [&] { return position->recalculate(); }},
      {FaultPoint::RecalculateDocument, "RecalculateDocument", [&] { return doc->recalculate(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // Empties the journal as well, so its first entry belongs to this case.
    resetTestHooks();
    // The first list holds errors, the second warnings. Both end up among the document's entries,
    // and the operation returns false.
    injectFault(c.point, Fault::refusing({QStringLiteral("Artikel gesperrt")}, {QStringLiteral("Hinweis")}));
    EXPECT_FALSE(c.operation());
    EXPECT_EQ(callJournal().value(0), QString::fromLatin1(c.call));
    EXPECT_EQ(doc->errors().entries(), QStringList({"Artikel gesperrt", "Hinweis"}));
    injectFault(c.point, Fault::raising(-2147217900, QStringLiteral("Objektfehler")));
    EXPECT_THROW(c.operation(), Error);
    // Each fault is used up by one call: the first call was refused, the second raised, and the
    // third runs normally.
    EXPECT_TRUE(c.operation()) << entries(*doc);
  }
  // A save runs the recalculation, so a refused one refuses the save and stores nothing.
  ASSERT_TRUE(doc->positions().append(position));
  injectFault(FaultPoint::RecalculateDocument, Fault::refusing({QStringLiteral("Rechnen verweigert")}));
  EXPECT_FALSE(doc->save());
  EXPECT_EQ(errorsOf(*doc), QStringList{QStringLiteral("Rechnen verweigert")});
  EXPECT_EQ(company.openRecordset(QStringLiteral("SELECT COUNT(*) FROM KHKVKBelegePositionen")).value(0).toInt32(), 0);
}

}  // namespace
}  // namespace zamo::ol
