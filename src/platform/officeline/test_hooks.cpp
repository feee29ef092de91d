/*
 * Keeps one program-wide set of queued faults and a call journal. Tests fill the queues with
 * injectFault, the simulated objects draw from them through enterFaultPoint, and resetTestHooks
 * clears both between tests.
 */
#include "platform/officeline/test_hooks.h"

#include <QHash>
#include <QList>

#include "platform/officeline/error_collection.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

struct HookState {
  QHash<int, QList<Fault>> faults;
  QStringList journal;
};

HookState& state() {
  static HookState hooks;
  return hooks;
}

}  // namespace

void injectFault(FaultPoint point, const Fault& fault, int times) {
  for (int i = 0; i < times; ++i) state().faults[static_cast<int>(point)].append(fault);
}

void resetTestHooks() {
  state().faults.clear();
  state().journal.clear();
}

QStringList callJournal() { return state().journal; }

std::optional<Fault> enterFaultPoint(FaultPoint point, const QString& call, bool refusable) {
  // Noted before any fault is looked up, so a call that is made to fail appears in the journal
  // too.
  state().journal.append(call);
  auto it = state().faults.find(static_cast<int>(point));
  // A used-up queue stays in the hash as an empty list, hence the second test.
  if (it == state().faults.end() || it->isEmpty()) return std::nullopt;
  const Fault fault = it->takeFirst();
  if (fault.kind == Fault::Kind::Raise || !refusable) {
    // Number 0 and an empty description mean "not given" and get defaults.
    raise(fault.number != 0 ? fault.number : errors::kObjectErrorBase,
          fault.description.isEmpty() ? QStringLiteral("Erzwungener Fehler: %1").arg(call) : fault.description);
  }
  return fault;
}

void reportRefusal(const Fault& fault, OLErrorCollection& errors) {
  for (const QString& entry : fault.entries) errors.add(entry);
  for (const QString& warning : fault.warnings) errors.add(warning, OLErrorCollection::Severity::Warning);
}

}  // namespace zamo::ol
