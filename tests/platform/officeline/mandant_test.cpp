/*
 * Checks what a Mandant reads and calculates from a company database: properties, periods,
 * currencies, tax rates and new ids. Test rows are written through the fixture's own connection
 * and read through the Mandant's, so they must really reach the file. A missing property is an
 * empty value, whereas an unknown currency or tax code raises an Error with its own number. The
 * NextIdTest cases deal with drawing ids: single or in blocks, inside a transaction that is rolled
 * back, and beside helper processes on the same file.
 */
#include "platform/officeline/mandant.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>

#include "platform/db/connection.h"
#include "platform/officeline/ol_errors.h"
#include "officeline_test_support.h"
#include "support/qt_printers.h"

namespace zamo::ol {
namespace {

class MandantTest : public test::OfficeLineTest {};

TEST_F(MandantTest, PropertyBySecondKeyDefaultingToStar) {
  company.execute(QStringLiteral(
      "INSERT INTO KHKMandanten (Mandant, Eigenschaft, PartnerID, Wert) VALUES "
      "(1, 1, '*', 'Testfirma GmbH'), (1, 31, '13', '12'), (1, 22, 'D', 'D'), (1, 404, '*', NULL), "
      "(2, 1, '*', 'Andere GmbH')"));
  Mandant m = mandant();
  EXPECT_EQ(m.number(), 1);
  EXPECT_EQ(m.property(1), Variant(QStringLiteral("Testfirma GmbH")));
  EXPECT_EQ(m.property(31, QStringLiteral("13")).toInt32(), 12);
  // The second key ignores case: "d" finds the row stored under 'D'.
  EXPECT_EQ(m.property(22, QStringLiteral("d")), Variant(QStringLiteral("D")));
  // Property 31 exists only under '13'. Without a second key '*' is looked up, and there is no
  // fallback to another key.
  EXPECT_TRUE(m.property(31).isEmpty());
  EXPECT_TRUE(m.property(411).isEmpty());
  // A row whose Wert is NULL gives null, a missing row gives empty; callers can tell the two
  // apart.
  EXPECT_TRUE(m.property(404).isNull());
  EXPECT_EQ(mandant(2).property(1), Variant(QStringLiteral("Andere GmbH")));
}

TEST_F(MandantTest, PeriodIsYearTimesThousandPlusMonth) {
  const struct {
    QDate date;
    std::int32_t period;
  } cases[] = {
      {QDate(2024, 1, 1), 2024001},
      {QDate(2024, 3, 31), 2024003},
      {QDate(2026, 12, 31), 2026012},
      {QDate(1999, 10, 5), 1999010},
  };
  Mandant m = mandant();
  for (const auto& c : cases) {
    // One minute before midnight UTC catches a shift into local time: east of UTC, 31 March 2024
    // would become 1 April and give 2024004 instead of 2024003.
    EXPECT_EQ(m.period(QDateTime(c.date, QTime(23, 59), Qt::UTC)), c.period) << c.date.toString().toStdString();
  }
  // An invalid date has no period and raises instead of giving a number.
  EXPECT_THROW(m.period(QDateTime()), Error);
}

TEST_F(MandantTest, CurrencyOfThePeriodAndByCode) {
  company.execute(QStringLiteral(
      "INSERT INTO KHKWaehrungen (WKz, Bezeichnung, DezimalstellenPreis, DezimalstellenBetrag) VALUES "
      "('DEM', 'Mark', 2, 2), ('EUR', 'Euro', 3, 2), ('JPY', 'Yen', 0, 0)"));
  // A row holds from its FromPeriod until the next row starts; there is no end column to fill.
  company.execute(QStringLiteral(
      "INSERT INTO ZamoMandantCurrency (Mandant, FromPeriod, CurrencyCode) VALUES (1, 1990001, 'DEM'), (1, 2002001, 'EUR')"));
  Mandant m = mandant();
  // 2001012 lies below 2002001, so DEM still holds. The first period of EUR already counts as EUR,
  // and so does 2026002, long after the last row.
  EXPECT_EQ(m.currency(2001012).code(), QStringLiteral("DEM"));
  EXPECT_EQ(m.currency(2002001).code(), QStringLiteral("EUR"));
  EXPECT_EQ(m.currency(2026002).priceDecimals(), 3);
  EXPECT_EQ(m.currencyByCode(QStringLiteral("jpy")).amountDecimals(), 0);
  // Three ways to find nothing: a period before the first row, an unknown code, and a Mandant
  // without currency rows.
  for (const auto& call : {std::function<void()>([&] { m.currency(1989012); }),
                           std::function<void()>([&] { m.currencyByCode(QStringLiteral("XXX")); }),
                           std::function<void()>([&] { mandant(2).currency(2026001); })}) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errors::kCurrencyNotFound);
    }
  }
}

