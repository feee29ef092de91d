#pragma once

#include <QDateTime>
#include <QDir>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <optional>

#include "kill_log.h"
#include "kill_orders.h"
#include "kill_plan.h"
#include "kill_steps.h"
#include "support/ftp_peer.h"
#include "support/scripted_shop.h"

namespace zamo::killtest {

class KillShop;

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
  // CSV: the statement that counts the records a whole file holds, on the company database as the
  // run left it (the export runs after the import, which is the only one to add rows to it); empty
  // for a file whose records the job never changes in number: as many as an unkilled run wrote.
  QString recordsSql;
  // What the profile marks in the ERP once its file has its final name: the documents it exports,
  // of which it exports only those not marked yet, so that a run with nothing new writes no file
  // (and removes the one before); or each article it exports, whose count of exports its records
  // raise by one each.
  enum class Marks { None, Documents, Articles };
  Marks marks = Marks::None;
  // XML: records per part file (XMLSplitFile), 0 for one file. The parts are named after `file`
  // with "_Split001", "_Split002", ... before ".xml"; no file of the profile has `file` itself as
  // its name then.
  int splitRecords = 0;

  // The name of its file, or of its first part.
  QString firstFile() const;
  // Whether a file of that name is one of its files, and the glob of their names.
  bool owns(const QString& name) const;
  QString nameGlob() const;
};

QList<ExportProfile> exportProfiles();

// A file a person keeps beside a file of the job's (a copy by hand or an editor's, a note): made at
// setup, last changed two hours before, and never the program's to change or remove. Some have the
// very shapes of other writers' temporary files ("<name>." and six letters, or six digits and small
// letters). One in the export folder that the upload folder's mask ("*.*") takes is copied into
// the upload folder by every run, as any file there is: `copy` names that copy.
struct PersonFile {
  QString relative;  // its path relative to the job's folder
  QByteArray bytes;
  QDateTime modified;
  QString copy;      // the copy the job's uploads make of it, relative to the job's folder; empty for none
};

// The shop's FTP server as the job uploads to it (the FTP test peer): its address, a user with
// every right and that user's password, and the local folder it serves as "/". The job uploads
// into kFtpFolder, which must be there.
struct FtpDrop {
  QString server;
  QString user;
  QString password;
  QString root;
};
inline constexpr const char* kFtpFolder = "/shop";
// The FTP server's folder the shop leaves order files in, for a turn that downloads them.
inline constexpr const char* kFtpOrderFolder = "/orders";
// The prefix a turn that renames gives an order file it took, in the pickup folder or on the FTP
// server. The fetch's mask ("order-*.xml") leaves such a file out in a turn that deletes too, as an
// operator who changes the mode of a folder sets it.
inline constexpr const char* kRenamePrefix = "erledigt_";
// The archive of the XML export files that goes to the FTP server, in the ZIP folder.
inline constexpr const char* kDataArchive = "daten.zip";
// The first number of the orders in order files (Job::addOrders).
inline constexpr int kFileOrdersFrom = 100001;

// The job under test: a folder with the stand-in ERP's catalogue and company database, the
// configuration file of a whole run (the orders fetched from the shop's order export by HTTP, and
// by turns (setTurn) copied from a pickup folder or downloaded from the shop's FTP server,
// deleted or renamed there once taken, then imported into an archive and its ERRORS folder;
// status sweeps to the shop, the customer, order-state and catalogue exports as CSV and XML, one
// of them marking the documents it exports, ZIP, and the uploads: the XML files packed into an
// archive and the CSV files one by one to the shop's FTP server, and copies into a local upload
// folder, the upload cache recording what went where it records), and the program run in run-once
// mode on it, with a temporary folder of the job's own and without XDG_RUNTIME_DIR, as a service
// or a timer starts it.
class Job {
 public:
  Job(QString program, const QString& folder);

