#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "articleexport/article_export_hooks.h"
#include "articleexport/article_export_sql.h"
#include "foundation/settings.h"
#include "foundation/upload_files.h"
#include "platform/text/win1252.h"
#include "support/erp_fixture.h"
#include "transfer/export_file_lists.h"

namespace zamo::test {

// An ErpTest logged in to the demo company (its article export catalogue included), with an
// "export" folder in the temp folder, empty export file lists, default article export hooks and
// empty query side fields. The fake clock stands at 03.02.2026 09:05:07, so "$date$" is 20260203.
class ArticleExportTest : public ErpTest {
 protected:
  void SetUp() override {
    erp.execute(QStringLiteral("DELETE FROM KHKMandanten"));
    erp.loadSqlFile(QStringLiteral(ZAMO_DEMO_COMPANY_SQL));
    login();
    m_linesBefore = journalMessages(QStringLiteral("log: ")).size();
    resetExportFileLists();
    resetArticleExportHooks();
    resetArticleExportQuery();
    resetUploadFiles();
    QDir().mkpath(exportPath(QString()));
  }
  void TearDown() override {
    resetExportFileLists();
    resetArticleExportHooks();
    resetArticleExportQuery();
  }

  QString exportPath(const QString& name) const { return path(QStringLiteral("export/") + name); }
  // A data configuration file of the demo.
  static QString demoConfig(const QString& name) { return QStringLiteral(ZAMO_DEMO_CONFIG_DIR "/") + name; }

  // Writes a data configuration file (Windows-1252, CR LF) into the temp folder and gives its path.
  QString dataConfig(const QString& name, const QStringList& lines) const {
    const QString file = path(name);
    QDir().mkpath(QFileInfo(file).path());
    writeBytes(file, text::toWin1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return file;
  }

  // Configures profile n of [ProductExport].
  static void profile(int n, const QString& dataConfigFile, const QString& exportFile, const QString& format) {
    cfg.ProductExport.DataCfgFile[n] = dataConfigFile;
    cfg.ProductExport.ExportFile[n] = exportFile;
    cfg.ProductExport.ExportFormat[n] = format;
    cfg.ProductExport.DelimiterCSV[n] = QStringLiteral(";");
    cfg.ProductExport.XMLEncoding[n] = QStringLiteral("iso-8859-1");
  }

  // The files of the export folder.
  QStringList exportedFiles() const {
    return QDir(exportPath(QString())).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  }
  // The log lines since SetUp (without those of the login).
  QStringList logs() const { return journalMessages(QStringLiteral("log: ")).mid(m_linesBefore); }
  QStringList errorLines() const { return logs().filter(QRegularExpression(QStringLiteral("^FEHLER:"))); }

 private:
  qsizetype m_linesBefore = 0;
};

}  // namespace zamo::test
