#include "exports/customer_export.h"

#include "exports/customer_export_csv.h"
#include "exports/customer_export_sql.h"
#include "exports/customer_export_xml.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "transfer/export_file_lists.h"
#include "transfer/export_output_file.h"
#include "transfer/export_profile_run.h"

namespace zamo {
namespace {

const QString kExportName = QStringLiteral("Kunden-Export");

// Writes the profile's file and gives it its name, or gives the profile up.
void writeCustomerFile(const ExportRunTexts& texts, const ExportProfile& profile, const QString& query,
                       const ExportFileNames& names) {
  // The writers keep the default pattern file's path in the running settings, as the configuration
  // window shows it.
  QString& patternFile = cfg.CustomerExport.ReplacePatternsFile[profile.number];
  const QString format = profile.ExportFormat.toUpper();
  bool written = false;
  if (format == QLatin1String("CSV")) {
    written = CuExportCSV(query, names.temporary, profile.DelimiterCSV, profile.TextSeperatorCSV,
                          !profile.noHeaderOption(), patternFile);
  } else if (format == QLatin1String("XML")) {
    written = CuExportXML(query, names.temporary, profile.XSLFile, profile.XMLEncoding, patternFile,
                          profile.XMLTextFormatCDATA);
  } else {
    texts.logUnknownFormat(profile.ExportFormat);
  }
  if (!written) {
    discardExportOutput(names);
    return;
  }
  // Listed only once it has its name: a failed rename keeps the old file, which is not this run's.
  if (finishExportFile(names, profile.ArchiveFile, kExportName)) gsCustomerExportFiles[profile.number] = names.target;
}

void exportCustomerProfile(const ExportRunTexts& texts, const ExportProfile& profile) {
  gsCustomerExportFiles[profile.number].clear();
  const QString query = BuildCustomerExportSql(profile.DataCfgFile);
  WriteLogExtended(gsLogFile, QStringLiteral("Kundenexport-RecordSource: ") + query);
  if (query.isEmpty()) {
    texts.logEmptySelect();
    return;
  }
  const ExportFileNames names = exportFileNames(profile.ExportFile);
  writeCustomerFile(texts, profile, query, names);
  // Only now: until the new file had its name, the earlier ones were what a reader found.
  deleteEarlierExportFiles(profile.ExportFile, names, profile.archiveOption());
}

}  // namespace

bool CuExport(const std::function<void(const QString&)>& showExportTime) {
  ExportProfileLoop loop;
  loop.texts = {QStringLiteral("Start Kunden-Export ---------------------------------------------"),
                QStringLiteral("Kunden-Export läuft ..."),
                QStringLiteral("Ende Kunden-Export  ---------------------------------------------"),
                QStringLiteral("Kundenexport")};
  loop.first = 1;
  loop.last = kExportProfiles;
  loop.profile = [](int n) { return exportProfile(cfg.CustomerExport, n); };
  loop.showExportTime = showExportTime;
  loop.runProfile = [&loop](const ExportProfile& profile) { exportCustomerProfile(loop.texts, profile); };
  return runExportProfiles(loop);
}

}  // namespace zamo
