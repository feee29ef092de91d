#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "kill_erp.h"
#include "kill_log.h"
#include "kill_plan.h"
#include "support/scripted_shop.h"

namespace zamo::killtest {

class Job;
struct ExportProfile;

// The checks of the kill test. Each check that finds a fault names it in a line beginning
// "FAILED: "; a check that finds nothing to check is a fault as well, since it then proved nothing.

// After the last run: every good order in the ERP exactly once (one imported document per shop
// order id) and no bad one, every order file the shop wrote in the archive, or in its ERRORS
// folder when it holds a bad order, none left in the pickup folder, on the FTP server or in the
// order folder, no order the shop's order export offers that the ERP lacks, every file in the
// archive and ERRORS whole (orderFileFault). Prints a summary.
bool checkOrders(const Job& job);

// The fault of a file under its final name in the order folder, the archive or ERRORS, empty for a
// whole one: one of the order files the shop wrote, byte for byte, or, named "XMLHTTP_...", the
// shop's answer to an order request as the program wrote it: well-formed to its end, a list of
// orders, each one `offered` by the shop's order export. A half file is neither.
QString orderFileFault(const QString& name, const QByteArray& bytes, const QSet<QByteArray>& written,
                       const QList<int>& offered);

// The export files after the last run: every profile's file in the export folder and in the upload
// folder, each whole (export_file_check.h), the file of the export that marks where a run had
// something new for it; no other file there but a person's (Job::personFiles) and in the upload
// folder the copy of each of the export folder's that its mask takes, byte for byte (a temporary
// "_tmp_" file taken for a final one among them is a fault); the archive of the ZIP step holding
// exactly the export files, byte for byte, and the uploaded archive only whole export files; on the
// FTP server the CSV files and the archive of the XML files.
bool checkExportFiles(const Job& job);

// The records a whole CSV export file holds now, by the file's name.
using RecordCounts = QMap<QString, int>;

// The records of the job's CSV export files by the ERP as it is now: each profile's recordsSql on
// the company database, or for a profile without one, its figure in `unchanging` (the file an
// unkilled run wrote). Raises zamo::Error when the database cannot be read.
RecordCounts recordCounts(const Job& job, const RecordCounts& unchanging);
// The records of the CSV export files in the job's export folder.
RecordCounts writtenRecords(const Job& job);

// Whether a name is one the program alone gives its temporary files: a hidden copy
// ".<name>.<hex>.tmp" (one to eight small hex digits), which every write of a file of its own goes
// through, or the ZIP library's temporary file of an archive built under such a name, that name
// with "." and six small letters or digits after it. A person's file is never named so; a name of
// another writer's shape ("<name>.XXXXXX", "<name>~", ".<name>.swp") is none of the program's.
bool programTemporary(const QString& name);

// The program's temporary files (programTemporary) older than a run that started at `runStart`
// (by more than the two seconds a coarse file time may lie), in the folders below `root` that
// `folders` name where the run's `steps` show it wrote one, and in those that `swept` names
// whatever the run wrote: the program removes the leftovers of killed runs from a folder before it
// writes a file there, and sweeps every folder it writes copies into at the start of each run's
// import and export. Each as "<folder>/<name>" ("<name>" for the folder "").
QStringList staleHiddenCopies(const QString& root, const QStringList& folders, const QList<RunStep>& steps,
                              const QDateTime& runStart, const QStringList& swept = {});

// The program's runtime folders ("zamo-runtime-*") in `folder` but the one it reuses,
// "zamo-runtime-<uid>" of the user running the test: a start without XDG_RUNTIME_DIR takes that
// one again, and a killed run leaves no other. Their names.
QStringList strayRuntimeFolders(const QString& folder);

// The files after each run, killed or not, before the next starts (the last run writes every file
// anew, so only a look after each kill finds a file a killed run left half written): in the export
// folder and the upload folder, every file under an export file's final name whole, the earlier
// file or the new one (export_file_check.h): a CSV file is whole when it holds a version seen whole
// before, byte for byte, or as many records as the ERP's rows give now (`records`), for a file cut
// at the end of a record is well formed too; a temporary file beside it ("_tmp_" before the name,
// or a hidden copy) and a file not written yet are no fault (one that was there and is gone is
// OutputCheck's). The ZIP archives and the uploaded copy, where present, readable and holding only
// whole export files; after a kill they need not hold the bytes of the export folder, whose files
// the export may have written anew since. The configuration file holding every key the test gave
// it, with its value.
class HalfFileCheck {
 public:
  // Checks the files now; `when` begins each fault found ("after run 3"). Raises zamo::Error when a
  // file that is there cannot be read.
  void check(const Job& job, const QString& when, const RecordCounts& records);
  // Prints the faults found in all checks, each in a line of its own, and a summary; false when
  // there was one.
  bool report() const;

