// The document listing of zamo-olserver's documents command, on documents seeded as the import
// stores them.
#include "document_listing.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/erp_fixture.h"

namespace zamo {
namespace {

class DocumentListingTest : public ::testing::Test {
 protected:
  DocumentListingTest() : erp(dir.path()) {}

  QStringList listing() { return tools::documentListing(erp.company(), test::ErpFixture::kMandant); }

  QTemporaryDir dir;
  test::ErpFixture erp;
};

TEST_F(DocumentListingTest, AnEmptyMandantSaysSo) { EXPECT_EQ(listing(), QStringList{QStringLiteral("keine Belege")}); }

// Sales before purchase documents, each by year and number, whatever the order of their ids;
// positions in document order, each kind shown as what it is; a parked document and a
// document without account or shop order id are marked.
TEST_F(DocumentListingTest, ListsHeadsWithTotalsAndShopOrderIdsThenTheirPositions) {
  erp.execute(QStringLiteral(
      "INSERT INTO KHKVKBelege (Mandant, BelID, Belegjahr, Belegnummer, Belegkennzeichen, Belegstatus, A0Empfaenger, "
      "A0Name1, Nettobetrag, Steuerbetrag, Bruttobetrag, WKz, WebCommerceID) VALUES "
      "(1, 7, 2026, 10002, 'VPW', 1, '10004', 'Jonas Neu', 10, 1.9, 11.9, 'EUR', NULL), "
      "(1, 3, 2026, 10001, 'VPW', 0, '10000', 'Anna Berger', 16.8, 3.192, 19.992, 'EUR', 'DEMO-1001|0000000'), "
      "(2, 9, 2026, 10001, 'VPW', 0, '10000', 'Anderer Mandant', 1, 0, 1, 'EUR', 'X-1')"));
  erp.execute(QStringLiteral(
      "INSERT INTO KHKEKBelege (Mandant, BelID, Belegjahr, Belegnummer, Belegkennzeichen, A0Empfaenger, A0Name1, "
      "Nettobetrag, Steuerbetrag, Bruttobetrag, WKz, Zessionar) VALUES "
      "(1, 1, 2026, 70001, 'EBE', '70000', 'Papier Werke GmbH', 32, 6.08, 38.08, 'EUR', 'DEMO-E1')"));
  erp.execute(QStringLiteral(
      "INSERT INTO KHKVKBelegePositionen (Mandant, BelPosID, BelID, Position, Positionsart, Artikelnummer, "
      "AuspraegungID, Bezeichnung1, Langtext, Menge, Mengeneinheit, Einzelpreis, Rabatt, Gesamtpreis) VALUES "
      "(1, 12, 3, 2, 3, NULL, 0, NULL, 'Artikel 4711 nicht gefunden', 0, NULL, 0, 0, 0), "
      "(1, 11, 3, 1, 1, '100001', 0, 'Kaffeebecher Steingut', NULL, 2, 'Stk', 8.4, 0, 16.8), "
      "(1, 13, 3, 3, 1, '100010', 2, 'T-Shirt Basic', NULL, 1.5, 'Stk', 10, 10, 13.5), "
      "(1, 14, 3, 4, 2, NULL, 0, NULL, NULL, 0, NULL, 0, 0, 30.3), "
      "(1, 15, 3, 0, 0, NULL, 0, 'Bestellung', NULL, 0, NULL, 0, 0, 0)"));

  EXPECT_EQ(listing(),
            (QStringList{
                QStringLiteral("VPW 10001/2026 Konto 10000 Anna Berger | netto 16.80 Steuer 3.19 brutto 19.99 EUR | "
                               "Shop-Bestellung DEMO-1001|0000000"),
                QStringLiteral("    0 Titel Bestellung"),
                QStringLiteral("    1 100001 Kaffeebecher Steingut | 2 Stk x 8.40 = 16.80"),
                QStringLiteral("    2 Text Artikel 4711 nicht gefunden"),
                QStringLiteral("    3 100010/2 T-Shirt Basic | 1.5 Stk x 10.00 -10% = 13.50"),
                QStringLiteral("    4 Summe = 30.30"),
                QStringLiteral("VPW 10002/2026 (geparkt) Konto 10004 Jonas Neu | netto 10.00 Steuer 1.90 brutto 11.90 EUR | "
                               "Shop-Bestellung -"),
                QStringLiteral("EBE 70001/2026 Konto 70000 Papier Werke GmbH | netto 32.00 Steuer 6.08 brutto 38.08 EUR | "
                               "Shop-Bestellung DEMO-E1"),
            }));
}

// Once the program added its user field, the shop order id is read from there and the
// fall-back column is no longer looked at.
TEST_F(DocumentListingTest, ReadsTheShopOrderIdFromTheUserFieldWhereItExists) {
  erp.execute(QStringLiteral("ALTER TABLE KHKVKBelege ADD COLUMN USER_ZAMOWebCommerceID varchar(50) NULL"));
  erp.execute(QStringLiteral(
      "INSERT INTO KHKVKBelege (Mandant, BelID, Belegjahr, Belegnummer, Belegkennzeichen, A0Empfaenger, A0Name1, "
      "WKz, WebCommerceID, USER_ZAMOWebCommerceID) VALUES "
      "(1, 1, 2026, 10001, 'VPW', '10000', 'Anna Berger', 'EUR', 'alt', 'DEMO-1001')"));
  EXPECT_EQ(listing(), (QStringList{QStringLiteral("VPW 10001/2026 Konto 10000 Anna Berger | netto 0.00 Steuer 0.00 "
                                                   "brutto 0.00 EUR | Shop-Bestellung DEMO-1001")}));
}

}  // namespace
}  // namespace zamo
