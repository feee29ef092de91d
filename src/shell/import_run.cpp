/*
 * Carries out one import run under a lock on the order folder. gbImport sets the job flags and
 * runs a temporary ImportRun, whose run() checks the accounts, locks the folder, fetches orders,
 * handles CSV files and then loads, imports and archives the order files one by one. The CSV stage
 * must come before the order files are listed, so that the XML files it writes are among them.
 * Each way out goes through earlyEnd, stopEnd or summary, which clear the display and write the
 * closing line. A stop request is noticed between steps through gbStopRequested, after events have
 * been let in.
 */
#include "shell/import_run.h"

#include <QFileInfo>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "articleimport/csv_sql_import.h"
#include "foundation/configuration.h"
#include "foundation/file_lock.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/last_order_id.h"
#include "partners/template_accounts.h"
#include "platform/text/paths.h"
#include "shell/function_error.h"
#include "shell/import_archive.h"
#include "shell/import_commands.h"
#include "shell/leftover_sweeps.h"
#include "shell/import_run_support.h"
#include "shell/order_fetch.h"
#include "shell/order_folder_look.h"
#include "shell/shell_hooks.h"
#include "transfer/csv_order_conversion.h"
#include "transfer/order_file_reader.h"
#include "transfer/order_reader_state.h"

namespace zamo {

void importLog(const QString& line) { WriteLog(gsLogFile, line); }

void importTrace(const QString& line) { WriteLogExtended(gsLogFile, line); }

void logImportFunctionError(const std::exception& error) {
  importLog(QStringLiteral("FEHLER: gbImport-Function-Error:") + functionErrorReason(error));
}

namespace {

const QString kOrderFolderLock = QStringLiteral(".zamo-import.lock");
const QString kStopCsvLine = QStringLiteral("STOP Abbruch Beleg-Import CSV2XML -------------------------");
const QString kStopCsvSqlLine = QStringLiteral("STOP Abbruch Import/Update SQL -------------------------");
const QString kEndLine = QStringLiteral("Ende Beleg-Import  ---------------------------------------------");
const QString kSummaryLine = QStringLiteral("Zusammenfassung    ---------------------------------------------");
const QString kNoFilesLine = QStringLiteral("Beleg-Import XML - Keine Dateien zur Verarbeitung vorhanden");

// These bounds split CSV2XMLConvert into conversion to XML (1 to 9) and direct SQL import (11 to
// 14). csvStage and importFileMasks both test them and have to agree, or the masks would name
// files that the run does not take.
constexpr int kLastConversionMode = 9;
constexpr int kFirstCsvSqlMode = 11;
constexpr int kLastCsvSqlMode = 14;
constexpr int kLastCsvSqlSection = 99;

QString orderFolderPath(const QString& name) { return text::joinPath(cfg.XMLDir, name); }

// A listing that fails yields an empty list, so the callers go on as if no file matched.
QStringList orderFolderFiles(const QString& mask) {
  return importValue(QStringList(), [&] { return listFilesByMask(cfg.XMLDir, mask); });
}

void showImportState(const QString& text) {
  importStatement([&] { shellHooks().ShowNextImportTime(text); });
}

// One run, used once: the counts start fresh with the object, and the folder lock is held until
// the object is destroyed.
class ImportRun {
 public:
  bool run();

 private:
  // Done leads on to the Post command and the summary, NoFiles to the early end; for Stopped the
  // loop has already written the stop line, so run() only returns.
  enum class FileLoopEnd { Done, NoFiles, Stopped };

  bool lockOrderFolder();
  // Each returns false once the run has made its stop end.
  bool csvStage();
  bool csvConversion();
  bool csvSqlImport();
  FileLoopEnd orderFileLoop();

  bool earlyEnd();
  bool stopEnd(const QString& line);
  bool summary();