 private:
  // The fault of an export file under its final name, empty for a whole one.
  QString fault(const ExportProfile& profile, const QByteArray& bytes, const RecordCounts& records);
  void checkConfiguration(const Job& job, const QString& when);

  QStringList m_faults;
  int m_checks = 0;
  int m_files = 0;        // files under a final name and archives looked at, over all checks
  int m_temporaries = 0;  // temporary files found beside them
  QMap<QString, QSet<QByteArray>> m_whole;  // by file name: the hashes of the CSV versions found whole
};

// The orders after each run, killed or not, whatever intake brought them: every order offered is
// in the ERP at most once, a bad one never; one the ERP does not hold is still offered (its file
// in the pickup folder or on the FTP server under its own name, or the shop's order export offering
// it, above the last order imported) or waiting whole in the order folder: an intake that gives up
// its source before its copy has a name loses it. Every order file is in its place (where it was
// offered, or the order folder) or where the import puts it: a good one in the archive, or deleted
// by a run without archive folder once its orders are in the ERP; one that holds a bad order in the
// archive's ERRORS folder or the order folder's, or in the archive where a run whose archive lacked
// ERRORS put it (the turn of the run just checked tells); never in none of them. So is every file
// the program wrote of the shop's answer ("XMLHTTP_*.XML"), known by the run's file steps
// (Job::answersWritten) or by being seen in one of those folders, with the orders it holds; a run
// puts by its layout only what it could take (a file offered or in the order folder after the run
// before, or new since). Every file under a final name in the order folder, the archive and the
// ERRORS folders is whole (orderFileFault). Each fault is named once, after the first run that
// showed it.
class OrderCheck {
 public:
  // Checks the orders now, the ERP holding `documents` (salesDocuments); `when` begins each fault
  // found. Raises zamo::Error when a file that is there cannot be read.
  void check(const Job& job, const QString& when, const QList<SalesDocument>& documents);
  // Prints the faults found in all checks and a summary; false when there was one.
  bool report() const;

 private:
  QStringList m_faults;
  int m_checks = 0;
  int m_archived = 0;      // order files found archived, over all checks
  int m_inErrors = 0;      // of those in ERRORS
  int m_answers = 0;       // the shop's answers found whole in the order folder, the archive or ERRORS
  int m_stillOffered = 0;  // orders not in the ERP that were still offered
  QSet<QString> m_deleted;      // good files a run without archive folder deleted once imported
  QSet<QString> m_badArchived;  // files with errors a run whose archive lacked ERRORS put into it
  QMap<QString, QList<int>> m_answerFiles;  // the files of the shop's answers, by name: their orders
  QSet<QString> m_known;    // the order files and answers of the checks so far
  QSet<QString> m_inReach;  // those offered or in the order folder at the last check
  QSet<QString> m_named;    // the faults named so far, without their run
};

// What a killed run leaves behind, after each run: no temporary file of the program's
// (programTemporary) older than the run in a folder the run wrote one into (among the copy folders,
// the configuration's and its link's target's), and after a run that went through its import and export none in any of
// the folders its configuration has it write copies into (Job::sweptFolders), whatever it wrote
// (staleHiddenCopies); no runtime folder in the job's temporary folder or its own folder but the
// one the program reuses (strayRuntimeFolders).
class LeftoverCheck {
 public:
  // `wholeRun`: the run was not killed and ran to its end, past the start of its import and of its
  // export.
  void check(const Job& job, const QString& when, bool wholeRun);
  bool report() const;

 private:
  QStringList m_faults;
  QSet<QString> m_named;  // the stale files named so far
  int m_copies = 0;   // stale temporary files found
  int m_folders = 0;  // stray runtime folders found
  int m_whole = 0;    // looks into every copy folder, after whole runs
};

// A person's files beside the job's (Job::personFiles), after each run, killed or not: each still
// there, with its bytes and its time of change; the program gives its own temporary files names
// of their own and removes no other. Where the upload folder holds the copy its mask makes of one,
// that copy holds the same bytes. Each file gone or changed is named once, after the first run
// that left it so.
class PersonFileCheck {
 public:
  // Raises zamo::Error when a file that is there cannot be read.
  void check(const Job& job, const QString& when);
  // Prints the faults found, each in a line of its own, and a summary; false when there was one or
  // when the job has no person's file.
  bool report() const;

