#pragma once

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <optional>

#include "kill_log.h"
#include "kill_orders.h"
#include "kill_plan.h"

namespace zamo::killtest {

// One export profile of the job's configuration. Another export is one more entry of
// exportProfiles() (with its data configuration file in dataConfigFiles() when it needs a new one);
// the configuration, the ZIP and upload stages and the checks of the files take it from there.
struct ExportProfile {
  QString section;     // the configuration's section, "CustomerExport"
  int number = 1;      // the profile number in that section
  QString dataConfig;  // the name of its data configuration file in the job's folder
  QString file;        // the name of its export file in the export folder
  QString format;      // "CSV" (";" between values, '"' around texts) or "XML" (UTF-8)
  QStringList csvHeader;  // CSV: the names of the header line
  QString xmlRoot;        // XML: the document element
};

QList<ExportProfile> exportProfiles();

// The job under test: a folder with the stand-in ERP's catalogue and company database, the
// configuration file of a whole run (import from a pickup folder, status sweeps to a shop, the
// customer export as CSV and XML, ZIP, and copies into a local upload folder through the upload
// cache), and the program run in run-once mode on it.
class Job {
 public:
  Job(QString program, const QString& folder);

  // Makes the ERP (the demo company's data, a user with `password`) and the configuration, with
  // the status templates under `shopRoot`. Raises zamo::Error on failure.
  void setUp(const QString& password, const QString& shopRoot);
  // Points the status templates to another shop.
  void setShopRoot(const QString& shopRoot);
  // Puts the order files of the orders first to last into the pickup folder.
  void addOrders(int first, int last);

  // What run() returns instead of an exit code: the test killed the program, or it died on its own.
  static constexpr int kKilled = -1;
  static constexpr int kCrashed = -2;

  // Runs the program once and, with `kill`, kills it with SIGKILL at that moment unless it ended
  // before. The log is read every millisecond or so, which also gives the moments the phases of
  // an unkilled run began. Returns the exit code, kKilled or kCrashed. Raises zamo::Error when the
  // program does not start or does not end within ten minutes.
  int run(std::optional<KillMoment> kill);

  // How long the last run lived, in ms (until its kill or its end).
  qint64 lastRunMs() const { return m_lastRunMs; }
  // The phase the last killed run was killed in (an index of kPhases), and the window in it (its
  // log showed an order's document stored and its file not archived, the file in the job's records
  // of one order or of several; or an export file's write begun and not ended).
  std::size_t killedIn() const { return m_killedIn; }
  Window killedInWindow() const { return m_killedInWindow; }
  // The error lines of the last run that was not killed.
  const QStringList& errorLines() const { return m_errorLines; }
  // When the phases of the last run began (LogWatch::moments); for a killed run, those it reached.
  const PhaseMoments& moments() const { return m_moments; }

  // The order files written so far, and the number of orders in them.
  const QStringList& orderFiles() const { return m_files; }
  int orders() const { return m_orders; }
  // What the next run finds: the order files waiting in the pickup and the order folder, in the
  // order of their names, and of their orders those whose shop order ids `imported` does not hold.
  RunOutlook outlook(const QStringList& imported) const;

  QString path(const QString& relative) const { return m_dir.filePath(relative); }
  QString catalogue() const;
  QString companyDatabase() const;
  static QString databaseName();

 private:
  void writeConfiguration(const QString& password, const QString& shopRoot);

  QString m_program;
  QDir m_dir;
  OrderFiles m_writer;
  QStringList m_files;
  int m_orders = 0;
  qint64 m_lastRunMs = 0;
  std::size_t m_killedIn = 0;
  Window m_killedInWindow = Window::None;
  QStringList m_errorLines;
  PhaseMoments m_moments;
};

}  // namespace zamo::killtest
