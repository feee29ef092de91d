#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "erp/ol_login.h"
#include "foundation/settings.h"
#include "foundation/upload_files.h"
#include "shell_fixture.h"
#include "support/ftp_peer.h"
#include "transfer/database_update_scripts.h"
#include "transfer/export_file_lists.h"
#include "transfer/ftp_client.h"

namespace zamo::test {

// A ShellTest for export runs: the upload cache table in place, no ERP session (each run logs in
// and out itself), shop "A", empty export file lists and upload file table, an "export" folder in
// the temp folder, and an FTP peer for the tests that upload.
class ExportRunTest : public ShellTest {
 protected:
  void SetUp() override {
    login();
    ASSERT_TRUE(runDatabaseUpdateScripts().ok()) << journal().join(u'\n').toStdString();
    gbOLLogout(false, true);
    cfg.ShopID = QStringLiteral("A");
    resetFtpClientState();
    resetExportFileLists();
    resetUploadFiles();
    QDir().mkpath(exportPath(QString()));
  }
  void TearDown() override {
    resetFtpClientState();
    resetExportFileLists();
    resetUploadFiles();
  }

  // Starts the FTP peer and makes it the upload account, with the remote folder /shop.
  void useFtp(const FtpFaults& faults = {}) {
    ASSERT_TRUE(peer.start(faults)) << peer.error().toStdString();
    peer.makeFolder(QStringLiteral("/shop"));
    cfg.DataUpload.FTPAddress = peer.server();
    cfg.DataUpload.FTPUser = QString::fromLatin1(FtpPeer::kFull);
    cfg.DataUpload.FTPPassword = QString::fromLatin1(FtpPeer::kPassword);
    cfg.DataUpload.FTPRemoteDir = QStringLiteral("/shop");
  }

  QString exportPath(const QString& relative) const { return path(QStringLiteral("export/") + relative); }
  // Writes a file below the export folder (folders on its way included) and gives its path.
  QString exportFile(const QString& relative, const QByteArray& bytes) const {
    const QString file = exportPath(relative);
    QDir().mkpath(QFileInfo(file).path());
    writeBytes(file, bytes);
    return file;
  }

  // Makes profile n of [ProductExport] an article XML profile of `file`, with a data configuration
  // file of one column.
  void articleProfile(int n, const QString& file) {
    const QString config = path(QStringLiteral("artikel.cfg"));
    writeBytes(config, "KHKArtikel.Artikelnummer\r\n");
    cfg.ProductExport.DataCfgFile[n] = config;
    cfg.ProductExport.ExportFile[n] = file;
    cfg.ProductExport.ExportFormat[n] = QStringLiteral("XML");
  }
  // The files the article XML profiles handled in this test, in order: the targets named by the
  // writer's summary lines (no article in the company: "keine Datensätze") since `from`.
  QStringList articleXmlCalls(qsizetype from = 0) const {
    QStringList calls;
    static const QRegularExpression line(QStringLiteral("^log: Artikel-Export \\(XML\\): Datei '([^']*)'"));
    for (const QString& entry : journal().mid(from)) {
      const QRegularExpressionMatch match = line.match(entry);
      if (match.hasMatch()) calls << QStringLiteral("ArtExportXML(") + match.captured(1) + u')';
    }
    return calls;
  }
  // Puts one article into the company, so that an article XML profile writes its file.
  void seedArticle() {
    erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer, Bezeichnung1) VALUES (1, 'A-1', 'Becher')"));
    erp.execute(QStringLiteral("INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID) VALUES (1, 'A-1', 0)"));
  }

  // Profile n of the order-status export writes the file `relative` below the export folder: one
  // line, "status" (a free SELECT without header).
  void statusExportWrites(const QString& relative, int n = 1) const {
    const QString config = path(QStringLiteral("status_noheader.cfg"));
    writeBytes(config, "SELECT 'status' AS Wert\r\n");
    cfg.OrderStatusExport.DataCfgFile[n] = config;
    cfg.OrderStatusExport.ExportFile[n] = exportPath(relative);
    cfg.OrderStatusExport.ExportFormat[n] = QStringLiteral("CSV");
  }

  // The messages of the log lines (shown or not), and of the trace lines, since the test began.
  QStringList logs() const { return journalMessages(QStringLiteral("log: ")); }
  QStringList traces() const { return journalMessages(QStringLiteral("trace: ")); }
  QStringList errorLines() const { return logs().filter(QRegularExpression(QStringLiteral("^(FEHLER|ERROR):"))); }

  // Filename (without folder) and Filesize of every upload cache row, by name.
  QStringList cacheRows() {
    QStringList rows;
    db::Recordset rs =
        erp.company().openRecordset(QStringLiteral("SELECT Filename, Filesize FROM BrmZAMOFTPFiles ORDER BY Filename"));
    for (; !rs.isEOF(); rs.moveNext()) {
      rows << QFileInfo(rs.value(0).toText()).fileName() + u'|' + rs.value(1).toText();
    }
    return rows;
  }

  FtpPeer peer;
};

}  // namespace zamo::test
