/*
 * Checks wildcardMatch against a table of masks and names. Letter case is ignored, also for Ä and
 * ä, and the mask must cover the whole name, so *.xml refuses order1.xml.bak.
 */
#include "platform/text/wildcard.h"

#include <gtest/gtest.h>

namespace zamo::text {
namespace {

// A final .* also accepts a name with no dot: *.* takes README and a.* takes a, yet a.* refuses
// ab.
TEST(Wildcard, MatchesAsWindowsListingsDo) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.xml", "order1.XML", true},
      {"*.XML", "order1.xml", true},
      {"*.xml", "order1.xml.bak", false},
      {"*.*", "order1.xml", true},
      {"*.*", "README", true},
      {"*", "README", true},
      {"order?.xml", "order7.xml", true},
      {"order?.xml", "order10.xml", false},
      {"order*.csv", "ORDER_2024_01.csv", true},
      {"a.*", "a", true},
      {"a.*", "a.txt", true},
      {"a.*", "ab", false},
      {"*.txt", "a", false},
      {"", "a", false},
      {"*a*b*c", "xxaxxbxxc", true},
      {"*a*b*c", "xxaxxbxxcx", false},
      {"\u00C4*", "\u00E4rger.txt", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wildcardMatch(QString::fromUtf8(c.mask), QString::fromUtf8(c.name)), c.match)
        << c.mask << " vs " << c.name;
  }
}

}  // namespace
}  // namespace zamo::text
