/*
 * Runs GetNextArticleNo against a KHKArtikel table that holds just the numbers a case needs, and
 * compares the answer as text, so leading zeros and letter case count. The fixture's articles()
 * has to fill the table before the call, because the result depends on the stored numbers alone.
 * One test walks through patterns that yield a number or an empty text, the other drives a series
 * past the length limit.
 */
#include <gtest/gtest.h>

#include "article_import_test.h"
#include "articleimport/article_numbers.h"

namespace zamo::test {
namespace {

class ArticleNumbersTest : public ArticleImportTest {
 protected:
  // Only these article numbers in the company: Mandant 1's, and one of Mandant 2 that must not count.
  void articles(const QStringList& numbers) {
    erp.execute(QStringLiteral("DELETE FROM KHKArtikel"));
    // If this row counted, the pattern 7*** would give 80 instead of the expected 78.
    erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer) VALUES (2, '79')"));
    for (const QString& number : numbers) {
      erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer) VALUES (1, ?)"), {Variant(number)});
    }
  }
};

TEST_F(ArticleNumbersTest, NextNumberOfTheSeries) {
  struct Case {
    const char* name;
    QStringList numbers;
    const char* pattern;
    // The letters follow the highest stored number, not the pattern: AB009 and ab010 under AB***
    // give ab011.
    const char* next;
  } cases[] = {
      {"numerically highest, not the highest text", {u8("99"), u8("100")}, "***", "101"},
      {"one digit more after the nines", {u8("99")}, "***", "100"},
      {"the prefix's own series", {u8("119"), u8("123"), u8("2000")}, "1***", "124"},
      {"leading zeros kept", {u8("075"), u8("081")}, "0***", "082"},
      {"width kept behind letters", {u8("A0009")}, "A***", "A0010"},
      {"prefix with letters; other endings do not count", {u8("AB009"), u8("ab010"), u8("AB1X"), u8("ABC99")}, "AB***",
       "ab011"},
      {"a star inside is left out", {u8("AB5")}, "A*B***", "AB6"},
      {"another Mandant's numbers do not count", {u8("77")}, "7***", "78"},
      {"twenty digits count exactly", {u8("12345678901234567890")}, "1***", "12345678901234567891"},
      {"no number of the prefix", {u8("XY-1")}, "XY***", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    articles(c.numbers);
    EXPECT_EQ(GetNextArticleNo(u8(c.pattern)), u8(c.next));
  }
  // Finding no number for a prefix is not logged as a problem.
  EXPECT_EQ(problemLines(), QStringList());
}

TEST_F(ArticleNumbersTest, SeriesThatRunsOutIsAnError) {
  // 18 letters and two digits fill the 20 characters exactly, so the step from 99 to 100 needs a
  // 21st.
  articles({u8("ABCDEFGHIJKLMNOPQR99")});
  EXPECT_EQ(GetNextArticleNo(u8("ABCDEFGHIJKLMNOPQR***")), QString());
  EXPECT_EQ(problemLines(), QStringList{u8("log: FEHLER: Artikelimport XML, nächste Artikelnummer 'ABCDEFGHIJKLMNOPQR100' "
                                           "ist länger als 20 Zeichen, Nummernkreis 'ABCDEFGHIJKLMNOPQR***' erschöpft")});
}

}  // namespace
}  // namespace zamo::test
