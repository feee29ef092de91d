#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace zamo::killtest {

// The phases of a run of the job (run-once mode), in their order, each beginning with the first
// line of the log that holds its marker, or for a stage that logs nothing before its work, the
// first trace line of the extended log. A kill counts in the phase of the last line the run wrote
// before it; a run killed before its first marker is in the first phase. A phase that repeats a
// piece of work has the marker of each piece's first line as its step. Markers are plain ASCII,
// since the log files are Windows-1252.
struct Phase {
  const char* name;
  const char* marker;
  const char* step = nullptr;
  bool traced = false;  // the marker is a trace's
};
inline constexpr Phase kPhases[] = {
    {"start", nullptr},                                         // configuration, login, update scripts
    {"fetch", "Start Beleg-Import"},                            // the order folder's lock, the pickup copy, CSV
    {"orders", "XML-Datei Start", "XML-Beleg Start"},           // the order file loop, a step per order
    {"import end", "Zusammenfassung"},                          // the import's summary and post-command
    {"status sweep", "Belegstatus-Aktualisierung wird gepr"},   // delivery, invoice and payment passes
    {"export", "Start Export / Upload"},                        // the export profiles
    {"zip", "ZIPPING....", nullptr, true},                      // the ZIP step
    {"upload", "FTP-Upload Start", nullptr, true},              // the uploads
    {"stock export", "Start Lager-Update Export"},              // the stock export run
    {"end", "Ende Lager-Update Export"},                        // the log mail, the logout
};
inline constexpr std::size_t kPhaseCount = std::size(kPhases);

// The index of the phase of that name in kPhases; kPhaseCount for none.
constexpr std::size_t phaseIndex(std::string_view name) {
  for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
    if (name == kPhases[phase].name) return phase;
  }
  return kPhaseCount;
}

// The phases the kill test's pieces look at by name.
inline constexpr std::size_t kFetch = phaseIndex("fetch");
inline constexpr std::size_t kOrders = phaseIndex("orders");
inline constexpr std::size_t kImportEnd = phaseIndex("import end");
inline constexpr std::size_t kUpload = phaseIndex("upload");

// The FTP transfers of the upload stage, which no file step of the program marks (the bytes go to
// the server): the archive of an upload folder, from the trace "FTPPutDataFile-Start: " to the line
// that tells its call's outcome ("... (Aufruf:<k>)": sent, or not), so that the logout after it
// is no part of it; and the files of an upload folder, from "FTPPutMultiFiles-Start: " to
// "FTPPutMultiFiles-End: ", each file's cache record included.
enum class Transfer { Archive, Files };
inline constexpr std::size_t kTransferCount = 2;
struct TransferMoments {
  Transfer kind = Transfer::Archive;
  qint64 begunAt = 0;
  qint64 endedAt = -1;  // -1: not ended (yet)
};

// An order file of a run as the log shows it: begun with the line "XML-Datei Start", named by
// "XML-Datei laden: <path>", each of its orders begun with "XML-Beleg Start", each stored document
// shown by "... wurde angelegt/gespeichert, ...", the file archived by "XML-Datei archiviert: " (or
// "XML-Datei mit Fehlern archiviert"). Between an order's document stored and its file archived, a
// killed run leaves an order in the ERP whose file the next run reads again: the moment that
// importing each order exactly once depends on.
struct StoredDocument {
  int order = 0;  // the order's place in its file, from 0
  qint64 at = 0;  // when the log showed it stored, ms after the run's start
};
struct OrderFileMoments {
  QString name;                   // the file's name without its folder; empty before its load line
  int orders = 0;                 // the orders begun in it so far
  QList<StoredDocument> stored;   // its documents stored, in their order
  qint64 archivedAt = -1;         // -1: not archived (yet)
};

