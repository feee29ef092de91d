#pragma once

#include "article_export_fixture.h"
#include "articleexport/article_export_xml.h"
#include "support/fixtures.h"

namespace zamo::test {

// An ArticleExportTest for the article XML writer: DataDir1 is the demo's picture folder, and
// write() calls ArtExportXML on a file of the export folder with the options of a test.
class ArticleXmlTest : public ArticleExportTest {
 protected:
  struct Options {
    QString xslFile;
    std::int32_t split = 0;
    QString archiveFile;
    bool cdata = false;
    QString patternFile;
    QString encoding = QStringLiteral("UTF-8");
  };

  void SetUp() override {
    ArticleExportTest::SetUp();
    cfg.DataDir[1] = QStringLiteral(ZAMO_DEMO_IMAGES_DIR "/*.*");
  }

  // The XML query of a data configuration file of these lines.
  QString query(const QStringList& lines) {
    bool group = false;
    std::int16_t mode = 0;
    return BuildArticleExportSql(QStringLiteral("XML"), dataConfig(QStringLiteral("artikel-xml.cfg"), lines), group,
                                 mode);
  }
  // A free SELECT, as the query builder marks it.
  static QString freeSelect(const QString& sql) {
    gArticleExportQuery.FreeSelect = true;
    return sql;
  }

  bool write(const QString& select, const QString& name, const Options& options) const {
    return withMarks([&](ExportMarks& marks) {
      return ArtExportXML(select, exportPath(name), options.xslFile, options.encoding, options.patternFile,
                          options.cdata, options.split, options.archiveFile, marks);
    });
  }
  bool write(const QString& select, const QString& name) const { return write(select, name, Options()); }

  // A written file of the export folder as text (UTF-8).
  QString xml(const QString& name) const { return QString::fromUtf8(readBytes(exportPath(name))); }
  // The file as ArtExportXML writes a document of these products without stylesheet.
  static QString document(const QString& products) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OLProducts>") + products +
           QStringLiteral("</OLProducts>\n");
  }

  // The summary line of a file of the export folder.
  QString summary(const QString& kind, const QString& name, int records, int total,
                  const QString& prefix = QStringLiteral("Artikel-Export (XML): ")) const {
    return prefix + kind + QStringLiteral(" '") + exportPath(name) + QStringLiteral("',") + QString::number(records) +
           QStringLiteral(" (Gesamt: ") + QString::number(total) + QStringLiteral(") Artikeldatensätze wurden exportiert");
  }
  // The rename line of an output file, written through the temporary file of the target.
  QString renamed(const QString& target, const QString& output) const {
    return QStringLiteral("Artikel-Export OK: Temp-Datei '") + exportPath(QStringLiteral("_tmp_") + target) +
           QStringLiteral("' unbenannt nach '") + exportPath(output) + u'\'';
  }
};

}  // namespace zamo::test