  // Makes the ERP (the demo company's data, a user with `password`, the documents' mark for the
  // export that marks) and the configuration, with the shop's templates under `shopRoot`, the
  // uploads to `ftp` and the intake of the first turn (copies from the pickup folder, each
  // deleted there), and a person's files (personFiles). Raises zamo::Error on failure.
  void setUp(const QString& password, const QString& shopRoot, const FtpDrop& ftp);
  // Writes the configuration file of the whole run (setUp does), with the uploads and the
  // downloads to the FTP server as last set (setUp, setFtpDrop).
  void writeConfiguration(const QString& password, const QString& shopRoot);
  void setFtpDrop(const FtpDrop& ftp) { m_ftp = ftp; }
  // Points the shop's templates to another shop.
  void setShopRoot(const QString& shopRoot);
  // Makes the configuration's name (ZAMO.INI) a symbolic link to configurationTarget(), a file in
  // a folder of its own, as an administrator keeps the configuration elsewhere, or a file of its
  // own again; either way with what the program kept in it last (it may have replaced the link by
  // a file).
  void setConfigurationLinked(bool linked);
  bool configurationLinked() const { return m_linked; }
  QString configurationTarget() const { return path(QStringLiteral("konfig/ZAMO.INI")); }
  // The file the configuration lives in: the link's target, or ZAMO.INI itself.
  QString configurationFile() const { return m_linked ? configurationTarget() : path(QStringLiteral("ZAMO.INI")); }
  // Takes the orders by that turn from the next run on: from the pickup folder by copy or from the
  // FTP server by download, deleting each file taken or renaming it with kRenamePrefix; and puts
  // them where its archive layout says (the archive's ERRORS folder set aside while a run of a
  // turn without it lasts).
  void setTurn(const ImportTurn& turn);
  const ImportTurn& turn() const { return m_turn; }
  // The peers a run may be killed by and whose events it counts: the FTP server and the shop (the
  // last one set; either may be null). setUp does not set them.
  void setPeers(test::FtpPeer* ftp, KillShop* shop);
  // Offers the orders first to last: in order files in the pickup folder or in the FTP server's
  // kFtpOrderFolder, or by the shop's order export (shopOrderFolder()).
  void addOrders(int first, int last, OrderSource source = OrderSource::Pickup);
  // Offers `count` orders more by that intake, numbered after the last one it offered: the shop's
  // from 1, the order files' of the pickup folder and the FTP server from kFileOrdersFrom, as a
  // marketplace's orders come with numbers far above the shop's own. So the order files a run
  // imports always hold higher transaction ids than the shop's orders still to come, which a
  // program that takes its "LastOrderID" from any stored order, not only from the shop's answers,
  // then never fetches.
  void addOrders(int count, OrderSource source);

  // What run() returns instead of an exit code: the test killed the program, or it died on its own.
  static constexpr int kKilled = -1;
  static constexpr int kCrashed = -2;

  // Runs the program once and, with `kill`, kills it with SIGKILL at that moment unless it ended
  // before; a kill at a file step the program makes itself, through the file-step library, as it is
  // about to make that step. The library watches every run (stepWatch()) and lists the steps it
  // saw. The log is read every millisecond or so, which also gives the moments the phases of an
  // unkilled run began. Returns the exit code, kKilled or kCrashed. Raises zamo::Error when the
  // program does not start or does not end within ten minutes, or the library reports a fault.
  int run(std::optional<KillMoment> kill);

  // What the file-step library watches: the pickup folder ("pickup"), the order folder ("orders"),
  // the archive ("archive") and its ERRORS folder, or the order folder's ("errors"), the files of
  // the shop's answers and their hidden copies apart in each of those ("answers",
  // "answer-archive", "answer-errors"), the export folder ("export", but for
  // the files of the exports that mark: "marks" for the documents', "articles" for the articles'),
  // the ZIP and upload folders ("zip", "upload", but for the copy of the ZIP archive that the
  // upload cache records: "recorded"), the upload cache ("ftp" while the uploads to the FTP server record what they sent,
  // "cache" while the copies into the upload folder do: the company database from the upload
  // stage's first trace line to its first local copy, and from there to the stock export) and the
  // configuration file ("settings", with the files the program writes beside it and its unnamed
  // temporary ones in the job's folder, and the same beside the target of its link). Final names are the export files', the archives', the
  // order files', the configuration's and the database's. Its trace goes to `trace`.
  StepWatch stepWatch(const QString& trace) const;
  // The places a run must be seen changing files in: all of them.
  static QStringList places();
  // The folders the program writes its hidden copies into (writing a file under a hidden name
  // and giving it its name when whole) and sweeps at the start of each run's import and export,
  // relative to the job's folder: the order folder, the archive and the ERRORS folders
  // ("orders/ERRORS" is the one of a turn without archive), the export, ZIP and upload folders.
  // The configuration's folder, the job's own, is not among them.
  static QStringList copyFolders();
  // Those of copyFolders that the configuration of the current turn names, which a run of it
  // sweeps whether or not it writes there: a turn without archive folder names neither the archive
  // nor its ERRORS folder, and in a turn whose archive lacks ERRORS that folder is set aside.
  QStringList sweptFolders() const;
  // A person's files beside the configuration and its link's target, the export files, the ZIP
  // archives and the copies in the upload folder, each in several shapes of name (PersonFile).
  const QList<PersonFile>& personFiles() const { return m_personFiles; }
  // Makes them, into the job's folder and its konfig, export, ZIP and upload folders, which must be
  // there (setUp does). Raises zamo::Error when one cannot be written.
  void makePersonFiles();

