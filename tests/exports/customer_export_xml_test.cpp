#include "exports/customer_export_xml.h"

#include <gtest/gtest.h>

#include "customer_export_fixture.h"
#include "platform/xml/document.h"

namespace zamo {
namespace {

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

class CustomerXmlTest : public test::CustomerExportTest {
 protected:
  // Writes the document of the data configuration lines to out.xml; the file's bytes, empty when
  // none was written.
  QByteArray document(const QStringList& lines, bool cdata = false, const QString& xslFile = QString(),
                      const QString& encoding = QStringLiteral("UTF-8")) {
    QString patterns;
    const QString query = BuildCustomerExportSql(dataConfig(QStringLiteral("k.cfg"), lines));
    EXPECT_FALSE(query.isEmpty());
    const QString out = path(QStringLiteral("out.xml"));
    QFile::remove(out);
    written = CuExportXML(query, out, xslFile, encoding, patterns, cdata);
    return test::readBytes(out);
  }
  bool written = false;
};

// One Customer per run of rows of one address, one NODE_Contact per row, one NODE_Account per run
// of one account, with the three list nodes always there; a column of another table (here the
// address table written in lower case) is repeated on every row.
TEST_F(CustomerXmlTest, RowsAreGroupedByAddressAndAccount) {
  erp.execute(QStringLiteral(
      "INSERT INTO KHKAdressen (Mandant, Adresse, Name1) VALUES (1, 20, 'Zwei Konten'), (1, 21, 'Ohne Kontakt');"
      "INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, Adresse, Preisliste) VALUES (1, '10020', 'D', 20, 1), "
      "(1, '10021', 'D', 20, 2), (1, '10022', 'D', 21, 0), (1, '70020', 'K', 21, 0);"
      "INSERT INTO KHKAnsprechpartner (Mandant, Nummer, Adresse, Vorname) VALUES (1, 20, 20, 'Anna'), (1, 21, 20, 'Bernd')"));
  const QByteArray xml = document({"KHKAdressen.Name1", "khkadressen.Name1 AS Klein", "KHKAnsprechpartner.Vorname",
                                   "KHKKontokorrent.Kto", "KHKPreislisten.Bezeichnung AS Preisliste",
                                   "WHERE KHKAdressen.Adresse IN (20, 21)"});
  EXPECT_TRUE(written);
  const QByteArray account10020 =
      "<NODE_Account><DATA_Kto>10020</DATA_Kto><NODE_Pricelist><DATA_Preisliste>VK1</DATA_Preisliste></NODE_Pricelist>"
      "<NODE_Discountlist/><NODE_PaymentConditions/></NODE_Account>";
  const QByteArray account10021 =
      "<NODE_Account><DATA_Kto>10021</DATA_Kto><NODE_Pricelist><DATA_Preisliste>VK-Brutto</DATA_Preisliste>"
      "</NODE_Pricelist><NODE_Discountlist/><NODE_PaymentConditions/></NODE_Account>";
  const QByteArray contacts =
      "<DATA_Klein>Zwei Konten</DATA_Klein><NODE_Contact><DATA_Vorname>Anna</DATA_Vorname></NODE_Contact>"
      "<DATA_Klein>Zwei Konten</DATA_Klein><NODE_Contact><DATA_Vorname>Bernd</DATA_Vorname></NODE_Contact>";
  EXPECT_EQ(xml, kDeclaration + "<OLCustomers><Customer><DATA_Name1>Zwei Konten</DATA_Name1>" + contacts +
                     account10020 + contacts + account10021 +
                     "</Customer><Customer><DATA_Name1>Ohne Kontakt</DATA_Name1><DATA_Klein>Ohne Kontakt</DATA_Klein>"
                     "<NODE_Contact><DATA_Vorname/></NODE_Contact><NODE_Account><DATA_Kto>10022</DATA_Kto>"
                     "<NODE_Pricelist><DATA_Preisliste/></NODE_Pricelist><NODE_Discountlist/><NODE_PaymentConditions/>"
                     "</NODE_Account></Customer></OLCustomers>\n");
}

// Rows are grouped by runs: an address whose rows are not next to each other (its two accounts
// sort around another address's account) gives a Customer per run, not one gathering both.
TEST_F(CustomerXmlTest, AnAddressInRowsApartGivesTwoCustomers) {
  erp.execute(QStringLiteral(
      "INSERT INTO KHKAdressen (Mandant, Adresse, Name1) VALUES (1, 20, 'Zwei Konten'), (1, 21, 'Dazwischen');"
      "INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, Adresse) VALUES (1, '10020', 'D', 20), "
      "(1, '10021', 'D', 21), (1, '10022', 'D', 20)"));
  EXPECT_EQ(document({"KHKAdressen.Name1", "KHKKontokorrent.Kto", "WHERE KHKAdressen.Adresse IN (20, 21)"}),
            kDeclaration + "<OLCustomers>"
                           "<Customer><DATA_Name1>Zwei Konten</DATA_Name1><NODE_Contact/><NODE_Account>"
                           "<DATA_Kto>10020</DATA_Kto><NODE_Pricelist/><NODE_Discountlist/><NODE_PaymentConditions/>"
                           "</NODE_Account></Customer>"
                           "<Customer><DATA_Name1>Dazwischen</DATA_Name1><NODE_Contact/><NODE_Account>"
                           "<DATA_Kto>10021</DATA_Kto><NODE_Pricelist/><NODE_Discountlist/><NODE_PaymentConditions/>"
                           "</NODE_Account></Customer>"
                           "<Customer><DATA_Name1>Zwei Konten</DATA_Name1><NODE_Contact/><NODE_Account>"
                           "<DATA_Kto>10022</DATA_Kto><NODE_Pricelist/><NODE_Discountlist/><NODE_PaymentConditions/>"
                           "</NODE_Account></Customer></OLCustomers>\n");
}

// Single-byte text is CDATA when the profile asks for it; a number never is.
TEST_F(CustomerXmlTest, CdataForSingleByteTextOnly) {
  erp.execute(QStringLiteral("INSERT INTO KHKAdressen (Mandant, Adresse, Name1) VALUES (1, 20, 'A&B <C>');"
                             "INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, Adresse, Kreditlimit) VALUES "
                             "(1, '10020', 'D', 20, 1500.5)"));
  const QStringList lines{"KHKAdressen.Name1", "KHKKontokorrent.Kreditlimit", "WHERE KHKAdressen.Adresse=20"};
  const QByteArray account = "<NODE_Account><DATA_Kreditlimit>1500,5</DATA_Kreditlimit><NODE_Pricelist/>"
                             "<NODE_Discountlist/><NODE_PaymentConditions/></NODE_Account>";
  EXPECT_EQ(document(lines, true), kDeclaration + "<OLCustomers><Customer><DATA_Name1><![CDATA[A&B <C>]]></DATA_Name1>"
                                                  "<NODE_Contact/>" + account + "</Customer></OLCustomers>\n");
  EXPECT_EQ(document(lines, false), kDeclaration + "<OLCustomers><Customer><DATA_Name1>A&amp;B &lt;C&gt;</DATA_Name1>"
                                                   "<NODE_Contact/>" + account + "</Customer></OLCustomers>\n");
}

// A name reaches the shop as it stands in the ERP, also in a single-byte encoding that lacks some
// of its characters and with "]]>" in it, as CDATA and as plain text.
TEST_F(CustomerXmlTest, NamesReadBackAsTheyStandInTheErp) {
  const QString name = QStringLiteral("M\u00FCller \u201EK\u00FCche\u201C \u2013 5 \u20AC a]]>b <i>");
  erp.execute(QStringLiteral("INSERT INTO KHKAdressen (Mandant, Adresse, Name1) VALUES (1, 20, ?);"
                             "INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, Adresse) VALUES (1, '10020', 'D', 20)"),
              {Variant(name)});
  for (const char* encoding : {"iso-8859-1", "UTF-8"}) {
    for (const bool cdata : {true, false}) {
      SCOPED_TRACE(std::string(encoding) + (cdata ? " CDATA" : " Text"));
      const QByteArray bytes =
          document({"KHKAdressen.Name1", "WHERE KHKAdressen.Adresse=20"}, cdata, QString(), QString::fromLatin1(encoding));
      xml::Document file;
      ASSERT_TRUE(file.loadBytes(bytes)) << bytes.toStdString();
      EXPECT_EQ(file.declaredEncoding(), QString::fromLatin1(encoding));
      const xml::Element element =
          file.documentElement().firstChildElement(QStringLiteral("Customer")).firstChildElement(QStringLiteral("DATA_Name1"));
      EXPECT_EQ(element.text(), name) << bytes.toStdString();
      EXPECT_EQ(element.firstChild().type(), cdata ? xml::NodeType::CData : xml::NodeType::Text);
    }
  }
}

// A free SELECT gives one flat Customer per row, its own AdrID column written like any other.
TEST_F(CustomerXmlTest, FreeSelectWritesOneCustomerPerRow) {
  EXPECT_EQ(document({"SELECT Adresse AS AdrID, Name1 FROM KHKAdressen ", "WHERE Mandant=$1 AND Adresse IN (7, 8) ",
                      "ORDER BY Adresse"}),
            kDeclaration + "<OLCustomers><Customer><DATA_AdrID>7</DATA_AdrID><DATA_Name1>Anna Berger</DATA_Name1>"
                           "</Customer><Customer><DATA_AdrID>8</DATA_AdrID><DATA_Name1>Müller &amp; Co. KG</DATA_Name1>"
                           "</Customer></OLCustomers>\n");
}

// The stylesheet shapes the saved file; one that fails leaves the two diagnostic copies in the log
// folder and nothing at the target. A column name that is no XML name is the writer's error.
TEST_F(CustomerXmlTest, StylesheetAndItsFailures) {
  const QStringList lines{"KHKAdressen.Name1", "WHERE KHKAdressen.Adresse=7"};
  test::writeBytes(path(QStringLiteral("kunden.xsl")),
                   "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                   "<xsl:output encoding=\"UTF-8\"/><xsl:template match=\"/\"><Kunden>"
                   "<xsl:value-of select=\"count(//Customer)\"/></Kunden></xsl:template></xsl:stylesheet>");
  EXPECT_EQ(document(lines, false, path(QStringLiteral("kunden.xsl"))), kDeclaration + "<Kunden>1</Kunden>\n");

  cfg.XMLLogDir = path(QStringLiteral("logs"));
  QDir().mkpath(cfg.XMLLogDir);
  test::writeBytes(path(QStringLiteral("kaputt.xsl")), "kein XML");
  EXPECT_TRUE(document(lines, false, path(QStringLiteral("kaputt.xsl"))).isEmpty());
  EXPECT_FALSE(written);
  EXPECT_EQ(errorLines(), (QStringList{QStringLiteral("FEHLER: XSL-Datei fehlerhaft, Datei: ") + path(QStringLiteral("kaputt.xsl")),
                                       QStringLiteral("FEHLER: XSL-Transformation fehlgeschlagen, Datei: ") +
                                           path(QStringLiteral("out.xml"))}));
  EXPECT_EQ(QDir(cfg.XMLLogDir).entryList(QDir::Files), (QStringList{"out_AfterXSL_Error.xml", "out_BeforeXSL_Error.xml"}));
  EXPECT_TRUE(test::readBytes(path(QStringLiteral("logs/out_BeforeXSL_Error.xml"))).contains("<DATA_Name1>Anna Berger"));

  EXPECT_TRUE(document({"SELECT Name1 AS [Kunden Name] FROM KHKAdressen WHERE Adresse=7"}).isEmpty());
  EXPECT_FALSE(written);
  EXPECT_TRUE(errorLines().last().startsWith(QStringLiteral("FEHLER: Kunden-Export (XML): "))) << errorLines().last().toStdString();
}

}  // namespace
}  // namespace zamo
