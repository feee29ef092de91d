#pragma once

#include "articleexport/article_export_sql.h"
#include "foundation/settings.h"
#include "foundation/upload_files.h"
#include "support/export_fixture.h"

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

  // Configures profile n of [ProductExport].
  static void profile(int n, const QString& dataConfigFile, const QString& exportFile, const QString& format) {
    configureProfile(cfg.ProductExport, n, dataConfigFile, exportFile, format);
  }
};

}  // namespace zamo::test
