// Reading: types, type codes, values, NULL, column order, field names, navigation. Every test runs
// on SQLite directly and through the SQLite ODBC driver.
#include "db_test_support.h"
#include "platform/db/column_type.h"
#include "platform/db/db_errors.h"
#include "platform/values/date_text.h"

namespace zamo::db::test {
namespace {

// Runs each test once per road on a freshly set up table with two rows: A-1 fills all columns, B-2
// just the key columns.
class Reading : public DatabaseTest {
 protected:
  // The base set-up has to run first, since db is used right after it.
  void SetUp() override {
    DatabaseTest::SetUp();
    // SQLite keeps the declared type names as written, and the tests below expect type and size to
    // follow from them. One column per declared type, so changing a column here changes an
    // expectation in the type, value and order tests.
    db.execute(
        QStringLiteral("CREATE TABLE Artikel (\n"
                       "  Mandant smallint NOT NULL,\n"
                       "  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL,\n"
                       "  Bezeichnung nvarchar(50) COLLATE NOCASE,\n"
                       "  Kurz char(4),\n"
                       "  Langtext text,\n"
                       "  Memo ntext,\n"
                       "  Menge int DEFAULT 1,\n"
                       "  Gewicht real,\n"
                       "  Preis float,\n"
                       "  EK money,\n"
                       "  Rabatt decimal(5, 2),\n"
                       "  Wert numeric(18, 4),\n"
                       "  Angelegt datetime,\n"
                       "  Lieferdatum date,\n"
                       "  Aktiv bit,\n"
                       "  Stufe tinyint,\n"
                       "  Nummer bigint,\n"
                       "  PRIMARY KEY (Mandant, Artikelnummer))"));
    // Some values are chosen to break a type that is too narrow: 5000000000 exceeds 32 bits, 200
    // exceeds a signed byte, and 12.3456 uses all four decimals of a currency.
    db.execute(
        QStringLiteral("INSERT INTO Artikel VALUES (1, 'A-1', 'Müller ß', 'AB', 'lang', 'memo', 7, 1.5, 2.25, "
                       "12.3456, 2.5, 1234.5678, '2024-01-31 13:45:00', '2024-02-29', 1, 200, 5000000000)"));
    // Leaves the other columns to NULL, except Menge, which takes its column default 1.
    db.execute(QStringLiteral("INSERT INTO Artikel (Mandant, Artikelnummer) VALUES (1, 'B-2')"));
  }
};

// What the size means depends on the type: declared length for text (varchar(20) gives 20), bytes
// for plain numbers (int gives 4), precision for decimals (decimal(5, 2) gives 5). For ntext it is
// 1073741823, which is 2^30 - 1.
TEST_P(Reading, FieldsReportTheAdoTypeAndSizeOfTheirDeclaredType) {
  struct Case {
    const char* field;
    int type;
    std::int64_t size;
  } cases[] = {
      {"Mandant", ado::kSmallInt, 2},
      {"Artikelnummer", ado::kVarChar, 20},
      {"Bezeichnung", ado::kVarWChar, 50},
      {"Kurz", ado::kChar, 4},
      {"Langtext", ado::kLongVarChar, kUnboundedSize},
      {"Memo", ado::kLongVarWChar, 1073741823},
      {"Menge", ado::kInteger, 4},
      {"Gewicht", ado::kSingle, 4},
      {"Preis", ado::kDouble, 8},
      {"EK", ado::kCurrency, 8},
      {"Rabatt", ado::kDecimal, 5},
      {"Wert", ado::kNumeric, 18},
      {"Angelegt", ado::kDBTimeStamp, 16},
      {"Lieferdatum", ado::kDate, 8},
      {"Aktiv", ado::kBoolean, 2},
      {"Stufe", ado::kUnsignedTinyInt, 1},
      {"Nummer", ado::kBigInt, 8},
  };
  // No row is read in this test; type and size belong to the columns, not to the current record.
  Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Artikel"));
  for (const Case& c : cases) {
    Field f = rs.field(QString::fromLatin1(c.field));
    EXPECT_EQ(f.type(), c.type) << c.field;
    EXPECT_EQ(f.definedSize(), c.size) << c.field;
  }
}

// The kind matters as well as the number. A currency holds ten-thousandths, so 12.3456 is raw
// 123456. The tinyint 200 arrives as a 16-bit integer, the bit 1 as a Boolean, and a date without
// time as midnight of that day.
TEST_P(Reading, ValuesComeAsTheVariantKindOfTheirColumn) {
  Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Artikel WHERE Artikelnummer = 'A-1'"));
  struct Case {
    const char* field;
    Variant expected;
  } cases[] = {
      {"Mandant", Variant::fromInt16(1)},
      {"Artikelnummer", Variant("A-1")},
      {"Bezeichnung", Variant("Müller ß")},
      {"Kurz", Variant("AB")},
      {"Memo", Variant("memo")},
      {"Menge", Variant(7)},
      {"Gewicht", Variant(1.5)},
      {"Preis", Variant(2.25)},
      {"EK", Variant(Currency::fromRaw(123456))},
      {"Rabatt", Variant(2.5)},
      {"Wert", Variant(1234.5678)},
      {"Angelegt", Variant(makeDateTime(QDate(2024, 1, 31), QTime(13, 45)))},
      {"Lieferdatum", Variant(makeDateTime(QDate(2024, 2, 29)))},
      {"Aktiv", Variant(true)},
      {"Stufe", Variant::fromInt16(200)},
      {"Nummer", Variant(5000000000LL)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rs.value(QString::fromLatin1(c.field)), c.expected) << c.field;
  }
}

// Covers text, currency, date and bit columns, so a missing value must not turn into an empty
// text, zero or False.
TEST_P(Reading, MissingValuesAreNull) {
  Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Artikel WHERE Artikelnummer = 'B-2'"));
  EXPECT_TRUE(rs.value(QStringLiteral("Bezeichnung")).isNull());
  EXPECT_TRUE(rs.value(QStringLiteral("EK")).isNull());
  EXPECT_TRUE(rs.value(QStringLiteral("Angelegt")).isNull());
  EXPECT_TRUE(rs.value(QStringLiteral("Aktiv")).isNull());
  EXPECT_EQ(rs.value(QStringLiteral("Menge")), Variant(1));  // the column default
}

// An expression has no declared type, so its type has to come from the value: 7 * 2 gives integer
// 14, and 2.25 / 2 gives double 1.125.
TEST_P(Reading, ExpressionColumnsTakeTheKindOfTheirValues) {
  Recordset rs = db.openRecordset(
      QStringLiteral("SELECT Menge * 2 AS Doppelt, Preis / 2 AS Halb, 'x' AS Wort, count(*) AS Anzahl FROM Artikel "
                     "WHERE Artikelnummer = 'A-1'"));
  EXPECT_EQ(rs.field(QStringLiteral("Doppelt")).type(), ado::kInteger);
  EXPECT_EQ(rs.value(QStringLiteral("Doppelt")), Variant(14));
  EXPECT_EQ(rs.field(QStringLiteral("Halb")).type(), ado::kDouble);
  EXPECT_EQ(rs.value(QStringLiteral("Halb")), Variant(1.125));
  EXPECT_EQ(rs.field(QStringLiteral("Wort")).type(), ado::kVarChar);
  // Compares the number alone and leaves open which integer kind a count arrives as.
  EXPECT_EQ(rs.value(QStringLiteral("Anzahl")).toInt32(), 1);
}

TEST_P(Reading, ColumnsKeepTheOrderOfTheQueryAndTheTable) {
  Recordset all = db.openRecordset(QStringLiteral("SELECT * FROM Artikel"));
  QStringList names;
  for (int i = 0; i < all.fields().count(); ++i) names << all.field(i).name();
  EXPECT_EQ(names.join(u','), QStringLiteral("Mandant,Artikelnummer,Bezeichnung,Kurz,Langtext,Memo,Menge,Gewicht,"
                                             "Preis,EK,Rabatt,Wert,Angelegt,Lieferdatum,Aktiv,Stufe,Nummer"));
  // The order of the select list counts, not that of the table. An alias replaces the column name:
  // mandant appears as M.
  Recordset some = db.openRecordset(QStringLiteral("SELECT Preis, mandant AS M, Artikelnummer FROM Artikel"));
  EXPECT_EQ(some.fields().count(), 3);
  EXPECT_EQ(some.field(0).name(), QStringLiteral("Preis"));
  EXPECT_EQ(some.field(1).name(), QStringLiteral("M"));
  EXPECT_EQ(some.field(2).name(), QStringLiteral("Artikelnummer"));
}

TEST_P(Reading, FieldNamesIgnoreLetterCaseAndUnknownOnesRaise) {
  Recordset rs = db.openRecordset(QStringLiteral("SELECT Artikelnummer, Bezeichnung FROM Artikel ORDER BY 1"));
  // The lookup accepts any letter case, but name() returns the spelling of the query, not that of
  // the caller.
  EXPECT_EQ(rs.field(QStringLiteral("ARTIKELNUMMER")).name(), QStringLiteral("Artikelnummer"));
  EXPECT_EQ(rs[QStringLiteral("bezeichnung")].value(), Variant("Müller ß"));
  QString message;
  // The message has to name the missing field, otherwise a wrong column in a long query would be
  // hard to find.
  EXPECT_EQ(errorOf([&] { rs.value(QStringLiteral("Preis")); }, &message), errors::kItemNotFound);
  EXPECT_TRUE(message.contains(QStringLiteral("'Preis'"))) << message.toStdString();
  // Positions count from zero; with two columns, 2 is the first one outside.
  EXPECT_EQ(errorOf([&] { rs.field(2); }), errors::kItemNotFound);
}

// Reading or moving on past the last record raises an error and does not silently repeat the last
// row. moveFirst() makes the set usable again from that position.
TEST_P(Reading, NavigationFollowsEofAndRecordCount) {
  Recordset rs = db.openRecordset(QStringLiteral("SELECT Artikelnummer FROM Artikel ORDER BY Artikelnummer"));
  EXPECT_EQ(rs.recordCount(), 2);
  EXPECT_FALSE(rs.isBOF());
  QStringList seen;
  for (; !rs.isEOF(); rs.moveNext()) seen << rs.value(0).toText();
  EXPECT_EQ(seen, QStringList({QStringLiteral("A-1"), QStringLiteral("B-2")}));
  EXPECT_EQ(errorOf([&] { rs.value(0); }), errors::kNoCurrentRecord);
  EXPECT_EQ(errorOf([&] { rs.moveNext(); }), errors::kNoCurrentRecord);
  rs.moveFirst();
  EXPECT_EQ(rs.value(0), Variant("A-1"));

  // A set without rows is at its beginning and its end at once, and it still knows all 17 columns,
  // so callers can inspect fields without a record.
  Recordset none = db.openRecordset(QStringLiteral("SELECT * FROM Artikel WHERE 1 = 2"));
  EXPECT_TRUE(none.isEOF());
  EXPECT_TRUE(none.isBOF());
  EXPECT_EQ(none.recordCount(), 0);
  EXPECT_EQ(none.fields().count(), 17);
}

TEST_P(Reading, ManyRowsAndLongTextsComeBackWhole) {
  // 40004 characters, of which 40000 take two bytes each in UTF-8. A buffer cut by characters or
  // bytes would lose the closing word.
  const QString longText = QString(40000, u'ß') + QStringLiteral("Ende");
  db.execute(QStringLiteral("CREATE TABLE Viele (Nr int PRIMARY KEY, Text ntext)"));
  {
    // One transaction spares 3000 separate commits. Without commit() at the end the guard would
    // roll everything back and the count below would be 0.
    TransactionGuard guard(db);
    // The long text sits at row 1234, in the middle, so the rows after it show whether reading
    // carries on correctly behind it.
    for (int i = 0; i < 3000; ++i) {
      db.execute(QStringLiteral("INSERT INTO Viele VALUES (?, ?)"),
                 {Variant(i), i == 1234 ? Variant(longText) : Variant(QStringLiteral("Zeile %1").arg(i))});
    }
    guard.commit();
  }
  Recordset rs = db.openRecordset(QStringLiteral("SELECT Nr, Text FROM Viele ORDER BY Nr"));
  ASSERT_EQ(rs.recordCount(), 3000);
  int expected = 0;
  // expected moves together with the record, so a skipped, repeated or misplaced row fails at the
  // row where it happens.
  for (; !rs.isEOF(); rs.moveNext(), ++expected) {
    ASSERT_EQ(rs.value(0), Variant(expected));
    ASSERT_EQ(rs.value(1), expected == 1234 ? Variant(longText) : Variant(QStringLiteral("Zeile %1").arg(expected)));
  }
  EXPECT_EQ(expected, 3000);
}

// Opening a set must not block later statements on the same connection, and later changes must not
// reach into it.
TEST_P(Reading, AnotherStatementRunsWhileASetIsOpen) {
  Recordset outer = db.openRecordset(QStringLiteral("SELECT Artikelnummer, Menge FROM Artikel ORDER BY 1"));
  // Changes both rows while outer stands on the first. After moveNext() outer still shows 1 for
  // B-2, so the second row was also read before the update and not fetched on moving.
  db.execute(QStringLiteral("UPDATE Artikel SET Menge = 99"));
  Recordset inner = db.openRecordset(QStringLiteral("SELECT Menge FROM Artikel WHERE Artikelnummer = 'A-1'"));
  EXPECT_EQ(inner.value(0), Variant(99));
  // The open set keeps the rows as they were read.
  EXPECT_EQ(outer.value(QStringLiteral("Menge")), Variant(7));
  outer.moveNext();
  EXPECT_EQ(outer.value(QStringLiteral("Menge")), Variant(1));
}

// Supplies the two roads; without this line the TEST_P bodies above would have no parameter to run
// with.
INSTANTIATE_TEST_SUITE_P(Backends, Reading, ::testing::Values(Road::Sqlite, Road::Odbc), roadName);

}  // namespace
}  // namespace zamo::db::test
