#include "partners/delivery_address_links.h"

#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "partner_test.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;

// The fixture's highest address id is 22, so the first new address is 23.
constexpr int kFirstLinkedAddress = 23;

const Elements kDeliveryAddress{{text("DAName1"), text("Filiale Ost")},
                                {text("DAStreet"), text("Ostring 9")},
                                {text("DAZIPCode"), text("20537")},
                                {text("DACity"), text("Hamburg")}};

class DeliveryAddressLinksTest : public test::PartnerTest {
 protected:
  DeliveryAddressLinksTest() { useFixtureTemplates(); }

  QStringList linksOf(std::int32_t address) {
    return rowsOf(QStringLiteral("SELECT Mandant, Kategorie, Verweis, Funktion, Eigentuemer FROM KHKAdressenVerweise "
                                 "WHERE Adresse = %1")
                      .arg(address));
  }
  int rowCount(const char* table) {
    return rowsOf(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).first().toInt();
  }
};

// The running number follows the highest one behind any Verweis that begins with the account
// number, of every Mandant.
TEST_F(DeliveryAddressLinksTest, ANewAddressGetsTheNextRunningNumber) {
  const struct {
    const char* account;
    const char* seed;  // links added before
    const char* verweis;
  } cases[] = {
      {"10010", "", "10010.0001"},
      {"10001", "", "10001.0003"},
      // The links of account 10001 begin with "1000" as well.
      {"1000", "", "1000.0003"},
      {"10002", "(2, 9, 41, '10002.0041', '*', -1)", "10002.0042"},
      // Beyond 9999 the numbers keep counting.
      {"10010", "(1, 21, 41, '10010.9999', '*', -1), (1, 22, 41, '10010.10000', '*', -1)", "10010.10001"},
      // A higher number of the account itself wins over a link of a longer account that sorts first.
      {"1000", "(1, 20, 41, '1000.0009', '*', -1)", "1000.0010"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verweis);
    erp.execute(QStringLiteral("DELETE FROM KHKAdressenVerweise WHERE Kategorie = 41 AND Adresse > 22 OR Verweis IN "
                               "('10002.0041', '10010.9999', '10010.10000', '1000.0009')"));
    if (*c.seed) {
      erp.execute(QStringLiteral("INSERT INTO KHKAdressenVerweise (Mandant, Adresse, Kategorie, Verweis, Funktion, "
                                 "Eigentuemer) VALUES ") +
                  QLatin1String(c.seed));
    }
    loadOrder(kDeliveryAddress);
    const qsizetype before = journal().size();
    const int addresses = rowCount("KHKAdressen");
    EXPECT_TRUE(gbCreateDeliveryAddress(text(c.account)));
    const QString id = rowsOf(QStringLiteral("SELECT max(Adresse) FROM KHKAdressen")).first();
    EXPECT_EQ(rowCount("KHKAdressen"), addresses + 1);
    EXPECT_EQ(linksOf(id.toInt()), QStringList{QStringLiteral("1|41|%1|*|-1").arg(text(c.verweis))});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT Name1, LieferStrasse, LieferPLZ, LieferOrt FROM KHKAdressen WHERE Adresse = ") +
                     id),
              QStringList{QStringLiteral("Filiale Ost|Ostring 9|20537|Hamburg")});
    EXPECT_EQ(logSince(before), QStringList{QStringLiteral("log: Neue Lieferadresse angelegt: ") + text(c.verweis)});
  }
}

TEST_F(DeliveryAddressLinksTest, AnAddressLinkedToTheAccountIsNotStoredAgain) {
  loadOrder(kDeliveryAddress);
  ASSERT_TRUE(gbCreateDeliveryAddress(QStringLiteral("10010")));
  const int addresses = rowCount("KHKAdressen");
  const int links = rowCount("KHKAdressenVerweise");
  EXPECT_TRUE(gbCreateDeliveryAddress(QStringLiteral("10010")));
  EXPECT_EQ(rowCount("KHKAdressen"), addresses);
  EXPECT_EQ(rowCount("KHKAdressenVerweise"), links);

  // Linked to another account only, it is one more delivery address of this one.
  EXPECT_TRUE(gbCreateDeliveryAddress(QStringLiteral("10011")));
  EXPECT_EQ(rowCount("KHKAdressen"), addresses + 1);
  EXPECT_EQ(linksOf(kFirstLinkedAddress + 1), QStringList{QStringLiteral("1|41|10011.0001|*|-1")});
}

TEST_F(DeliveryAddressLinksTest, FailuresLeaveNoLink) {
  loadOrder(kDeliveryAddress);
  const int links = rowCount("KHKAdressenVerweise");

  // The address cannot be created: the creation's own line, no link, and still true.
  erp.execute(QStringLiteral("DELETE FROM KHKAdressen WHERE Adresse = 2"));
  EXPECT_TRUE(gbCreateDeliveryAddress(QStringLiteral("10010")));
  ASSERT_EQ(errorLines().size(), 1);
  EXPECT_TRUE(errorLines().first().startsWith(QStringLiteral("log: FEHLER: Adressenanlage (CreateAddress), ")));
  EXPECT_EQ(rowCount("KHKAdressenVerweise"), links);

  // The link does not fit its column: false, with a line of its own; the address stays.
  erp.execute(QStringLiteral(
      "INSERT INTO KHKAdressen (Mandant, Adresse, Name1, Anrede, Aktiv) VALUES (1, 2, 'Vorlage', 'Firma', -1)"));
  const QString account(27, u'7');
  EXPECT_FALSE(gbCreateDeliveryAddress(account));
  ASSERT_EQ(errorLines().size(), 2);
  EXPECT_TRUE(errorLines().last().startsWith(
      QStringLiteral("log: FEHLER: Lieferadresse anlegen (gbCreateDeliveryAddress), ")))
      << errorLines().last().toStdString();
  EXPECT_EQ(rowCount("KHKAdressenVerweise"), links);
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT Name1 FROM KHKAdressen WHERE Adresse = %1").arg(kFirstLinkedAddress + 1)),
            QStringList{QStringLiteral("Filiale Ost")});
}

}  // namespace
}  // namespace zamo
