#include "articleexport/product_group_export.h"

#include <gtest/gtest.h>

#include <QDir>

#include "article_export_fixture.h"
#include "platform/xml/document.h"
#include "support/fixtures.h"

namespace zamo {
namespace {

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n");

class ProductGroupExportTest : public test::ArticleExportTest {
 protected:
  // The document that the lines of a ":KHKARTIKELGRUPPEN_XML:" file give (read as the Latin-1 it
  // declares); empty when none was written.
  QString document(const QStringList& lines, const QString& xsl = QString()) {
    bool group = false;
    std::int16_t mode = 0;
    const QString sql = BuildArticleExportSql(
        QStringLiteral("XML"), dataConfig(QStringLiteral("gruppen.cfg"), QStringList{":KHKARTIKELGRUPPEN_XML:"} + lines),
        group, mode);
    EXPECT_EQ(mode, 3);
    QFile::remove(file);
    result = ArtGrpExportXML(sql, file, xsl, QStringLiteral("iso-8859-1"), path(QStringLiteral("muster.ini")));
    return QFile::exists(file) ? QString::fromLatin1(test::readBytes(file)) : QString();
  }

  const QString file = exportPath(QStringLiteral("gruppen.xml"));
  bool result = false;
};

// Columns go to the node of their level; the first column line is not written, a column of
// another tag gives nothing. "EMPTY" and NULL give empty elements; texts pass the replace patterns.
TEST_F(ProductGroupExportTest, ColumnsByLevel) {
  test::writeBytes(path(QStringLiteral("muster.ini")), "waren=Waren\r\n");
  erp.execute(QStringLiteral("UPDATE KHKArtikelgruppen SET Bezeichnung=NULL WHERE Artikelgruppe='TEXTIL'"));
  EXPECT_EQ(document({"A1.Artikelgruppe", "A1.Bezeichnung", "A2.Bezeichnung AS Name", "A1.Vaterartikelgruppe AS Vater",
                      "A1.Bezeichnung AS Fremd$X", "WHERE A1.Artikelgruppe<>'LEBENSM'"}),
            kDeclaration + "<OLProductgroups><NODE_Productgroup1><DATA_Bezeichnung>HaushaltsWaren</DATA_Bezeichnung>"
                           "<DATA_Vater/><NODE_Productgroup2><DATA_Name>Küchenbedarf</DATA_Name><NODE_Productgroup3/>"
                           "</NODE_Productgroup2></NODE_Productgroup1><NODE_Productgroup1><DATA_Bezeichnung/><DATA_Vater/>"
                           "</NODE_Productgroup1></OLProductgroups>\n");
  EXPECT_TRUE(result);
  EXPECT_EQ(logs().last(), QStringLiteral("Artikelgruppen-Export (XML): Datei '") + file +
                               QStringLiteral("',2 Artikelgruppendatensätze wurden exportiert"));
}

// A group's name reaches the shop as it stands in the ERP, also in a single-byte encoding that
// lacks some of its characters and with "]]>" in it: as element text, and as a CDATA section that
// the shop's stylesheet asks for.
TEST_F(ProductGroupExportTest, NamesReadBackAsTheyStandInTheErp) {
  const QString name = QStringLiteral("K\u00FCche \u201EDeluxe\u2026\u201C \u2013 5 \u20AC a]]>b <i>");
  erp.execute(QStringLiteral("UPDATE KHKArtikelgruppen SET Bezeichnung=? WHERE Artikelgruppe='HAUSHALT'"), {Variant(name)});
  bool group = false;
  std::int16_t mode = 0;
  const QString sql = BuildArticleExportSql(
      QStringLiteral("XML"),
      dataConfig(QStringLiteral("gruppen.cfg"), {":KHKARTIKELGRUPPEN_XML:", "A1.Artikelgruppe", "A1.Bezeichnung",
                                                 "WHERE A1.Artikelgruppe='HAUSHALT'"}),
      group, mode);
  for (const char* encoding : {"iso-8859-1", "UTF-8"}) {
    for (const bool viaStylesheet : {false, true}) {
      SCOPED_TRACE(std::string(encoding) + (viaStylesheet ? " CDATA from the stylesheet" : " Text"));
      QString xsl;
      if (viaStylesheet) {
        xsl = path(QStringLiteral("cdata.xsl"));
        test::writeBytes(xsl, QByteArray("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                         "<xsl:output encoding=\"") + encoding +
                                  "\" cdata-section-elements=\"DATA_Bezeichnung\"/><xsl:template match=\"@*|node()\">"
                                  "<xsl:copy><xsl:apply-templates select=\"@*|node()\"/></xsl:copy></xsl:template>"
                                  "</xsl:stylesheet>");
      }
      QFile::remove(file);
      ASSERT_TRUE(ArtGrpExportXML(sql, file, xsl, QString::fromLatin1(encoding), QString()));
      const QByteArray bytes = test::readBytes(file);
      xml::Document written;
      ASSERT_TRUE(written.loadBytes(bytes)) << bytes.toStdString();
      EXPECT_EQ(written.declaredEncoding(), QString::fromLatin1(encoding));
      const xml::Element element = written.documentElement()
                                       .firstChildElement(QStringLiteral("NODE_Productgroup1"))
                                       .firstChildElement(QStringLiteral("DATA_Bezeichnung"));
      EXPECT_EQ(element.text(), name) << bytes.toStdString();
      EXPECT_EQ(element.firstChild().type(), viaStylesheet ? xml::NodeType::CData : xml::NodeType::Text);
    }
  }
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// An IMAGES column names the files of an upload folder's mask, or "missing.jpg"; a value of
// another form fails the document.
TEST_F(ProductGroupExportTest, ImageColumns) {
  QDir().mkpath(path(QStringLiteral("bilder")));
  for (const char* name : {"HAUSHALT_1.jpg", "HAUSHALT_2.jpg", "TEXTIL.png"}) {
    test::writeBytes(path(QStringLiteral("bilder/")) + QString::fromLatin1(name), "x");
  }
  cfg.DataDir[3] = path(QStringLiteral("bilder/*.*"));
  erp.execute(QStringLiteral("UPDATE KHKArtikelgruppen SET Bezeichnung='$DataDir3\\' || Artikelgruppe || '*.jpg'"));
  EXPECT_EQ(document({"A1.Artikelgruppe", "A1.Bezeichnung AS Images", "WHERE A1.Artikelgruppe IN ('HAUSHALT','TEXTIL')"}),
            kDeclaration + "<OLProductgroups><NODE_Productgroup1><DATA_Images>HAUSHALT_1.jpg,HAUSHALT_2.jpg</DATA_Images>"
                           "<NODE_Productgroup2><NODE_Productgroup3/></NODE_Productgroup2></NODE_Productgroup1><NODE_Productgroup1><DATA_Images>missing.jpg</DATA_Images></NODE_Productgroup1>"
                           "</OLProductgroups>\n");
  EXPECT_TRUE(result);

  erp.execute(QStringLiteral("UPDATE KHKArtikelgruppen SET Bezeichnung='$DataDir101\\*.jpg' WHERE Artikelgruppe='TEXTIL'"));
  EXPECT_TRUE(document({"A1.Artikelgruppe", "A1.Bezeichnung AS Images", "WHERE A1.Artikelgruppe IN ('HAUSHALT','TEXTIL')"})
                  .isEmpty());
  EXPECT_FALSE(result);
  EXPECT_EQ(errorLines(), QStringList{QStringLiteral("FEHLER: Artikelgruppen-Export (XML): Datei '") + file +
                                      QStringLiteral("',Bildangabe ungültig: '$DataDir101\\*.jpg'")});
}

// Columns of levels 2 and 3 are read only for a row that has a group on that level: the groups
// without sub-groups (food, textiles) leave the pictures of the lower levels unread, and the tree
// is written whole.
TEST_F(ProductGroupExportTest, LowerLevelColumnsOnlyWhereTheLevelExists) {
  QDir().mkpath(path(QStringLiteral("bilder")));
  for (const char* name : {"KUECHE_1.jpg", "TEESETS.jpg"}) {
    test::writeBytes(path(QStringLiteral("bilder/")) + QString::fromLatin1(name), "x");
  }
  cfg.DataDir[3] = path(QStringLiteral("bilder/*.*"));
  erp.execute(QStringLiteral("UPDATE KHKArtikelgruppen SET Bezeichnung='$DataDir3\\' || Artikelgruppe || '*.jpg'"));
  EXPECT_EQ(document({"A1.Artikelgruppe", "A1.Artikelgruppe AS Code", "A2.Bezeichnung AS Images",
                      "A3.Bezeichnung AS Images"}),
            kDeclaration + "<OLProductgroups><NODE_Productgroup1><DATA_Code>HAUSHALT</DATA_Code><NODE_Productgroup2>"
                           "<DATA_Images>KUECHE_1.jpg</DATA_Images><NODE_Productgroup3><DATA_Images>TEESETS.jpg"
                           "</DATA_Images></NODE_Productgroup3></NODE_Productgroup2></NODE_Productgroup1>"
                           "<NODE_Productgroup1><DATA_Code>LEBENSM</DATA_Code></NODE_Productgroup1>"
                           "<NODE_Productgroup1><DATA_Code>TEXTIL</DATA_Code></NODE_Productgroup1></OLProductgroups>\n");
  EXPECT_TRUE(result);
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// Each row's trace holds the node that row added, never the rows before it: a second level-2 group
// traces only its own node, not the level-1 group it joins nor its sister; a later level-1 group
// only itself. Tracing the tree so far after every row grew the extended log with the square of the
// groups.
TEST_F(ProductGroupExportTest, EachRowTracesOnlyItsOwnNode) {
  erp.execute(QStringLiteral("INSERT INTO KHKArtikelgruppen (Mandant, Hauptartikelgruppe, Artikelgruppe, "
                             "Vaterartikelgruppe, Bezeichnung, Gruppenebene, HatUntergruppen) VALUES "
                             "(1, 'HAUSHALT', 'DEKO', 'HAUSHALT', 'Dekoration', 2, 0)"));
  ASSERT_FALSE(document({"A1.Artikelgruppe", "A1.Artikelgruppe AS Code", "A2.Artikelgruppe AS Code",
                         "A3.Artikelgruppe AS Code"})
                   .isEmpty());
  const QRegularExpression nodeTrace(QStringLiteral("^ArtGrpExportXML-Product-Node: "));
  EXPECT_EQ(journalMessages(QStringLiteral("trace: ")).filter(nodeTrace),
            (QStringList{
                "ArtGrpExportXML-Product-Node: <NODE_Productgroup1><DATA_Code>HAUSHALT</DATA_Code><NODE_Productgroup2>"
                "<DATA_Code>DEKO</DATA_Code></NODE_Productgroup2></NODE_Productgroup1>",
                "ArtGrpExportXML-Product-Node: <NODE_Productgroup2><DATA_Code>KUECHE</DATA_Code><NODE_Productgroup3>"
                "<DATA_Code>TEESETS</DATA_Code></NODE_Productgroup3></NODE_Productgroup2>",
                "ArtGrpExportXML-Product-Node: <NODE_Productgroup1><DATA_Code>LEBENSM</DATA_Code></NODE_Productgroup1>",
                "ArtGrpExportXML-Product-Node: <NODE_Productgroup1><DATA_Code>TEXTIL</DATA_Code></NODE_Productgroup1>"}));
  EXPECT_TRUE(result);
}

// Without rows nothing is written; a failed stylesheet leaves the two diagnostic copies in the log
// folder and no file.
TEST_F(ProductGroupExportTest, NoRowsAndFailedStylesheet) {
  EXPECT_TRUE(document({"A1.Artikelgruppe", "A1.Bezeichnung", "WHERE A1.Artikelgruppe='FEHLT'"}).isEmpty());
  EXPECT_FALSE(result);
  EXPECT_EQ(logs(), QStringList{QStringLiteral("Artikelgruppen-Export (XML): Datei '") + file +
                                QStringLiteral("', keine Datensätze für Export gefunden")});

  cfg.XMLLogDir = path(QStringLiteral("logs"));
  QDir().mkpath(cfg.XMLLogDir);
  test::writeBytes(path(QStringLiteral("leer.xsl")),
                   "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                   "<xsl:template match=\"/\"/></xsl:stylesheet>");
  EXPECT_TRUE(document({"A1.Artikelgruppe", "A1.Bezeichnung"}, path(QStringLiteral("leer.xsl"))).isEmpty());
  EXPECT_FALSE(result);
  EXPECT_EQ(errorLines().last(), QStringLiteral("FEHLER: XSL-Transformation fehlgeschlagen, Datei: ") + file);
  EXPECT_EQ(QDir(cfg.XMLLogDir).entryList(QDir::Files),
            (QStringList{"gruppen_AfterXSL_Error.xml", "gruppen_BeforeXSL_Error.xml"}));
  EXPECT_TRUE(exportedFiles().isEmpty());
}

}  // namespace
}  // namespace zamo
