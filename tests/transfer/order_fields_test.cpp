/*
 * Loads orders from fixture files or from XML written in the test and checks what the field
 * readers return for the order head and the current position, with and without mapping through the
 * order constants file. The loaded file, the current order and the current position are state
 * shared by the reader functions, so the order of calls matters: load first, then XMLFirstPos,
 * then XMLNextPos for each further position. XMLNextOrder changes the order but keeps the old
 * position until XMLFirstPos is called again. The inline documents pin down the cases in which the
 * search rules for head and position differ.
 */
#include "transfer/order_fields.h"

#include <gtest/gtest.h>

#include <utility>

#include "transfer/order_reader_fixture.h"

namespace zamo {
namespace {

using test::OrderReaderTest;

// Adds nothing to the fixture; the class gives these tests a suite name of their own.
class OrderFieldsTest : public OrderReaderTest {};

TEST_F(OrderFieldsTest, ReadsEveryHeadField) {
  ASSERT_TRUE(initFixture(QStringLiteral("single_order.xml")));
  // Names and expected values are plain ASCII, so fromLatin1 converts them unchanged. The groups
  // follow the place of the elements in the order, because direct children of a header and those
  // one level deeper are found by the same call.
  const std::pair<const char*, const char*> fields[] = {
      // TransactionHeader
      {"TransactionID", "100234"}, {"RefTransactionID", "100199"}, {"RefDocType", "VFR,VLS"},
      // directly under OrderHeader
      {"DocType", "VPW"}, {"OrderDate", "03.02.2026"}, {"OrderMatchcode", "Webshop 100234"}, {"Currency", "EUR"},
      {"EMail", "anna.schmidt@example.org"}, {"Language", "D"}, {"FormVariant", "Web"}, {"BelPriceIsGross", "1"},
      {"PrintProcess", "Auftrag%"}, {"Representative", "R-12"}, {"SetProcessClosed", "0"},
      {"UpdateField1", "Bearbeiter"}, {"UpdateValue1", "Web"},
      // one level deeper, in group elements
      {"Matchcode", "SCHMIDT ANNA"}, {"AddrBriefness", "Sehr geehrte Frau Schmidt"}, {"Title", "Frau"},
      {"Name1", "Anna Schmidt"}, {"Name2", "Schmidt Feinkost"}, {"Name3", "Lager 2"}, {"Street", "Lindenweg 4"},
      {"ZIPCode", "53111"}, {"City", "Bonn"}, {"Country", "DE"},
      {"DAReferenceID", "LA-7"}, {"DATitle", "Herr"}, {"DAName1", "Tom Schmidt"}, {"DAName2", "Wareneingang"},
      {"DAName3", "Tor 3"}, {"DAStreet", "Hafenstrasse 12"}, {"DAZIPCode", "20457"}, {"DACity", "Hamburg"},
      {"DACountry", "DE"},
      {"InvTitle", "Firma"}, {"InvName1", "Schmidt Feinkost GmbH"}, {"InvName2", "Buchhaltung"},
      {"InvName3", "Postfach 11"}, {"InvStreet", "Marktplatz 1"}, {"InvZIPCode", "53113"}, {"InvCity", "Bonn-Mitte"},
      {"InvCountry", "AT"},
      {"BelOLPayCond", "KK"}, {"NetDays", "30"}, {"Skto", "2.5"}, {"SktoDays", "10"}, {"ValDate", "15.02.2026"},
      {"KKGesellschaft", "VISA"}, {"KKNummer", "4111 1111 1111 1111"}, {"KKGueltigkeit", "1228"},
      {"KKInhaber", "Anna Schmidt"}, {"KKGenehmigung", "A7F3"}, {"DebBankIBAN", "DE89 3704 0044 0532 0130 00"},
      {"DebBankBIC", "COBADEFFXXX"},
      {"CarrierCode", "DHL"}, {"DeliveryCode", "FH"}, {"DeliveryDate", "10.02.2026"}, {"DeliveryPrice", "4.90"},
      {"DeliveryPriceGross", "1"}, {"DeliverySurcharge", "Versand"}, {"Surcharge1", "Verpackung"},
      {"SurchargePrice1", "1.50"}, {"SurchargePriceGross1", "0"},
      {"Discount1", "5"}, {"DiscountText1", "Treuerabatt"}, {"DiscountAbsolut2", "3.00"},
      {"DiscountAbsolutGross2", "3.57"}, {"DiscountAbsolutNet2", "3.00"}, {"DiscountText2", "Gutschein"},
      {"RepMatchcode", "MEIER"}, {"RepName1", "Karl Meier"},
      {"RefText", "Bestellung vom Webshop"}, {"RefNo", "WEB-100234"},
      {"HeaderText", "Vielen Dank fuer Ihre Bestellung."}, {"FooterText", "Es gelten unsere AGB."},
      {"OrderMemo", "Bitte klingeln.\nHinterhaus."},
      {"AnalysisFlag", "WEB"}, {"AnalysisFlagDescription", "Webshop-Auftrag"}, {"CostCentre", "100"},
      {"CostObjective", "200"}, {"Journal", "3"}, {"IntraBusinessType", "11"}, {"IntraTrafficType", "3"},
      // missing
      {"Discount3", ""},
  };
  // The name goes into the failure message, since all rows share one EXPECT.
  for (const auto& [name, value] : fields) {
    EXPECT_EQ(gsXMLData(QString::fromLatin1(name), false), QString::fromLatin1(value)) << name;
  }
  // Discount3 is missing from the order, so this also shows that a missing field is an empty text
  // and no error.
  EXPECT_TRUE(traceMessages().filter(QStringLiteral("FEHLER")).isEmpty());
}

TEST_F(OrderFieldsTest, ReadsEveryPositionField) {
  ASSERT_TRUE(initFixture(QStringLiteral("single_order.xml")));
  // position counts from 1 in the order of the elements. It is compared with the loop counter
  // below, not with the LineNo of the order.
  struct Field {
    int position;
    const char* name;
    const char* value;
  };
  // The rows with an empty value guard against values of a neighbour: GroupTitle belongs to
  // position 2 and must not show up at position 1, nor ArticleNo of position 1 at position 2.
  const Field fields[] = {
      {1, "LineNo", "1"}, {1, "ArticleNo", "TEE-01"}, {1, "ArticleVariantID", "7"}, {1, "ArticleText1", "Gruener Tee"},
      {1, "ArticleText2", "Sencha"}, {1, "ArticleText3", "aus Japan"}, {1, "ArticleText4", "lose"},
      {1, "ArticleText5", "100 g"}, {1, "WithAccessory", "1"}, {1, "EANNumber", "4006381333931"},
      {1, "ManufactorArticleNo", "SEN-100"}, {1, "SupplierArticleNo", "L-5512"}, {1, "Supplier", "70010"},
      {1, "USER_Produktnummer", "P-889"}, {1, "VariantProductNumber", "P-889-7"}, {1, "PKExecute", "0"},
      {1, "UpdateProductData", "1"}, {1, "TaxCode", "1"}, {1, "Quantity", "2"}, {1, "QuantityVKCalc", "2.000"},
      {1, "QuantityVKDim", "1x2"}, {1, "QuantityUnit", "Stk"}, {1, "Price", "4.50"}, {1, "PriceIsGross", "1"},
      {1, "BuyPrice", "2.10"}, {1, "Discount", "10"}, {1, "DeliveryDate", "12.02.2026"}, {1, "CostCentre", "110"},
      {1, "CostObjective", "210"}, {1, "AccountNo", "8400"}, {1, "VatCode", "19"}, {1, "StockLocation", "L1-A"},
      {1, "BatchNo", "CH-2026-01"}, {1, "GroupTitle", ""},
      {2, "LineNo", "2"}, {2, "GroupTitle", "Zubehoer"}, {2, "ArticleNo", ""},
      {3, "LineNo", "3"}, {3, "ArticleText1", "Geschenkverpackung"}, {3, "ArticleText2", "gratis"},
      {4, "LineNo", "4"}, {4, "GroupSum", "1"},
  };
  // One entry per position, read with position - 1. The two numbers of the first position come
  // back joined with '|'.
  const char* serialNumbers[] = {"SN-1001|SN-1002", "", "", ""};

  ASSERT_TRUE(XMLFirstPos());
  // XMLFirstPos already stands on position 1, so XMLNextPos is called only from the second pass
  // on. It is asserted because every later comparison would otherwise look at the wrong position.
  for (int position = 1; position <= 4; ++position) {
    if (position > 1) {
      ASSERT_TRUE(XMLNextPos()) << position;
    }
    // Each pass runs over the whole table and skips the rows of other positions, so the rows need
    // no particular order.
    for (const Field& field : fields) {
      if (field.position != position) continue;
      EXPECT_EQ(gsXMLPosData(QString::fromLatin1(field.name), false, false), QString::fromLatin1(field.value))
          << position << " " << field.name;
    }
    EXPECT_EQ(gsXMLSerialNumbers(), QString::fromLatin1(serialNumbers[position - 1])) << position;
  }
  // After the fourth position there is no further one. The failed step must not clear or move the
  // current position.
  EXPECT_FALSE(XMLNextPos());
  EXPECT_EQ(gsXMLPosData(QStringLiteral("LineNo"), false, false), QStringLiteral("4"));  // the last stays current
}

TEST_F(OrderFieldsTest, HeadFieldsFollowTheLookupRules) {
  // Each element sets up one rule of the table below. Name1 and TransactionID also stand in the
  // header where they do not belong, so a search in the wrong place would return a visible text
  // instead of nothing.
  ASSERT_TRUE(initText(QStringLiteral("rules.xml"), QStringLiteral(
      "<OLWebOrder><Version1.0/>"
      "<TransactionHeader><TransactionID>T-1</TransactionID><RefDocType/><Name1>in the wrong header</Name1>"
      "</TransactionHeader>"
      "<OrderHeader>"
      "<TransactionID>not here</TransactionID>"
      "<A><Name1>grouped</Name1><Deep><City>too deep</City></Deep></A>"
      "<Name1>direct</Name1>"
      "<B><Name2/></B><Name2>direct after an empty group</Name2>"
      "<Street/><C><Street>after an empty direct one</Street></C>"
      "<currency>lower case</currency>"
      "<D><Note>  padded  <b>bold</b></Note></D>"
      "</OrderHeader></OLWebOrder>")));
  // Name2 and Street are mirror images. The empty Name2 in group B does not end the search, so the
  // direct one behind it is returned; the empty direct Street does end it, so the filled one in
  // group C is never reached. For Note, trimming removes the blanks at the ends, while the two
  // blanks between "padded" and "bold" stay.
  const std::pair<const char*, const char*> cases[] = {
      {"TransactionID", "T-1"},      // never looked for under OrderHeader
      {"RefDocType", ""},            // empty, and not looked for elsewhere
      {"RefTransactionID", ""},
      {"Name1", "grouped"},          // the grouped value comes first
      {"Name2", "direct after an empty group"},
      {"Street", ""},                // a direct element ends the search, empty or not
      {"City", ""},                  // two levels deep is not found
      {"Currency", ""},              // names are compared case-sensitively
      {"Note", "padded  bold"},      // the whole text, trimmed
      {"", ""},
  };
  for (const auto& [name, value] : cases) {
    EXPECT_EQ(gsXMLData(QString::fromLatin1(name), false), QString::fromLatin1(value)) << name;
  }
}

TEST_F(OrderFieldsTest, HeadFailuresGiveTheEmptyTextAndAnErrorTraceLine) {
  // Were the failures mapped, these entries would show.
  writeConstants(QStringLiteral("[Name1]\r\n*=mapped\r\n[TransactionID]\r\n*=mapped\r\n"));
  // Mapping is switched on in all three failing calls, because a failure has to return before the
  // mapping and not pass its empty text through the "*" entry.
  EXPECT_EQ(gsXMLData(QStringLiteral("Name1"), true), QString());  // no file loaded

  // Loading succeeds although the order has neither OrderHeader nor TransactionHeader; the lack
  // shows only when a field is read.
  ASSERT_TRUE(initText(QStringLiteral("headless.xml"),
                       QStringLiteral("<OLWebOrder><Version1.0/><Header><Name1>x</Name1></Header></OLWebOrder>")));
  EXPECT_EQ(gsXMLData(QStringLiteral("Name1"), true), QString());
  EXPECT_EQ(gsXMLData(QStringLiteral("TransactionID"), true), QString());

  // One line per failed call, in call order, each with the field and the object that was missing:
  // first the order itself, then the header in which the field is looked for.
  EXPECT_EQ(traceMessages().filter(QStringLiteral("FEHLER")),
            (QStringList{
                QStringLiteral("FEHLER: gsXMLData(Name1):91/Objektvariable nicht festgelegt (keine aktuelle Bestellung)"),
                QStringLiteral("FEHLER: gsXMLData(Name1):91/Objektvariable nicht festgelegt (kein Element OrderHeader in "
                               "der Bestellung)"),
                QStringLiteral("FEHLER: gsXMLData(TransactionID):91/Objektvariable nicht festgelegt (kein Element "
                               "TransactionHeader in der Bestellung)"),
            }));
  // Each failure raises the error count, but the text goes to the trace alone and the log stays
  // empty.
  EXPECT_EQ(gnErrorCount, 3);
  EXPECT_TRUE(logMessages().isEmpty());
}

TEST_F(OrderFieldsTest, MappingGoesThroughTheOrderConstantsFile) {
  ASSERT_TRUE(initFixture(QStringLiteral("single_order.xml")));
  // gsXMLPosData needs a current position; head fields can be read without this call.
  ASSERT_TRUE(XMLFirstPos());
  // Without an order constants file every value comes back unchanged.
  EXPECT_EQ(gsXMLData(QStringLiteral("BelOLPayCond"), true), QStringLiteral("KK"));
  EXPECT_EQ(gsXMLPosData(QStringLiteral("ArticleNo"), true, false), QStringLiteral("TEE-01"));

  // The brackets make a mapped value differ from the raw one, so KK and [KK] tell which way a
  // value took. The file is written after the order was loaded and after the first reads, so the
  // calls below also show that a new constants file takes effect without loading the order again.
  writeConstants(QStringLiteral("[BelOLPayCond]\r\nKK=[KK]\r\n"
                                "[Discount3]\r\nEMPTY=[]\r\n"
                                "[ArticleNo]\r\nTEE-01=[TEE-01]\r\n"
                                "[GroupTitle]\r\nEMPTY=mapped\r\n*=mapped\r\n"));
  EXPECT_EQ(gsXMLData(QStringLiteral("BelOLPayCond"), true), QStringLiteral("[KK]"));
  EXPECT_EQ(gsXMLData(QStringLiteral("Discount3"), true), QStringLiteral("[]"));  // a missing head field is mapped too
  // With mapping off the file is ignored, even for a key that it contains.
  EXPECT_EQ(gsXMLData(QStringLiteral("BelOLPayCond"), false), QStringLiteral("KK"));
  // Position fields use the same sections as head fields, named after the field.
  EXPECT_EQ(gsXMLPosData(QStringLiteral("ArticleNo"), true, false), QStringLiteral("[TEE-01]"));
  EXPECT_EQ(gsXMLPosData(QStringLiteral("GroupTitle"), true, false), QString());  // a missing position field is not
}

TEST_F(OrderFieldsTest, PositionFieldsFollowTheValueRules) {
  // Repeated, empty, nested and prefixed elements in one position, then a comment in place of the
  // second position and a plain third one.
  ASSERT_TRUE(initText(QStringLiteral("positions.xml"), QStringLiteral(
      "<OLWebOrder><Version1.0/><OrderPositions>"
      "<Pos><Price>12<Unit>x</Unit></Price><Text>a</Text><Text>b</Text>"
      "<Note/><Note>n</Note><Note/><Wrapped><Inner>w</Inner></Wrapped><sh:Tax xmlns:sh=\"urn:s\">7</sh:Tax>"
      "<SerialNumbers><SN>1</SN><SN/><SN>3</SN><Other>o</Other></SerialNumbers><SerialNumbers><SN>4</SN></SerialNumbers>"
      "</Pos>"
      "<!-- a comment after the first position counts as a position -->"
      "<Pos><ArticleNo>B</ArticleNo></Pos>"
      "</OrderPositions></OLWebOrder>")));
  ASSERT_TRUE(XMLFirstPos());
  // joinAll is the last argument of gsXMLPosData. It decides what happens with repeated elements:
  // false takes the last one, even if it is empty, and true joins them all with LF.
  struct Case {
    const char* name;
    bool joinAll;
    const char* value;
  } cases[] = {
      {"Price", false, "12"},   // text followed by a sub-element: the text alone
      {"Text", false, "b"},     // the last one wins
      {"Text", true, "a\nb"},
      {"Note", false, ""},
      {"Note", true, "n\n"},    // leading empty values vanish, a later one leaves its LF
      {"Wrapped", false, "w"},
      {"Tax", false, "7"},      // by local name
      {"Missing", true, ""},
  };
  // Note stands there three times, as "", "n" and "". Joined, the first adds nothing, the second
  // gives "n" and the third appends an LF and no text, hence "n\n". Price gives "12" without the
  // "x" of its sub-element, unlike a head field, whose text includes that of its sub-elements.
  // Wrapped has no text of its own and so takes "w" from inside.
  for (const Case& c : cases) {
    EXPECT_EQ(gsXMLPosData(QString::fromLatin1(c.name), false, c.joinAll), QString::fromLatin1(c.value))
        << c.name << " " << c.joinAll;
  }
  // Collects the SN elements of both SerialNumbers elements, skips the empty one and ignores
  // Other: 1, 3 and then 4.
  EXPECT_EQ(gsXMLSerialNumbers(), QStringLiteral("1|3|4"));
  // Each name once, by local name, in the order of its first element.
  EXPECT_EQ(positionElementNames(), QStringList({QStringLiteral("Price"), QStringLiteral("Text"), QStringLiteral("Note"),
                                                 QStringLiteral("Wrapped"), QStringLiteral("Tax"),
                                                 QStringLiteral("SerialNumbers")}));

  // The step succeeds, so a loop over the positions has to cope with one that has no elements at
  // all.
  ASSERT_TRUE(XMLNextPos());  // the comment: a position without fields
  EXPECT_EQ(gsXMLPosData(QStringLiteral("Text"), false, false), QString());
  EXPECT_EQ(gsXMLSerialNumbers(), QString());
  EXPECT_EQ(positionElementNames(), QStringList());
  ASSERT_TRUE(XMLNextPos());
  EXPECT_EQ(gsXMLPosData(QStringLiteral("ArticleNo"), false, false), QStringLiteral("B"));
  // Called twice to show that a repeated step past the end changes nothing: B is still current
  // afterwards.
  EXPECT_FALSE(XMLNextPos());
  EXPECT_FALSE(XMLNextPos());
  EXPECT_EQ(gsXMLPosData(QStringLiteral("ArticleNo"), false, false), QStringLiteral("B"));
}

TEST_F(OrderFieldsTest, AnOrderWithoutPositionsHasNoCurrentPosition) {
  // Takes the transaction number as %1 and everything behind the TransactionHeader as %2, which is
  // left empty for an order without any OrderPositions element.
  const QString order = QStringLiteral(
      "<OLWebOrder><TransactionHeader><TransactionID>%1</TransactionID></TransactionHeader>%2</OLWebOrder>");
  // Order 1 has a position. The others lack one in different ways: 2 has no OrderPositions, 3 has
  // an empty one, and in 4 a comment comes before the first position.
  ASSERT_TRUE(initText(QStringLiteral("list.xml"),
                       QStringLiteral("<OLOrders><Version1.1/>") +
                           order.arg(QStringLiteral("1"), QStringLiteral("<OrderPositions><Pos><ArticleNo>A</ArticleNo>"
                                                                        "</Pos></OrderPositions>")) +
                           order.arg(QStringLiteral("2"), QString()) +
                           order.arg(QStringLiteral("3"), QStringLiteral("<OrderPositions/>")) +
                           order.arg(QStringLiteral("4"), QStringLiteral("<OrderPositions><!-- first --><Pos>"
                                                                        "<ArticleNo>D</ArticleNo></Pos></OrderPositions>")) +
                           QStringLiteral("</OLOrders>")));
  ASSERT_TRUE(XMLFirstPos());
  // The next order leaves the position of the last one current until XMLFirstPos is called.
  ASSERT_TRUE(XMLNextOrder());
  // Still "A" from order 1, although order 2 is current. Reading positions without XMLFirstPos
  // would mix the head of one order with the positions of another.
  EXPECT_EQ(gsXMLPosData(QStringLiteral("ArticleNo"), false, false), QStringLiteral("A"));
  for (const char* id : {"2", "3", "4"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(gsXMLData(QStringLiteral("TransactionID"), false), QString::fromLatin1(id));
    // XMLFirstPos fails for order 4 as well: only the first node counts, and a comment there is no
    // position, so ArticleNo D is not reached. Behind the first position a comment does count as
    // one.
    EXPECT_FALSE(XMLFirstPos());
    // The failed call also clears the old position, so "A" no longer comes back.
    EXPECT_EQ(gsXMLPosData(QStringLiteral("ArticleNo"), false, false), QString());
    EXPECT_EQ(gsXMLSerialNumbers(), QString());
    // The result is not checked, because behind order 4 there is no further order to step to. In
    // the earlier passes the TransactionID check of the next pass shows that the step worked.
    XMLNextOrder();
  }
}

}  // namespace
}  // namespace zamo
