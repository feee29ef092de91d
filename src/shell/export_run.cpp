/*
 * Drives one export run from login to logout, in one of two variants chosen by a flag. run()
 * resets the shared run state, logs in and hands over to dataExport() or stockExport(), which call
 * the exporters, the command runner and the upload stage in turn. The exporters hand their files
 * to the upload through global lists, not return values. After a successful login each way out
 * goes through an end method, which clears the display, logs out and releases the running flag.
 */
#include "shell/export_run.h"

#include <QList>

#include "articleexport/article_export.h"
#include "erp/ol_login.h"
#include "exports/customer_export.h"
#include "exports/order_status_export.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/export_commands.h"
#include "shell/export_run_support.h"
#include "shell/export_upload.h"
#include "shell/leftover_sweeps.h"
#include "shell/shell_hooks.h"
#include "transfer/export_file_lists.h"
#include "transfer/zip_packing.h"

namespace zamo {
namespace {

const QString kUploadRunning = QStringLiteral("Daten-Upload läuft ...");
const QString kStopLine = QStringLiteral("STOP Abbruch Daten-Export --------------------------------");

// One object serves one run. Only the variant is held here; flags, log and file lists are global,
// so two runs at once would overwrite each other's state.
class ExportRun {
 public:
  explicit ExportRun(bool stock) : m_stock(stock) {}
  bool run();

 private:
  bool dataExport();
  bool stockExport();
  // Each makes one end of the run and gives the run's result.
  bool stopEnd();
  bool abortEnd();
  bool regularEnd(const QString& line);
  // The post-commands 1 to 20 of the variant; false when the run made its stop end.
  bool postCommands(ExportCommand which, bool uploaded);

  // The variant's display of the next export time.
  void show(const QString& text) {
    // A display hook that raises is caught here, so an end method that calls show() first still
    // gets to its logout and endJobRunning().
    exportStatement([&] {
      if (m_stock) {
        shellHooks().ShowNextStockExportTime(text);
      } else {
        shellHooks().ShowNextExportTime(text);
      }
    });
  }
  void logOut() {
    exportStatement([] { gbOLLogout(true, false); });
  }

  bool m_stock;
};

bool ExportRun::run() {
  gsRunLog.clear();
  gbJobRunning = true;
  // Cleared before the login, so a STOP that arrives during it still counts at the first
  // checkpoint. gbAbortOnClose is left alone: a pending close ends the new run there too.
  gbStopRequested = false;
  if (!exportValue(false, [] { return gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, cfg.OLPassword, false); })) {
    endJobRunning();
    return false;
  }
  resetExportFileLists();
  return m_stock ? stockExport() : dataExport();
}

bool ExportRun::dataExport() {
  if (exportStopCheckpoint()) return stopEnd();
  exportLog(QStringLiteral("Start Export / Upload ---------------------------------------------"));
  exportStatement([] { sweepExportFolders(); });
  // A pre-command that raises gives Nothing, so the exports still go ahead; only the HttpFailed
  // outcome aborts the run.
  const ExportCommandOutcome pre =
      exportValue(ExportCommandOutcome::Nothing, [] { return RunExportCommand(ExportCommand::Pre, 0, true); });
  if (pre == ExportCommandOutcome::HttpFailed) return abortEnd();
  if (exportStopCheckpoint()) return stopEnd();

  exportTrace(QStringLiteral("Kunden-Export ..."));
  exportStatement([this] { CuExport([this](const QString& text) { show(text); }); });
  exportTrace(QStringLiteral("Artikel-Export ..."));
  exportStatement([this] { ArtExport(false, [this](const QString& text) { show(text); }); });
  exportTrace(QStringLiteral("Vorgangs-/Beleg-Export ..."));
  exportStatement([this] { ProcessExport(0, [this](const QString& text) { show(text); }); });

  exportStatement([] { RunExportCommand(ExportCommand::PreFTP, 0, true); });
  if (exportStopCheckpoint()) return stopEnd();
  // Declared outside the statement, so the upload still gets whatever the list holds if the ZIP
  // step raises.
  QList<PackedDataFiles> packed;
  exportStatement([&] { ZipExportFiles(&packed); });
  show(kUploadRunning);
  const bool uploaded = exportValue(false, [&] { return gbUploadExportFiles(false, packed); });
  // The upload's result does not tell a stopped stage from a finished one, so the flags are read
  // before any post-command may start.
  if (exportStopRequested()) return stopEnd();
  // On false the stop end has already been made; calling another end here would log out a second
  // time.
  if (!postCommands(ExportCommand::Post, uploaded)) return false;
  return regularEnd(QStringLiteral("Ende Export / Upload ---------------------------------------------"));
}

bool ExportRun::stockExport() {
  if (exportStopCheckpoint()) return stopEnd();
  exportLog(QStringLiteral("Start Lager-Update Export / Upload ---------------------------------------------"));
  exportStatement([] { sweepExportFolders(); });
  exportTrace(QStringLiteral("Artikel-Export Lagerupdate (DataCfgFile101-110) ..."));
  exportStatement([this] { ArtExport(true, [this](const QString& text) { show(text); }); });
  exportStatement([] { RunExportCommand(ExportCommand::PreFTPStock, 0, true); });
  if (exportStopCheckpoint()) return stopEnd();
  show(kUploadRunning);
  const bool uploaded = exportValue(false, [] { return gbUploadExportFiles(true); });
  if (exportStopRequested()) return stopEnd();
  if (!postCommands(ExportCommand::PostStock, uploaded)) return false;
  return regularEnd(QStringLiteral("Ende Lager-Update Export / Upload ---------------------------------------------"));
}

bool ExportRun::postCommands(ExportCommand which, bool uploaded) {
  // With STOP set while command 3 runs, the checkpoint at n = 4 ends the run and commands 4 to 20
  // never start.
  for (int n = 1; n <= kCommandListSize; ++n) {
    if (exportStopCheckpoint()) return stopEnd();
    exportStatement([&] { RunExportCommand(which, n, uploaded); });
  }
  return true;
}

// Each end lets go of gbJobRunning last: the display lets events run, and a run started from them
// before the logout would have its login logged out under it.
bool ExportRun::stopEnd() {
  show(QString());
  logOut();
  exportLog(kStopLine);
  endJobRunning();
  return false;
}

bool ExportRun::abortEnd() {
  show(QString());
  logOut();
  exportLog(
      QStringLiteral("ABBRUCH Daten-Export wegen fehlerhafter Pre-Command Response --------------------------------"));
  endJobRunning();
  return false;
}

// True means that the run got to its end, not that the upload worked: a failed upload is only
// passed on to the post-commands.
bool ExportRun::regularEnd(const QString& line) {
  show(QString());
  exportLog(line);
  logOut();
  endJobRunning();
  return true;
}

}  // namespace

bool gbExport(bool stock) { return ExportRun(stock).run(); }

}  // namespace zamo
