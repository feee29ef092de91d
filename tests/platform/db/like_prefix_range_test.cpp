// Prefix searches served by an index: the range the connection adds beside a LIKE.
#include "platform/db/like_prefix_range.h"

#include "support/query_plan.h"
#include "tsql_cases.h"

namespace zamo::db::test {
namespace {

TEST(LikePrefixRange, ReachesUpToTheFirstWildcardClassOrCharacterBeyondAscii) {
  struct Case {
    const char* pattern;
    const char* escape;
    const char* lower;  // nullptr: no range
    const char* upper;
  } cases[] = {
      {"abc%", "", "abc", "abd"},
      {"ABC_x", "", "abc", "abd"},
      {"ab", "", "ab", "ac"},
      {"Müller%", "", "m", "n"},
      {"Straße%", "", "stra", "strb"},
      {"100[%]%", "", "100%", "100&"},
      {"a\\%b%", "\\", "a%b", "a%c"},
      {"a!_%", "!", "a_", "a`"},
      {"az\x7f%", "", "az\x7f", "a{"},
      {"%abc", "", nullptr, nullptr},
      {"_abc", "", nullptr, nullptr},
      {"[a-c]x%", "", nullptr, nullptr},
      {"Ärger%", "", nullptr, nullptr},
      {"", "", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const auto range = likePrefixRange(QString::fromUtf8(c.pattern), QString::fromUtf8(c.escape));
    ASSERT_EQ(range.has_value(), c.lower != nullptr) << c.pattern;
    if (!range) continue;
    EXPECT_EQ(range->first, QString::fromUtf8(c.lower)) << c.pattern;
    EXPECT_EQ(range->second, QString::fromUtf8(c.upper)) << c.pattern;
  }
}

// On the folded text the prefix goes on through the Latin letters, folded as LOWER folds them; a
// pattern without wildcards is one text, also the empty one.
TEST(LikePrefixRange, OnTheFoldedTextReachesThroughLatinLetters) {
  struct Case {
    const char* pattern;
    const char* lower;  // nullptr: no range
    const char* upper;
  } cases[] = {
      {"müller%", "müller", "mülles"},
      {"MÜLLER%%lena", "müller", "mülles"},
      {"Straße_", "straße", "straßf"},
      {"Äbi", "äbi", "äbi\x01"},
      {"", "", "\x01"},
      {"aµb%", "a", "b"},  // the micro sign: LIKE takes the Greek mu for it, whose LOWER differs
      {"µ%", nullptr, nullptr},
      {"%ller", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const auto range = foldedLikePrefixRange(QString::fromUtf8(c.pattern), QString());
    ASSERT_EQ(range.has_value(), c.lower != nullptr) << c.pattern;
    if (!range) continue;
    EXPECT_EQ(range->first, QString::fromUtf8(c.lower)) << c.pattern;
    EXPECT_EQ(range->second, QString::fromUtf8(c.upper)) << c.pattern;
  }
}

class PrefixSearch : public AddressesOnSqlite {
 protected:
  void SetUp() override {
    AddressesOnSqlite::SetUp();
    db.execute(QStringLiteral("CREATE INDEX IX_Name1 ON KHKAdressen (Name1)"));
    db.execute(QStringLiteral("CREATE INDEX IX_Name1_Folded ON KHKAdressen (lower(Name1))"));
  }
  bool usesIndex(const QString& sql, const QList<Variant>& parameters = {},
                 const QString& table = QStringLiteral("KHKAdressen")) {
    const QStringList plan = zamo::test::queryPlan(db, sql, parameters);
    const zamo::test::TableReads reads = zamo::test::tableReads(plan, table, {"IX_Name1", "IX_Name1_Folded"});
    return reads.steps == 1 && reads.byIndex == 1;
  }
};

TEST_P(PrefixSearch, AnIndexServesALiteralOrBoundPrefix) {
  EXPECT_TRUE(usesIndex(QStringLiteral("SELECT Ort FROM KHKAdressen WHERE Name1 LIKE 'mül%'")));
  EXPECT_TRUE(usesIndex(QStringLiteral("SELECT a.Ort FROM KHKAdressen a WHERE a.Name1 LIKE N'Mü%' AND a.Ort IS NOT NULL"),
                        {}, QStringLiteral("a")));
  EXPECT_TRUE(usesIndex(QStringLiteral("SELECT Ort FROM KHKAdressen WHERE Name1 LIKE ? ESCAPE '\\'"),
                        {Variant(QStringLiteral("100\\%%"))}));
  // The folded text, through the index on it.
  EXPECT_TRUE(usesIndex(QStringLiteral("SELECT Ort FROM KHKAdressen WHERE LOWER(Name1) LIKE 'MÜL%'")));
  EXPECT_TRUE(usesIndex(QStringLiteral("SELECT Ort FROM KHKAdressen WHERE lower(Name1) LIKE ? ESCAPE '\\'"),
                        {Variant(QStringLiteral("mü%"))}));
  EXPECT_TRUE(usesIndex(QStringLiteral("SELECT Ort FROM KHKAdressen WHERE LOWER(Name1) LIKE ''")));
  // No literal prefix, or a column that holds no text: nothing to serve.
  EXPECT_FALSE(usesIndex(QStringLiteral("SELECT Ort FROM KHKAdressen WHERE Name1 LIKE ?"), {Variant("%ll%")}));
  EXPECT_FALSE(usesIndex(QStringLiteral("SELECT Ort FROM KHKAdressen WHERE Name1 NOT LIKE 'a%'")));
}

// The range changes no result: the rows are those LIKE alone finds, with letter case ignored
// beyond ASCII, on text, number and date columns, after NOT and with bound patterns.
TEST_P(PrefixSearch, TheRowsAreThoseLikeAloneFinds) {
  struct Case {
    const char* where;
    const char* pattern;  // bound to "?" when set
    int rows;
  } cases[] = {
      {"Name1 LIKE 'müller%'", nullptr, 2},
      {"Name1 LIKE 'MÜ%'", nullptr, 2},
      {"Name1 LIKE ?", "müller%", 2},
      {"Name1 LIKE ?", "MüllerIN", 1},
      {"NOT Name1 LIKE 'mü%'", nullptr, 3},
      {"Name1 NOT LIKE 'mü%'", nullptr, 3},
      {"Name1 LIKE '100[%]'", nullptr, 1},
      {"Name1 LIKE '100%'", nullptr, 2},
      {"Name1 LIKE 's%' OR Ort LIKE 'b%'", nullptr, 3},
      {"Adresse LIKE '1%'", nullptr, 5},
      {"Adresse LIKE ?", "12", 1},
      {"Angelegt LIKE '2024%'", nullptr, 1},
      {"Name1 LIKE 'x' + '%'", nullptr, 0},
      {"LOWER(Name1) LIKE 'MÜ%'", nullptr, 2},
      {"LOWER(Name1) LIKE ?", "MüllerIN", 1},
      {"NOT LOWER(Name1) LIKE 'mü%'", nullptr, 3},
      {"LOWER(Name1) LIKE ''", nullptr, 0},
  };
  for (const Case& c : cases) {
    const QString sql = QStringLiteral("SELECT count(*) FROM KHKAdressen WHERE ") + QString::fromUtf8(c.where);
    const QList<Variant> parameters = c.pattern ? QList<Variant>{Variant(QString::fromUtf8(c.pattern))} : QList<Variant>{};
    EXPECT_EQ(scalar(sql, parameters).toInt32(), c.rows) << c.where << " " << (c.pattern ? c.pattern : "");
  }
  // Characters beyond ASCII that fold to an ASCII letter elsewhere (the long s, the Kelvin sign)
  // match as LIKE without a range matches them: "|| ''" makes the column an expression.
  db.execute(QStringLiteral("INSERT INTO KHKAdressen (Mandant, Adresse, Name1) VALUES (3, 1, ?), (3, 2, ?), (3, 3, 'Köln')"),
             {Variant(QStringLiteral("\u017Ftraße")), Variant(QStringLiteral("\u212Aelvin"))});
  for (const char* pattern : {"s%", "ſ%", "k%", "K%", "kö%", "%", "m%"}) {
    const Variant bound(QString::fromUtf8(pattern));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM KHKAdressen WHERE Name1 LIKE ?"), {bound}).toInt32(),
              scalar(QStringLiteral("SELECT count(*) FROM KHKAdressen WHERE Name1 || '' LIKE ?"), {bound}).toInt32())
        << pattern;
  }
  // On the folded text also the letters whose capital and small forms LOWER maps apart from
  // LIKE's folding: the micro sign and the Greek mu, the capital sharp s, Ÿ.
  db.execute(QStringLiteral("INSERT INTO KHKAdressen (Mandant, Adresse, Name1) VALUES (3, 4, ?), (3, 5, ?), (3, 6, ?), "
                            "(3, 7, ?)"),
             {Variant(QStringLiteral("\u00B5m")), Variant(QStringLiteral("\u039Cm")), Variant(QStringLiteral("\u1E9Ee")),
              Variant(QStringLiteral("\u0178"))});
  for (const char* pattern : {"s%", "ſ%", "k%", "kö%", "µ%", "μ%", "Μ%", "ß%", "ẞe", "ÿ", "Ÿ%", "%", "Köln", ""}) {
    const Variant bound(QString::fromUtf8(pattern));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM KHKAdressen WHERE LOWER(Name1) LIKE ?"), {bound}).toInt32(),
              scalar(QStringLiteral("SELECT count(*) FROM KHKAdressen WHERE LOWER(Name1 || '') LIKE ?"), {bound}).toInt32())
        << pattern;
  }
}

// What a LIKE looks up of its table is what the statements before it in the batch made: a table
// it found missing is not taken for missing once a batch has made it.
TEST_P(PrefixSearch, ABatchThatMakesItsTableServesItsOwnSearch) {
  EXPECT_NE(errorOf([&] { scalar(QStringLiteral("SELECT count(*) FROM Neu WHERE a LIKE 'x%'")); }), 0);
  Recordset rs = db.openRecordset(QStringLiteral("CREATE TABLE Neu (a varchar(10) PRIMARY KEY)\n"
                                                 "INSERT INTO Neu VALUES ('xy')\n"
                                                 "SELECT a FROM Neu WHERE a LIKE 'x%'"),
                                  {}, LockType::Optimistic);
  EXPECT_EQ(rs.value(0), Variant("xy"));
  EXPECT_TRUE(rs.isUpdatable());
  const QStringList plan = zamo::test::queryPlan(db, QStringLiteral("SELECT count(*) FROM Neu WHERE a LIKE 'x%'"));
  const zamo::test::TableReads reads =
      zamo::test::tableReads(plan, QStringLiteral("Neu"), zamo::test::indexesOn(db, QStringLiteral("Neu"), "a"));
  EXPECT_EQ(reads.byIndex, 1) << plan.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, PrefixSearch, ::testing::Values(Road::Sqlite, Road::Odbc), roadName);

}  // namespace
}  // namespace zamo::db::test