  // How long the last run lived, in ms (until its kill or its end), and when it was started.
  qint64 lastRunMs() const { return m_lastRunMs; }
  const QDateTime& lastRunStart() const { return m_lastRunStart; }
  // The phase the last killed run was killed in (an index of kPhases), and the window in it (its
  // log showed an order's document stored and its file not archived, the file in the job's records
  // of one order or of several; or an FTP transfer begun and not ended).
  std::size_t killedIn() const { return m_killedIn; }
  Window killedInWindow() const { return m_killedInWindow; }
  // The peer's kill the last run ended by; none when no peer killed it.
  const std::optional<PeerKill>& killedByPeer() const { return m_killedByPeer; }
  // The events of the last run in each peer window, as the peers recorded them.
  const PeerEvents& peerEvents() const { return m_peerEvents; }
  // The files the last run's log names as removed by the program's own rule (full paths).
  const QStringList& removedByRule() const { return m_removedByRule; }
  // The error lines of the last run that was not killed.
  const QStringList& errorLines() const { return m_errorLines; }
  // The requests of the last run that the shop answered "200 OK" (KillShop::accepted), each with
  // the moment it arrived.
  const QList<test::ShopRequest>& acceptedRequests() const { return m_accepted; }
  // The status flags the last run's log showed recorded, each with the moment it was read.
  const QList<FlagLine>& flagLines() const { return m_flagLines; }
  // The count of running instances the last run's log last showed set (LogWatch::runningCount).
  int runningCount() const { return m_runningCount; }
  // The files the last run wrote into the order folder from the shop's answer ("XMLHTTP_*.XML",
  // by its file steps), each with the orders of that answer: those the shop's order export offered
  // above the "from" of the run's request it answered.
  const QMap<QString, QList<int>>& answersWritten() const { return m_answersWritten; }
  // When the phases of the last run began (LogWatch::moments); for a killed run, those it reached.
  const PhaseMoments& moments() const { return m_moments; }
  // The file steps of the last run, in their order, each with the phase it came in; when the
  // program killed itself at a step, that step is the last, marked killed (it did not happen).
  const QList<RunStep>& steps() const { return m_steps; }
  // The step the last run was killed at; none when it was not killed at a file step.
  std::optional<TracedStep> killedAtStep() const;

  // The order files written so far (in the pickup folder or on the FTP server), the number of
  // orders offered in all and their numbers, in their order.
  const QStringList& orderFiles() const { return m_files; }
  const OrderFiles& orderFileWriter() const { return m_writer; }
  int orders() const { return static_cast<int>(m_sources.size()); }
  QList<int> orderNumbers() const { return m_sources.keys(); }
  // Where the order of that number is offered.
  OrderSource sourceOf(int order) const { return m_sources.value(order, OrderSource::Pickup); }
  // What the next run finds: the order files it takes (those waiting in the order folder, those
  // the fetch brings by the turn's intake, the shop's answer last), in the order of their names,
  // and of their orders those whose shop order ids `imported` does not hold.
  RunOutlook outlook(const QStringList& imported) const;
  // The order whose transaction id the configuration holds as the last one imported (the shop
  // offers those above it); 0 before the first.
  int lastOrderId() const;
  // Whether the upload cache holds a record of a file the path matches (in the job's folder, "*" for
  // any characters). Raises zamo::Error when the database cannot be read.
  bool uploadRecorded(const QString& file) const;
  // The orders still offered (in a file in the pickup folder or on the FTP server, by the shop's
  // order export) or waiting in a file in the order folder: those a run may still import.
  QSet<int> ordersOnOffer() const;

  QString path(const QString& relative) const { return m_dir.filePath(relative); }
  // The local file behind a file of kFtpFolder on the FTP server.
  QString ftpPath(const QString& name) const;
  // The local folder behind kFtpOrderFolder on the FTP server, and the folder of the orders the
  // shop's order export offers.
  QString ftpOrderFolder() const;
  QString shopOrderFolder() const { return path(QStringLiteral("shop-orders")); }
  // The configuration as the test wrote it (ShopRoot and the intake as last set): what the file
  // must go on holding.
  const QByteArray& configuration() const { return m_configuration; }
  QString catalogue() const;
  QString companyDatabase() const;
  static QString databaseName();

 private:
  // Reads which files of the shop's answer the run wrote (answersWritten), from its steps and its
  // accepted requests.
  void readAnswersWritten();
  // Sets a key of the configuration, in the file and in what it must go on holding.
  void setKey(const QByteArray& section, const QByteArray& key, const QString& value);
  // Arms the peer of the kill; false when it cannot.
  bool arm(qint64 pid, const QString& token, const PeerKill& kill);
  void disarm();

  QString m_program;
  QDir m_dir;
  FtpDrop m_ftp;
  test::FtpPeer* m_ftpPeer = nullptr;
  KillShop* m_shop = nullptr;
  ImportTurn m_turn;
  bool m_linked = false;
  int m_runs = 0;
  OrderFiles m_writer;
  QStringList m_files;
  QMap<int, OrderSource> m_sources;
  std::optional<PeerKill> m_killedByPeer;
  PeerEvents m_peerEvents{};
  QStringList m_removedByRule;
  qint64 m_lastRunMs = 0;
  QDateTime m_lastRunStart;
  std::size_t m_killedIn = 0;
  Window m_killedInWindow = Window::None;
  QStringList m_errorLines;
  PhaseMoments m_moments;
  QList<RunStep> m_steps;
  QList<test::ShopRequest> m_accepted;
  QList<FlagLine> m_flagLines;
  int m_runningCount = -1;
  QMap<QString, QList<int>> m_answersWritten;
  QList<PersonFile> m_personFiles;
  QByteArray m_configuration;
};

}  // namespace zamo::killtest
