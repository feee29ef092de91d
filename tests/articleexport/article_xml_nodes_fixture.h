#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "article_export_fixture.h"
#include "articleexport/article_export_sql.h"
#include "articleexport/article_xml_nodes.h"
#include "platform/xml/document.h"
#include "support/fixtures.h"

namespace zamo::test {

// The sub-node writers of the article XML on the demo company, whose block "shop categories"
// brings the shop's own tables (categories, category texts, the categories of each article, the
// shop's article texts) with a small category tree of shop 1. A test names its column lines, as a
// data configuration file would (columns()), lets a writer fill a container of `document`, and
// compares the container whole with a text or an expected file of tests/fixtures/articleexport/nodes.
class ArticleXmlNodeTest : public ArticleExportTest {
 protected:
  void SetUp() override {
    ArticleExportTest::SetUp();
    BeginArticleXmlNodes();
    cfg.ProductExport.NumberFormat = QStringLiteral("0.00");
  }
  void TearDown() override {
    BeginArticleXmlNodes();
    ArticleExportTest::TearDown();
  }

  // Builds the export query of an XML profile from these data configuration lines, so that the
  // side fields hold the sub-node column lists exactly as the builder makes them.
  void columns(const QStringList& lines) {
    bool group = false;
    std::int16_t mode = 0;
    ASSERT_FALSE(
        BuildArticleExportSql(QStringLiteral("XML"), dataConfig(QStringLiteral("knoten.cfg"), lines), group, mode)
            .isEmpty());
  }

  // A new container element of `document`, outside the tree.
  xml::Element container(const QString& name) { return document.createElement(name); }

  // The container as written, or, for an expected file, the file's root element without the
  // white space that lays it out.
  static QString written(const xml::Element& element) { return element.xml(); }
  static QString expectedFile(const QString& name) {
    xml::Document expected;
    const QString file = fixturePath(QStringLiteral("articleexport/nodes/") + name);
    EXPECT_TRUE(expected.loadBytes(readBytes(file))) << file.toStdString();
    return expected.documentElement().xml();
  }

  // A shop category of shop 1 with its German name.
  void category(int id, int parent, const QString& name) {
    erp.execute(QStringLiteral("INSERT INTO BrmVelmoCategories (Mandant, ShopID, CategoriesID, ParentID, "
                               "CategoriesNameIntern) VALUES (1, 1, ?, ?, ?)"),
                {Variant(id), Variant(parent), Variant(name.toUpper())});
    erp.execute(QStringLiteral("INSERT INTO BrmVelmoCategoriesDescription (Mandant, ShopID, CategoriesID, "
                               "LanguageCode, CategoriesName) VALUES (1, 1, ?, 'D', ?)"),
                {Variant(id), Variant(name)});
  }
  // The category list of an article in shop 1 (a new row, or the row's list replaced).
  void articleCategories(const QString& articleNo, const QString& list) {
    erp.execute(
        QStringLiteral("DELETE FROM BrmVelmoCategoriesArtikel WHERE Mandant=1 AND ShopID=1 AND Artikelnummer=?"),
        {Variant(articleNo)});
    erp.execute(QStringLiteral("INSERT INTO BrmVelmoCategoriesArtikel (Mandant, ShopID, Artikelnummer, ShopCategories, "
                               "Sort) VALUES (1, 1, ?, ?, 0)"),
                {Variant(articleNo), Variant(list)});
  }

  xml::Document document;
};

}  // namespace zamo::test
