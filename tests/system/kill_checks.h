#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "kill_erp.h"
#include "kill_plan.h"
#include "support/scripted_shop.h"

namespace zamo::killtest {

class Job;
struct ExportProfile;

// The checks of the kill test. Each check that finds a fault names it in a line beginning
// "FAILED: "; a check that finds nothing to check is a fault as well, since it then proved nothing.

// Every good order in the ERP exactly once (one imported document per shop order id) and no bad
// one, every order file in the archive, or in its ERRORS folder when it holds a bad order, none
// left in the pickup or order folder, every file in the archive and ERRORS one of the order files
// as the shop wrote it, byte for byte (a half copy stays there). Prints a summary.
bool checkOrders(const Job& job);

// The export files after the last run: every profile's file in the export folder and in the upload
// folder, each whole (export_file_check.h), the file of the export that marks where a run had
// something new for it; no other file there (a temporary "_tmp_" file taken for a final one among
// them); the archive of the ZIP step holding exactly the export files, byte for byte, and the
// uploaded archive only whole export files; on the FTP server the CSV files and the archive of the
// XML files.
bool checkExportFiles(const Job& job);

// The records a whole CSV export file holds now, by the file's name.
using RecordCounts = QMap<QString, int>;

// The records of the job's CSV export files by the ERP as it is now: each profile's recordsSql on
// the company database, or for a profile without one, its figure in `unchanging` (the file an
// unkilled run wrote). Raises zamo::Error when the database cannot be read.
RecordCounts recordCounts(const Job& job, const RecordCounts& unchanging);
// The records of the CSV export files in the job's export folder.
RecordCounts writtenRecords(const Job& job);

// The hidden copies of the program's (".<name>.<hex>.tmp") older than a run that started at
// `runStart` (by more than the two seconds a coarse file time may lie), in the folders below `root`
// that `folders` name where the run's `steps` show it wrote a hidden copy: the program removes the
// leftovers of killed runs from a folder as it makes its first copy there. Each as
// "<folder>/<name>".
QStringList staleHiddenCopies(const QString& root, const QStringList& folders, const QList<RunStep>& steps,
                              const QDateTime& runStart);

// The files after each run, killed or not, before the next starts (the last run writes every file
// anew, so only a look after each kill finds a file a killed run left half written): in the export
// folder and the upload folder, every file under an export file's final name whole, the earlier
// file or the new one (export_file_check.h): a CSV file is whole when it holds a version seen whole
// before, byte for byte, or as many records as the ERP's rows give now (`records`), for a file cut
// at the end of a record is well formed too; a temporary file beside it ("_tmp_" before the name,
// or a hidden copy) and a file not written yet are no fault. The ZIP archives and the uploaded
// copy, where present, readable and holding only whole export files; after a kill they need not
// hold the bytes of the export folder, whose files the export may have written anew since. The
// configuration file holding every key the test gave it, with its value. Every order file the shop
// wrote in its place (the pickup or the order folder) or in the archive, or in ERRORS when it holds
// a bad order, never in none of them; every file in the archive and in ERRORS one the shop wrote,
// byte for byte (a copy is whole or absent). No hidden copy of the program's (".<name>.<hex>.tmp")
// older than the run (staleHiddenCopies) in a folder the run wrote a hidden copy into: the program
// removes those a killed run left when it next writes there.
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
  void checkOrderFiles(const Job& job, const QString& when);
  void checkHiddenCopies(const Job& job, const QString& when);

  QStringList m_faults;
  int m_checks = 0;
  int m_files = 0;        // files under a final name and archives looked at, over all checks
  int m_temporaries = 0;  // temporary files found beside them
  int m_orderFiles = 0;   // order files found in their place, the archive or ERRORS, over all checks
  int m_inErrors = 0;     // of those in ERRORS
  int m_leftovers = 0;    // hidden copies older than their run, in folders their run wrote into
  QMap<QString, QSet<QByteArray>> m_whole;  // by file name: the hashes of the CSV versions found whole
};

// The upload cache as a witness of the uploads: checked after every run, killed or not. A file the
// cache records as transferred must be where its upload puts it: a CSV file in the FTP server's
// folder, the archive of all export files in the upload folder; an XML file, which goes packed into
// the archive of the XML files, in the FTP server's copy of that archive when its record is new
// since the last check (the next archive holds only the files changed since). Where the file at its
// source still has the recorded date and size, the copy must have the source's content. A file
// recorded before (or without) its upload arriving is caught as soon as the run that recorded it
// ends.
class UploadCacheCheck {
 public:
  // Checks the cache rows of Mandant 1 now; `when` begins each fault found ("after run 3"). Raises
  // zamo::Error when the database cannot be read.
  void check(const Job& job, const QString& when);
  // Prints the faults found in all checks; false when there was one, or when for one of the three
  // uploads no copy could be compared with its source in any of them.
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
};

// The reports in the requests the shop answered "200 OK"; a request of another path is skipped.
QList<StatusReport> statusReports(const QList<test::ShopRequest>& accepted);

// The faults of the status flags that the ERP's documents record (one line each):
// - a flag no accepted report stands for: 1 or 2 without a delivery report of the order (2 without
//   one of a complete delivery), 4 or 8 without an invoice report, 32 or 64 without a payment
//   report;
// - a flag of a state the ERP's users never made (`states`);
// - with `complete` (after the last run, whose shop accepted everything): a state the users made
//   that no document of the order records;
// - no flag at all.
QStringList statusFaults(const QList<SalesDocument>& documents, const QList<StatusReport>& reports,
                         const QMap<QString, OrderState>& states, bool complete);

}  // namespace zamo::killtest
