/*
 * Checks how CheckAddress finds an existing address for an order, and how gsLikePattern builds the
 * patterns for such a search. The helper recognise() loads an order, calls CheckAddress and
 * returns the id together with the account, which the call may overwrite. The settings in cfg name
 * the columns that have to match, so most tests set a rule, search and compare the id, with 0 for
 * nothing found. Where a result alone doesn't show the path taken, the tests read the journal for
 * the conditions, the order of the rules and the account lookups.
 */
#include "partners/address_recognition.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/settings.h"
#include "partner_test.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;
using test::with;

// Customer 10 of the fixture as an order describes it, in other spellings than stored.
Elements munich() {
  // Street, country and e-mail address differ from the stored row in spelling or letter case, so a
  // match on them shows that the comparison allows for it.
  return {{text("Matchcode"), text("Müller & Co. KG, München")},
          {text("Name1"), text("Müller & Co. KG")},
          {text("Name2"), text("Großhandel")},
          {text("Name3"), text("Haus B")},
          {text("Street"), text("Bahnhofstraße 12")},
          {text("Country"), text("de")},
          {text("ZIPCode"), text("80335")},
          {text("City"), text("München")},
          {text("EMail"), text("EINKAUF@mueller-co.example")},
          {text("AddrRefNo"), text("R-17")}};
}

// Customer 11, of the same name.
Elements hamburg() {
  // Apart from Name1 each element differs from those of munich(), so adding any one of the other
  // columns to a rule separates the two customers.
  return {{text("Matchcode"), text("Müller & Co. KG, Hamburg")},
          {text("Name1"), text("Müller & Co. KG")},
          {text("Name2"), text("Einzelhandel")},
          {text("Name3"), text("Haus C")},
          {text("Street"), text("Hauptstr. 1")},
          {text("Country"), text("AT")},
          {text("ZIPCode"), text("20095")},
          {text("City"), text("Hamburg")},
          {text("EMail"), text("Info@Mueller-Hamburg.example")},
          {text("AddrRefNo"), text("R-18")}};
}

// A delivery address as the order names it.
Elements delivery(const char* name, const char* street, const char* zip, const char* city) {
  return {{text("DAName1"), text(name)},
          {text("DAStreet"), text(street)},
          {text("DAZIPCode"), text(zip)},
          {text("DACity"), text(city)}};
}

class AddressRecognitionTest : public test::PartnerTest {
 protected:
  // The account is kept beside the id because CheckAddress takes it by reference: it is the
  // caller's value going in and possibly another one coming out.
  struct Result {
    std::int32_t id;
    QString account;
  };
  Result recognise(const Elements& order, const QString& account, bool isDelivery = false, bool representative = false,
                   bool supplier = false) {
    loadOrder(order);
    Result result{0, account};
    result.id = CheckAddress(result.account, isDelivery, representative, supplier);
    return result;
  }
};

