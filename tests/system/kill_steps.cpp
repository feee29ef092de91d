/*
 * Prepares a program's environment so that a preloaded library can trace its file steps and kill
 * it at a chosen one, then reads the trace back. StepWatch::apply() passes the watched places, the
 * trace path and the kill point in ZAMO_KILL_* variables and puts the library into LD_PRELOAD.
 * After the program has run, readTrace() turns the trace into TracedStep records. A step's key and
 * count name it in both directions, so a step read from one trace can be the kill point of a later
 * run.
 */
#include "kill_steps.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <tuple>

#include "platform/values/error.h"

namespace zamo::killtest {
namespace {

// Indexed by StepKind, so the order must match the enum. The same words go into ZAMO_KILL_AT and
// are expected in the trace.
constexpr const char* kStepKindNames[kStepKindCount] = {"open", "write", "rename", "remove"};

// The sanitizer runtimes that `program` loads as shared libraries: they intercept the C library
// and must come first among the loaded libraries, the preloaded ones included. A program with the
// runtime built in (clang's default) has none. `ldd` is asked once per program.
QStringList sanitizerRuntimes(const QString& program) {
  static QMutex mutex;
  static QHash<QString, QStringList> known;
  // Held while ldd runs, so a second thread asking about the same program waits for the stored
  // answer.
  const QMutexLocker lock(&mutex);
  const auto found = known.constFind(program);
  if (found != known.constEnd()) return *found;
  QProcess ldd;
  ldd.start(QStringLiteral("ldd"), {program});
  // A throw here stores nothing, so the next call tries ldd again.
  if (!ldd.waitForStarted() || !ldd.waitForFinished(60000)) {
    throw Error(1, QStringLiteral("cannot run ldd on ") + program);
  }
  // A static program makes ldd fail: it loads nothing.
  static const QRegularExpression runtime(
      QStringLiteral(R"(^\s*(?:lib(?:asan|hwasan|tsan|lsan)\.so|libclang_rt\.(?:asan|hwasan|tsan|lsan)\S*\.so)\S*)"
                     R"(\s+=>\s+(/\S+))"));
  QStringList runtimes;
  const QString listing = QString::fromLocal8Bit(ldd.readAllStandardOutput());
  for (const QString& line : listing.split(u'\n')) {
    const QRegularExpressionMatch match = runtime.match(line);
    if (match.hasMatch()) runtimes.append(match.captured(1));
  }
  // An empty list is stored too, and later calls then skip ldd.
  known.insert(program, runtimes);
  return runtimes;
}

// The result counts only when `ok` is true: with `least` 1, both "0" and "x" give 0 and clear it.
int traceNumber(const QByteArray& text, int least, bool& ok) {
  const int number = text.toInt(&ok);
  ok = ok && number >= least;
  return number;
}

}  // namespace

const char* stepKindName(StepKind kind) { return kStepKindNames[static_cast<std::size_t>(kind)]; }

// Orders by place, then kind, then class, with aside before final. Two keys are equivalent only
// when all three match.
bool StepKey::operator<(const StepKey& other) const {
  return std::tie(place, kind, finalName) < std::tie(other.place, other.kind, other.finalName);
}

QString StepKey::text() const {
  return place + u' ' + QLatin1String(stepKindName(kind)) +
         (finalName ? QStringLiteral(" under a final name") : QStringLiteral(" aside"));
}

void StepWatch::apply(QProcessEnvironment& environment, const QString& program,
                      const std::optional<std::pair<StepKey, int>>& killAt) const {
  QStringList placeLines;
  for (const StepPlace& place : places) {
    QString line = place.name + u'\t' + place.glob;
    if (!place.marker.isEmpty()) line += u'\t' + place.marker;
    // Fields are told apart by position, so `until` is written only after a marker; alone it would
    // stand in the marker's column.
    if (!place.marker.isEmpty() && !place.until.isEmpty()) line += u'\t' + place.until;
    placeLines.append(line);
  }
  // An empty value removes the variable, so a setting inherited from the caller's environment
  // cannot linger. Without `killAt`, for example, an old ZAMO_KILL_AT is dropped.
  const auto set = [&environment](const QString& name, const QString& value) {
    if (value.isEmpty()) {
      environment.remove(name);
    } else {
      environment.insert(name, value);
    }
  };
  set(QStringLiteral("ZAMO_KILL_PLACES"), placeLines.join(u'\n'));
  set(QStringLiteral("ZAMO_KILL_FINAL"), finalNames.join(u'\n'));
  set(QStringLiteral("ZAMO_KILL_LOG"), logGlob);
  set(QStringLiteral("ZAMO_KILL_TRACE"), tracePath);
  QString at;
  if (killAt) {
    const StepKey& key = killAt->first;
    // The second final rename at a place "orders" becomes "orders rename final 2".
    at = QStringLiteral("%1 %2 %3 %4")
             .arg(key.place, QLatin1String(stepKindName(key.kind)),
                  key.finalName ? QStringLiteral("final") : QStringLiteral("aside"))
             .arg(killAt->second);
  }
  set(QStringLiteral("ZAMO_KILL_AT"), at);

  // The order is sanitizer runtimes, then libraries already preloaded, then the step library.
  // Skipping those already listed keeps a runtime in front when LD_PRELOAD names it too, and makes
  // a repeated apply() give the same list.
  QStringList preload = sanitizerRuntimes(program);
  static const QRegularExpression separators(QStringLiteral("[: ]"));
  const QStringList before = environment.value(QStringLiteral("LD_PRELOAD")).split(separators, Qt::SkipEmptyParts);
  for (const QString& library : before + QStringList{stepLibrary()}) {
    if (!preload.contains(library)) preload.append(library);
  }
  environment.insert(QStringLiteral("LD_PRELOAD"), preload.join(u':'));
}

QList<TracedStep> readTrace(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw Error(1, QStringLiteral("no step trace %1: the step library did not run").arg(path));
  }
  const QByteArray text = file.readAll();
  // A last line without its newline may be cut short, so it is refused rather than parsed. An
  // empty trace is valid and gives no steps.
  if (!text.isEmpty() && !text.endsWith('\n')) {
    throw Error(1, QStringLiteral("the step trace %1 ends in the middle of a line").arg(path));
  }
  QList<TracedStep> steps;
  const QList<QByteArray> lines = text.split('\n');
  // The split leaves an empty piece after the final newline: two lines give three pieces, and the
  // loop stops before the third.
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    if (line.startsWith("error\t")) {
      throw Error(1, QStringLiteral("the step library: ") + QString::fromUtf8(line.mid(6)));
    }
    const auto bad = [&](const char* what) {
      return Error(1, QStringLiteral("the step trace %1, line %2: %3: %4")
                          .arg(path)
                          .arg(i + 1)
                          .arg(QLatin1String(what), QString::fromUtf8(line)));
    };
    // A killed step must be the last record. Error lines are tested earlier, so one that follows a
    // kill is still reported with its own message.
    if (!steps.isEmpty() && steps.last().killed) throw bad("a line after the kill");
    if (line.startsWith("failed\t")) {
      // "failed<TAB>place<TAB>kind<TAB>class<TAB>count": the step of that key and number, before
      // it.
      const QList<QByteArray> fields = line.split('\t');
      if (fields.size() != 5) throw bad("not five fields");
      bool ok = false;
      const int count = traceNumber(fields[4], 1, ok);
      if (!ok) throw bad("not a count");
      // Searched from the end, so if a key and count occur twice, the latest step is marked.
      auto step = std::find_if(steps.rbegin(), steps.rend(), [&](const TracedStep& earlier) {
        return earlier.count == count && earlier.key.place == QString::fromUtf8(fields[1]) &&
               QLatin1String(stepKindName(earlier.key.kind)) == QLatin1String(fields[2]) &&
               earlier.key.finalName == (fields[3] == "final");
      });
      // A second failure for the same step is refused as well.
      if (step == steps.rend() || step->failed) throw bad("a failed call of no step before it");
      step->failed = true;
      continue;
    }
    // The path is the rest of the line, tabs and all.
    QList<QByteArray> fields;
    qsizetype from = 0;
    while (fields.size() < 6) {
      const qsizetype tab = line.indexOf('\t', from);
      if (tab < 0) throw bad("not seven fields");
      fields.append(line.mid(from, tab - from));
      from = tab + 1;
    }
    fields.append(line.mid(from));
    TracedStep step;
    if (fields[0] != "step" && fields[0] != "kill") throw bad("neither step nor kill");
    step.killed = fields[0] == "kill";
    step.key.place = QString::fromUtf8(fields[1]);
    const auto kind = std::find(std::begin(kStepKindNames), std::end(kStepKindNames), fields[2]);
    if (kind == std::end(kStepKindNames)) throw bad("an unknown kind of step");
    // The offset in the name table is the enum value: "rename" is found at 2.
    step.key.kind = static_cast<StepKind>(kind - std::begin(kStepKindNames));
    if (fields[3] != "final" && fields[3] != "aside") throw bad("neither final nor aside");
    step.key.finalName = fields[3] == "final";
    bool ok = false;
    step.count = traceNumber(fields[4], 1, ok);
    if (!ok) throw bad("not a count");
    // Zero is allowed here, as the log may still be empty, while step counts begin at 1.
    step.logLines = traceNumber(fields[5], 0, ok);
    if (!ok) throw bad("not a number of log lines");
    // Decoded as a file name, in the encoding Qt uses for paths, unlike the UTF-8 place name.
    step.path = QFile::decodeName(fields[6]);
    if (step.key.place.isEmpty() || step.path.isEmpty()) throw bad("an empty place or path");
    steps.append(step);
  }
  return steps;
}

// The path is fixed at build time by a macro, so the library must be at that place when the
// program starts.
QString stepLibrary() { return QStringLiteral(ZAMO_KILL_STEPS_LIBRARY); }

}  // namespace zamo::killtest
