/*
 * Runs CreateAddress on small orders and checks the id it returns, the row it leaves in
 * KHKAdressen and the lines it writes to the journal. The helper create() loads an order and then
 * makes the call; column() reads one field of the new row back. Rows stay in the database from
 * call to call within a test, so successive new addresses take successive ids from 23 on. The
 * cases cover the cutting of long values, values the order lacks, the kinds of address, analysis
 * flags, recognised addresses and failures.
 */
#include "partners/address_creation.h"

#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "partner_test.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;

// The fixture's highest address id is 22, so the first new address is 23.
constexpr int kFirstNewAddress = 23;

class AddressCreationTest : public test::PartnerTest {
 protected:
  AddressCreationTest() {
    cfg.ShopID = QStringLiteral("SHOP1");
    useFixtureTemplates();
    // A rule that no new address of these tests meets: the main address has no reference, and the
    // rule names no column of the other kinds.
    cfg.AddressRecognition = QStringLiteral("Referenz");
  }

  // An account is passed for delivery addresses alone. The order is loaded first because
  // CreateAddress doesn't get it as an argument.
  std::int32_t create(const Elements& order, bool delivery = false, bool representative = false,
                      bool prospect = false) {
    loadOrder(order);
    QString account = delivery ? QStringLiteral("10001") : QString();
    return CreateAddress(account, delivery, representative, prospect);
  }

  // The marker for a missing row keeps first() from running on an empty list and makes the
  // comparison fail with a readable text.
  QString column(std::int32_t id, const char* name) {
    const QStringList rows = rowsOf(QStringLiteral("SELECT %1 FROM KHKAdressen WHERE Mandant = 1 AND Adresse = %2")
                                        .arg(QLatin1String(name))
                                        .arg(id));
    return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first();
  }

  int addressCount() { return rowsOf(QStringLiteral("SELECT count(*) FROM KHKAdressen")).first().toInt(); }
};

// A full order, for an EU country: every column from its element, cut then trimmed, the memo
// whole; the gaps from the EU template's address, whose NULL title stays NULL while its missing
// texts become empty texts.
TEST_F(AddressCreationTest, WritesAFullOrderIntoANewAddress) {
  // 65 characters in all. Cut to 64 they are two blanks and 62 letters, and the trim leaves 62.
  // Trimming first would leave 63, so the expected row tells the two orders of steps apart.
  const QString street = QString(2, u' ') + QString(63, u'L');
  // The star entry replaces whatever the element holds, so the street given in the order doesn't
  // reach the row, and AddrMemo gets a value although the order has no such element. The quotes
  // keep the leading blanks.
  test::writeBytes(
      path(QStringLiteral("ReplaceOrderConstants.INI")),
      (QStringLiteral("[Street]\r\n*=\"") + street + QStringLiteral("\"\r\n[AddrMemo]\r\n*=\"  Notiz\"\r\n"))
          .toLatin1());
  // Character 50 is the blank after "treu", so cut and trim leave 49 characters.
  const QString matchcode = text("Berger Anna, Köln, Stammkundin seit 2019 und treu wie Gold");
  const QString name2 = QString(49, u'x') + QStringLiteral(" yyy");
  const Elements order{
      {text("Matchcode"), matchcode},
      {text("Name1"), text("Anna Berger")},
      {text("Name2"), name2},
      {text("Name3"), text("Hinterhaus")},
      {text("Street"), text("wird gemappt")},
      {text("ZIPCode"), text("50667")},
      {text("City"), text("Köln")},
      {text("Country"), text("AT")},
      {text("EMail"), text("anna@example.com")},
      {text("AddrLanguage"), text("E")},
      {text("AddrRefNo"), text("K-1")},
      {text("AddrTelefon"), text("0221 1")},
      {text("AddrMobil"), text("0171 2")},
      {text("AddrHomepage"), text("www.example.com")},
  };
  ASSERT_EQ(create(order), kFirstNewAddress);
  // Compared by position over all columns, so a column added to the table changes this list. The
  // time is a literal and needs a clock standing at that moment.
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM KHKAdressen WHERE Adresse = 23")).first().split(u'|'),
            (QStringList{"1",
                         "23",
                         matchcode.left(50).trimmed(),
                         "NULL",
                         "Anna Berger",
                         QString(49, u'x'),
                         "Hinterhaus",
                         QString(62, u'L'),
                         "50667",
                         text("Köln"),
                         "AT",
                         "NULL",
                         "anna@example.com",
                         "0",
                         "EU",
                         "",
                         "",
                         "E",
                         "K-1",
                         "0221 1",
                         "NULL",
                         "0171 2",
                         "www.example.com",
                         "  Notiz",
                         "03.02.2026 09:05:07",
                         "-1"}));
  EXPECT_EQ(linesWith(QStringLiteral("Adressenanlage")),
            (QStringList{QStringLiteral("trace: Adressenanlage - Template laden"),
                         QStringLiteral("trace: Adressenanlage - Neue Adress-ID:23"),
                         QStringLiteral("trace: Adressenanlage - Matchcode:") + matchcode.left(50).trimmed(),
                         QStringLiteral("trace: Adressenanlage - Datensatz speichern")}));
  EXPECT_EQ(errorLines(), QStringList());
}

