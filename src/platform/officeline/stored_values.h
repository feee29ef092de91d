#pragma once

#include <QDateTime>
#include <QString>

#include "platform/values/variant.h"

namespace zamo::ol {

// Values as the document objects store them in their rows: an empty text as NULL (what a fresh
// ERP row holds), a Boolean as -1/0, an invalid date as NULL.
inline Variant storedText(const QString& value) { return value.isEmpty() ? Variant::null() : Variant(value); }
inline Variant storedFlag(bool value) { return Variant::fromInt16(value ? -1 : 0); }
inline Variant storedDate(const QDateTime& value) { return value.isValid() ? Variant(value) : Variant::null(); }

}  // namespace zamo::ol
