#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "company_database_test.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/upload_files.h"
#include "support/ftp_peer.h"
#include "transfer/database_update_scripts.h"
#include "transfer/export_file_lists.h"
#include "transfer/ftp_client.h"

namespace zamo::test {

// The export run's side of a test: Mandant 1 logged in with the upload cache table in place, as
// shop "A", a fresh log (ZAMO_UPLOAD.LOG with its extended log), empty export file lists and
// upload file table, no FTP conversation, and an "export" folder in the temp folder. An FTP peer
// for the tests that upload.
class UploadTest : public CompanyDatabaseTest {
 protected:
  void SetUp() override {
    login();
    ASSERT_TRUE(runDatabaseUpdateScripts().ok()) << journal().join(u'\n').toStdString();
    gsLogFile = path(QStringLiteral("ZAMO_UPLOAD.LOG"));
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

  void startPeer(const FtpFaults& faults = {}) { ASSERT_TRUE(peer.start(faults)) << peer.error().toStdString(); }

  // A path below the export folder.
  QString exportPath(const QString& relative) const { return path(QStringLiteral("export/") + relative); }
  // Writes a file below the export folder (folders on its way included) and gives its path.
  QString exportFile(const QString& relative, const QByteArray& bytes) const {
    const QString file = exportPath(relative);
    QDir().mkpath(QFileInfo(file).path());
    writeBytes(file, bytes);
    return file;
  }

  // The messages of the log lines, and of the trace lines, written since the test began.
  QStringList logs() const { return journalMessages(QStringLiteral("log: ")); }
  QStringList traces() const { return journalMessages(QStringLiteral("trace: ")); }

  // Filename and Filesize of every upload cache row, by name.
  QStringList cacheRows() {
    return rows(QStringLiteral("SELECT Filename, Filesize FROM BrmZAMOFTPFiles ORDER BY Filename"));
  }

  FtpPeer peer;
};

}  // namespace zamo::test