// Raw values count ten-thousandths. With 2 decimals a step is 100: 1250 is 12.5 steps and becomes
// 13, so 1300, where rounding halves to even would give 1200. Halves move away from zero, so -1250
// becomes -1300.
TEST_F(MandantTest, CurrencyRoundsAmountsCommercially) {
  const struct {
    std::int64_t raw;
    int decimals;
    std::int64_t expected;
  } cases[] = {
      {1250, 2, 1300},      // 0.125 -> 0.13
      {1150, 2, 1200},      // 0.115 -> 0.12 (not to the even digit)
      {-1250, 2, -1300},    // -0.125 -> -0.13
      {1249, 2, 1200},      // 0.1249 -> 0.12
      {25000, 0, 30000},    // 2.5 -> 3
      {-24999, 0, -20000},  // -2.4999 -> -2
      {12345, 4, 12345},
  };
  for (const auto& c : cases) {
    // The third argument decides the rounding; the second stays at 2 throughout and must not
    // influence it.
    EXPECT_EQ(CurrencyObject(QStringLiteral("EUR"), 2, c.decimals).round(Currency::fromRaw(c.raw)).raw(), c.expected)
        << c.raw << " to " << c.decimals;
  }
}

// The same amount is taken once as gross and once as net. At 19 percent, 100 gross contains 100 *
// 19 / 119 = 15.9664, while 100 net bears 19. Results keep four decimals and are not rounded to
// cents: 10.70 net at 7 percent gives 0.749.
TEST_F(MandantTest, TaxRateObjectCalculatesTaxInGrossAndOnNet) {
  company.execute(QStringLiteral("INSERT INTO KHKSteuertabelle (Steuercode, Steuersatz) VALUES (1, 19), (2, 7), (3, 0)"));
  Mandant m = mandant();
  const struct {
    std::int16_t code;
    double amount;
    double inGross;
    double onNet;
  } cases[] = {
      {1, 119.0, 19.0, 22.61},
      {1, 100.0, 15.9664, 19.0},
      {2, 10.7, 0.7, 0.749},
      {3, 50.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    const TaxRateObject tax = m.taxRate(c.code, QStringLiteral("EUR"));
    EXPECT_EQ(tax.currencyCode(), QStringLiteral("EUR"));
    EXPECT_EQ(tax.taxInGross(Currency::fromDouble(c.amount), 2026001, 0), Currency::fromDouble(c.inGross)) << c.code << "/" << c.amount;
    EXPECT_EQ(tax.taxOnNet(Currency::fromDouble(c.amount), 2026001, 0), Currency::fromDouble(c.onNet)) << c.code << "/" << c.amount;
  }
  // The rate is in percent, 7.0 and not 0.07.
  EXPECT_DOUBLE_EQ(m.taxRate(2, QStringLiteral("EUR")).rate(), 7.0);
  try {
    m.taxRate(9, QStringLiteral("EUR"));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), errors::kTaxCodeNotFound);
  }
}

using NextIdTest = test::OfficeLineTest;

TEST_F(NextIdTest, CountsOnPerTableAndStaysAboveExistingIds) {
  Mandant m = mandant();
  EXPECT_EQ(m.nextId(QStringLiteral("KHKSammelmappen")), 1);
  EXPECT_EQ(m.nextId(QStringLiteral("KHKSammelmappen")), 2);
  // Rows added behind the counter's back (an import, another tool) push it on.
  company.execute(QStringLiteral("INSERT INTO KHKSammelmappen (Id, Mandant) VALUES (40, 1)"));
  company.execute(QStringLiteral("INSERT INTO KHKAdressen (Mandant, Adresse) VALUES (2, 900)"));
  // The counter alone would give 3, but the highest stored id is 40, so the draw jumps to 41.
  EXPECT_EQ(m.nextId(QStringLiteral("KHKSammelmappen")), 41);
  // The id column of KHKAdressen is Adresse; ids are unique across Mandants.
  EXPECT_EQ(m.nextId(QStringLiteral("KHKAdressen")), 901);
  // A block of three, then the next one after it; a table the schema does not have counts too.
  EXPECT_EQ(m.nextId(QStringLiteral("KHKSammelmappen"), 3), 42);
  // The block took 42 to 44. A new Mandant on a new connection goes on at 45, so the counter lives
  // in the database, and the lower-case name reaches the same counter.
  EXPECT_EQ(mandant().nextId(QStringLiteral("khksammelmappen")), 45);
  EXPECT_EQ(m.nextId(QStringLiteral("KHKAnsprechpartner")), 1);
}

