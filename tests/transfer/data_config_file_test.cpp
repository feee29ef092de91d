/*
 * Checks how lines of a data configuration file are read and taken apart. A column line becomes a
 * table name and an item "expression AS alias$table", which dataColumnName() and dataColumnTable()
 * split again. Reading keeps lines as they stand, and options are looked up in the file's path.
 */
#include "transfer/data_config_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/foundation_fixture.h"

namespace zamo {
namespace {

TEST(DataConfigFile, ColumnLines) {
  const struct {
    const char* line;
    // The table found in the line; in "(x.a + KHKArtikel.Preis) AS P" the leading x.a is passed
    // over.
    const char* table;
    // A line without an alias gets its last name part as one; an existing "as" keeps its spelling.
    const char* item;
  } cases[] = {
      {"KHKAdressen.Name1", "KHKAdressen", "KHKAdressen.Name1 AS Name1$KHKAdressen"},
      {"KHKAdressen.Matchcode as Suchname", "KHKAdressen", "KHKAdressen.Matchcode as Suchname$KHKAdressen"},
      {"[KHKAdressen].[Name1]", "KHKAdressen", "[KHKAdressen].[Name1] AS [Name1]$KHKAdressen"},
      {"(x.a + KHKArtikel.Preis) AS P", "KHKArtikel", "(x.a + KHKArtikel.Preis) AS P$KHKArtikel"},
      {"(KHKArtikel.Preis * 2) AS P", "KHKArtikel", "(KHKArtikel.Preis * 2) AS P$KHKArtikel"},
  };
  for (const auto& c : cases) {
    const std::optional<DataConfigColumn> column = dataConfigColumn(QString::fromUtf8(c.line));
    ASSERT_TRUE(column) << c.line;
    EXPECT_EQ(column->table, QString::fromUtf8(c.table)) << c.line;
    EXPECT_EQ(column->item, QString::fromUtf8(c.item)) << c.line;
  }
  // None names a usable table with a column: one lacks the dot, one has only a.b, one has the
  // table alone.
  for (const char* line : {"KHKAdressen", "(a.b) AS x", "(KHKArtikel) AS x"}) {
    EXPECT_FALSE(dataConfigColumn(QString::fromUtf8(line))) << line;
  }
  EXPECT_EQ(dataColumnName(QStringLiteral("Suchname$KHKAdressen")), QStringLiteral("Suchname"));
  EXPECT_EQ(dataColumnTable(QStringLiteral("Suchname$KHKAdressen")), QStringLiteral("KHKAdressen"));
  // Without "$" the table is empty.
  EXPECT_EQ(dataColumnTable(QStringLiteral("Suchname")), QString());
}

TEST(DataConfigFile, LinesCommentsAndOptions) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("d.cfg"));
  // Mixes CRLF and LF, blanks at both ends and a single-byte "ü"; the final line end adds no empty
  // line.
  test::writeBytes(file, "; Kommentar\r\n  \r\n  ;kein Kommentar\r\nKHKAdressen.Name1 \r\nM\xfcller\n");
  const std::optional<QStringList> lines = readDataConfigLines(file);
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (QStringList{"; Kommentar", "  ", "  ;kein Kommentar", "KHKAdressen.Name1 ", "Müller"}));
  // The two are the first line and the blank one; a ";" after leading blanks does not count.
  EXPECT_EQ(std::count_if(lines->begin(), lines->end(), isDataConfigComment), 2);
  // A missing file gives no value, unlike an empty list.
  EXPECT_FALSE(readDataConfigLines(dir.filePath(QStringLiteral("fehlt.cfg"))));
  EXPECT_TRUE(lineStartsWith(QStringLiteral("select x"), QStringLiteral("SELECT")));
  EXPECT_FALSE(lineStartsWith(QStringLiteral(" SELECT x"), QStringLiteral("SELECT")));
  // A folder name counts as well as the file name, in any case.
  EXPECT_TRUE(dataConfigOption(QStringLiteral("C:/Cfg/Archiv/kunden.cfg"), QStringLiteral("ARCHIV")));
  EXPECT_TRUE(dataConfigOption(QStringLiteral("/cfg/kunden_noHeader.cfg"), QStringLiteral("NOHEADER")));
  EXPECT_FALSE(dataConfigOption(QStringLiteral("/cfg/kunden.cfg"), QStringLiteral("ARCHIV")));
}

}  // namespace
}  // namespace zamo
