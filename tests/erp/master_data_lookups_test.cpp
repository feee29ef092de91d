/*
 * Runs the master data lookups and gbCreateGroup against rows that each test loads afresh from a
 * SQL file. The rows also cover a second Mandant, whose keys must look missing. Lookups answer a
 * miss with false, 0 or an empty text and let errors pass to the caller, while gbCreateGroup turns
 * its failures into false without a journal line.
 */
#include "erp/master_data_lookups.h"

#include <gtest/gtest.h>

#include <functional>

#include "erp/erp_state.h"
#include "foundation/run_state.h"
#include "platform/officeline/ol_errors.h"
#include "platform/values/error.h"
#include "support/erp_fixture.h"

namespace zamo {
namespace {

class MasterDataLookupsTest : public test::ErpTest {
 protected:
  // googletest builds a new fixture object for each test, so the rows are loaded again every time.
  // Loading goes through erp and needs no login.
  MasterDataLookupsTest() { erp.loadSqlFile(test::fixturePath(QStringLiteral("erp/master-data-lookups.sql"))); }

  // The groups of Mandant 1 with that code, as "Typ:Gruppe:Bezeichnung", by type.
  QStringList groups(const QString& code) {
    // The code is bound to the "?", so quotes in it need no escaping. The filter on Mandant 1
    // keeps a group of the same code under Mandant 2 out, and the order by type makes the list
    // comparable as a whole.
    db::Recordset rs = erp.company().openRecordset(
        QStringLiteral("SELECT Typ, Gruppe, Bezeichnung FROM KHKGruppen WHERE Mandant=1 AND Gruppe=? ORDER BY Typ"),
        {Variant(code)});
    QStringList rows;
    for (; !rs.isEOF(); rs.moveNext()) {
      rows << rs.value(0).toText() + u':' + rs.value(1).toText() + u':' + rs.value(2).toText();
    }
    return rows;
  }
};

// Boolean lookups, found and missing, with rows of Mandant 2 that must not count.
TEST_F(MasterDataLookupsTest, ExistenceChecks) {
  using Check = std::function<bool()>;
  const auto text = [](const char* s) { return QString::fromUtf8(s); };
  // Each lookup is wrapped in a function, so building the table runs no query; the calls happen in
  // the loop after login(). The quoted case would turn true if the text were pasted into the SQL,
  // because 'a'='a' holds for each row.
  const struct {
    const char* what;
    Check check;
    bool expected;
  } cases[] = {
      {"payment condition", [&] { return gbPayCondExists(text("RE")); }, true},
      {"payment condition, letter case", [&] { return gbPayCondExists(text("re")); }, true},
      {"payment condition missing", [&] { return gbPayCondExists(text("NN")); }, false},
      {"payment condition quoted", [&] { return gbPayCondExists(text("RE' OR 'a'='a")); }, false},
      {"card payment", [&] { return gbPayCondIsCreditCard(text("KK")); }, true},
      {"debit payment", [&] { return gbPayCondIsCreditCard(text("LS")); }, false},
      {"no collection kind", [&] { return gbPayCondIsCreditCard(text("RE")); }, false},
      {"unknown collection kind", [&] { return gbPayCondIsCreditCard(text("XX")); }, false},
      {"card payment, missing condition", [&] { return gbPayCondIsCreditCard(Variant()); }, false},
      {"representative", [&] { return gbRepExists(text("V01")); }, true},
      {"representative of Mandant 2", [&] { return gbRepExists(text("V02")); }, false},
      {"active customer", [&] { return gbDebitorExists(text("10000")); }, true},
      {"inactive customer", [&] { return gbDebitorExists(text("10001")); }, false},
      {"supplier as customer", [&] { return gbDebitorExists(text("70000")); }, false},
      {"customer of Mandant 2", [&] { return gbDebitorExists(text("20000")); }, false},
      {"supplier", [&] { return gbKreditorExists(text("70000")); }, true},
      {"customer as supplier", [&] { return gbKreditorExists(text("10000")); }, false},
      {"cost centre", [&] { return gbCostCentreExists(text("1000")); }, true},
      {"cost centre of Mandant 2", [&] { return gbCostCentreExists(text("2000")); }, false},
      {"G/L account", [&] { return gbGLAccountExists(text("8400")); }, true},
      {"G/L account of Mandant 2", [&] { return gbGLAccountExists(text("8300")); }, false},
  };
  login();
  for (const auto& c : cases) EXPECT_EQ(c.check(), c.expected) << c.what;
}

TEST_F(MasterDataLookupsTest, EmptyKeysAreFalseWithoutAQuery) {
  // Not logged in, so any query would raise.
  EXPECT_FALSE(gbDebitorExists(QString()));
  EXPECT_FALSE(gbKreditorExists(QString()));
  EXPECT_FALSE(gbCostCentreExists(QString()));
  EXPECT_FALSE(gbGLAccountExists(QString()));
}

TEST_F(MasterDataLookupsTest, LookupsRaiseWhileNotLoggedIn) {
  // Each call has a non-empty key, since an empty one can be answered without a query and would
  // then raise nothing.
  const std::function<void()> calls[] = {
      [] { gbPayCondExists(QStringLiteral("RE")); },
      [] { gbGroupExists(QStringLiteral("DHL"), 40008, false); },
      [] { gbDebitorExists(QStringLiteral("10000")); },
      [] { gnPriceListId(QStringLiteral("3")); },
      [] {
        QString shortName;
        gnStoragePlaceId(QStringLiteral("A-01"), shortName);
      },
  };
  for (const auto& call : calls) {
    // A try block instead of EXPECT_THROW, because the error number is checked too; ADD_FAILURE
    // reports a call that returns normally and lets the loop go on.
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 91);
    }
  }
}

