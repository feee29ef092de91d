/*
 * Checks how an option text starting with "ComboList:=" is split into entries, and how positions
 * and stored values are turned into each other.
 */
#include "shell/configeditor/combo_list.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace zamo::configeditor {
namespace {

const QString kEncodings =
    QStringLiteral("ComboList:=iso-8859-1,Zeichensatz iso-8859-1|iso-8859-15,Zeichensatz iso-8859-15|UTF-8,UTF-8");

TEST(ComboListTest, EntriesAreValueAndTextUpToTheSecondComma) {
  const QList<ComboEntry> entries =
      comboEntries(QStringLiteral("ComboList:=,k.A.|ohne Komma|VPW,Web-Shop, Bestellung|1,Ja"));
  // Four parts give three entries: the one without a comma is dropped, while ",k.A." stays with an
  // empty value.
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].value, QString());
  EXPECT_EQ(entries[0].text, QStringLiteral("k.A."));
  EXPECT_EQ(entries[1].text, QStringLiteral("Web-Shop"));
  EXPECT_EQ(entries[2].value, QStringLiteral("1"));
  EXPECT_TRUE(comboEntries(QStringLiteral("ComboList:=")).isEmpty());
  EXPECT_TRUE(comboEntries(QStringLiteral("Type:=Dir")).isEmpty());
  EXPECT_EQ(optionValue(QStringLiteral("Type:=FileEdit"), QStringLiteral("Type")), QStringLiteral("FileEdit"));
}

TEST(ComboListTest, ValueAtAndIndexOf) {
  // Valid positions are 0 to 2 here; one outside gives an empty text.
  EXPECT_EQ(ComboValueAt(kEncodings, 1), QStringLiteral("iso-8859-15"));
  EXPECT_EQ(ComboValueAt(kEncodings, -1), QString());
  EXPECT_EQ(ComboValueAt(kEncodings, 3), QString());
  // The search takes the first entry whose value begins with the given text. Since 0 also means
  // "not found", a caller cannot tell a miss from the first entry.
  const struct {
    const char* value;
    int index;
  } cases[] = {
      {"iso-8859-1", 0},   // the shorter value first, although -15 begins with it too
      {"iso-8859-15", 1},
      {"UTF", 2},          // a beginning is enough
      {"", 0},             // the empty text finds the first entry
      {"utf-8", 0},        // letter case counts; no entry gives 0
  };
  for (const auto& c : cases) EXPECT_EQ(ComboIndexOf(kEncodings, QString::fromLatin1(c.value)), c.index) << c.value;
}

}  // namespace
}  // namespace zamo::configeditor