// Each column a rule names must match; customer 11 shares the name of customer 10 and differs in
// every other column. An inactive copy of customer 10 (address 8) and Mandant 2's copy (9) never
// count, nor a template account's address.
TEST_F(AddressRecognitionTest, RulesMatchTheirColumns) {
  // The cases with 0 change a single value of an order that would otherwise be found. An
  // underscore in a name would match any one character in LIKE if it weren't escaped. The last
  // case names the address of a template account, which exists but is left out of the search.
  const struct {
    const char* rule;
    Elements order;
    std::int32_t expected;
  } cases[] = {
      {"Name1", munich(), 10},
      {"Name1", hamburg(), 10},  // both match: the lowest id
      {"Matchcode", munich(), 10},
      {"Matchcode", hamburg(), 11},
      {"Name1 Name2", hamburg(), 11},
      {"Name1 LieferZusatz", hamburg(), 11},
      {"Name1 LieferStrasse", munich(), 10},   // Bahnhofstraße against Bahnhofstr.
      {"Name1 LieferStrasse", hamburg(), 11},  // Hauptstr. against Hauptstraße
      {"Name1 LieferLand", munich(), 10},      // de against DE
      {"Name1 LieferLand", hamburg(), 11},
      {"Name1 LieferPLZ", hamburg(), 11},
      {"Name1,LieferOrt", hamburg(), 11},
      {"Name1 EMail", munich(), 10},  // letter case ignored
      {"Name1 EMail", hamburg(), 11},
      {"Name1 Referenz", hamburg(), 11},
      {"Name1 Referenz", with(munich(), "AddrRefNo", "R-99"), 0},
      {"Name1 LieferPLZ", with(munich(), "ZIPCode", "80336"), 0},
      {"Name1 Name2", with(munich(), "Name2", ""), 0},           // an empty value finds nothing
      {"Name1", with(munich(), "Name1", "M_ller & Co. KG"), 0},  // "_" is no wildcard
      {"Name1", with(munich(), "Name1", "Vorlage Debitor Inland"), 0},
  };
  // With the second rule empty, a case expecting 0 tests its own rule and can't be answered by a
  // later one.
  cfg.AddressRecognition2.clear();
  for (const auto& c : cases) {
    cfg.AddressRecognition = text(c.rule);
    EXPECT_EQ(recognise(c.order, QString()).id, c.expected) << c.rule;
  }
  EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(AddressRecognitionTest, DefaultRuleWithoutSettings) {
  EXPECT_EQ(recognise(munich(), QString()).id, 10);
  EXPECT_EQ(recognise(hamburg(), QString()).id, 11);
  // The city alone differs here, and that is enough to lose the match without any settings.
  EXPECT_EQ(recognise(with(munich(), "City", "Münster"), QString()).id, 0);
  // The default rule traces neither its condition nor its result.
  EXPECT_EQ(linesWith(QStringLiteral("Suchbedingung")).filter(QStringLiteral("AddressRecognition")), QStringList());
}

TEST_F(AddressRecognitionTest, TheColumnListIsAContainmentTest) {
  // Separator and order of the names don't matter: both rules lead to the same condition, with the
  // columns in a fixed order.
  cfg.AddressRecognition = QStringLiteral("Name1;LieferPLZ");
  recognise(munich(), QString());
  cfg.AddressRecognition = QStringLiteral("LieferPLZ Name1");
  recognise(munich(), QString());
  const QStringList conditions = linesWith(QStringLiteral("Suchbedingung: "));
  ASSERT_EQ(conditions.size(), 4);  // two searches and two account lookups
  EXPECT_EQ(conditions[0], conditions[2]);
  // The name is lowered and each blank, ampersand and full stop becomes one "%": blank, ampersand,
  // blank give three, full stop and blank give two. The tests for NULL and empty text keep out
  // rows without a value. The NOT EXISTS part leaves out addresses that belong to an account of
  // KtoTyp 2. The doubled backslash is a single one in the SQL.
  EXPECT_EQ(
      conditions[0],
      QStringLiteral("trace: Adress-Suche AddressRecognition Suchbedingung: Mandant=1 AND Aktiv=-1 AND "
                     "LOWER(Name1) LIKE 'müller%%%co%%kg' ESCAPE '\\' AND Name1 IS NOT NULL AND Name1<>'' AND "
                     "LieferPLZ='80335' AND LieferPLZ IS NOT NULL AND LieferPLZ<>'' AND NOT EXISTS (SELECT 1 "
                     "FROM KHKKontokorrent k WHERE k.Mandant=KHKAdressen.Mandant AND k.Adresse=KHKAdressen.Adresse "
                     "AND k.KtoTyp=2)"));
}

// Rule 2 runs only when rule 1 finds nothing, rule 3 only when rule 2 finds nothing; a rule that
// names no column finds nothing instead of the Mandant's first address.
TEST_F(AddressRecognitionTest, LaterRulesRunWhenEarlierOnesFindNothing) {
  // The changed reference makes rule 1 fail, "Strasse" contains none of the column names, and rule
  // 3 finds address 10 by name and postcode.
  cfg.AddressRecognition = QStringLiteral("Name1 Referenz");
  cfg.AddressRecognition2 = QStringLiteral("Strasse");
  cfg.AddressRecognition3 = QStringLiteral("Name1 LieferPLZ");
  EXPECT_EQ(recognise(with(munich(), "AddrRefNo", "R-99"), QString()).id, 10);
  QStringList search = journal().filter(QStringLiteral("Adress-Suche"));
  // Drops the lines with search conditions, so that what remains shows the sequence of the steps.
  search.erase(std::remove_if(search.begin(), search.end(),
                              [](const QString& line) { return line.contains(QLatin1String("Suchbedingung")); }),
               search.end());
  EXPECT_EQ(search,
            (QStringList{
                QStringLiteral("trace: Adress-Suche nach AddressRecognition (Kto=)"),
                QStringLiteral("trace: Adress-Suche gefundene AdressenID: 0"),
                QStringLiteral("trace: Adress-Suche AddressRecognition2 nennt keine gültige Spalte, keine Suche: "
                               "Strasse"),
                QStringLiteral("trace: Adress-Suche 3 gefundene AdressenID: 10"),
                QStringLiteral("trace: Adress-Suche Kontonummer gefunden: 10001"),
            }));

  // Rule 1 finding the address ends the search.
  const qsizetype before = journal().size();
  EXPECT_EQ(recognise(munich(), QString()).id, 10);
  EXPECT_EQ(journal().mid(before).filter(QStringLiteral("AddressRecognition2")), QStringList());
  EXPECT_EQ(journal().mid(before).filter(QStringLiteral("AddressRecognition3")), QStringList());
}

TEST_F(AddressRecognitionTest, TheMainAddressSearchCanBeSwitchedOff) {
  // "NO" in any letter case and "0" switch the search off; the order would otherwise find address
  // 10.
  for (const char* off : {"NO", "no", "No", "0"}) {
    cfg.AddressRecognition = text(off);
    EXPECT_EQ(recognise(munich(), QStringLiteral("4711")).id, 0) << off;
  }
  EXPECT_EQ(linesWith(QStringLiteral("ausgeschaltet")).size(), 4);
  // Not for other kinds, and not with a blank in front: then it is a list naming no column.
  cfg.AddressRecognition = QStringLiteral(" NO");
  EXPECT_EQ(recognise(munich(), QString()).id, 0);
  cfg.AddressRecognition = QStringLiteral("NO");
  // This delivery address exists for account 10001, so the 0 comes from the setting, which is read
  // here as a list of columns.
  EXPECT_EQ(recognise(delivery("Lager Süd", "Südring 1", "81369", "München"), QStringLiteral("10001"), true).id, 0);
  EXPECT_EQ(linesWith(QStringLiteral("ausgeschaltet")).size(), 4);
  // One line from the blank before "NO" and one from the delivery search.
  EXPECT_EQ(linesWith(QStringLiteral("nennt keine gültige Spalte")).size(), 2);
}

TEST_F(AddressRecognitionTest, TheAccountOfARecognisedMainAddress) {
  cfg.AddressRecognition = QStringLiteral("Name1");
  const Elements rangeCustomer{{text("Name1"), text("Range Kunde")}};
  const Elements outOfRange{{text("Name1"), text("Außer Range")}};
  // Account 4711 is passed in, so finding it afterwards means that no account was found and the
  // caller's value was kept. The id is returned all the same. Address 14 has the debtors 10010 and
  // 20010: without range proofing the lowest is taken, with it the one inside the range.
  const struct {
    const char* what;
    Elements order;
    bool supplier;
    std::int16_t proofing;
    std::int32_t id;
    const char* account;
  } cases[] = {
      {"debtor", munich(), false, 0, 10, "10001"},
      {"creditor, the active one", munich(), true, 0, 10, "70001"},
      {"lowest debtor", rangeCustomer, false, 0, 14, "10010"},
      {"debtor in the range", rangeCustomer, false, 1, 14, "20010"},
      {"no debtor in the range", outOfRange, false, 1, 15, "4711"},
      {"no creditor", outOfRange, true, 1, 15, "4711"},
  };
  // The first digit makes the range: "20000" leads to the condition Kto LIKE '2%'.
  cfg.OLFirstDebNo = QStringLiteral("20000");
  for (const auto& c : cases) {
    cfg.OLDebNoRangeProofing = c.proofing;
    const Result result = recognise(c.order, QStringLiteral("4711"), false, false, c.supplier);
    EXPECT_EQ(result.id, c.id) << c.what;
    EXPECT_EQ(result.account, text(c.account)) << c.what;
  }
  EXPECT_EQ(linesWith(QStringLiteral("Kontonummer Kreditor ermitteln")).first(),
            QStringLiteral("trace: Adress-Suche Kontonummer Kreditor ermitteln, Suchbedingung: Mandant=1 AND "
                           "KtoArt='K' AND Adresse=10 AND Aktiv=-1"));
  // Index 2 is the case "debtor in the range", after two other debtor lookups. The creditor's line
  // has another word between "Kontonummer" and "ermitteln" and isn't counted.
  EXPECT_EQ(linesWith(QStringLiteral("Kontonummer ermitteln")).at(2),
            QStringLiteral("trace: Adress-Suche Kontonummer ermitteln, Suchbedingung: Mandant=1 AND KtoArt='D' AND "
                           "Adresse=14 AND Aktiv=-1 AND Kto LIKE '2%' ESCAPE '\\'"));
}

// A delivery address counts only when it is linked to the account: account 1000 does not own the
// delivery addresses of account 10001, and an address of the same data linked to another account
// does not hide the one linked to this account.
TEST_F(AddressRecognitionTest, DeliveryAddressesOfTheAccountOnly) {
  const Elements south = delivery("Lager Süd", "Südring 1", "81369", "München");
  const Elements north = delivery("Lager Nord", "Nordring 5", "20097", "Hamburg");
  // Account 1000 is the beginning of 10001, so a link compared by its first characters would
  // wrongly match. The northern address exists twice with the same data, as 21 for account 10001
  // and 20 for 10002, and the account decides. EMail drops out of a delivery rule: "Name1 EMail"
  // still searches by name, while "EMail Referenz" has no column left and finds nothing.
  const struct {
    const char* rule;
    Elements order;
    const char* account;
    std::int32_t expected;
  } cases[] = {
      {"Name1 LieferStrasse LieferPLZ LieferOrt", south, "10001", 22},
      {"Name1 LieferStrasse LieferPLZ LieferOrt", south, "1000", 0},
      {"Name1 LieferStrasse LieferPLZ LieferOrt", south, "", 22},  // any link of the address
      {"Name1 LieferStrasse LieferPLZ LieferOrt", north, "10001", 21},
      {"Name1 LieferStrasse LieferPLZ LieferOrt", north, "10002", 20},
      {"", south, "10001", 22},  // the default rule checks the link too
      {"", south, "1000", 0},
      {"Name1 EMail", south, "10001", 22},  // EMail does not apply to delivery addresses
      {"EMail Referenz", south, "10001", 0},
  };
  for (const auto& c : cases) {
    cfg.AddressRecognition = text(c.rule);
    const Result result = recognise(c.order, text(c.account), true);
    EXPECT_EQ(result.id, c.expected) << c.rule << " / " << c.account;
    EXPECT_EQ(result.account, text(c.account));
  }
  // The line "prüfen" follows the first search, which found an address, but not the second, which
  // found none.
  EXPECT_EQ(linesWith(QStringLiteral("Lieferadresse")).mid(0, 4),
            (QStringList{QStringLiteral("trace: Adress-Suche für Lieferadresse nach AddressRecognition (Kto=10001)"),
                         QStringLiteral("trace: Adress-Suche Lieferadresse prüfen"),
                         QStringLiteral("trace: Adress-Suche für Lieferadresse nach AddressRecognition (Kto=1000)"),
                         QStringLiteral("trace: Adress-Suche für Lieferadresse nach AddressRecognition (Kto=)")}));
  EXPECT_EQ(linesWith(QStringLiteral("Kontonummer")), QStringList());
  EXPECT_EQ(errorLines(), QStringList());
}

// The name and city come from the Rep elements. A rule of EMail alone finds nothing although the
// order has that element, and no account is looked up.
TEST_F(AddressRecognitionTest, RepresentativeAddressesWithoutAccount) {
  const Elements representative{{text("RepName1"), text("Karl Klein")},
                                {text("RepCity"), text("Bremen")},
                                {text("EMail"), text("x@example.com")}};
  cfg.AddressRecognition = QStringLiteral("Name1 LieferOrt");
  EXPECT_EQ(recognise(representative, QString(), false, true).id, 13);
  cfg.AddressRecognition = QStringLiteral("EMail");
  EXPECT_EQ(recognise(representative, QString(), false, true).id, 0);
  EXPECT_EQ(linesWith(QStringLiteral("Vertreteradresse")).size(), 2);
  EXPECT_EQ(linesWith(QStringLiteral("Kontonummer")), QStringList());
}

TEST_F(AddressRecognitionTest, AFailureIsAnErrorAndKeepsTheAccountNumber) {
  // The links of delivery addresses can't be read without this table, so the search fails with an
  // error instead of simply finding nothing.
  erp.execute(QStringLiteral("DROP TABLE KHKAdressenVerweise"));
  cfg.AddressRecognition = QStringLiteral("Name1");
  const Result result =
      recognise(delivery("Lager Süd", "Südring 1", "81369", "München"), QStringLiteral("10001"), true);
  EXPECT_EQ(result.id, 0);
  EXPECT_EQ(result.account, QStringLiteral("10001"));
  const QStringList errors = errorLines();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("log: FEHLER: Adresserkennung (CheckAddress), ")))
      << errors[0].toStdString();
}