TEST_F(MasterDataLookupsTest, DatabaseFailuresReachTheCaller) {
  login();
  // With the table gone the query itself fails, which must not be mistaken for a missing
  // representative.
  erp.execute(QStringLiteral("DROP TABLE KHKVertreter"));
  EXPECT_THROW(gbRepExists(QStringLiteral("V01")), Error);
  EXPECT_THROW(gsRepNoByMatchcode(QStringLiteral("MEIER")), Error);
}

TEST_F(MasterDataLookupsTest, RepresentativeByMatchcode) {
  login();
  EXPECT_EQ(gsRepNoByMatchcode(QStringLiteral("MEIER")), QStringLiteral("V01"));
  EXPECT_EQ(gsRepNoByMatchcode(QStringLiteral("SCHULZ")), QString());  // Mandant 2's
  EXPECT_EQ(gsRepNoByMatchcode(QStringLiteral("NIEMAND")), QString());
}

TEST_F(MasterDataLookupsTest, CardCompanyByCodeThenNameWithLiteralText) {
  // The codes are searched before the names. As a LIKE pattern "_" would fit any single character
  // and "%" any text, so both rows would match cards that do not contain these characters; taken
  // literally, "_" leads to CB_X. An empty company means that nothing was found.
  const struct {
    const char* text;
    const char* company;
  } cases[] = {
      {"VIS", "VISA"},        // part of a code
      {"express", "AMEX"},    // part of a name only
      {"_", "CB_X"},          // "_" is no wildcard
      {"%", "PP"},            // "%" is no wildcard: found in a name only
      {"[VM]", ""},           // "[" is no character class
      {"Diners", ""},         // a group of another type
      {"O'Brien", ""},
  };
  login();
  for (const auto& c : cases) {
    EXPECT_EQ(gsFindCardCompany(Variant(QString::fromUtf8(c.text))), QString::fromUtf8(c.company)) << c.text;
  }
}

