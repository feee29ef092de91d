// The stock location entries and part-list components of document positions: the ERP's own
// allocation, quantities, moving to a stock place, and storing them with the document.
#include "platform/officeline/document_position.h"

#include "document_fixture.h"
#include "platform/officeline/document_positions.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/position_stock.h"

namespace zamo::ol::test {
namespace {

// Stock of the tea 100002 at VS-01 (place 3); the mug 100001 has no stock row. Part list SET-A
// holds two mugs and SET-B, which holds three teas and, by mistake, SET-A again.
class PositionStockTest : public DocumentFixture {
 protected:
  PositionStockTest() {
    company.execute(QStringLiteral(
        "INSERT INTO KHKLagerplatzbestaende (Mandant, BestandsID, PlatzID, Lagerkennung, Artikelnummer, "
        "AuspraegungID, Bestand) VALUES (1, 7, 3, 'VS', '100002', 0, 10); "
        "INSERT INTO KHKArtikel (Mandant, Artikelnummer, Basismengeneinheit, Stuecklistentyp) VALUES "
        "(1, 'SET-A', 'Stk', 2), (1, 'SET-B', 'Stk', 2); "
        "INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID) VALUES (1, 'SET-A', 0), "
        "(1, 'SET-B', 0); "
        "INSERT INTO KHKArtikelStueckliste (Mandant, Stueckliste, Position, Element, Menge) VALUES "
        "(1, 'SET-A', 1, '100001', 2), (1, 'SET-A', 2, 'SET-B', 1), (1, 'SET-B', 1, '100002', 3), "
        "(1, 'SET-B', 2, 'SET-A', 1)"));
  }

  std::shared_ptr<DocumentPosition> position(Document& doc, const QString& article, int quantity) {
    auto p = std::make_shared<DocumentPosition>();
    EXPECT_TRUE(p->attach(doc));
    EXPECT_TRUE(p->bSetArtikel(article, 0)) << entries(doc);
    p->fields().quantity = Currency::fromInt(quantity);
    EXPECT_TRUE(p->recalculate());
    return p;
  }

  static QString entry(const StockLocationEntries& entries) {
    if (entries.count() == 0) return QStringLiteral("-");
    const StockLocationEntry& e = entries.item(1);
    return QStringLiteral("%1 %2 %3/%4").arg(e.placeId).arg(e.placeText, e.quantity.toText(), e.baseQuantity.toText());
  }
};

TEST_F(PositionStockTest, StockManagedArticlesGetTheirDefaultPlaceAndFollowTheQuantity) {
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  auto tea = position(*doc, QStringLiteral("100002"), 4);
  auto mug = position(*doc, QStringLiteral("100001"), 1);
  EXPECT_EQ(entry(tea->stockLocations()), QStringLiteral("3 VS/VS-01 4/4"));
  EXPECT_EQ(entry(mug->stockLocations()), QStringLiteral("1 HL/HL-01-01 1/1"));

  // A base quantity set by hand leaves the entry to the caller.
  tea->fields().unitKind = 0;
  tea->fields().quantity = Currency::fromInt(5);
  tea->fields().baseQuantity = Currency::fromInt(5);
  EXPECT_TRUE(tea->recalculate());
  EXPECT_EQ(entry(tea->stockLocations()), QStringLiteral("3 VS/VS-01 4/4"));

  // Moving to a place keys the entry anew.
  mug->setStockPlace(2, QStringLiteral("HL/HL-01-02"));
  EXPECT_EQ(entry(mug->stockLocations()), QStringLiteral("2 HL/HL-01-02 1/1"));
  EXPECT_EQ(mug->stockPlaceId(), 2);

  // An article without stock keeping has no entry to read.
  auto set = position(*doc, QStringLiteral("SET-A"), 1);
  EXPECT_EQ(set->stockLocations().count(), 0);
  try {
    set->stockLocations().item(1);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), errors::kInvalidArgument);
  }
}

// Removing an entry closes the gap behind it, so a caller that empties the list goes from the
// last entry to the first.
TEST_F(PositionStockTest, AnEntryIsRemovedByItsIndex) {
  StockLocationEntries entries;
  for (const char* place : {"HL/HL-01-01", "HL/HL-01-02", "VS/VS-01"}) {
    entries.add({Currency::fromInt(1), Currency::fromInt(1), 0, QString::fromLatin1(place), {}, {}});
  }
  entries.remove(2);
  ASSERT_EQ(entries.count(), 2);
  EXPECT_EQ(entries.item(2).placeText, QStringLiteral("VS/VS-01"));
  // The key of a removed entry is free again.
  entries.add({Currency::fromInt(1), Currency::fromInt(1), 0, QStringLiteral("hl/hl-01-02"), {}, {}});
  EXPECT_EQ(entries.count(), 3);
  for (const int index : {0, 4}) {
    try {
      entries.remove(index);
      ADD_FAILURE() << "no error for " << index;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errors::kInvalidArgument) << index;
    }
  }
  EXPECT_EQ(entries.count(), 3);
}

