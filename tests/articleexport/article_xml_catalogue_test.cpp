#include <gtest/gtest.h>

#include "article_xml_fixture.h"
#include "articleexport/article_export.h"
#include "platform/xml/document.h"

namespace zamo {
namespace {

using ArticleXmlCatalogueTest = test::ArticleXmlTest;

// The root element of an XML file, without the white space that lays it out.
QString rootOf(const QString& file) {
  xml::Document document;
  EXPECT_TRUE(document.loadBytes(test::readBytes(file))) << file.toStdString();
  return document.documentElement().xml();
}

// The demo's article XML profile as the document OLProducts, before any stylesheet, with every
// kind of sub-node: price lists, customer prices and part lists per variant, texts in every
// language and the shop categories with their texts per article; compared whole.
TEST_F(ArticleXmlCatalogueTest, DemoCatalogueWithEveryNodeKind) {
  profile(1, demoConfig(QStringLiteral("artikel-xml.cfg")), exportPath(QStringLiteral("artikel.xml")),
          QStringLiteral("XML"));
  cfg.ProductExport.XMLEncoding[1] = QStringLiteral("UTF-8");
  EXPECT_TRUE(ArtExport(false));
  EXPECT_EQ(rootOf(exportPath(QStringLiteral("artikel.xml"))),
            rootOf(test::fixturePath(QStringLiteral("articleexport/artikel-knoten.xml"))));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace zamo