// A status flag the log shows recorded: each status pass writes "Beleg '<year>-<number>' aktualisiert
// auf <state>[ (ohne HTTP-Link)], Bestell-Nr: <shop order id>" once it saved the document's flags.
// The log's own time has whole seconds only, and a report and its flags fall within one; so the
// line's moment is when the watch read it, by the wall clock in ms since the epoch (which the shop
// records its requests by): the line was written, and the flags saved, before that.
struct FlagLine {
  QString document;  // "<Belegjahr>-<Belegnummer>"
  QString orderId;   // the shop order id
  QString state;     // the state the line names: "Berechnet", "OP bezahlt", "vollständig geliefert", ...
  qint64 readAtMs = 0;
};

// When the phases of a run began, in ms after its start; as made, those of a run just begun.
struct PhaseMoments {
  PhaseMoments() {
    reachedAt.fill(-1);
    reachedAt[0] = 0;
  }

  // The document stored `index`-th in the run (from 0) and the file it belongs to; nullptr for
  // none.
  const StoredDocument* storedDocument(int index, const OrderFileMoments** file = nullptr) const;

  // -1 for a phase not seen (a phase passed over between two reads counts as seen with the next).
  std::array<qint64, kPhaseCount> reachedAt;
  // When each step of a phase with steps was seen, in their order.
  std::array<QList<qint64>, kPhaseCount> stepsAt;
  // The order files of the run, in the order begun.
  QList<OrderFileMoments> files;
  // The FTP transfers of the run, in the order begun.
  QList<TransferMoments> transfers;

  // The first transfer of that kind in the run; nullptr for none.
  const TransferMoments* transfer(Transfer kind) const;
};

// Follows the extended log files (ZAMO_*_Extended.LOG) of a folder from the moment it is made; the
// job logs extended, and that file holds every line of the log ("Standard: " before it) in order
// with the traces ("Extended: "). The order files and the error lines are read from the log's own
// lines, the phases from those and from the traces their markers are, the FTP transfers from the
// traces; the phase after each line, traces
// included, tells in which phase a file step came (the file-step library counts the lines written
// before each step).
class LogWatch {
 public:
  explicit LogWatch(const QString& folder);

  // Reads the whole lines written since the last call, `elapsedMs` after the run's start; a line
  // still being written is read next time (a line cut short by a kill is never read).
  void read(qint64 elapsedMs);

  // The phase of the last line read (an index of kPhases).
  std::size_t phase() const { return m_phase; }
  // When the phases, their steps and the order files' documents were seen.
  const PhaseMoments& moments() const { return m_moments; }
  // The error lines read so far.
  const QStringList& errorLines() const { return m_errors; }
  // The files the log names as removed by the program's own rule, read so far: each line that
  // ends in "entfernt: '<full path>'" gives its path.
  const QStringList& removedFiles() const { return m_removed; }
  // The status flags the log showed recorded so far, in the order read.
  const QList<FlagLine>& flagLines() const { return m_flags; }
  // The count of running instances the last trace "IsRunning=<n> setzen" read so far names, which
  // the program then records in the configuration; -1 before one.
  int runningCount() const { return m_runningCount; }

  // The order file whose document the log shows stored and which it does not show archived yet:
  // the run is in the window after a stored document. nullptr outside it.
  const OrderFileMoments* storedNotArchived() const;
  // The FTP transfer the log shows begun and not ended; nullptr outside one.
  const TransferMoments* transferring() const;
  // The phase of the run once its first `lines` lines were written (0: before its first line).
  std::size_t phaseAfter(int lines) const;

 private:
  void readLine(const QByteArray& line, qint64 elapsedMs, qint64 wallMs);
  void readPhase(const QByteArray& line, bool trace, qint64 elapsedMs);
  void readTrace(const QByteArray& line, qint64 elapsedMs);

  QString m_folder;
  QMap<QString, qint64> m_offsets;
  std::size_t m_phase = 0;
  PhaseMoments m_moments;
  QStringList m_errors;
  QStringList m_removed;
  QList<FlagLine> m_flags;
  int m_runningCount = -1;
  QList<std::size_t> m_phaseAfterLine;  // the phase after each line read, in order
};

}  // namespace zamo::killtest