  ImportRunCounts m_counts;
  std::unique_ptr<ExclusiveFileLock> m_lock;
  OrderFolderLooks m_looks;
};

// Returns true only by way of summary(). The early ends and the stops skip the Post command.
bool ImportRun::run() {
  const QString templateAccount = importValue(QString(), [] { return gsTemplateKto(false); });
  if (templateAccount.isEmpty()) {
    importLog(QStringLiteral("FEHLER: Adressen/Kontokorrent-Vorlage nicht definiert"));
    return earlyEnd();
  }
  const QString oneTimeCustomer = importValue(QString(), [] { return gsOneTimeCustomerKto(); });
  // A missing one-time customer ends the run only when UseOneCustomer asks for that account;
  // otherwise the empty value is accepted.
  if (oneTimeCustomer.isEmpty() && cfg.UseOneCustomer) {
    importLog(QStringLiteral("FEHLER: Konto Einmalkunde nicht angelegt/definiert"));
    return earlyEnd();
  }
  importLog(QStringLiteral("Start Beleg-Import ---------------------------------------------"));
  showImportState(QStringLiteral("Beleg-Import läuft ..."));
  // Inside the run's frame: a missing or busy order folder ends between its Start and Ende lines.
  if (!lockOrderFolder()) return earlyEnd();
  // The sweep needs the lock taken above: without it, it could reach into a folder that another
  // import is working on.
  importStatement([] { sweepImportFolders(); });
  // Read again from the INI file for each run, and before the Pre command, because its URL may
  // hold "$LastOrderID$". If reading fails, the former value stays.
  importStatement(
      [] { cfg.LastOrderID = gsReadINI(gsINIFile, QStringLiteral("SellOrderImport"), QStringLiteral("LastOrderID")); });
  importStatement([] { RunImportCommand(ImportCommand::Pre); });
  importTrace(QStringLiteral("Beleg-Import..."));
  // From here on, what this program writes into the order folder is the run's own.
  forgetFilesWritten();
  importStatement([] { fetchOrders(); });
  importStatement([] { RunImportCommand(ImportCommand::PreImport); });
  // Comes after the fetch and the PreImport command, so that files brought by either are looked at
  // too. The file loops below ask mayTake() for each name and rely on this.
  importStatement([this] { m_looks.lookTwice(); });
  if (!csvStage()) return false;

  switch (orderFileLoop()) {
    case FileLoopEnd::Stopped:
      return false;
    case FileLoopEnd::NoFiles:
      // "No files" would contradict the lines that named the files left.
      if (const int left = m_looks.left(); left > 0) {
        importLog(QStringLiteral("Bestellverzeichnis: keine Datei verarbeitungsbereit, ") +
                  filesForNextRun(left, QStringLiteral("verarbeitet")));
      } else {
        importLog(kNoFilesLine);
      }
      return earlyEnd();
    case FileLoopEnd::Done:
      break;
  }
  // The loop tests for a stop before each file and each order; a request that arrives after the
  // last one is caught here, before the Post command.
  if (gbStopRequested) return stopEnd(kStopImportLine);
  importStatement([] { RunImportCommand(ImportCommand::Post); });
  return summary();
}

// Returns true only with the lock held. Each failure writes its own error line, and the caller
// adds the end line.
bool ImportRun::lockOrderFolder() {
  if (cfg.XMLDir.trimmed().isEmpty()) {
    importLog(QStringLiteral("FEHLER: Import-Verzeichnis XMLDir nicht konfiguriert"));
    return false;
  }
  // Kept in a member, not a local variable, so that the lock outlasts this method and covers the
  // rest of the run.
  m_lock = std::make_unique<ExclusiveFileLock>(orderFolderPath(kOrderFolderLock));
  switch (m_lock->state()) {
    case ExclusiveFileLock::State::Held:
      return true;
    case ExclusiveFileLock::State::HeldByOther:
      importLog(QStringLiteral("FEHLER: Import-Verzeichnis wird bereits von einem anderen Beleg-Import verwendet: ") +
                text::normalizePath(cfg.XMLDir));
      return false;
    case ExclusiveFileLock::State::Failed:
      break;
  }
  importLog(QStringLiteral("FEHLER: Import-Verzeichnis kann nicht gesperrt werden: ") + text::normalizePath(cfg.XMLDir) +
            QStringLiteral(" (") + m_lock->error() + u')');
  return false;
}

}  // namespace

// Section 7, for instance, reads "CSVImportFileMask" from [ImportUpdateCSV7] of the order
// constants file.
QString csvSqlImportMask(int section) {
  return gsReadINI(cfg.ReplaceOrderConstantsFile, QStringLiteral("ImportUpdateCSV") + QString::number(section),
                   QStringLiteral("CSVImportFileMask"));
}

// Lists the masks that the current settings let the run look for, order files first. Both "*.csv"
// and "*.txt" are named although csvConversion turns to the second only when the first finds
// nothing. Empty masks, such as those of unused sections, are removed.
QStringList importFileMasks() {
  QStringList masks{cfg.XMLFiles};
  const int mode = cfg.CSV2XMLConvert;
  if (mode >= 1 && mode <= kLastConversionMode) masks << QStringLiteral("*.csv") << QStringLiteral("*.txt");
  if (mode >= kFirstCsvSqlMode && mode <= kLastCsvSqlMode) {
    for (int section = 1; section <= kLastCsvSqlSection; ++section) masks << csvSqlImportMask(section);
  }
  masks.removeAll(QString());
  return masks;
}

namespace {

// An invalid mode still returns true: the CSV files stay where they are and the order files are
// imported all the same.
bool ImportRun::csvStage() {
  const int mode = cfg.CSV2XMLConvert;
  if (mode >= 1 && mode <= kLastConversionMode) return csvConversion();
  if (mode >= kFirstCsvSqlMode && mode <= kLastCsvSqlMode) return csvSqlImport();
  if (mode > kLastCsvSqlMode) {
    // The CSV SQL import knows no such mode: it would refuse every file, and every CSV file
    // would go to "ERRORS" without a word why.
    importLog(QStringLiteral("FEHLER: CSV2XMLConvert=") + QString::number(mode) +
              QStringLiteral(" ist kein gültiger Modus für den CSV-Import (1 bis 9, 11 bis 14), CSV-Dateien werden "
                             "nicht verarbeitet"));
  }
  return true;
}

bool ImportRun::csvConversion() {
  QStringList files = orderFolderFiles(QStringLiteral("*.csv"));
  // Text files are taken only when no CSV file is listed. With a.csv and b.txt in the folder, this
  // run converts a.csv and leaves b.txt for a later one.
  if (files.isEmpty()) files = orderFolderFiles(QStringLiteral("*.txt"));
  for (const QString& name : files) {
    if (programEnding()) break;
    importStatement([] { DoEvents(); });
    if (gbStopRequested) return stopEnd(kStopCsvLine);
    if (!m_looks.mayTake(name)) continue;
    const QString fullPath = orderFolderPath(name);
    // The listing may be out of date by now: events have run and earlier files have been worked on
    // since.
    if (!QFileInfo::exists(fullPath)) continue;
    importLog(QStringLiteral("CSV-Datei Start ------------------------------------------"));
    importLog(QStringLiteral("CSV-Datei wird in XML-Datei(en) konvertiert: ") + name);
    const bool converted = importValue(false, [&] { return gbCSV2XML(fullPath, cfg.CSV2XMLConvert); });
    // A conversion cut short by a stop is no faulty file, so it is not archived and stays for the
    // next run. A file converted in full is still archived, even if a stop has been requested
    // meanwhile.
    if (!converted && gbStopRequested) return stopEnd(kStopCsvLine);
    ArchiveImportFile(fullPath, ArchivedFile::CsvFile, !converted);
    importLog(QStringLiteral("CSV-Datei Ende ------------------------------------------"));
  }
  return true;
}

// The folder is listed anew for each section. A file that matches the masks of sections 3 and 5 is
// imported under 3 and, once archived, is no longer there for 5, so the order of the sections
// matters.
bool ImportRun::csvSqlImport() {
  importLog(QStringLiteral("CSV-Datei Import/Update Start ------------------------------------------"));
  for (int section = 1; section <= kLastCsvSqlSection; ++section) {
    const QString mask = importValue(QString(), [&] { return csvSqlImportMask(section); });
    // An empty mask lists no file (folder_files.h): such a section takes up nothing.
    for (const QString& name : orderFolderFiles(mask)) {
      // Leaves only this section's files; the sections that follow stop at their first file in the
      // same way, and the closing line is still written.
      if (programEnding()) break;
      importStatement([] { DoEvents(); });
      if (gbStopRequested) return stopEnd(kStopCsvLine);
      if (!m_looks.mayTake(name)) continue;
      const QString fullPath = orderFolderPath(name);
      if (!QFileInfo::exists(fullPath)) continue;
      importLog(QStringLiteral("CSV-Datei Verarbeitung Import/Update SQL: ") + name);
      const bool imported = importValue(
          false, [&] { return ImportUpdateCSVFile(fullPath, cfg.CSV2XMLConvert, section); });
      if (!imported && gbStopRequested) return stopEnd(kStopCsvSqlLine);
      ArchiveImportFile(fullPath, ArchivedFile::CsvFile, !imported);
    }
  }
  importLog(QStringLiteral("CSV-Datei Import/Update Ende ------------------------------------------"));
  return true;
}

ImportRun::FileLoopEnd ImportRun::orderFileLoop() {
  // One listing per loop: a file that stays in the folder (its archive copy failed) is not taken
  // again in this run.
  const QStringList files = orderFolderFiles(cfg.XMLFiles);
  bool anyToTake = false;
  for (const QString& name : files) {
    if (programEnding()) return FileLoopEnd::Done;
    importStatement([] { DoEvents(); });
    // Taken before loading, so that error lines from the load and from every order of this file
    // count towards it, but none from earlier files.
    const std::uint64_t errorsBefore = errorLinesLogged();
    if (gbStopRequested) {
      stopEnd(kStopImportLine);
      return FileLoopEnd::Stopped;
    }
    if (!m_looks.mayTake(name)) continue;
    // Set before the existence test: a file that vanished after the listing still counts as one to
    // take, and the run does not report that there were no files.
    anyToTake = true;
    const QString fullPath = orderFolderPath(name);
    if (!QFileInfo::exists(fullPath)) continue;
    importLog(QStringLiteral("XML-Datei Start ------------------------------------------"));
    importLog(QStringLiteral("XML-Datei laden: ") + fullPath);
    // Only the shop's own orders say how far its fetch has come.
    setOrderFileFromShopFetch(isShopFetchAnswer(name));
    if (!importValue(false, [&] { return XMLInit(fullPath, name); })) {
      importLog(QStringLiteral("FEHLER: XML-Initialisierung, evtl. XML-Datei fehlerhaft"));
      ArchiveImportFile(fullPath, ArchivedFile::UnloadedOrderFile, true);
      // Clears what the failed load may have left in the reader, so that the next file starts from
      // an empty state.
      importStatement([] { resetOrderReaderState(); });
      continue;
    }
    // On a stop the file is left unarchived and the next run reads it again. Orders already stored
    // from it are then found by their id and skipped, except for updates, which importOrder
    // handles before that check.
    if (!importOrdersOfFile(m_counts)) {
      stopEnd(kStopImportLine);
      return FileLoopEnd::Stopped;
    }
    importLog(QStringLiteral("XML-Datei schliessen: ") + fullPath);
    // One error line is enough to mark the whole file: with 4 lines counted before and 5 now, it
    // is archived as a file with errors, even if its other orders went through.
    ArchiveImportFile(fullPath, ArchivedFile::OrderFile, errorLinesLogged() > errorsBefore);
    importLog(QStringLiteral("XML-Datei Ende  ------------------------------------------"));
  }
  return anyToTake ? FileLoopEnd::Done : FileLoopEnd::NoFiles;
}

// Used when the run cannot start its work or finds none; unlike a stop, it closes with the usual
// end line.
bool ImportRun::earlyEnd() {
  showImportState(QString());
  importLog(kEndLine);
  return false;
}

bool ImportRun::stopEnd(const QString& line) {
  showImportState(QString());
  importLog(line);
  return false;
}

// Errors and warnings come from the global counters, the rest from this run's counts. Orders read
// include updates, skipped and failed ones, while processed orders are those whose document was
// created: 5 read with one update, one already imported and one failure gives 2 processed.
bool ImportRun::summary() {
  showImportState(QString());
  importLog(kSummaryLine);
  importLog(QStringLiteral(" - Fehler: ") + QString::number(gnErrorCount));
  importLog(QStringLiteral(" - Warnungen: ") + QString::number(gnWarningCount));
  importLog(QStringLiteral(" - Anzahl Belege/Datensätze: ") + QString::number(m_counts.ordersRead));
  importLog(QStringLiteral(" - Verarbeitete Belege/Datensätze: ") + QString::number(m_counts.ordersProcessed));
  importLog(QStringLiteral(" - Neue Kunden: ") + QString::number(m_counts.newCustomers));
  importLog(kSummaryLine);
  importLog(kEndLine);
  return true;
}

}  // namespace

// True means that the run reached its summary, not that it was free of errors. False covers a
// refused start, an early end, a stop and a failure caught here.
bool gbImport() {
  gsRunLog.clear();
  if (cfg.UseReweClient) {
    importLog(QStringLiteral("FEHLER: Office Line Anmeldung über Rechnungswesen, Belegimport nicht möglich"));
    // Returns before gbJobRunning is set, so endJobRunning() is not needed on this path.
    return false;
  }
  gbJobRunning = true;
  // A request left over from an earlier run would otherwise end this one at its first file.
  gbStopRequested = false;
  importStatement([] { resetOrderReaderState(); });
  bool reachedSummary = false;
  // Every statement of the run catches its own failures; this is the last resort, so that the
  // run never ends with gbJobRunning left set. The run's hold ends here, after every end has shown
  // its state: the display lets events run, and a run started from them would run inside this one.
  importStatement([&] { reachedSummary = ImportRun().run(); });
  endJobRunning();
  return reachedSummary;
}

}  // namespace zamo
