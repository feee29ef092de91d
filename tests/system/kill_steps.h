#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <utility>

// The kill test's side of its step library (kill_steps_preload.cpp): the library, loaded into the
// program with LD_PRELOAD, counts the calls that change a file in the watched places and kills the
// program instead of making the one call it is told, which reaches every step of a run exactly. A
// call that cannot change a file (removing a name that is not there, linking onto one that is,
// opening without creating or cutting, writing nothing) is no step; one that failed all the same
// is traced as failed, and a kind of step counts as reached only by calls that changed a file.
namespace zamo::killtest {

// The kinds of calls that change a file: an open for writing, a write (a truncation and a stream's
// flush too), a rename or link, and an unlink.
enum class StepKind { Open, Write, Rename, Remove };
inline constexpr std::size_t kStepKindCount = 4;
const char* stepKindName(StepKind kind);  // "open", "write", "rename", "remove"

// A kind of step in a place: what a file-step kill names, besides its count.
struct StepKey {
  QString place;
  StepKind kind = StepKind::Write;
  bool finalName = false;  // the file under a final name, else aside
  bool operator==(const StepKey&) const = default;
  bool operator<(const StepKey& other) const;  // by place, kind, then aside before final
  QString text() const;                        // "export write under a final name", "zip open aside"
};

// One line of the trace: the step's key, its number among the calls of that key, the log lines
// written before it and its file; `killed` for the step the library killed the run at instead,
// `failed` for one whose call failed (it changed nothing).
struct TracedStep {
  StepKey key;
  int count = 0;
  int logLines = 0;
  QString path;
  bool killed = false;
  bool failed = false;

  // A step that changed a file: one that happened and did not fail.
  bool changed() const { return !killed && !failed; }
};

// A place: the files whose absolute path matches `glob` (fnmatch with FNM_PATHNAME: "*" stays
// within a folder). The first place that matches a file gets its steps; places of one name share
// their counts. With a marker the place takes part only once a log line held it, and with `until`
// (only beside a marker) no more once a later line held that: meanwhile its files fall to the next
// place that matches, if any (the company database as the upload cache from the upload stage's
// first line to the stock export's).
struct StepPlace {
  QString name;  // no blanks
  QString glob;
  QString marker;
  QString until = {};
};

// What the library watches in a run, and where it writes its trace.
struct StepWatch {
  QList<StepPlace> places;
  QStringList finalNames;  // globs on base names
  QString logGlob;         // the log file: each write to it is one line
  QString tracePath;       // appended to by every process that loads the library

  // Puts the variables into `environment`, LD_PRELOAD included; with `killAt`, the step that kills.
  // `program` is the program to be run: where it loads a sanitizer runtime dynamically (a GCC
  // sanitizer build: `ldd` names libasan), that runtime must come first in LD_PRELOAD, then ours;
  // an LD_PRELOAD already in the environment stays before ours. Raises zamo::Error when `ldd`
  // cannot be run.
  void apply(QProcessEnvironment& environment, const QString& program,
             const std::optional<std::pair<StepKey, int>>& killAt) const;
};

// The trace a run left: its steps in order (the last one `killed` when the library killed the run),
// each marked `failed` that a "failed" line names. Raises zamo::Error on an `error` line, a line it
// cannot read, a "failed" line of no step before it, or no trace at all (the library, once loaded,
// makes the file even when the run takes no step).
QList<TracedStep> readTrace(const QString& path);

// The step library's path.
QString stepLibrary();

}  // namespace zamo::killtest
