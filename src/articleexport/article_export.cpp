#include "articleexport/article_export.h"

#include "articleexport/article_export_csv.h"
#include "articleexport/article_export_sql.h"
#include "articleexport/article_export_xml.h"
#include "articleexport/category_sync.h"
#include "articleexport/product_group_export.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/upload_files.h"
#include "transfer/export_file_lists.h"
#include "transfer/export_marks.h"
#include "transfer/export_output_file.h"
#include "transfer/export_profile_run.h"

namespace zamo {
namespace {

const QString kExportName = QStringLiteral("Artikel-Export");
constexpr std::int16_t kProductGroupDocument = 3;

// What the trace lines of the transactions of a profile's marks begin with.
const QString kMarksTrace = QStringLiteral("Artikel-Update");

class ArticleProfileRun {
 public:
  ArticleProfileRun(const ExportRunTexts& texts, const ExportProfile& profile)
      : m_texts(texts), m_profile(profile), m_names(exportFileNames(profile.ExportFile)) {}

  void run();

 private:
  // The query for the format, traced; empty (reported) when the build failed.
  QString query(const QString& format);
  void logUpdate() const;
  // Each gives the files it wrote whole under their names; none when it wrote nothing.
  // The CSV writer on the temporary file, then the rename.
  QStringList writeCsv(const QString& select, bool withArchive);
  QStringList writeProductGroups(const QString& select);
  QStringList exportCsv();
  QStringList exportXml();
  // Enters what the profile wrote in the export file lists: nothing else passes for this run's.
  void enter(const QStringList& written) const;

