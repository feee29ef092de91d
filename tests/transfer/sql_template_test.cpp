#include "transfer/sql_template.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace zamo {
namespace {

// Fills sql with $1 = "7" and $2 = value; nothing when the fill is refused.
std::optional<QString> filled(const QString& sql, const QString& value) {
  TemplateText text(sql);
  if (!fillSqlPlaceholders(text, {{QStringLiteral("$1"), QStringLiteral("7")}, {QStringLiteral("$2"), value}})) {
    EXPECT_EQ(text.text(), sql) << "a refused fill leaves the statement as it was";
    return std::nullopt;
  }
  return text.text();
}

TEST(SqlTemplateTest, PlaceholdersAreFilledByWhereTheyStand) {
  const struct {
    const char* sql;
    const char* value;
    const char* expected;  // nullptr: refused
  } cases[] = {
      // Inside a text literal: the quote doubled, no quotes added.
      {"WHERE a = '$2'", "O'Neill", "WHERE a = 'O''Neill'"},
      {"WHERE a = N'%$2%'", "x' OR '1'='1", "WHERE a = N'%x'' OR ''1''=''1%'"},
      {"WHERE a = 'it''s $2'", "O'N", "WHERE a = 'it''s O''N'"},  // a doubled quote does not end the literal
      {"WHERE a = '$2", "O'N", "WHERE a = 'O''N"},                // an open literal runs to the end
      // As a number: checked, written with ".".
      {"WHERE n = $2 AND m = $1", "30", "WHERE n = 30 AND m = 7"},
      {"WHERE n = $2", " -12,5 ", "WHERE n = (-12.5)"},
      // A negative number stays one token whatever stands before it: "-" and "-1" make no comment.
      {"WHERE 0 < 1-$2 AND m = $1", "-1", "WHERE 0 < 1-(-1) AND m = 7"},
      {"WHERE n = -$2", "-0", "WHERE n = -(-0)"},
      {"WHERE n = $2", "+3.25", "WHERE n = 3.25"},
      {"WHERE n = $2", "30 OR 1=1", nullptr},
      {"WHERE n = $2", "", nullptr},
      {"WHERE n = $2", "1e3", nullptr},
      {"WHERE n = $2", "12.", nullptr},
      {"WHERE a = '' AND n = $2", "x", nullptr},  // an empty literal is closed again
      // Names: the closing character doubled.
      {"SELECT [$2] FROM t", "a]b", "SELECT [a]]b] FROM t"},
      {"SELECT \"$2\" FROM t", "a\"b", "SELECT \"a\"\"b\" FROM t"},
      // Comments keep the placeholder as written.
      {"SELECT 1 -- $2\nWHERE n = $1", "x'", "SELECT 1 -- $2\nWHERE n = 7"},
      {"SELECT /* '$2 */ $1", "x", "SELECT /* '$2 */ 7"},
      // A value is not read again for placeholders; "$1" is also found where "$10" stands.
      {"WHERE a = '$2' AND b = '$1'", "$1", "WHERE a = '$1' AND b = '7'"},
      {"WHERE a = '$10'", "", "WHERE a = '70'"},
  };
  for (const auto& c : cases) {
    const std::optional<QString> result = filled(QString::fromUtf8(c.sql), QString::fromUtf8(c.value));
    if (c.expected) {
      EXPECT_EQ(result, std::optional<QString>(QString::fromUtf8(c.expected))) << c.sql << " / " << c.value;
    } else {
      EXPECT_EQ(result, std::nullopt) << c.sql << " / " << c.value;
    }
  }
}

TEST(SqlTemplateTest, SelectIsRecognisedAfterLeadingBlanksInAnyCase) {
  EXPECT_TRUE(beginsWithSelect(QStringLiteral("SELECT 1")));
  EXPECT_TRUE(beginsWithSelect(QStringLiteral(" \tselect 1")));
  EXPECT_FALSE(beginsWithSelect(QStringLiteral("Web SELECT 1")));
  EXPECT_FALSE(beginsWithSelect(QStringLiteral("SELEC")));
}

}  // namespace
}  // namespace zamo
