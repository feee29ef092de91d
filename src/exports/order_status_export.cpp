#include "exports/order_status_export.h"

#include <QFile>

#include "exports/order_status_export_csv.h"
#include "exports/order_status_export_sql.h"
#include "exports/order_status_export_xml.h"
#include "exports/order_status_marks.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "transfer/export_file_lists.h"
#include "transfer/export_output_file.h"
#include "transfer/export_profile_run.h"

namespace zamo {
namespace {

const QString kExportName = QStringLiteral("Beleg-Export");

// Writes the profile's file and gives it its name, marking its documents then, or gives the
// profile up. Returns the name the file has, which a _FILENAME_ column may have chosen; the
// configured one when there is none.
QString writeOrderStatusFile(const ExportRunTexts& texts, const ExportProfile& profile, const QString& query,
                             ExportFileNames names) {
  OrderStatusMarks marks(gsOrderStatusUpdateSql);
  if (marks.active()) {
    WriteLog(gsLogFile, QStringLiteral("Belegstatus-Export erfolgt mit Aktualisierung der Belege (UPDATE)"));
  }
  // The writers keep the default pattern file's path in the running settings, as the configuration
  // window shows it.
  QString& patternFile = cfg.OrderStatusExport.ReplacePatternsFile[profile.number];
  const QString format = profile.ExportFormat.toUpper();
  bool written = false;
  QString target = names.target;
  if (format == QLatin1String("CSV")) {
    written = ProcessExportCSV(query, names.temporary, profile.DelimiterCSV, profile.TextSeperatorCSV,
                               !profile.noHeaderOption(), patternFile, marks);
  } else if (format == QLatin1String("XML")) {
    written = ProcessExportXML(query, names.temporary, profile.XSLFile, profile.XMLEncoding, patternFile, target,
                               profile.XMLTextFormatCDATA, marks);
  } else {
    texts.logUnknownFormat(profile.ExportFormat);
  }
  if (!written) {
    discardExportOutput(names);
    return names.target;
  }
  const QString configured = names.target;
  names.target = target;
  if (!renameExportFile(names, kExportName)) {
    marks.discard();
    return configured;
  }
  // A file that a _FILENAME_ column named goes beside the configured one, which is earlier output
  // like any other of the profile: it must not pass for this run's, but it stays until this run's
  // file has its name.
  if (target != configured && QFile::remove(configured)) {
    WriteLog(gsLogFile, QStringLiteral("Exportdatei eines früheren Laufs entfernt: '") + configured + u'\'');
  }
  gsOrderStatusExportFiles[profile.number] = names.target;
  // The file has its name: now, and only now, its documents are marked. A failed transaction of
  // the marks keeps the file; its documents stay unmarked for the next run.
  marks.write(QStringLiteral("Belegstatus-Export"));
  archiveExportFile(names.target, profile.ArchiveFile);
  return names.target;
}

void exportOrderStatusProfile(const ExportRunTexts& texts, const ExportProfile& profile) {
  gsOrderStatusExportFiles[profile.number].clear();
  const QString query = BuildOrderStatusExportSql(profile.DataCfgFile);
  WriteLogExtended(gsLogFile, QStringLiteral("Vorgangs-Beleg-Export-RecordSource: ") + query);
  if (query.isEmpty()) {
    texts.logEmptySelect();
    return;
  }
  ExportFileNames names = exportFileNames(profile.ExportFile);
  // Only now: until the new file had its name, the earlier ones were what a reader found. The file
  // a _FILENAME_ column named is this run's, not an earlier one of the profile's shape.
  names.target = writeOrderStatusFile(texts, profile, query, names);
  deleteEarlierExportFiles(profile.ExportFile, names, profile.archiveOption());
}

}  // namespace

bool ProcessExport(std::int16_t profile, const std::function<void(const QString&)>& showExportTime) {
  if (profile < 0 || profile > kExportProfiles) return false;
  ExportProfileLoop loop;
  loop.texts = {QStringLiteral("Start Belegstatus-Export ---------------------------------------------"),
                QStringLiteral("Belegstatus-Export läuft ..."),
                QStringLiteral("Ende Belegstatus-Export  ---------------------------------------------"),
                QStringLiteral("Belegstatus-Export")};
  loop.first = profile == 0 ? 1 : profile;
  loop.last = profile == 0 ? kExportProfiles : profile;
  loop.guardFirst = profile == 0;
  loop.profile = [](int n) { return exportProfile(cfg.OrderStatusExport, n); };
  loop.showExportTime = showExportTime;
  loop.runProfile = [&loop](const ExportProfile& profile) { exportOrderStatusProfile(loop.texts, profile); };
  return runExportProfiles(loop);
}

}  // namespace zamo