TEST_F(MasterDataLookupsTest, GroupExistsLooksAtTypeAndMandant) {
  // The shared flag selects one of two separate sets and does not widen the search: DHL of type
  // 40008 is found with false only, the language D with true only.
  const struct {
    const char* code;
    std::int32_t type;
    bool shared;
    bool exists;
  } cases[] = {
      {"DHL", 40008, false, true},
      {"DHL", 40011, false, false},  // only under another type
      {"DHL", 40008, true, false},   // not a shared group
      {"D", 2, true, true},          // shared language
      {"D", 2, false, false},        // shared only
      {"UPS", 40008, false, false},  // Mandant 2's
      {"D'X", 2, true, false},
  };
  login();
  for (const auto& c : cases) {
    EXPECT_EQ(gbGroupExists(QString::fromUtf8(c.code), c.type, c.shared), c.exists)
        << c.code << " / " << c.type << " / " << c.shared;
  }
}

TEST_F(MasterDataLookupsTest, CreateGroupAddsACutAndTrimmedRow) {
  login();
  // The first part has 17 characters, with a blank at each end. Cutting to 50 leaves 33 x, and
  // trimming afterwards drops the leading blank, which gives 49 characters. Trimming first would
  // keep 34 x, so the expected value fixes the order of the two steps.
  const QString longName = QStringLiteral(" Lieferbedingung ") + QString(60, u'x');
  // The code is cut to 10 characters: FREIHAUS12345 is stored as FREIHAUS12.
  EXPECT_TRUE(gbCreateGroup(QStringLiteral("FREIHAUS12345"), longName, 40011));
  EXPECT_EQ(groups(QStringLiteral("FREIHAUS12")),
            QStringList{QStringLiteral("40011:FREIHAUS12:") + longName.left(50).trimmed()});
  EXPECT_TRUE(gbCreateGroup(QStringLiteral(" FRANKO "), QStringLiteral(" Franko "), 40011));
  EXPECT_EQ(groups(QStringLiteral("FRANKO")), QStringList{QStringLiteral("40011:FRANKO:Franko")});
  EXPECT_TRUE(gbGroupExists(QStringLiteral("FRANKO"), 40011, false));
}

TEST_F(MasterDataLookupsTest, CreateGroupKeepsAnExistingRowOfTheSameType) {
  login();
  // The call reports success although the row keeps its old name, so true means that the group
  // exists, not that the given name was stored.
  EXPECT_TRUE(gbCreateGroup(QStringLiteral("DHL"), QStringLiteral("Anderer Name"), 40008));
  EXPECT_EQ(groups(QStringLiteral("DHL")), QStringList{QStringLiteral("40008:DHL:DHL Paket")});
}

TEST_F(MasterDataLookupsTest, CreateGroupAddsACodeThatExistsOnlyUnderAnotherTypeOrMandant) {
  login();
  // GK is there under type 11 already. A check of the code alone would take the group as present
  // and skip the insert.
  EXPECT_TRUE(gbCreateGroup(QStringLiteral("GK"), QStringLiteral("Grosslieferanten"), 12));
  EXPECT_EQ(groups(QStringLiteral("GK")),
            (QStringList{QStringLiteral("11:GK:Grosskunden"), QStringLiteral("12:GK:Grosslieferanten")}));
  EXPECT_TRUE(gbGroupExists(QStringLiteral("GK"), 12, false));

  EXPECT_TRUE(gbCreateGroup(QStringLiteral("UPS"), QStringLiteral("UPS"), 40008));
  EXPECT_EQ(groups(QStringLiteral("UPS")), QStringList{QStringLiteral("40008:UPS:UPS")});
}

TEST_F(MasterDataLookupsTest, CreateGroupFailsQuietly) {
  EXPECT_FALSE(gbCreateGroup(QStringLiteral("NEU"), QStringLiteral("Neu"), 40008));  // not logged in
  login();
  erp.execute(QStringLiteral(
      "CREATE TRIGGER RefuseGroups BEFORE INSERT ON KHKGruppen BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"));
  const qsizetype lines = journal().size();
  EXPECT_FALSE(gbCreateGroup(QStringLiteral("NEU"), QStringLiteral("Neu"), 40008));
  EXPECT_EQ(groups(QStringLiteral("NEU")), QStringList());
  EXPECT_EQ(journal().size(), lines);
  EXPECT_EQ(gnErrorCount, 0);
}

