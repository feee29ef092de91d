#include "exports/order_status_export_xml.h"

#include <gtest/gtest.h>

#include <QDir>

#include "exports/order_status_export.h"
#include "order_status_export_fixture.h"
#include "platform/xml/document.h"
#include "support/fixtures.h"

namespace zamo {
namespace {

using OrderStatusXmlTest = test::SalesStatusTest;

// A position text reaches the shop as it stands in the ERP, also in a single-byte encoding that
// lacks some of its characters and with "]]>" in it, as CDATA and as plain text: in the document
// position and in its copy in the process position.
TEST_F(OrderStatusXmlTest, TextsReadBackAsTheyStandInTheErp) {
  const QString text = QStringLiteral("Becher \u201EK\u00FCche\u201C \u2013 5 \u20AC a]]>b <i>");
  erp.execute(QStringLiteral("UPDATE KHKVKBelegePositionen SET Bezeichnung1=?"), {Variant(text)});
  for (const char* encoding : {"iso-8859-1", "UTF-8"}) {
    for (const bool cdata : {true, false}) {
      SCOPED_TRACE(std::string(encoding) + (cdata ? " CDATA" : " Text"));
      profile(1, dataConfig(QStringLiteral("vk.cfg"), {"KHKVKBelege.Belegnummer", "KHKVKVorgaengePositionen.Bestellt",
                                                        "KHKVKBelegePositionen.Bezeichnung1"}),
              exportPath(QStringLiteral("status.xml")), QStringLiteral("XML"));
      cfg.OrderStatusExport.XMLEncoding[1] = QString::fromLatin1(encoding);
      cfg.OrderStatusExport.XMLTextFormatCDATA[1] = cdata;
      EXPECT_TRUE(ProcessExport(0));
      const QByteArray bytes = test::readBytes(exportPath(QStringLiteral("status.xml")));
      xml::Document file;
      ASSERT_TRUE(file.loadBytes(bytes)) << bytes.toStdString();
      EXPECT_EQ(file.declaredEncoding(), QString::fromLatin1(encoding));
      const QList<xml::Element> texts = file.elementsByTagName(QStringLiteral("DATA_Bezeichnung1"));
      EXPECT_EQ(texts.size(), 10);  // five rows, each in its document and its process position
      for (const xml::Element& element : texts) {
        EXPECT_EQ(element.text(), text) << bytes.toStdString();
        EXPECT_EQ(element.firstChild().type(), cdata ? xml::NodeType::CData : xml::NodeType::Text);
      }
    }
  }
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

using FileNameColumnTest = test::SalesStatusTest;

// A _FILENAME_ column names the file in the folder of the configured one (the last row decides),
// and the export file list names that file. A file of an earlier run under the configured name
// goes, so that nothing takes it for this run's. Only a bare file name is taken: one that would
// reach another folder fails the profile, which then writes, lists and marks nothing.
TEST_F(FileNameColumnTest, NamesTheFileOnlyInsideTheExportFolder) {
  QDir().mkpath(path(QStringLiteral("export/sub")));
  const struct {
    const char* value;
    const char* written;  // the file in the export folder; nullptr: refused
  } cases[] = {
      {"status_$date$.xml", "status_20260203.xml"},
      {"../status.xml", nullptr},
      {"sub/status.xml", nullptr},
      {"..\\status.xml", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const QString value = QString::fromLatin1(c.value);
    profile(1,
            salesConfig({QStringLiteral("(CASE WHEN KHKVKBelege.BelID > 0 THEN '%1' END) AS _FILENAME_").arg(value)}),
            exportPath(QStringLiteral("status.xml")), QStringLiteral("XML"));
    test::writeBytes(exportPath(QStringLiteral("status.xml")), "vom letzten Lauf");
    const qsizetype errorsBefore = errorLines().size();

    EXPECT_TRUE(ProcessExport(0));
    const QStringList errors = errorLines().mid(errorsBefore);
    EXPECT_EQ(gsOrderStatusExportFiles[1],
              c.written != nullptr ? exportPath(QString::fromLatin1(c.written)) : QString());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("status.xml"))));
    if (c.written != nullptr) {
      EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
      EXPECT_EQ(exportedFiles(), (QStringList{QString::fromLatin1(c.written), "sub"}));
      EXPECT_FALSE(test::readBytes(exportPath(QString::fromLatin1(c.written))).contains("FILENAME"));
      EXPECT_EQ(marks(QStringLiteral("KHKVKBelege")), allMarked());
      QFile::remove(exportPath(QString::fromLatin1(c.written)));
    } else {
      EXPECT_EQ(errors, QStringList{QStringLiteral("FEHLER: Belegstatus-Export (XML): Dateiname aus Spalte _FILENAME_ "
                                                   "abgelehnt: '") +
                                    value + QStringLiteral("' (nur ein Dateiname ohne Ordner ist erlaubt)")});
      EXPECT_EQ(exportedFiles(), QStringList{"sub"});
      EXPECT_TRUE(QDir(exportPath(QStringLiteral("sub"))).isEmpty());
      EXPECT_EQ(marks(QStringLiteral("KHKVKBelege")), noneMarked());
    }
    erp.execute(QStringLiteral("UPDATE KHKVKBelege SET USER_Exportiert=0"));
  }
}

}  // namespace
}  // namespace zamo
