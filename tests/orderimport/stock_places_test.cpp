// Stock places, serial numbers, batches and part lists of order positions: the stock questions,
// the steps of the sales and purchase positions, and what a stored document keeps.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "orderimport/position_stock_checks.h"
#include "orderimport/purchase_document_import.h"
#include "orderimport/sales_document_import.h"
#include "orderimport/sales_positions.h"
#include "positions_test.h"
#include "purchase_import_fixture.h"

namespace zamo::test {
namespace {

// An order file text whose "SerialNumbers" elements, written "a|b", become SerialNumbers with one
// SN child per number, as shops send them.
QString withSerialNumberElements(QString xml) {
  static const QRegularExpression element(QStringLiteral("<SerialNumbers>([^<]*)</SerialNumbers>"));
  QRegularExpressionMatch match;
  qsizetype from = 0;
  while ((match = element.match(xml, from)).hasMatch()) {
    QString children;
    for (const QString& number : match.captured(1).split(u'|', Qt::SkipEmptyParts)) {
      children += QStringLiteral("<SN>") + number + QStringLiteral("</SN>");
    }
    const QString replacement = QStringLiteral("<SerialNumbers>") + children + QStringLiteral("</SerialNumbers>");
    xml.replace(match.capturedStart(), match.capturedLength(), replacement);
    from = match.capturedStart() + replacement.size();
  }
  return xml;
}

class StockPositionsTest : public PositionsTest {
 protected:
  StockPositionsTest() { erp.loadSqlFile(fixturePath(QStringLiteral("orderimport/stock.sql"))); }

