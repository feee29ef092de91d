#include "transfer/export_file_lists.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace zamo {
namespace {

TEST(ExportFileListsTest, PartFilesTakeTheirNumberBeforeEveryXmlExtensionOfTheFileName) {
  const struct {
    const char* file;
    int part;
    const char* split;
  } cases[] = {
      {"D:\\Export\\Artikel.xml", 1, "D:\\Export\\Artikel_Split001.xml"},
      {"/export/Artikel.XML", 2, "/export/Artikel_Split002.XML"},
      {"/export/art.de.xml", 3, "/export/art.de_Split003.xml"},          // only ".xml" takes the number
      {"/export/a.xml.xml", 4, "/export/a_Split004.xml_Split004.xml"},    // every ".xml", as the export writes it
      {"/exp.xml/art.xml", 5, "/exp.xml/art_Split005.xml"},              // the folder stays
      {"/export/art.Xml", 6, ""},                                        // letter case counts
      {"/export/art.csv", 7, ""},
      {"/export/art.xml", 1000, "/export/art_Split1000.xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gsSplitExportFileName(QString::fromUtf8(c.file), c.part), QString::fromUtf8(c.split)) << c.file;
  }
}

}  // namespace
}  // namespace zamo
