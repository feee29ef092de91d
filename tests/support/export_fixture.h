#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "foundation/settings.h"
#include "platform/text/win1252.h"
#include "support/erp_fixture.h"
#include "transfer/export_file_lists.h"

namespace zamo::test {

// An ErpTest for the exports, logged in to the demo company (ZAMO_DEMO_COMPANY_SQL, which the test
// target defines), with an "export" folder in the temp folder and empty export file lists. The fake clock stands at 03.02.2026 09:05:07, so "$date$" is 20260203.
class ExportTest : public ErpTest {
 protected:
  void SetUp() override {
    erp.execute(QStringLiteral("DELETE FROM KHKMandanten"));
    erp.loadSqlFile(QStringLiteral(ZAMO_DEMO_COMPANY_SQL));
    login();
    m_linesBefore = journalMessages(QStringLiteral("log: ")).size();
    resetExportFileLists();
    QDir().mkpath(exportPath(QString()));
  }
  void TearDown() override { resetExportFileLists(); }

  QString exportPath(const QString& name) const { return path(QStringLiteral("export/") + name); }

  // Configures profile n of an export section (a member of cfg): its data configuration file,
  // export file and format, ";" as delimiter and iso-8859-1 as encoding.
  template <typename Section>
  static void configureProfile(Section& section, int n, const QString& dataConfigFile, const QString& exportFile,
                               const QString& format) {
    section.DataCfgFile[n] = dataConfigFile;
    section.ExportFile[n] = exportFile;
    section.ExportFormat[n] = format;
    section.DelimiterCSV[n] = QStringLiteral(";");
    section.XMLEncoding[n] = QStringLiteral("iso-8859-1");
  }

  // Writes a data configuration file (Windows-1252, CR LF) into the temp folder and gives its path.
  QString dataConfig(const QString& name, const QStringList& lines) const {
    const QString file = path(name);
    QDir().mkpath(QFileInfo(file).path());
    writeBytes(file, text::toWin1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return file;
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