// An id drawn inside a transaction may already have been used elsewhere by the caller. If the
// rollback took the counter back, the next draw would return the same id again.
TEST_F(NextIdTest, NeverHandsAnIdOutTwiceAfterTheCallersRollback) {
  Mandant m = mandant();
  m.database().beginTrans();
  const std::int32_t inside = m.nextId(QStringLiteral("KHKSammelmappen"));
  m.database().rollback();
  EXPECT_GT(m.nextId(QStringLiteral("KHKSammelmappen")), inside);
}

TEST_F(NextIdTest, RefusesNamesThatAreNoPlainTableAndCountsBelowOne) {
  Mandant m = mandant();
  // SQL cannot bind a table name as a parameter, so only plain identifiers are accepted: no
  // punctuation, no blank, no missing name, no leading digit.
  for (const QString& table : {QStringLiteral("KHK;DROP TABLE x"), QStringLiteral("a b"), QString(), QStringLiteral("1abc")}) {
    try {
      m.nextId(table);
      ADD_FAILURE() << table.toStdString();
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errors::kInvalidArgument) << table.toStdString();
    }
  }
  EXPECT_THROW(m.nextId(QStringLiteral("KHKSammelmappen"), 0), Error);
}

TEST_F(NextIdTest, TwoProcessesDrawingAtOnceGetDistinctIds) {
  constexpr int kPerProcess = 150;
  QProcess first;
  QProcess second;
  const QStringList args{companyFile(), QStringLiteral("KHKSammelmappen"), QString::number(kPerProcess)};
  first.start(QStringLiteral(ZAMO_NEXT_ID_HELPER), args);
  second.start(QStringLiteral(ZAMO_NEXT_ID_HELPER), args);
  // Draws while the helpers may be running, so up to three connections compete for one counter.
  const std::int32_t mine = mandant().nextId(QStringLiteral("KHKSammelmappen"));
  ASSERT_TRUE(first.waitForFinished(60000));
  ASSERT_TRUE(second.waitForFinished(60000));
  ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  ASSERT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

  // A set drops duplicates: an id handed out twice would make it smaller than the number of draws.
  QSet<int> ids{mine};
  for (QProcess* process : {&first, &second}) {
    const QStringList lines = QString::fromUtf8(process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Checked before counting the set, so that a helper that printed too few lines is not mistaken
    // for duplicate ids.
    ASSERT_EQ(lines.size(), kPerProcess);
    for (const QString& line : lines) ids.insert(line.toInt());
  }
  EXPECT_EQ(ids.size(), 2 * kPerProcess + 1);
  // 2 * 150 + 1 = 301 ids were drawn, and the next is 302: the numbers have no gap either.
  EXPECT_EQ(mandant().nextId(QStringLiteral("KHKSammelmappen")), 2 * kPerProcess + 2);
}

// The ids of one document are drawn together: what single draws would give, also where a counter
// row or an id column is missing, and one statement for all of them once the counters are known.
TEST_F(NextIdTest, IdsOfSeveralTablesAtOnceAreWhatSingleDrawsWouldGive) {
  Mandant m = mandant();
  company.execute(QStringLiteral("INSERT INTO KHKSammelmappen (Id, Mandant) VALUES (40, 1)"));
  company.execute(QStringLiteral("INSERT INTO KHKAdressen (Mandant, Adresse) VALUES (2, 900)"));
  // ZamoNoSuchTable has neither a counter row nor a table: it counts from 1 on its own.
  EXPECT_EQ(m.nextIds({{QStringLiteral("KHKSammelmappen"), 3}, {QStringLiteral("KHKAdressen"), 1},
                       {QStringLiteral("ZamoNoSuchTable"), 2}}),
            (QList<std::int32_t>{41, 901, 1}));
  // The call above left a counter for both tables, which the single statement needs.
  const std::uint64_t before = db::statementCount();
  EXPECT_EQ(m.nextIds({{QStringLiteral("khksammelmappen"), 1}, {QStringLiteral("KHKAdressen"), 2}}),
            (QList<std::int32_t>{44, 902}));
  // BEGIN, the counters' write, COMMIT.
  EXPECT_EQ(db::statementCount() - before, 3u);
  // A table the database lacks spoils the write of all: each counter then goes its own way.
  company.execute(QStringLiteral("INSERT INTO KHKSammelmappen (Id, Mandant) VALUES (60, 1)"));
  // ZamoNoSuchTable had 1 and 2, so 3 follows; KHKAdressen had 902 and 903, so 904. The counter of
  // KHKSammelmappen stood at 44, but the new row 60 pushes it to 61.
  EXPECT_EQ(m.nextIds({{QStringLiteral("ZamoNoSuchTable"), 1}, {QStringLiteral("KHKAdressen"), 1},
                       {QStringLiteral("KHKSammelmappen"), 1}}),
            (QList<std::int32_t>{3, 904, 61}));

  // Within a caller's transaction that is rolled back, the ids are still never handed out again.
  m.database().beginTrans();
  const QList<std::int32_t> inside = m.nextIds({{QStringLiteral("KHKSammelmappen"), 2}, {QStringLiteral("KHKAdressen"), 1}});
  m.database().rollback();
  // The order is reversed here, so the indexes cross over. A block of two that began at 62 covers
  // 62 and 63, and the next id is inside[0] + 2 = 64.
  EXPECT_EQ(m.nextIds({{QStringLiteral("KHKAdressen"), 1}, {QStringLiteral("KHKSammelmappen"), 1}}),
            (QList<std::int32_t>{inside[1] + 1, inside[0] + 2}));

  // A table asked for twice, or a bad request among good ones, draws nothing.
  for (const QList<IdRequest>& bad :
       {QList<IdRequest>{{QStringLiteral("KHKSammelmappen"), 1}, {QStringLiteral("KHKSAMMELMAPPEN"), 1}},
        QList<IdRequest>{{QStringLiteral("KHKSammelmappen"), 1}, {QStringLiteral("a b"), 1}},
        QList<IdRequest>{{QStringLiteral("KHKSammelmappen"), 1}, {QStringLiteral("KHKAdressen"), 0}}}) {
    // Each list begins with a good request, so the check of the whole list must come before the
    // first draw. Names that differ only in case count as the same table.
    try {
      m.nextIds(bad);
      ADD_FAILURE() << bad.back().table.toStdString();
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errors::kInvalidArgument) << bad.back().table.toStdString();
    }
  }
  // The last good draw gave inside[0] + 2; this direct successor shows that the refused lists
  // moved no counter.
  EXPECT_EQ(m.nextId(QStringLiteral("KHKSammelmappen")), inside[0] + 3);
}