// Gaps: the match code from name and city, the country "DE", the template's group by country.
TEST_F(AddressCreationTest, FillsGapsOfAnAddress) {
  // Each case creates its own address and looks at one column. The country is cut to three
  // characters: "Deutschland" becomes "Deu", which doesn't count as DE, and the group turns from
  // WEB to WELT. A group from the order is used instead of the template's and cut to ten
  // characters.
  const struct {
    Elements order;
    const char* column;
    const char* expected;
  } cases[] = {
      {{{text("City"), text("Köln")}}, "Matchcode", ", Köln"},
      {{{text("City"), text("Köln")}}, "Name1", ""},
      {{{text("City"), text("Köln")}}, "LieferPLZ", ""},
      {{{text("City"), text("Köln")}}, "LieferLand", "DE"},
      {{{text("City"), text("Köln")}}, "Anrede", "Firma"},
      {{{text("City"), text("Köln")}}, "Gruppe", "WEB"},
      {{{text("City"), text("Köln")}}, "Telefon", "NULL"},
      {{{text("City"), text("Köln")}, {text("Country"), text("Deutschland")}}, "LieferLand", "Deu"},
      {{{text("City"), text("Köln")}, {text("Country"), text("Deutschland")}}, "Gruppe", "WELT"},
      {{{text("Name1"), text("Anna Berger")}, {text("AddrGroup"), text("STAMMKUNDEN-NORD")}}, "Gruppe", "STAMMKUNDE"},
  };
  std::int32_t id = kFirstNewAddress;
  for (const auto& c : cases) {
    // Stops the test on a wrong id, because the ids of the later cases are counted on from this
    // one.
    ASSERT_EQ(create(c.order), id) << c.column;
    EXPECT_EQ(column(id, c.column), text(c.expected)) << c.column;
    ++id;
  }
}

TEST_F(AddressCreationTest, EachKindOfAddress) {
  // The kind decides which elements are read, so the second case ignores Name1. A match code is
  // name, comma, blank and city, then trimmed: two empty parts leave a lone comma. For a
  // representative the city is appended unless the text already ends with it, and without a city
  // there is no comma.
  const struct {
    const char* what;
    Elements order;
    bool delivery, representative, prospect;
    const char* matchcode;
    const char* group;
  } cases[] = {
      {"empty delivery address", {}, true, false, false, ",", "WEB"},
      {"delivery address",
       {{text("DAName1"), text("Lager West")}, {text("DACity"), text("Essen")}, {text("Name1"), text("Kunde")}},
       true,
       false,
       false,
       "Lager West, Essen",
       "WEB"},
      {"representative",
       {{text("RepMatchcode"), text("Meier")}, {text("RepCity"), text("Köln")}},
       false,
       true,
       false,
       "Meier, Köln",
       "NULL"},
      {"representative ending with the city",
       {{text("RepMatchcode"), text("Meier, Köln")}, {text("RepCity"), text("Köln")}},
       false,
       true,
       false,
       "Meier, Köln",
       "NULL"},
      {"representative without city", {{text("RepMatchcode"), text("Meier")}}, false, true, false, "Meier", "NULL"},
      {"prospect", {{text("Name1"), text("Interessent")}}, false, false, true, "Interessent,", "INT"},
      {"prospect with a group",
       {{text("Name1"), text("Interessent")}, {text("AddrGroup"), text("B2B")}},
       false,
       false,
       true,
       "Interessent,",
       "B2B"},
  };
  std::int32_t id = kFirstNewAddress;
  for (const auto& c : cases) {
    ASSERT_EQ(create(c.order, c.delivery, c.representative, c.prospect), id) << c.what;
    EXPECT_EQ(column(id, "Matchcode"), text(c.matchcode)) << c.what;
    EXPECT_EQ(column(id, "Gruppe"), text(c.group)) << c.what;
    ++id;
  }
  EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(AddressCreationTest, AnalysisFlags) {
  // Both groups exist, but under different types, so a lookup by name alone would accept KONTO.
  erp.execute(
      QStringLiteral("INSERT INTO KHKGruppen (Mandant, Typ, Gruppe) VALUES (1, 51, 'MESSE'), (1, 52, 'KONTO')"));
  // A flag already filed under type 51 is stored as it is. An unknown one is added to KHKGruppen
  // if the order brings a description, otherwise the row gets SHOP. Flags are cut to ten
  // characters: "NEWSLETTERR-2026" is filed and stored as "NEWSLETTER".
  const struct {
    const char* flag;
    const char* description;
    const char* expected;
  } cases[] = {
      {"MESSE", "", "MESSE"},
      {"KONTO", "", "SHOP"},  // a group of another type: the template's flag
      {"NEWSLETTERR-2026", "Newsletter", "NEWSLETTER"},
      {"UNBEKANNT", "", "SHOP"},
  };
  std::int32_t id = kFirstNewAddress;
  for (const auto& c : cases) {
    ASSERT_EQ(create({{text("Name1"), text("Kunde")},
                      {text("AddrAnalysisFlag"), text(c.flag)},
                      {text("AddrAnalysisFlagDescription"), text(c.description)}}),
              id);
    EXPECT_EQ(column(id, "Auswertungskennzeichen"), text(c.expected)) << c.flag;
    ++id;
  }
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT Gruppe, Bezeichnung FROM KHKGruppen WHERE Typ = 51 ORDER BY Gruppe")),
            (QStringList{QStringLiteral("MESSE|NULL"), QStringLiteral("NEWSLETTER|Newsletter")}));
  EXPECT_EQ(linesWith(QStringLiteral("Auswertungskennzeichen")),
            QStringList{QStringLiteral("log: Neues Auswertungskennzeichen Adresse wurde angelegt: NEWSLETTER")});
}

