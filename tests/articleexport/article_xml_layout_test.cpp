#include "articleexport/article_xml_layout.h"

#include <gtest/gtest.h>

#include "article_xml_fixture.h"
#include "articleexport/article_export.h"
#include "platform/xml/document.h"
#include "transfer/export_file_lists.h"

namespace zamo {
namespace {

class ArticleXmlLayoutTest : public test::ArticleXmlTest {};

// One Product per article with its article columns (also when empty), one NODE_Variant per variant
// with its non-empty variant columns, an ...NODES column left out, and the containers attached only
// when their writers gave them text: after a variant its price lists (neither article has a part
// list, so no NODE_Partlist), after the article its descriptions.
TEST_F(ArticleXmlLayoutTest, ProductsVariantsAndTheirContainers) {
  const QString select = query({"KHKArtikel.Artikelnummer", "KHKArtikel.Bezeichnung2 AS Zusatz",
                                "('x' || KHKArtikel.Artikelnummer) AS ImagesNodes",
                                "KHKVariantenAuspraegungen.Bezeichnung AS Groesse", "KHKArtikelVarianten.EANNummer AS EAN",
                                "KHKPreislistenArtikel.Einzelpreis", "KHKArtikelStueckliste.Menge",
                                "KHKArtikelBezeichnung.Bezeichnung", "WHERE KHKArtikel.Artikelnummer IN ('100006','100010')"});
  EXPECT_TRUE(write(select, QStringLiteral("artikel.xml")));
  EXPECT_EQ(xml(QStringLiteral("artikel.xml")),
            document(QStringLiteral(
                "<Product><DATA_Artikelnummer>100006</DATA_Artikelnummer><DATA_Zusatz/>"
                "<NODE_Variant><DATA_EAN>4012345000061</DATA_EAN><NODE_Pricelists><NODE_Pricelist>"
                "<DATA_Einzelpreis>4,50</DATA_Einzelpreis><DATA_EinzelpreisBrutto>5,36</DATA_EinzelpreisBrutto>"
                "<DATA_Steuersatz>19</DATA_Steuersatz></NODE_Pricelist></NODE_Pricelists></NODE_Variant>"
                "<NODE_Descriptions><NODE_Description><DATA_Sprache>D</DATA_Sprache>"
                "<DATA_Bezeichnung1>Teesieb Edelstahl</DATA_Bezeichnung1><DATA_Bezeichnung2/></NODE_Description>"
                "</NODE_Descriptions></Product>"
                "<Product><DATA_Artikelnummer>100010</DATA_Artikelnummer><DATA_Zusatz>Baumwolle</DATA_Zusatz>"
                "<NODE_Variant><DATA_Groesse>S</DATA_Groesse><DATA_EAN>4012345000108</DATA_EAN><NODE_Pricelists>"
                "<NODE_Pricelist><DATA_Einzelpreis>14,95</DATA_Einzelpreis><DATA_EinzelpreisBrutto>17,79"
                "</DATA_EinzelpreisBrutto><DATA_Steuersatz>19</DATA_Steuersatz></NODE_Pricelist></NODE_Pricelists>"
                "</NODE_Variant>"
                "<NODE_Variant><DATA_Groesse>M</DATA_Groesse><DATA_EAN>4012345000115</DATA_EAN><NODE_Pricelists>"
                "<NODE_Pricelist><DATA_Einzelpreis>14,95</DATA_Einzelpreis><DATA_EinzelpreisBrutto>17,79"
                "</DATA_EinzelpreisBrutto><DATA_Steuersatz>19</DATA_Steuersatz></NODE_Pricelist></NODE_Pricelists>"
                "</NODE_Variant>"
                "<NODE_Variant><DATA_Groesse>L</DATA_Groesse><DATA_EAN>4012345000122</DATA_EAN><NODE_Pricelists>"
                "<NODE_Pricelist><DATA_Einzelpreis>14,95</DATA_Einzelpreis><DATA_EinzelpreisBrutto>17,79"
                "</DATA_EinzelpreisBrutto><DATA_Steuersatz>19</DATA_Steuersatz></NODE_Pricelist></NODE_Pricelists>"
                "</NODE_Variant>"
                "<NODE_Descriptions><NODE_Description><DATA_Sprache>D</DATA_Sprache>"
                "<DATA_Bezeichnung1>T-Shirt Basic</DATA_Bezeichnung1><DATA_Bezeichnung2>Baumwolle</DATA_Bezeichnung2>"
                "</NODE_Description></NODE_Descriptions></Product>")));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// Text reaches the shop as it stands in the ERP, also in a single-byte encoding that lacks some of
// its characters and with "]]>" in it: in the article's own columns and in its description node
// (a sub-node writer), as CDATA sections and as plain text.
TEST_F(ArticleXmlLayoutTest, TextsReadBackAsTheyStandInTheErp) {
  const QString name = QStringLiteral("Preis 5 \u20AC \u201ETee\u2026\u201C \u2013 a]]>b <i>");
  const QString longText = QStringLiteral("\u20AC Zeile & \u00DCbersicht ]]> \u2013");
  erp.execute(QStringLiteral("UPDATE KHKArtikel SET Bezeichnung1=?, Langtext=? WHERE Artikelnummer='100006'"),
              {Variant(name), Variant(longText)});
  const QString select = query({"KHKArtikel.Artikelnummer", "KHKArtikel.Bezeichnung1 AS Name", "KHKArtikel.Langtext",
                                "KHKArtikelBezeichnung.Bezeichnung", "WHERE KHKArtikel.Artikelnummer='100006'"});
  for (const char* encoding : {"iso-8859-1", "UTF-8"}) {
    for (const bool cdata : {true, false}) {
      SCOPED_TRACE(std::string(encoding) + (cdata ? " CDATA" : " Text"));
      Options options;
      options.encoding = QString::fromLatin1(encoding);
      options.cdata = cdata;
      ASSERT_TRUE(write(select, QStringLiteral("artikel.xml"), options));
      const QByteArray bytes = test::readBytes(exportPath(QStringLiteral("artikel.xml")));
      xml::Document file;
      ASSERT_TRUE(file.loadBytes(bytes)) << bytes.toStdString();
      EXPECT_EQ(file.declaredEncoding(), QString::fromLatin1(encoding));
      const xml::Element product = file.documentElement().firstChildElement(QStringLiteral("Product"));
      const xml::Element description = product.firstChildElement(QStringLiteral("NODE_Descriptions"))
                                            .firstChildElement(QStringLiteral("NODE_Description"));
      const struct {
        xml::Element element;
        const QString& text;
      } values[] = {{product.firstChildElement(QStringLiteral("DATA_Name")), name},
                    {product.firstChildElement(QStringLiteral("DATA_Langtext")), longText},
                    {description.firstChildElement(QStringLiteral("DATA_Bezeichnung1")), name},
                    {description.firstChildElement(QStringLiteral("DATA_Langtext")), longText}};
      for (const auto& value : values) {
        EXPECT_EQ(value.element.text(), value.text) << value.element.name().toStdString() << "\n" << bytes.toStdString();
        bool inCData = false;
        for (const xml::Node& part : value.element.childNodes()) inCData = inCData || part.type() == xml::NodeType::CData;
        EXPECT_EQ(inCData, cdata) << value.element.name().toStdString();
      }
    }
  }
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// A join that repeats a variant's record (the tea set's two price steps, joined for
// PricelistFilterXML with "|"): the article and variant elements, their figures (the set's
// purchase price from its components) and picture lookups come once, a part-list column once per
// record, and the UPDATE runs once per record; the part list writer's components follow the part-list
// columns' elements in the container.
TEST_F(ArticleXmlLayoutTest, RepeatedRecordsOfAJoin) {
  cfg.PricelistFilterXML = QStringLiteral("|VK1");
  cfg.NoUploadFilecheck[1] = 3;
  gArticleExportQuery.UpdateStatement.clear();
  const QString select = query(
      {"KHKArtikel.Artikelnummer", "('$DataDir1' || KHKArtikel.Artikelnummer || '*.jpg') AS IMAGES",
       "KHKArtikelVarianten.LetzterEK AS LetzterEK",
       "((SELECT MAX(KHKArtikelStueckliste.Menge) FROM KHKArtikelStueckliste WHERE "
       "KHKArtikelStueckliste.Stueckliste=KHKArtikel.Artikelnummer) + 1) AS Teile",
       "KHKArtikelStueckliste.Menge",
       "UPDATE KHKArtikel SET Bezeichnung2 = Bezeichnung2 || '+' WHERE Mandant=$1 AND Artikelnummer='$Artikelnummer'",
       "WHERE KHKArtikel.Artikelnummer='100008'"});
  EXPECT_TRUE(write(select, QStringLiteral("artikel.xml")));
  EXPECT_EQ(xml(QStringLiteral("artikel.xml")),
            document(QStringLiteral(
                "<Product><DATA_Artikelnummer>100008</DATA_Artikelnummer><DATA_IMAGES>100008.jpg</DATA_IMAGES>"
                "<NODE_Variant><DATA_LetzterEK>12,20</DATA_LetzterEK>"
                "<NODE_Partlist><DATA_Teile>2</DATA_Teile><DATA_Teile>2</DATA_Teile>"
                "<NODE_Element><DATA_Menge>1</DATA_Menge></NODE_Element><NODE_Element><DATA_Menge>1</DATA_Menge>"
                "</NODE_Element></NODE_Partlist></NODE_Variant>"
                "</Product>")));
  QStringList listed = gaUploadFiles.row(1);
  listed.removeAll(QString());
  EXPECT_EQ(listed, QStringList{"100008.jpg"});
  EXPECT_EQ(erp.company()
                .openRecordset(QStringLiteral("SELECT Bezeichnung2 FROM KHKArtikel WHERE Artikelnummer='100008'"))
                .value(0)
                .toText(),
            QStringLiteral("Kanne & Sieb++"));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// Part files count records, not products: with two records a file, the tea set (record 1) and the
// T-shirt's first size (record 2) fill the first file, which holds the set alone; the T-shirt's
// product goes whole, with its three sizes, into the file of its last record.
TEST_F(ArticleXmlLayoutTest, ProductStraddlingAPartFileGoesWholeIntoTheLaterOne) {
  const QString select = query({"KHKArtikel.Artikelnummer", "KHKArtikelVarianten.AuspraegungID AS Variante",
                                "WHERE KHKArtikel.Artikelnummer IN ('100008','100010')"});
  test::ArticleXmlTest::Options options;
  options.split = 2;
  EXPECT_TRUE(write(select, QStringLiteral("artikel.xml"), options));
  EXPECT_EQ(exportedFiles(), (QStringList{"artikel_Split001.xml", "artikel_Split002.xml"}));
  EXPECT_EQ(xml(QStringLiteral("artikel_Split001.xml")),
            document(QStringLiteral("<Product><DATA_Artikelnummer>100008</DATA_Artikelnummer>"
                                    "<NODE_Variant><DATA_Variante>0</DATA_Variante></NODE_Variant></Product>")));
  EXPECT_EQ(xml(QStringLiteral("artikel_Split002.xml")),
            document(QStringLiteral("<Product><DATA_Artikelnummer>100010</DATA_Artikelnummer>"
                                    "<NODE_Variant><DATA_Variante>1</DATA_Variante></NODE_Variant>"
                                    "<NODE_Variant><DATA_Variante>2</DATA_Variante></NODE_Variant>"
                                    "<NODE_Variant><DATA_Variante>3</DATA_Variante></NODE_Variant></Product>")));
  EXPECT_EQ(logs().filter(QStringLiteral("Artikel-Export (XML)")),
            (QStringList{summary(QStringLiteral("Split-Datei"), QStringLiteral("artikel_Split001.xml"), 2, 1),
                         summary(QStringLiteral("Split-Datei"), QStringLiteral("artikel_Split002.xml"), 2, 2)}));
}

// An UPDATE that the database refuses (the T-shirt's text is too long for its column) fails the
// marks, which run only once the last part file has its name: every part file stays, the
// profile's files of this run, but none of the profile's updates stays, those of the first part's
// records included: they share one transaction, being fewer than kMarksPerTransaction. A part file
// of an earlier run under a name this run writes is replaced.
TEST_F(ArticleXmlLayoutTest, FailingUpdateKeepsThePartFileButNoUpdate) {
  test::writeBytes(exportPath(QStringLiteral("artikel_Split002.xml")), "alt");
  profile(1,
          dataConfig(QStringLiteral("teile.cfg"),
                     {"KHKArtikel.Artikelnummer", "KHKArtikelVarianten.AuspraegungID AS Variante",
                      "WHERE KHKArtikel.Artikelnummer IN ('100006','100008','100010')",
                      QStringLiteral("UPDATE KHKArtikel SET Bezeichnung2=CASE WHEN '$Artikelnummer'='100010' THEN '") +
                          QString(51, u'x') +
                          QStringLiteral("' ELSE 'exportiert' END WHERE Mandant=$1 AND Artikelnummer='$Artikelnummer'")}),
          exportPath(QStringLiteral("artikel.xml")), QStringLiteral("XML"));
  cfg.ProductExport.XMLEncoding[1] = QStringLiteral("UTF-8");
  cfg.ProductExport.XMLSplitFile[1] = 2;

  EXPECT_TRUE(ArtExport(false));
  // Records 1 and 2 (the tea strainer, the tea set) filled the first part; the T-shirt's three
  // sizes the others.
  const QStringList parts{"artikel_Split001.xml", "artikel_Split002.xml", "artikel_Split003.xml"};
  EXPECT_EQ(exportedFiles(), parts);
  EXPECT_NE(test::readBytes(exportPath(QStringLiteral("artikel_Split002.xml"))), QByteArray("alt"));
  EXPECT_EQ(xml(QStringLiteral("artikel_Split001.xml")),
            document(QStringLiteral("<Product><DATA_Artikelnummer>100006</DATA_Artikelnummer>"
                                    "<NODE_Variant><DATA_Variante>0</DATA_Variante></NODE_Variant></Product>"
                                    "<Product><DATA_Artikelnummer>100008</DATA_Artikelnummer>"
                                    "<NODE_Variant><DATA_Variante>0</DATA_Variante></NODE_Variant></Product>")));
  QStringList updated;
  for (db::Recordset rs = erp.company().openRecordset(QStringLiteral(
           "SELECT Artikelnummer, Bezeichnung2 FROM KHKArtikel WHERE Artikelnummer IN ('100006','100008','100010') "
           "ORDER BY Artikelnummer"));
       !rs.isEOF(); rs.moveNext()) {
    updated << rs.value(0).toText() + u'=' + rs.value(1).toText();
  }
  EXPECT_EQ(updated, (QStringList{"100006=", "100008=Kanne & Sieb", "100010=Baumwolle"}));
  const QStringList errors = errorLines();
  ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("FEHLER: Artikel-Export: "))) << errors[0].toStdString();
  QStringList files;
  for (const QString& part : parts) files << exportPath(part);
  EXPECT_EQ(articleExportFilesOf(1), files);
}

// Queries this layout cannot place end the call with the writer's error line and the reason.
TEST_F(ArticleXmlLayoutTest, QueriesItCannotPlace) {
  const QString fixed = QStringLiteral("SELECT Artikelnummer AS _ArtID, 0 AS _SLTyp, 0 AS _VarID, 0 AS _PLID, 'x' AS _ArtKdID");
  const struct {
    const char* what;
    QString select;
    QString reason;
  } cases[] = {
      {"a fixed field missing", QStringLiteral("SELECT Artikelnummer AS _ArtID, 0 AS _VarID FROM KHKArtikel"),
       QStringLiteral("Feld _SLTyp fehlt in der Abfrage")},
      {"a column without its table", fixed + QStringLiteral(", Matchcode FROM KHKArtikel"),
       QStringLiteral("Spalte ohne Tabelle ('<Name>$<Tabelle>'): Matchcode")},
      {"a part-list column without part-list node", fixed + QStringLiteral(", 1 AS \"Teile$KHKArtikelStueckliste\" FROM KHKArtikel"),
       QStringLiteral("Stücklistenspalte Teile ohne Stücklisten-Knoten (keine Stücklistenzeile in der Datei)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const qsizetype before = logs().size();
    EXPECT_FALSE(write(c.select, QStringLiteral("artikel.xml")));
    EXPECT_EQ(logs().mid(before), QStringList{QStringLiteral("FEHLER: Artikel-Export (XML): Datei '") +
                                              exportPath(QStringLiteral("artikel.xml")) + QStringLiteral("',") + c.reason});
    EXPECT_TRUE(exportedFiles().isEmpty());
  }
}

}  // namespace
}  // namespace zamo
