#include "foundation/error_file.h"

#include "foundation/clock.h"
#include "foundation/file_utils.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/ui_hooks.h"
#include "platform/service/journal.h"

namespace zamo {

void WriteErrorFile(const QString& errorFile, const QString& text, std::int32_t code, bool tellPerson) {
  if (code == 0) return;
  const QString message = logText(text);
  const QString time = clock().now().toString(QStringLiteral("dd.MM.yy HH:mm:ss"));
  const QString line = time + QStringLiteral(" - ") + message + QStringLiteral(" (") + QString::number(code) + u')';
  QString why;
  if (!AppendLineToFile(errorFile, line, true, &why)) {
    // The error file holds why a start failed: where it cannot be written, standard error is told.
    reportOnStandardError(QStringLiteral("Fehlerdatei '") + errorFile + QStringLiteral("' kann nicht geschrieben werden (") +
                          why + QStringLiteral("): ") + line);
  } else if (!gbServiceMode) {
    // Whoever started the program (a shell, a timer unit) sees why on standard error; a service's
    // journal line below goes there already.
    reportOnStandardError(line);
  }
  if (gbServiceMode) service::writeJournal(service::JournalPriority::Error, message);
  if (!tellPerson || gbServiceMode || gbRunOnce || !uiHooks().showMessage) return;
  uiHooks().showMessage(QStringLiteral("ACHTUNG: Es ist ein unerwarteter Fehler aufgetreten, siehe Datei: ") + errorFile,
                        MessageKind::Warning);
}

}  // namespace zamo