// A recognised main address is returned as it is; its user-defined fields come from the order.
TEST_F(AddressCreationTest, ARecognisedAddressIsNotCreatedAgain) {
  erp.execute(QStringLiteral("ALTER TABLE KHKAdressen ADD COLUMN USER_Kundenkarte varchar(10) NULL"));
  erp.execute(QStringLiteral(
      "INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('Adresse', 'USER_Kundenkarte', 10, 10)"));
  const int before = addressCount();
  const Elements order{{text("AddrRefNo"), text("R-17")}, {text("USER_Kundenkarte"), text("K-77")}};
  EXPECT_EQ(create(order), 10);
  EXPECT_EQ(addressCount(), before);
  EXPECT_EQ(column(10, "USER_Kundenkarte"), QStringLiteral("K-77"));
  // A new main address gets them as well; a delivery address does not.
  EXPECT_EQ(create({{text("Name1"), text("Neu")}, {text("USER_Kundenkarte"), text("K-78")}}), kFirstNewAddress);
  EXPECT_EQ(column(kFirstNewAddress, "USER_Kundenkarte"), QStringLiteral("K-78"));
  // The delivery address does get its own row, id 24, so the NULL below comes from its kind and
  // not from a failed call.
  EXPECT_EQ(create({{text("DAName1"), text("Neu")}, {text("USER_Kundenkarte"), text("K-79")}}, true),
            kFirstNewAddress + 1);
  EXPECT_EQ(column(kFirstNewAddress + 1, "USER_Kundenkarte"), QStringLiteral("NULL"));
}

TEST_F(AddressCreationTest, FailuresWriteNoAddress) {
  const int before = addressCount();
  // Zero is the result of a failed creation. An e-mail address and a title aren't enough for a
  // main address, while the gap cases above show that a city or a name alone is.
  EXPECT_EQ(create({{text("EMail"), text("anna@example.com")}, {text("Title"), text("Frau")}}), 0);
  EXPECT_EQ(errorLines(),
            QStringList{QStringLiteral(
                "log: FEHLER: Adressdaten unvollständig, Adressanlage nicht möglich, Bestell-Nr: SHOP15001")});

  // The home template's address is gone; its title is needed.
  erp.execute(QStringLiteral("DELETE FROM KHKAdressen WHERE Adresse = 2"));
  // The name is enough this time, but the order has no title, so the template has to be read and
  // the call fails.
  EXPECT_EQ(create({{text("Name1"), text("Anna Berger")}}), 0);
  const QStringList errors = errorLines();
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors[1].startsWith(QStringLiteral("log: FEHLER: Adressenanlage (CreateAddress), ")))
      << errors[1].toStdString();
  // The one row less is the template's address deleted above; neither call added a row.
  EXPECT_EQ(addressCount(), before - 1);
}

}  // namespace
}  // namespace zamo