// A name with "İ", whose full lower case has two characters, is recognised: the pattern is lowered
// as the column is. Such names reach the import in UTF-8 order files.
TEST_F(AddressRecognitionTest, NamesWithDottedCapitalIAreRecognised) {
  erp.execute(QStringLiteral(
      "INSERT INTO KHKAdressen (Mandant, Adresse, Matchcode, Name1, LieferStrasse, LieferPLZ, LieferOrt, LieferLand, "
      "EMail, Aktiv) VALUES (1, 30, 'Yıldız, İzmir', 'İlkay Yıldız', 'İnönü Cad. 5', '35210', 'İzmir', 'TR', "
      "'İlkay@example.com', -1)"));
  // Has to be set before XMLInit, which reads the UTF-8 file written below.
  cfg.XMLUTF8Convert = true;
  const QString file = path(QStringLiteral("order.xml"));
  // The dotless "ı" stays small in the name: a capital "I" would be lowered to "i", a different
  // letter from the stored one.
  test::writeBytes(file, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OLWebOrder><Version1.0/>"
                                        "<TransactionHeader><TransactionID>5001</TransactionID></TransactionHeader>"
                                        "<OrderHeader><Name1>İLKAY YıLDıZ</Name1><Street>İnönü Cad. 5</Street>"
                                        "<ZIPCode>35210</ZIPCode><City>İzmir</City><EMail>İLKAY@EXAMPLE.COM</EMail>"
                                        "</OrderHeader></OLWebOrder>\n")
                                   .toUtf8());
  ASSERT_TRUE(XMLInit(file, QStringLiteral("order.xml")));
  // The order is read once and searched three times, each time with a fresh empty account because
  // CheckAddress can write to it.
  for (const char* rule : {"", "EMail", "Name1 LieferOrt"}) {
    SCOPED_TRACE(rule);
    cfg.AddressRecognition = text(rule);
    QString account;
    EXPECT_EQ(CheckAddress(account, false, false, false), 30);
  }
  EXPECT_EQ(errorLines(), QStringList());
}