 private:
  QStringList m_faults;
  QSet<QString> m_named;  // the files a fault named, relative to the job's folder
  int m_checks = 0;
  int m_files = 0;   // a person's files looked at, over all checks
  int m_copies = 0;  // copies of them in the upload folder compared
};

// The configuration as the program keeps it, after each run, killed or not. Where its name is a
// symbolic link (Job::configurationLinked): still a link to the same target, and that a regular
// file (the keys the test gave it are HalfFileCheck's, read through the name). After a whole run,
// the file the configuration lives in (Job::configurationFile) holds what the run recorded last:
// the count of running instances the log last showed set, and as
// "LastOrderID" the transaction id of the last of the shop's orders the run stored (by the order
// documents new since the check before; the shop's orders come only in its answers), or the one it
// held at the check before where the run stored none: an order of another intake never moves it,
// since the fetch by URL asks the shop for the orders above it. Each fault is named once, after the
// first run that showed it.
class ConfigurationCheck {
 public:
  // `documents`: the ERP's sales documents now (salesDocuments); `runningCount`: for a run that
  // ended by itself, the count of running instances its log last showed set (Job::runningCount),
  // else -1 (its records are not compared). Raises zamo::Error when a file that is there cannot be
  // read.
  void check(const Job& job, const QString& when, const QList<SalesDocument>& documents, int runningCount);
  // Prints the faults found and a summary; false when there was one, or when no whole run's
  // records could be compared.
  bool report() const;

 private:
  QStringList m_faults;
  QSet<QString> m_named;              // the faults named so far, without their run
  QSet<std::int32_t> m_documents;     // the order documents of the checks so far
  QString m_lastOrderId;              // as the check before found it, read through the name
  int m_links = 0;                    // looks at the link
  int m_compared = 0;                 // whole runs whose records were compared
};

// The outputs under their final names, after each run, killed or not: a file once seen under its
// final name in the export folder, the ZIP folder or the upload folder (not a temporary one) is
// never missing after a later run, unless that run's log names it as removed by the program's own
// rule (Job::removedByRule: an export with no records, an archive with nothing to hold): a file
// removed before its successor has its name leaves the shop's side without one.
class OutputCheck {
 public:
  // Checks the outputs now, the run's log naming `removedByRule` as removed (full paths).
  void check(const Job& job, const QString& when, const QStringList& removedByRule);
  bool report() const;

 private:
  QStringList m_faults;
  QSet<QString> m_seen;  // by path relative to the job's folder
  int m_files = 0;       // outputs seen, over all checks
  int m_removed = 0;     // outputs gone that the log named as removed by rule
};

// The upload cache as a witness of the uploads: checked after every run, killed or not. A file the
// cache records as transferred must be where its upload puts it: a CSV file in the FTP server's
// folder, the archive of all export files in the upload folder; an XML file, which goes packed into
// the archive of the XML files, in the FTP server's copy of that archive when its record is new
// since the last check (the next archive holds only the files changed since). A record stands for
// the version of its source that had the recorded date and size when the run transferred it; by
// the cache's rule a later version of the same size counts as unchanged when at most two clock-hour
// boundaries lie from the recorded date to its own (both cut to their hour: 10:59 to 13:00 is
// three, changed; 10:00 to 12:59 two, unchanged; an earlier date never counts as changed), and is
// transferred no more, so that the copy keeps the recorded version.
// So the copy is compared with its source when the run just checked recorded it anew and the source
// still has the recorded date (to the second) and size: it must have the source's content. A file
// recorded before (or without) its upload arriving is caught as soon as the run that recorded it
// ends. And a CSV file on the FTP server must be, after every run, the version its record stands
// for: one the test saw in the export folder with the recorded date (to the second) and size. A
// transfer cut short leaves a part of the file on the server under its name; a program that kept
// the record of the version before through the transfer goes on calling that part the recorded
// version, and by the cache's rule never sends the file again while its versions keep the recorded
// size.
class UploadCacheCheck {
 public:
  // Checks the cache rows of Mandant 1 now; `when` begins each fault found ("after run 3"). Raises
  // zamo::Error when the database cannot be read.
  void check(const Job& job, const QString& when);
  // Prints the faults found in all checks; false when there was one, or when for one of the three
  // uploads no copy could be compared with its source in any of them, or no file on the FTP server
  // with the version its record stands for.
  bool report() const;

