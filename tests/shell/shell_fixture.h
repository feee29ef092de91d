#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "foundation/configuration.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/shell_hooks.h"
#include "shell/shell_state.h"
#include "support/erp_fixture.h"
#include "transfer/transfer_state.h"

namespace zamo::test {

// The demo configuration (demo/config/ZAMO.INI) pointed at the test's ERP: its own login replaced
// by the fixture's, and "@PICKUP@" by pickupFolder.
inline QByteArray demoConfiguration(const QString& demoIni, const QString& pickupFolder) {
  QStringList lines;
  for (const QString& line : QString::fromUtf8(readBytes(demoIni)).split(u'\n')) {
    const QString key = line.section(u'=', 0, 0).trimmed();
    if (key == QLatin1String("OLDB")) {
      lines << QStringLiteral("OLDB=") + QString::fromLatin1(ErpFixture::kDatabase);
    } else if (key == QLatin1String("OLUser")) {
      lines << QStringLiteral("OLUser=") + QString::fromLatin1(ErpFixture::kUser);
    } else if (key == QLatin1String("OLPassword")) {
      lines << QStringLiteral("OLPassword=") + QString::fromLatin1(ErpFixture::kPassword);
    } else {
      lines << QString(line).replace(QStringLiteral("@PICKUP@"), pickupFolder);
    }
  }
  return lines.join(u'\n').toUtf8();
}

// An ErpTest with fresh transfer and shell state, a configuration file for the stand-in ERP in
// the test's folder, a debtor template account and recording shell hooks. Every hook that stands
// for work records its call in calls() and writes a log line "TEST: " + its name, so that
// journal() shows it among the real lines. The import and export runs themselves are real; the import's start,
// which it shows through ShowNextImportTime, is recorded as "gbImport", and the upload stage of
// an export run, which it shows through ShowNextExportTime or ShowNextStockExportTime, as
// "gbExport" or "gbExport(stock)".
class ShellTest : public ErpTest {
 protected:
  ShellTest() {
    resetTransferState();
    resetShellState();
    QDir(dir.path()).mkpath(QStringLiteral("orders"));
    QDir(dir.path()).mkpath(QStringLiteral("logs"));
    iniFile = path(QStringLiteral("ZAMO.INI"));
    writeConfiguration({});
    // The import run needs a template account for new customers before it looks at any order.
    erp.execute(QStringLiteral("INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, KtoTyp) VALUES (1, '99990', 'D', 2)"));
    recordWork();
  }
  ~ShellTest() override {
    resetShellState();
    resetTransferState();
  }

  // Writes the configuration file: the ERP login, the order and log folders and extended logging,
  // changed or completed by the given lines ("Section|Key=Value"; a key given here replaces its
  // default, a section not named above is added).
  void writeConfiguration(const QStringList& extra) {
    QList<std::pair<QString, QStringList>> sections{
        {QStringLiteral("Interface"),
         {QStringLiteral("OLDB=") + QString::fromLatin1(ErpFixture::kDatabase),
          QStringLiteral("OLMandant=%1").arg(ErpFixture::kMandant),
          QStringLiteral("OLUser=") + QString::fromLatin1(ErpFixture::kUser),
          QStringLiteral("OLPassword=") + QString::fromLatin1(ErpFixture::kPassword), QStringLiteral("OLLoginRetries=1"),
          QStringLiteral("OLLoginRetryWait=0"), QStringLiteral("ExtendedLogging=1")}},
        {QStringLiteral("SellOrderImport"),
         {QStringLiteral("XMLDir=") + path(QStringLiteral("orders")),
          QStringLiteral("XMLLogDir=") + path(QStringLiteral("logs")), QStringLiteral("OLFirstDebNo=10000")}},
    };
    for (const QString& entry : extra) {
      const QString section = entry.section(u'|', 0, 0);
      const QString line = entry.section(u'|', 1);
      const QString key = line.section(u'=', 0, 0) + u'=';
      auto found = std::find_if(sections.begin(), sections.end(), [&](const auto& s) { return s.first == section; });
      if (found == sections.end()) found = sections.insert(sections.end(), {section, {}});
      found->second.removeIf([&key](const QString& existing) { return existing.startsWith(key); });
      found->second.append(line);
    }
    QStringList text;
    for (const auto& [name, lines] : sections) text += QStringList{u'[' + name + u']'} + lines;
    writeBytes(iniFile, text.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
  }

  // Whether the start's update scripts made the program's own table.
  bool cacheTableExists() {
    return erp.company()
               .openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'BrmZAMOFTPFiles'"))
               .recordCount() > 0;
  }

  QString isRunning() const { return gsReadINI(iniFile, QStringLiteral("Interface"), QStringLiteral("IsRunning")); }

  void recordWork() {
    ShellHooks& hooks = shellHooks();
    hooks.ShowNextImportTime = [this](const QString& text) {
      if (text == kImportRunning) record(QStringLiteral("gbImport"));
    };
    hooks.ShowNextExportTime = [this](const QString& text) {
      if (text == kUploadRunning) record(QStringLiteral("gbExport"));
    };
    hooks.ShowNextStockExportTime = [this](const QString& text) {
      if (text == kUploadRunning) record(QStringLiteral("gbExport(stock)"));
    };
    hooks.bStart = [this] { record(QStringLiteral("bStart")); };
  }

  bool record(const QString& name) {
    m_calls.append(name);
    WriteLog(gsLogFile, QStringLiteral("TEST: ") + name);
    return true;
  }

  const QStringList& calls() const { return m_calls; }
  void clearCalls() { m_calls.clear(); }

  // The journal lines that contain one of the fragments, in order.
  QStringList journalWith(const QStringList& fragments) const {
    QStringList picked;
    for (const QString& line : journal()) {
      for (const QString& fragment : fragments) {
        if (line.contains(fragment)) {
          picked.append(line);
          break;
        }
      }
    }
    return picked;
  }

  QString iniFile;
  // What the import run shows in the import status field while it runs.
  static inline const QString kImportRunning = QStringLiteral("Beleg-Import läuft ...");
  // What an export run shows in its status field during its upload stage.
  static inline const QString kUploadRunning = QStringLiteral("Daten-Upload läuft ...");

 private:
  QStringList m_calls;
};

}  // namespace zamo::test