TEST_F(NextIdTest, DrawsOfSeveralTablesAtOnceBesideSingleDrawsOfAnotherProgramNeverMeet) {
  constexpr int kDraws = 150;
  QProcess single;
  QProcess together;
  single.start(QStringLiteral(ZAMO_NEXT_ID_HELPER),
               {companyFile(), QStringLiteral("KHKSammelmappen"), QString::number(kDraws)});
  // With a comma in the table list the helper draws two ids per table and round, and prints both.
  together.start(QStringLiteral(ZAMO_NEXT_ID_HELPER),
                 {companyFile(), QStringLiteral("KHKSammelmappen,KHKAnsprechpartner"), QString::number(kDraws)});
  // Asks for the tables in the opposite order to the helper, so mine[0] is a contact and mine[1] a
  // folder.
  const QList<std::int32_t> mine =
      mandant().nextIds({{QStringLiteral("KHKAnsprechpartner"), 1}, {QStringLiteral("KHKSammelmappen"), 1}});
  ASSERT_TRUE(single.waitForFinished(60000));
  ASSERT_TRUE(together.waitForFinished(60000));
  ASSERT_EQ(single.exitCode(), 0) << single.readAllStandardError().toStdString();
  ASSERT_EQ(together.exitCode(), 0) << together.readAllStandardError().toStdString();

  QSet<int> folders{mine[1]};
  QSet<int> contacts{mine[0]};
  for (const QString& line : QString::fromUtf8(single.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    folders.insert(line.toInt());
  }
  for (const QString& line : QString::fromUtf8(together.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList parts = line.split(u' ');
    ASSERT_EQ(parts.size(), 2) << line.toStdString();
    (parts[0] == QLatin1String("KHKSammelmappen") ? folders : contacts).insert(parts[1].toInt());
  }
  // Every id handed out once, and none skipped.
  EXPECT_EQ(folders.size(), 3 * kDraws + 1);
  // Folders: 150 single draws, 150 blocks of two and one of our own make 451. Contacts lack the
  // single draws: 300 + 1 = 301.
  EXPECT_EQ(contacts.size(), 2 * kDraws + 1);
  // The next ids, 452 and 302, follow directly on the numbers of ids drawn, so no id was left out.
  EXPECT_EQ(mandant().nextId(QStringLiteral("KHKSammelmappen")), 3 * kDraws + 2);
  EXPECT_EQ(mandant().nextId(QStringLiteral("KHKAnsprechpartner")), 2 * kDraws + 2);
}

}  // namespace
}  // namespace zamo::ol
