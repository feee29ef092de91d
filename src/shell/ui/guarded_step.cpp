/*
 * Runs a handler's step and turns whatever it throws into one log line, so that the caller gets
 * control back normally and can go on.
 */
#include "shell/ui/guarded_step.h"

#include <exception>

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/values/error.h"

namespace zamo::ui {
namespace {

void logFailure(const char* handler, int number, const QString& description) {
  try {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + QString::fromUtf8(handler) + QStringLiteral(": ") +
                            QString::number(number) + u'-' + description);
  } catch (...) {
    // The log writer raises nothing; this only keeps the handler's promise if it ever did.
  }
}

}  // namespace

void guardedStep(const char* handler, const std::function<void()>& step) {
  try {
    step();
  } catch (const Error& e) {
    logFailure(handler, e.number(), e.description());
  } catch (const std::exception& e) {
    // Only an Error brings a number of its own; the remaining cases share kInternalError. The text
    // of what() is bytes, decoded here in the local encoding.
    logFailure(handler, errors::kInternalError, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    logFailure(handler, errors::kInternalError, QStringLiteral("Unbekannter Fehler"));
  }
}

}  // namespace zamo::ui
