#pragma once

#include <QString>
#include <ostream>

#include "platform/values/variant.h"

// Lets GoogleTest show Qt texts (and lists of them) and Variants readably in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace zamo {
inline void PrintTo(const Variant& value, std::ostream* out) {
  *out << "Variant(" << static_cast<int>(value.type()) << ": ";
  if (value.isEmpty() || value.isNull()) {
    *out << (value.isEmpty() ? "Empty" : "Null");
  } else {
    *out << '"' << value.toText().toStdString() << '"';
  }
  *out << ')';
}
}  // namespace zamo