  const ExportRunTexts& m_texts;
  const ExportProfile& m_profile;
  const ExportFileNames m_names;
  bool m_group = false;
  std::int16_t m_groupMode = 0;
  // The earlier file stays when nothing replaced it: the article XML writer keeps the last good
  // file when it fails, and a failed rename leaves the old file in place.
  bool m_keepEarlier = false;
};

void ArticleProfileRun::run() {
  gsArtExportFiles[m_profile.number].clear();
  gsArtExportSplitFiles[m_profile.number].clear();
  const QString format = m_profile.ExportFormat.toUpper();
  QStringList written;
  if (format == QLatin1String("CSV")) {
    written = exportCsv();
  } else if (format == QLatin1String("XML")) {
    written = exportXml();
  } else {
    m_texts.logUnknownFormat(m_profile.ExportFormat);
  }
  if (written.isEmpty() && !m_keepEarlier) discardExportOutput(m_names);
  enter(written);
  // Only now: until the new file had its name, the earlier ones were what a reader found.
  deleteEarlierExportFiles(m_profile.ExportFile, m_names, m_profile.archiveOption(), m_profile.XMLSplitFile > 0);
}

void ArticleProfileRun::enter(const QStringList& written) const {
  if (written.isEmpty()) return;
  gsArtExportFiles[m_profile.number] = m_names.target;
  if (written != QStringList{m_names.target}) gsArtExportSplitFiles[m_profile.number] = written;
}

QString ArticleProfileRun::query(const QString& format) {
  const QString select = BuildArticleExportSql(format, m_profile.DataCfgFile, m_group, m_groupMode);
  WriteLogExtended(gsLogFile, QStringLiteral("Artikelexport ") + format + QStringLiteral("-RecordSource: ") + select);
  if (select.isEmpty()) m_texts.logEmptySelect();
  return select;
}

void ArticleProfileRun::logUpdate() const {
  if (gArticleExportQuery.UpdateStatement.isEmpty()) return;
  WriteLog(gsLogFile, QStringLiteral("Artikel-Export erfolgt mit Aktualisierung der Datensätze (UPDATE)"));
}

QStringList ArticleProfileRun::writeCsv(const QString& select, bool withArchive) {
  ExportMarks marks(gArticleExportQuery.UpdateStatement, kMarksTrace);
  if (!ArtExportCSV(select, m_names.temporary, m_group, m_profile.DelimiterCSV, m_profile.TextSeperatorCSV,
                    !m_profile.noHeaderOption(), m_profile.ReplacePatternsFile, marks)) {
    return {};
  }
  // A failed rename logs its own line and removes the temporary file; the earlier file stays as it
  // was, but it is not this run's, and the records stay unmarked.
  if (!renameExportFile(m_names, kExportName)) {
    marks.discard();
    m_keepEarlier = true;
    return {};
  }
  // The file has its name: now, and only now, its records are marked. A failed transaction of
  // the marks keeps the file; its records stay unmarked for the next run.
  marks.write(kExportName);
  if (withArchive) archiveExportFile(m_names.target, m_profile.ArchiveFile);
  return {m_names.target};
}

QStringList ArticleProfileRun::writeProductGroups(const QString& select) {
  if (!ArtGrpExportXML(select, m_names.target, m_profile.XSLFile, m_profile.XMLEncoding,
                       m_profile.ReplacePatternsFile)) {
    return {};
  }
  return {m_names.target};
}

QStringList ArticleProfileRun::exportCsv() {
  const QString select = query(QStringLiteral("CSV"));
  if (select.isEmpty()) return {};
  logUpdate();
  if (m_group && m_groupMode == kProductGroupDocument) return writeProductGroups(select);
  return writeCsv(select, true);
}

QStringList ArticleProfileRun::exportXml() {
  const QString select = query(QStringLiteral("XML"));
  if (select.isEmpty()) return {};
  if (m_group) {
    if (m_groupMode == kProductGroupDocument) return writeProductGroups(select);
    return writeCsv(select, false);
  }
  logUpdate();
  m_keepEarlier = true;
  ExportMarks marks(gArticleExportQuery.UpdateStatement, kMarksTrace);
  QStringList written;
  // Part files renamed before a failure stay and are sent, but their records stay unmarked: the
  // next run exports them again rather than never. The marks wait for the last part's name.
  if (ArtExportXML(select, m_names.target, m_profile.XSLFile, m_profile.XMLEncoding, m_profile.ReplacePatternsFile,
                   m_profile.XMLTextFormatCDATA, m_profile.XMLSplitFile, m_profile.ArchiveFile, marks, &written)) {
    marks.write(kExportName);
  } else {
    marks.discard();
  }
  return written;
}

}  // namespace

bool ArtExport(bool stock, const std::function<void(const QString& text)>& showExportTime) {
  ExportProfileLoop loop;
  if (stock) {
    loop.texts = {QStringLiteral("Start Artikel-Export Lager-Update --------------------------------"),
                  QStringLiteral("Artikel-Export läuft ..."),
                  QStringLiteral("Ende Artikel-Export Lager-Update ---------------------------------"),
                  QStringLiteral("Artikelexport")};
    loop.first = kFirstStockProfile;
    loop.last = kProductExportProfiles;
  } else {
    loop.texts = {QStringLiteral("Start Artikel-Export ---------------------------------------------"),
                  QStringLiteral("Artikel-Export läuft ..."),
                  QStringLiteral("Ende Artikel-Export  ---------------------------------------------"),
                  QStringLiteral("Artikelexport")};
    loop.first = 1;
    loop.last = kFirstStockProfile - 1;
  }
  loop.profile = [](int n) { return exportProfile(cfg.ProductExport, n); };
  loop.showExportTime = showExportTime;
  loop.beforeProfiles = [] {
    resetArticleExportQuery();
    resetUploadFiles();
    if (!cfg.CategoriesSync) return;
    if (SyncShopCategories()) {
      WriteLog(gsLogFile, QStringLiteral("Artikel-Kategorien-Synchronisation wurde ausgeführt"));
    } else {
      WriteLog(gsLogFile, QStringLiteral("FEHLER: Artikel-Kategorien-Synchronisation fehlgeschlagen"));
    }
  };
  loop.runProfile = [&loop](const ExportProfile& profile) { ArticleProfileRun(loop.texts, profile).run(); };
  return runExportProfiles(loop);
}

}  // namespace zamo