  void loadStockPositions(const QList<Elements>& positions) {
    const QString file = path(QStringLiteral("stock.xml"));
    writeBytes(file, text::toWin1252(withSerialNumberElements(orderXml(QStringLiteral("5002"), {}, positions))));
    ASSERT_TRUE(XMLInit(file, QStringLiteral("stock.xml")));
  }
};

TEST_F(StockPositionsTest, SerialNumbersAndBatchesAreInStockOnlyAtTheirPlace) {
  EXPECT_TRUE(IsSerialNoInStock(u8("SN-1"), 1));
  EXPECT_TRUE(IsSerialNoInStock(u8("sn-2"), 1));
  EXPECT_FALSE(IsSerialNoInStock(u8("SN-9"), 1));  // at VS-01 only
  EXPECT_TRUE(IsSerialNoInStock(u8("SN-9"), 3));
  // An apostrophe is part of the number and never of the statement.
  EXPECT_TRUE(IsSerialNoInStock(u8("SN-'3"), 1));
  EXPECT_FALSE(IsSerialNoInStock(u8("SN-1' OR '1'='1"), 3));

  // CH-7 lies in two stock rows of HL-01-01 with 3 and 2 units.
  const struct {
    const char* batch;
    std::int32_t place;
    const char* quantity;
    bool inStock;
  } batches[] = {{"CH-7", 1, "5", true}, {"CH-7", 1, "6", false}, {"CH-7", 1, "2.5", true},
                 {"CH-7", 3, "1", false}, {"CH-8", 3, "9", true},  {"CH-8'--", 3, "1", false}};
  for (const auto& b : batches) {
    SCOPED_TRACE(std::string(b.batch) + " at " + std::to_string(b.place) + ": " + b.quantity);
    EXPECT_EQ(IsBatchInStock(u8(b.batch), b.place, Currency::fromDouble(QString::fromLatin1(b.quantity).toDouble())),
              b.inStock);
  }
}

// SET-1: 100001 (stock), TASSE-1 (no stock), SET-2 { 100002 (stock) }.
TEST_F(StockPositionsTest, PartListComponentsTakeThePlaceDownThroughNestedLists) {
  auto document = newDocument();
  auto position = newPosition(*document);
  ASSERT_TRUE(position->bSetArtikel(QStringLiteral("SET-1"), 0));
  ASSERT_EQ(position->partListComponentCount(), 3);
  ol::PartListComponent set;
  set.kind = 2;
  for (int i = 1; i <= 3; ++i) set.components.push_back(position->partListComponent(i));

  auto places = [](ol::PartListComponent& component) {
    QStringList out;
    for (int i = 1; i <= component.componentCount(); ++i) {
      ol::PartListComponent& c = component.component(i);
      out << c.articleNumber + u'=' +
                 (c.stockLocations.count() > 0 ? c.stockLocations.item(1).placeText : QStringLiteral("-"));
      for (int j = 1; j <= c.componentCount(); ++j) {
        const ol::PartListComponent& inner = c.component(j);
        out << inner.articleNumber + u'=' + inner.stockLocations.item(1).placeText;
      }
    }
    return out.join(u',');
  };
  // The ERP's own allocation: the first stock place.
  EXPECT_EQ(places(set), u8("100001=HL/HL-01-01,TASSE-1=-,SET-2=-,100002=HL/HL-01-01"));

  EXPECT_TRUE(SetPartlistStockLocation(set, 3));
  EXPECT_EQ(places(set), u8("100001=VS/VS-01,TASSE-1=-,SET-2=-,100002=VS/VS-01"));
  EXPECT_EQ(set.component(1).stockLocations.item(1).placeId, 3);

  // A component without stock flag needs no place, whatever the place id.
  EXPECT_TRUE(SetPartlistStockLocation(set.component(2), 0));

  // Without a place: the innermost component says so, the nested list names it, and nothing after
  // the nested list is visited.
  loadPosition({{u8("ArticleNo"), u8("SET-1")}, {u8("StockLocation"), u8("XX-99")}});
  set.components.erase(set.components.begin());
  set.components.push_back(position->partListComponent(1));
  const qsizetype logged = logLines().size();
  EXPECT_FALSE(SetPartlistStockLocation(set, 0));
  EXPECT_EQ(logLines().mid(logged),
            (QStringList{u8("WARNUNG: Stücklisten-Pos. '100002, angegebener Lagerplatz 'XX-99' nicht gefunden, "
                            "Lagerplatz konnte nicht gesetzt werden"),
                         u8("WARNUNG: Lagerplatz für Stücklisten-Artikel '100002' konnte nicht gesetzt werden"),
                         u8("WARNUNG: Lagerplatz für Stücklisten-Artikel 'SET-2' konnte nicht gesetzt werden")}));
  EXPECT_EQ(set.component(3).stockLocations.item(1).placeText, u8("HL/HL-01-01"));
}

// The serial number and batch steps of sales positions, with the stock flag of the document type.
// They write no line: the document import reports the error text.
TEST_F(StockPositionsTest, SalesSerialNumbersAndBatchesMustBeInStock) {
  const QString grinder = u8("Belegpositionen mit Seriennummer(n), ");
  const struct {
    const char* name;
    Elements position;
    bool stockFlag;
    const char* errorText;  // nullptr: accepted
    const char* serials;    // on the first stock entry
    const char* batches;
  } cases[] = {
      {"two numbers in stock",
       {{u8("ArticleNo"), u8("100050")}, {u8("Quantity"), u8("2")}, {u8("SerialNumbers"), u8("SN-1|SN-2")}},
       true, nullptr, "SN-1,SN-2", ""},
      {"no numbers for two pieces",
       {{u8("ArticleNo"), u8("100050")}, {u8("Quantity"), u8("2")}},
       true, "Anzahl Seriennummern ungleich Positionsmenge: 1/100050, Menge:2, SN:", "", ""},
      {"three numbers for two pieces",
       {{u8("ArticleNo"), u8("100050")}, {u8("Quantity"), u8("2")}, {u8("SerialNumbers"), u8("SN-1|SN-2|SN-'3")}},
       true, "Anzahl Seriennummern ungleich Positionsmenge: 1/100050, Menge:2, SN:SN-1|SN-2|SN-'3", "SN-1,SN-2,SN-'3",
       ""},
      {"second of three not in stock here",
       {{u8("ArticleNo"), u8("100050")}, {u8("Quantity"), u8("3")}, {u8("SerialNumbers"), u8("SN-1|SN-9|SN-7")}},
       true, "Seriennummer nicht auf Lager: 1/100050, Lagerplatz:HL/HL-01-01, SN:SN-9", "SN-1", ""},
      {"at the place that holds it",
       {{u8("ArticleNo"), u8("100050")}, {u8("SerialNumbers"), u8("SN-9")}, {u8("StockLocation"), u8("VS-01")}},
       true, nullptr, "SN-9", ""},
      {"no stock flag",
       {{u8("ArticleNo"), u8("100050")}, {u8("SerialNumbers"), u8("SN-9")}},
       false, nullptr, "", ""},
      {"batch in stock over two rows",
       {{u8("ArticleNo"), u8("100060")}, {u8("Quantity"), u8("5")}, {u8("BatchNo"), u8("CH-7")}},
       true, nullptr, "", "CH-7:5"},
      {"batch short of one",
       {{u8("ArticleNo"), u8("100060")}, {u8("Quantity"), u8("6")}, {u8("BatchNo"), u8("CH-7")}},
       true, "Belegpositionen mit Charge, Charge nicht ausreichend auf Lager: 1/100060, Lagerplatz:HL/HL-01-01, CH:CH-7",
       "", ""},
      {"batch article without BatchNo", {{u8("ArticleNo"), u8("100060")}}, true, nullptr, "", ""},
      {"batch without stock flag",
       {{u8("ArticleNo"), u8("100060")}, {u8("Quantity"), u8("6")}, {u8("BatchNo"), u8("CH-7")}},
       false, nullptr, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    loadStockPositions({c.position});
    auto document = newDocument();
    QString errorText;
    bool stockFlag = c.stockFlag;
    const qsizetype logged = errorLines().size();
    EXPECT_EQ(AddVKBelegPositions(*document, errorText, stockFlag), c.errorText == nullptr);
    const QString expected = c.errorText == nullptr ? QString()
                             : QString::fromUtf8(c.errorText).startsWith(u8("Beleg")) ? u8(c.errorText)
                                                                                       : grinder + u8(c.errorText);
    EXPECT_EQ(errorText, expected);
    EXPECT_EQ(errorLines().mid(logged), QStringList());
    ASSERT_EQ(document->positions().count(), 1);
    const ol::StockLocationEntry& entry = document->positions().item(1)->stockLocations().item(1);
    EXPECT_EQ(entry.serialNumbers.join(u','), u8(c.serials));
    QStringList batches;
    for (const ol::PositionBatch& batch : entry.batches) batches << batch.batchNo + u':' + batch.quantity.toText();
    EXPECT_EQ(batches.join(u','), u8(c.batches));
  }
}

TEST_F(StockPositionsTest, StockPlaceOfPositionsAndPartLists) {
  loadStockPositions({{{u8("ArticleNo"), u8("100001")}, {u8("Quantity"), u8("2")}, {u8("StockLocation"), u8("VS")}},
                      {{u8("ArticleNo"), u8("100001")}, {u8("StockLocation"), u8("XX-99")}},
                      {{u8("ArticleNo"), u8("SET-1")}, {u8("StockLocation"), u8("XX-99")}},
                      {{u8("ArticleNo"), u8("TASSE-1")}, {u8("StockLocation"), u8("VS-01")}}});
  auto document = newDocument();
  QString errorText;
  bool stockFlag = false;
  const qsizetype logged = logLines().size();
  EXPECT_TRUE(AddVKBelegPositions(*document, errorText, stockFlag)) << errorText.toStdString();
  auto place = [&](int index) {
    const ol::DocumentPosition& position = *document->positions().item(index);
    if (position.stockLocations().count() == 0) return QStringLiteral("-");
    const ol::StockLocationEntry& entry = position.stockLocations().item(1);
    return QStringLiteral("%1 %2 %3").arg(entry.placeId).arg(entry.placeText, entry.quantity.toText());
  };
  // Found by its warehouse; the entry holds the position's quantity.
  EXPECT_EQ(place(1), u8("3 VS/VS-01 2"));
  // Not found: the ERP's place stays.
  EXPECT_EQ(place(2), u8("1 HL/HL-01-01 1"));
  EXPECT_EQ(place(4), u8("-"));
  EXPECT_EQ(logLines().mid(logged).filter(u8("WARNUNG")),
            (QStringList{u8("WARNUNG: Pos. 2, Artikel '100001, angegebener Lagerplatz 'XX-99' nicht gefunden, Lagerplatz "
                            "konnte nicht gesetzt werden"),
                         u8("WARNUNG: Stücklisten-Pos. '100001, angegebener Lagerplatz 'XX-99' nicht gefunden, "
                            "Lagerplatz konnte nicht gesetzt werden"),
                         u8("WARNUNG: Lagerplatz für Stücklisten-Artikel '100001' konnte nicht gesetzt werden"),
                         // Each component is tried with place id 0.
                         u8("WARNUNG: Stücklisten-Pos. '100002, angegebener Lagerplatz 'XX-99' nicht gefunden, "
                            "Lagerplatz konnte nicht gesetzt werden"),
                         u8("WARNUNG: Lagerplatz für Stücklisten-Artikel '100002' konnte nicht gesetzt werden"),
                         u8("WARNUNG: Lagerplatz für Stücklisten-Artikel 'SET-2' konnte nicht gesetzt werden")}));
}

// Whole orders through the sales and purchase imports into stored documents.
class StockImportTest : public PurchaseImportTest {
 protected:
  StockImportTest() {
    erp.loadSqlFile(fixturePath(QStringLiteral("orderimport/positions.sql")));
    erp.loadSqlFile(fixturePath(QStringLiteral("orderimport/stock.sql")));
  }

  void loadOrder(const QString& transactionId, const QList<Elements>& positions) {
    const QString file = path(QStringLiteral("order.xml"));
    writeBytes(file, text::toWin1252(withSerialNumberElements(orderXml(transactionId, {}, positions))));
    ASSERT_TRUE(XMLInit(file, QStringLiteral("order.xml")));
  }

  // What the stored positions of a document class keep of stock, one row per stock entry (position
  // number, component, place, place text, quantity, base quantity), serial number and batch.
  QStringList storedStock(const QString& positions, int documentClass) {
    const QString from = QStringLiteral(" JOIN %1 p ON p.BelPosID = x.BelPosID WHERE x.Belegklasse = %2 ORDER BY "
                                        "p.Position, x.Komponente, x.Zeile")
                             .arg(positions)
                             .arg(documentClass);
    const QString nr = QStringLiteral(", x.Nr");
    return queryRows(QStringLiteral("SELECT p.Positionsnummer, x.Komponente, x.PlatzID, x.Lagerplatz, x.Menge, "
                                    "x.Basismenge FROM ZamoPositionLagerplaetze x") + from) +
           queryRows(QStringLiteral("SELECT p.Positionsnummer, x.Komponente, 'SN', x.Seriennummer FROM "
                                    "ZamoPositionSerienNr x") + from + nr) +
           queryRows(QStringLiteral("SELECT p.Positionsnummer, x.Komponente, 'CH', x.Charge, x.Menge FROM "
                                    "ZamoPositionChargen x") + from + nr);
  }
};

TEST_F(StockImportTest, SalesOrderStoresStockPlacesSerialNumbersBatchesAndPartLists) {
  addShopOrderIdField();
  gbEKBeleg = false;
  cfg.OLDocType = QStringLiteral("VSS");  // an immediate order, which moves stock
  loadOrder(QStringLiteral("9001"),
            {{{u8("ArticleNo"), u8("100050")}, {u8("Quantity"), u8("2")}, {u8("SerialNumbers"), u8("SN-1|SN-2")},
              {u8("StockLocation"), u8("HL-01-01")}},
             {{u8("ArticleNo"), u8("100060")}, {u8("Quantity"), u8("4")}, {u8("BatchNo"), u8("CH-8")},
              {u8("StockLocation"), u8("VS-01")}},
             {{u8("ArticleNo"), u8("SET-1")}, {u8("Quantity"), u8("2")}, {u8("StockLocation"), u8("VS-01")}},
             // Ordered in pieces, the carton's base unit: the unit switch.
             {{u8("ArticleNo"), u8("100030")}, {u8("Quantity"), u8("3")}, {u8("QuantityUnit"), u8("Stk")},
              {u8("Price"), u8("5")}}});
  QString account = QStringLiteral("10000");
  ASSERT_TRUE(CreateVKBelegFromOrder(account, false, false, false));
  EXPECT_EQ(errorLines(), QStringList());
  EXPECT_EQ(storedStock(QStringLiteral("KHKVKBelegePositionen"), 4000),
            (QStringList{u8("1||1|HL/HL-01-01|2|2"), u8("2||3|VS/VS-01|4|4"),
                         // two sets: four mugs; the cup keeps no stock; SET-2 holds one tea per set
                         u8("3|1|3|VS/VS-01|4|4"), u8("3|3.1|3|VS/VS-01|2|2"),
                         // the carton's base quantity would be 18: the switched unit counts pieces
                         u8("4||1|HL/HL-01-01|3|3"),
                         u8("1||SN|SN-1"), u8("1||SN|SN-2"), u8("2||CH|CH-8|4")}));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Komponente, Artikelnummer, Menge, Stuecklistentyp, Lagerfuehrung FROM "
                                     "ZamoPositionKomponenten ORDER BY Komponente")),
            (QStringList{u8("1|100001|2|0|-1"), u8("2|TASSE-1|1|0|0"), u8("3|SET-2|1|2|0"), u8("3.1|100002|1|0|-1")}));
}

