#pragma once

#include "articleexport/article_export_sql.h"
#include "foundation/settings.h"
#include "foundation/upload_files.h"
#include "support/export_fixture.h"
#include "transfer/export_marks.h"

namespace zamo::test {

// An ExportTest on the demo company (its article export catalogue included) for the article
// export, with empty query side fields and upload file table.
class ArticleExportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    resetArticleExportQuery();
    resetUploadFiles();
  }
  void TearDown() override {
    ExportTest::TearDown();
    resetArticleExportQuery();
  }

  // A data configuration file of the demo.
  static QString demoConfig(const QString& name) { return QStringLiteral(ZAMO_DEMO_CONFIG_DIR "/") + name; }

  // Calls a writer with the marks of the query's UPDATE line and writes them when it gives true,
  // as the run does once the file has its name; true when the writer and the marks succeeded.
  template <typename Writer>
  static bool withMarks(Writer writer) {
    ExportMarks marks(gArticleExportQuery.UpdateStatement, QStringLiteral("Artikel-Update"));
    return writer(marks) && marks.write(QStringLiteral("Artikel-Export"));
  }

  // Two trade part lists that hold each other, ZYK-A and ZYK-B: neither's purchase price can be had.
  void addPartListsHoldingEachOther() {
    for (const char* article : {"ZYK-A", "ZYK-B"}) {
      erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer, Bezeichnung1, Stuecklistentyp) "
                                 "VALUES (1, '%1', 'Zyklus', 2)").arg(QLatin1String(article)));
      erp.execute(QStringLiteral("INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID) "
                                 "VALUES (1, '%1', 0)").arg(QLatin1String(article)));
    }
    erp.execute(QStringLiteral("INSERT INTO KHKArtikelStueckliste (Mandant, Stueckliste, Position, Element, "
                               "AuspraegungID, Menge) "
                               "VALUES (1, 'ZYK-A', 1, 'ZYK-B', 0, 1), (1, 'ZYK-B', 1, 'ZYK-A', 0, 1)"));
  }

  // Configures profile n of [ProductExport].
  static void profile(int n, const QString& dataConfigFile, const QString& exportFile, const QString& format) {
    configureProfile(cfg.ProductExport, n, dataConfigFile, exportFile, format);
  }
};

}  // namespace zamo::test
