/*
 * Checks CSV export from the delimiter setting through the building of a line to the bytes on
 * disk. The first two tests call pure functions on strings; the last writes through a file object
 * in a temporary folder and reads the result back.
 */
#include "transfer/export_csv.h"

#include <gtest/gtest.h>

#include "platform/values/error.h"
#include "support/foundation_fixture.h"

namespace zamo {
namespace {

TEST(ExportCsv, DelimiterSettings) {
  EXPECT_EQ(resolveCsvDelimiter(QString()), QStringLiteral(";"));
  EXPECT_EQ(resolveCsvDelimiter(QStringLiteral("TAB")), QStringLiteral("\t"));
  EXPECT_EQ(resolveCsvDelimiter(QStringLiteral("<TAB>")), QStringLiteral("\t"));
  // The match is case-sensitive, so lower-case "tab" stays a literal three-letter delimiter.
  EXPECT_EQ(resolveCsvDelimiter(QStringLiteral("tab")), QStringLiteral("tab"));
  EXPECT_EQ(resolveCsvDelimiter(QStringLiteral(";;")), QStringLiteral(";;"));
}

// Whatever a value holds, its row stays one row with the same number of columns; the line ends as
// the delimiter's length says.
TEST(ExportCsv, ValuesKeepTheirRowAndColumn) {
  const struct {
    QStringList values;
    const char* delimiter;
    // When empty, only values that need it are wrapped, in double quotes: 12" Monitor becomes
    // "12"" Monitor", while frei stays bare.
    const char* qualifier;
    const char* line;
  } cases[] = {
      {{"A", "B", ""}, ";", "'", "'A';'B';''"},
      {{"O'Brien", "x;y"}, ";", "'", "'O''Brien';'x;y'"},
      {{"Zeile 1\r\nZeile 2", "B"}, ";", "\"", "\"Zeile 1\r\nZeile 2\";\"B\""},
      {{"A", "", "B"}, ";", "", "A;;B"},
      {{"x;y", "12\" Monitor", "a\nb", "frei"}, ";", "", "\"x;y\";\"12\"\" Monitor\";\"a\nb\";frei"},
      {{"A", "B"}, "\t", "", "A\tB"},
      // A delimiter of several characters ends every line that has a value.
      {{"A", "B"}, ";;", "", "A;;B;;"},
      {{"A", ""}, ";;", "", "A;;;;"},
      {{"A", "B"}, "tab", "'", "'A'tab'B'tab"},
      {{}, ";", "\"", ""},
      {{}, ";;", "\"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csvLine(c.values, QString::fromUtf8(c.delimiter), QString::fromUtf8(c.qualifier)), QString::fromUtf8(c.line))
        << c.values.join(u'|').toStdString();
  }
}

TEST(ExportCsv, TextFileIsWindows1252WithCrLf) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("k.csv"));
  // These 26 bytes exceed the 14 written below, so a file not truncated on opening would show
  // leftovers.
  test::writeBytes(file, "old content that is longer");
  ExportTextFile out(file);
  // The last character has no Windows-1252 code and becomes a question mark.
  out.writeLine(QStringLiteral("Müller;€;\u4e2d"));
  out.writeLine(QString());
  out.close();
  EXPECT_EQ(test::readBytes(file), QByteArray("M\xfcller;\x80;?\r\n\r\n"));
  EXPECT_THROW(ExportTextFile(dir.filePath(QStringLiteral("fehlt/k.csv"))), Error);
}

}  // namespace
}  // namespace zamo