// A serial number that is not in stock fails the order; its text reaches the log once.
TEST_F(StockImportTest, SalesSerialNumberNotInStockIsReportedOnce) {
  addShopOrderIdField();
  gbEKBeleg = false;
  cfg.OLDocType = QStringLiteral("VSS");
  loadOrder(QStringLiteral("9002"), {{{u8("ArticleNo"), u8("100050")}, {u8("SerialNumbers"), u8("SN-9")}}});
  QString account = QStringLiteral("10000");
  EXPECT_FALSE(CreateVKBelegFromOrder(account, false, false, false));
  const QString text = u8("Belegpositionen mit Seriennummer(n), Seriennummer nicht auf Lager: 1/100050, "
                          "Lagerplatz:HL/HL-01-01, SN:SN-9");
  EXPECT_EQ(logLines().filter(text), QStringList{u8("FEHLER: ") + text});
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 0);
}

// Purchased goods are yet to come: their serial numbers are taken without a stock test.
TEST_F(StockImportTest, PurchaseOrderTakesSerialNumbersNotInStockYet) {
  loadOrder(QStringLiteral("9003"),
            {{{u8("ArticleNo"), u8("100050")}, {u8("Quantity"), u8("2")},
              {u8("SerialNumbers"), u8("SN-50|SN-51")}, {u8("StockLocation"), u8("HL-01-02")}},
             {{u8("ArticleNo"), u8("100060")}, {u8("BatchNo"), u8("CH-NEU")}}});
  cfg.OLDocType = QStringLiteral("EWE");  // a goods receipt, which moves stock
  ASSERT_TRUE(importPurchase());
  EXPECT_EQ(errorLines(), QStringList());
  EXPECT_EQ(storedStock(QStringLiteral("KHKEKBelegePositionen"), 4100),
            (QStringList{u8("1||2|HL/HL-01-02|2|2"), u8("2||1|HL/HL-01-01|1|1"), u8("1||SN|SN-50"),
                         u8("1||SN|SN-51"), u8("2||CH|CH-NEU|1")}));
}

}  // namespace
}  // namespace zamo::test
