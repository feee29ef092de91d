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
// line of the log file that holds its marker. A kill counts in the phase of the last line the run
// wrote before it; a run killed before its first marker is in the first phase. A phase that
// repeats a piece of work has the marker of each piece's first line as its step. Markers are plain
// ASCII, since the log files are Windows-1252.
struct Phase {
  const char* name;
  const char* marker;
  const char* step = nullptr;
};
inline constexpr Phase kPhases[] = {
    {"start", nullptr},                                         // configuration, login, update scripts
    {"fetch", "Start Beleg-Import"},                            // the order folder's lock, the pickup copy, CSV
    {"orders", "XML-Datei Start", "XML-Beleg Start"},           // the order file loop, a step per order
    {"import end", "Zusammenfassung"},                          // the import's summary and post-command
    {"status sweep", "Belegstatus-Aktualisierung wird gepr"},   // delivery, invoice and payment passes
    {"export", "Start Export / Upload"},                        // the export profiles
    {"zip", "gezippt nach"},                                    // the ZIP step
    {"upload", "Dateien kopieren: Remotedir"},                  // the upload folders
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

// When the phases of a run began, in ms after its start; as made, those of a run just begun.
struct PhaseMoments {
  PhaseMoments() {
    reachedAt.fill(-1);
    reachedAt[0] = 0;
  }

  // -1 for a phase not seen (a phase passed over between two reads counts as seen with the next).
  std::array<qint64, kPhaseCount> reachedAt;
  // When each step of a phase with steps was seen, in their order.
  std::array<QList<qint64>, kPhaseCount> stepsAt;
};

// Follows the log files (ZAMO_*.LOG, not the extended ones) of a folder from the moment it is
// made: the phase the run has reached and its error lines.
class LogWatch {
 public:
  explicit LogWatch(const QString& folder);

  // Reads the whole lines written since the last call, `elapsedMs` after the run's start; a line
  // still being written is read next time (a line cut short by a kill is never read).
  void read(qint64 elapsedMs);

  // The phase of the last line read (an index of kPhases).
  std::size_t phase() const { return m_phase; }
  // When the phases and their steps were first seen.
  const PhaseMoments& moments() const { return m_moments; }
  // The error lines read so far.
  const QStringList& errorLines() const { return m_errors; }

 private:
  QString m_folder;
  QMap<QString, qint64> m_offsets;
  std::size_t m_phase = 0;
  PhaseMoments m_moments;
  QStringList m_errors;
};

}  // namespace zamo::killtest