TEST_F(MasterDataLookupsTest, PriceListByIdOrName) {
  // A number above 0 is taken as an ID, other text as a name, which is how -1 finds list 9. The
  // result 0 stands for no list, and a list of Mandant 2 counts as none, by ID as well as by name.
  const struct {
    const char* text;
    std::int32_t id;
  } cases[] = {
      {"3", 3},       {"VK1", 3},      {"vk-brutto", 4},
      {"-1", 9},      // not above 0: a name
      {"0", 0},       // not above 0, no list of that name
      {"99", 0},      // no list with that ID
      {"5", 0},       {"Fremd", 0},    // Mandant 2's list
      {"", 0},        {"VK1' OR '1'='1", 0},
  };
  login();
  for (const auto& c : cases) EXPECT_EQ(gnPriceListId(QString::fromUtf8(c.text)), c.id) << c.text;
}

TEST_F(MasterDataLookupsTest, AccountPriceList) {
  login();
  EXPECT_EQ(gnKtoPriceList(QStringLiteral("10000")), 3);
  EXPECT_EQ(gnKtoPriceList(QStringLiteral("70000")), 4);
  EXPECT_EQ(gnKtoPriceList(QStringLiteral("20000")), 0);  // Mandant 2's
  EXPECT_EQ(gnKtoPriceList(QStringLiteral("fehlt")), 0);
}

TEST_F(MasterDataLookupsTest, PriceListDecimals) {
  // The default counts only when nothing better is known: list 6 returns 2 or 5, whichever is
  // passed in, while list 3 keeps its stored 4 and list 4 takes 3 from the currency in spite of
  // the default 2.
  const struct {
    std::int32_t id;
    std::int16_t defaultDecimals;
    std::int16_t decimals;
  } cases[] = {
      {3, 2, 4},  // stored
      {4, 2, 3},  // 255: the Mandant's currency in the period
      {6, 2, 2},  // 0: the default
      {6, 5, 5},
      {99, 2, 2},  // missing
      {5, 2, 2},   // Mandant 2's
  };
  login();
  for (const auto& c : cases) {
    EXPECT_EQ(gnPriceListDecimals(c.id, 2026002, c.defaultDecimals), c.decimals) << c.id << " / " << c.defaultDecimals;
  }
  try {
    // List 4 is the one that asks for the currency, so a period without one must raise; falling
    // back on the default 2 would hide the missing currency.
    gnPriceListDecimals(4, 2024012, 2);  // before the Mandant has a currency
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), ol::errors::kCurrencyNotFound);
  }
}

TEST_F(MasterDataLookupsTest, StoragePlaceByShortNameThenWarehouse) {
  // The text is matched with a short name first, then with a warehouse: L2 is no short name and
  // yields place 2. The short name handed back is the stored one, so b-01 returns B-01.
  const struct {
    const char* text;
    std::int32_t id;
    const char* shortName;
  } cases[] = {
      {"A-01", 1, "A-01"}, {"b-01", 2, "B-01"}, {"L2", 2, "B-01"}, {"C-01", 0, ""}, {"L3", 0, ""}, {"", 0, ""},
  };
  login();
  for (const auto& c : cases) {
    // Filled beforehand, so that a miss proves the function clears the text and does not merely
    // leave it untouched.
    QString shortName = QStringLiteral("vorher");
    EXPECT_EQ(gnStoragePlaceId(QString::fromUtf8(c.text), shortName), c.id) << c.text;
    EXPECT_EQ(shortName, QString::fromUtf8(c.shortName)) << c.text;
  }
}

}  // namespace
}  // namespace zamo
