/*
 * Checks file names built from templates with $...$ placeholders, in two directions. Expansion
 * turns a template into a concrete name or into a search mask, using the fixture's clock and the
 * configured shop ID. Shape matching goes the other way and decides whether an existing name could
 * have come from a template, which is stricter than the mask.
 */
#include "foundation/file_placeholders.h"

#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "platform/values/date_text.h"
#include "support/foundation_fixture.h"

namespace zamo {
namespace {

// The fixture's clock stands at 03.02.2026 09:05:07.
class FilePlaceholdersTest : public test::FoundationTest {
 protected:
  // Both tests rely on this value, since $shopid$ is filled from the configuration in names, masks
  // and shapes alike.
  FilePlaceholdersTest() { cfg.ShopID = QStringLiteral("SHOP1"); }
};

TEST_F(FilePlaceholdersTest, Expands) {
  struct Case {
    const char* name;
    const char* normal;
    // In a mask $date$, $time$ and $datetime$ become "*", but the single parts such as $yyyy$ stay
    // as written, and the shop ID is still filled in.
    const char* mask;
  } cases[] = {
      {"$date$_$time$", "20260203_090507", "*_*"},
      {"orders_$datetime$.xml", "orders_20260203090507.xml", "orders_*.xml"},
      {"$yyyy$-$mm$-$dd$", "2026-02-03", "$yyyy$-$mm$-$dd$"},
      {"$hh$h$nn$m$ss$s", "09h05m07s", "$hh$h$nn$m$ss$s"},
      {"$shopid$_$date$_$shopid$.csv", "SHOP1_20260203_SHOP1.csv", "SHOP1_*_SHOP1.csv"},
      {"$DATE$_$ShopID$.csv", "$DATE$_$ShopID$.csv", "$DATE$_$ShopID$.csv"},  // lower case only
      {"$date", "$date", "$date"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(gsExpandFilePlaceholders(name, false).toStdString(), c.normal) << c.name;
    EXPECT_EQ(gsExpandFilePlaceholders(name, true).toStdString(), c.mask) << c.name;
  }
  // The hour counts 00 to 23.
  clock.set(makeDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
  EXPECT_EQ(gsExpandFilePlaceholders(QStringLiteral("$datetime$"), false), QStringLiteral("20261231235958"));
}

// Each time placeholder stands for a fixed run of digits: 8 for $date$, 6 for $time$, 14 for
// $datetime$. So "orders_2025010.xml", one digit short, is refused. Letter case is ignored, "*"
// and "?" keep their wildcard meaning, and an empty template does not match even an empty name.
TEST_F(FilePlaceholdersTest, ShapeOfEarlierFiles) {
  struct Case {
    const char* fileTemplate;
    const char* name;
    bool matches;
  } cases[] = {
      {"orders_$date$.xml", "orders_20250101.xml", true},
      {"orders_$date$.xml", "ORDERS_20250101.XML", true},
      {"orders_$date$.xml", "orders_backup.xml", false},      // the plain mask orders_*.xml takes it
      {"orders_$date$.xml", "orders_2025010.xml", false},
      {"orders_$time$.xml", "orders_235959.xml", true},
      {"orders_$datetime$.xml", "orders_20250101235959.xml", true},
      {"orders_$datetime$.xml", "orders_20250101.xml", false},
      {"$shopid$_$date$_*.csv", "SHOP1_20260203_part2.csv", true},
      {"$shopid$_$date$_*.csv", "SHOP2_20260203_part2.csv", false},
      {"stock?_$date$.csv", "stock7_20260203.csv", true},
      {"a+b($date$).csv", "a+b(20260203).csv", true},  // other characters are plain text
      {"plain.csv", "plain.csv", true},
      {"report_$date$.*", "report_20260203", true},  // ".*" also matches no extension
      {"", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placeholderShapeMatch(QString::fromUtf8(c.fileTemplate), QString::fromUtf8(c.name)), c.matches)
        << c.fileTemplate << " / " << c.name;
  }
}

}  // namespace
}  // namespace zamo