TEST_F(PositionStockTest, PartListsBringTheirComponentsAndACycleEnds) {
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  auto set = position(*doc, QStringLiteral("SET-A"), 2);
  ASSERT_EQ(set->partListComponentCount(), 2);
  PartListComponent& mugs = set->partListComponent(1);
  PartListComponent& inner = set->partListComponent(2);
  EXPECT_EQ(entry(mugs.stockLocations), QStringLiteral("1 HL/HL-01-01 4/4"));
  EXPECT_EQ(inner.kind, 2);
  EXPECT_FALSE(inner.stockManaged);
  ASSERT_EQ(inner.componentCount(), 2);
  EXPECT_EQ(entry(inner.component(1).stockLocations), QStringLiteral("3 VS/VS-01 6/6"));
  // SET-A inside SET-B is on its own way down: it brings no components again.
  EXPECT_EQ(inner.component(2).articleNumber, QStringLiteral("SET-A"));
  EXPECT_EQ(inner.component(2).componentCount(), 0);

  set->fields().quantity = Currency::fromInt(3);
  EXPECT_TRUE(set->recalculate());
  EXPECT_EQ(entry(inner.component(1).stockLocations), QStringLiteral("3 VS/VS-01 9/9"));
}

TEST_F(PositionStockTest, EntriesSerialNumbersBatchesAndComponentsAreStoredWithTheDocument) {
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  auto tea = position(*doc, QStringLiteral("100002"), 2);
  StockLocationEntry& first = tea->stockLocations().item(1);
  first.serialNumbers = QStringList{QStringLiteral("T-1"), QStringLiteral("T-2")};
  first.batches = {{QStringLiteral("CH-1"), Currency::fromInt(2)}};
  tea->stockLocations().add({Currency::fromInt(1), Currency::fromInt(1), 1, QStringLiteral("HL/HL-01-01"), {}, {}});
  ASSERT_TRUE(doc->positions().append(tea));
  auto set = position(*doc, QStringLiteral("SET-A"), 1);
  ASSERT_TRUE(doc->positions().append(set));
  ASSERT_TRUE(doc->save()) << entries(*doc);

  const QString positionIds =
      QStringLiteral("(SELECT BelPosID FROM KHKVKBelegePositionen WHERE BelID = %1)").arg(doc->documentId());
  EXPECT_EQ(rows(QStringLiteral("SELECT Belegklasse, Komponente, Zeile, PlatzID, Lagerplatz, Menge, Basismenge FROM "
                                "ZamoPositionLagerplaetze WHERE BelPosID IN ") +
                 positionIds + QStringLiteral(" ORDER BY BelPosID, Komponente, Zeile")),
            (QStringList{QStringLiteral("4000||1|3|VS/VS-01|2|2"), QStringLiteral("4000||2|1|HL/HL-01-01|1|1"),
                         QStringLiteral("4000|1|1|1|HL/HL-01-01|2|2"), QStringLiteral("4000|2.1|1|3|VS/VS-01|3|3")}));
  EXPECT_EQ(rows(QStringLiteral("SELECT Zeile, Nr, Seriennummer FROM ZamoPositionSerienNr ORDER BY Nr")),
            (QStringList{QStringLiteral("1|1|T-1"), QStringLiteral("1|2|T-2")}));
  EXPECT_EQ(rows(QStringLiteral("SELECT Zeile, Charge, Menge FROM ZamoPositionChargen")), QStringList{QStringLiteral("1|CH-1|2")});
  EXPECT_EQ(rows(QStringLiteral("SELECT Komponente, Artikelnummer, Menge, Stuecklistentyp FROM ZamoPositionKomponenten "
                                "ORDER BY Komponente")),
            (QStringList{QStringLiteral("1|100001|2|0"), QStringLiteral("2|SET-B|1|2"), QStringLiteral("2.1|100002|3|0"),
                         QStringLiteral("2.2|SET-A|1|2")}));

  // A follow-up document takes the lines over with the stock they took.
  auto followUp = document(kSalesDocument, QStringLiteral("VVA"), QStringLiteral("10000"));
  ASSERT_TRUE(followUp->linkToProcess(doc->documentId(), QStringLiteral("VVA"), day(2026, 2, 3), 2026, 0, true));
  ASSERT_EQ(followUp->positions().count(), 2);
  const StockLocationEntries& taken = followUp->positions().item(1)->stockLocations();
  ASSERT_EQ(taken.count(), 2);
  EXPECT_EQ(entry(taken), QStringLiteral("3 VS/VS-01 2/2"));
  EXPECT_EQ(taken.item(1).serialNumbers, (QStringList{QStringLiteral("T-1"), QStringLiteral("T-2")}));
  EXPECT_EQ(taken.item(1).batches.size(), 1);
  EXPECT_EQ(taken.item(2).placeText, QStringLiteral("HL/HL-01-01"));
  DocumentPosition& takenSet = *followUp->positions().item(2);
  ASSERT_EQ(takenSet.partListComponentCount(), 2);
  EXPECT_EQ(entry(takenSet.partListComponent(2).component(1).stockLocations), QStringLiteral("3 VS/VS-01 3/3"));
  EXPECT_EQ(takenSet.partListComponent(2).component(2).articleNumber, QStringLiteral("SET-A"));
}

// A document the database refuses leaves no stock rows behind.
TEST_F(PositionStockTest, AFailedSaveStoresNoStockRows) {
  auto doc = document(kSalesDocument, QStringLiteral("VPW"), QStringLiteral("10000"));
  auto tea = position(*doc, QStringLiteral("100002"), 1);
  tea->stockLocations().item(1).serialNumbers = QStringList{QString(51, u'X')};  // wider than the column
  ASSERT_TRUE(doc->positions().append(tea));
  const QStringList before = snapshot();
  EXPECT_FALSE(doc->save());
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace zamo::ol::test