 private:
  struct Record {
    QDateTime date;
    qint64 size = 0;
    QDateTime uploaded;
    bool operator==(const Record&) const = default;
  };
  QStringList m_faults;
  QMap<QString, int> m_compared;  // by upload
  QMap<QString, Record> m_seen;   // the rows of the last check, by file
  // The versions of the export folder's CSV files seen, by file and by their date (to the second)
  // and size: the hashes of their contents.
  QMap<QString, QMap<QString, QSet<QByteArray>>> m_versions;
  int m_versionsCompared = 0;  // files on the FTP server compared with the version their record names
  QSet<QString> m_named;       // the records a fault named: file and version
};

// The exports that mark, checked after every run, killed or not, since a mark is to be committed
// only once the file has its final name: every document the ERP records as exported
// (USER_Exportiert) must be in a file of the export that marks documents that had its final name
// after some run; no article may count more exports (USER_Exporte, one per record) than the
// records of it in the files of the export that counts them that had their final name after some
// run (a mark lost in a kill after the rename counts one less, which is no fault).
class MarkCheck {
 public:
  // Reads the export's file, where there is one, and the marks; raises zamo::Error when the
  // database or a file that is there cannot be read.
  void check(const Job& job, const QString& when);
  // Prints the faults found; false when there was one, or when no document was ever marked or no
  // article's export counted.
  bool report() const;

 private:
  QSet<qint64> m_exported;            // the documents (BelID) found in a file under its final name
  QMap<QString, int> m_articleRecords;  // by article: its records in files under their final name
  QMap<QString, QString> m_versions;   // by file: its last version counted
  QStringList m_faults;
  int m_marked = 0;                   // documents marked after the last check
  int m_counted = 0;                  // articles' exports counted after the last check
};

// One status report the shop accepted, read from its request log.
struct StatusReport {
  QString pass;           // "delivered", "invoiced" or "paid", as the templates name them
  QString orderId;        // the shop order id, ShopID included
  bool complete = false;  // a delivery report with "deliverycomplete=1"
  qint64 arrivedMs = -1;  // when the shop had read it (test::ShopRequest::arrivedMs)
};

// The reports in the requests the shop answered "200 OK"; a request of another path is skipped.
QList<StatusReport> statusReports(const QList<test::ShopRequest>& accepted);

// The faults of the status flags a run added to the ERP's documents (one line each), given each
// document's flags before the run (`before`, by BelID; a document not named had none), the reports
// the shop accepted in that run and the flags its log showed recorded: a flag stands for a report
// the shop accepted before the flag was recorded, so that a run killed in between, or a report
// refused, leaves no flag. Each flag added (1 or 2 a delivery report of the order, 2 a complete
// one; 4 or 8 an invoice report; 32 or 64 a payment report) needs such a report of its order in
// that run, not a later run's through another document of the order; and where the log shows the
// document recorded in that state, the report must have arrived at the shop before the line was
// read. `added` and `timed` count the flags added and those compared with a report's arrival.
QStringList addedFlagFaults(const QMap<std::int32_t, std::int16_t>& before, const QList<SalesDocument>& documents,
                            const QList<StatusReport>& reports, const QList<FlagLine>& lines, int* added = nullptr,
                            int* timed = nullptr);

// The status flags as each run added them, checked after every run, killed or not
// (addedFlagFaults).
class FlagCheck {
 public:
  // Checks the flags the ERP's documents (`documents`, salesDocuments) record now against the last
  // run's accepted requests and log (Job::acceptedRequests, Job::flagLines).
  void check(const Job& job, const QString& when, const QList<SalesDocument>& documents);
  // Prints the faults found and a summary; false when there was one, or when no flag was added or
  // none could be compared with its report's arrival.
  bool report() const;

 private:
  QMap<std::int32_t, std::int16_t> m_flags;  // by document: the flags after the last check
  QStringList m_faults;
  int m_added = 0;
  int m_timed = 0;
};

// The faults of the status flags that the ERP's documents record (one line each):
// - a flag no accepted report stands for: 1 or 2 without a delivery report of the order (2 without
//   one of a complete delivery), 4 or 8 without an invoice report, 32 or 64 without a payment
//   report;
// - a flag of a state the ERP's users never made (`states`, by `reached`: an order closed by hand
//   is invoiced, never delivered);
// - with `complete` (after the last run, whose shop accepted everything): a state the users made
//   that no document of the order records;
// - no flag at all.
QStringList statusFaults(const QList<SalesDocument>& documents, const QList<StatusReport>& reports,
                         const QMap<QString, OrderState>& states, bool complete);

}  // namespace zamo::killtest