// Blanks and punctuation become one "%" each. The characters with a meaning in LIKE get a
// backslash in front. With streetWords set, "str", "straße" and "strasse" also become one "%", so
// "Hauptstraße 1" gives "haupt%%1". As "%" also matches nothing, that pattern fits "Hauptstr. 1"
// too.
TEST(LikePattern, TurnsAValueIntoAPattern) {
  const struct {
    const char* value;
    bool streetWords;
    const char* expected;
  } cases[] = {
      {"Bahnhofstr. 12", true, "bahnhof%%%12"},
      {"Hauptstraße 1", true, "haupt%%1"},
      {"Lange Strasse 3", true, "lange%%%3"},
      {"Müller & Co. KG", false, "müller%%%co%%kg"},
      {"Bahnhofstr. 12", false, "bahnhofstr%%12"},
      {"O'Neill/Smith-Jones,", false, "o%neill%smith%jones%"},
      {" Anna", false, "%anna"},
      {"50% [Rabatt]_x\\", false, "50\\%%\\[rabatt]\\_x\\\\"},
      {"İlkay Işık", false, "İlkay%işık"},  // one character for each, as LOWER gives it
      {"", true, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(gsLikePattern(text(c.value), c.streetWords), text(c.expected)) << c.value;
}

}  // namespace
}  // namespace zamo
