/*
 * Builds the reason text for a log line from whatever exception a run statement raised.
 */
#include "shell/function_error.h"

#include "platform/values/error.h"

namespace zamo {

QString functionErrorReason(const std::exception& error) {
  // The pointer cast gives null for other exception types.
  if (const auto* known = dynamic_cast<const Error*>(&error)) {
    return QString::number(known->number()) + u'-' + known->description();
  }
  return QString::number(errors::kInternalError) + QStringLiteral("-Interner Fehler: ") +
         QString::fromLocal8Bit(error.what());
}

}  // namespace zamo
