#pragma once

#include <QString>
#include <QStringList>

namespace zamo {

// Whether a head element of the current order is given: its value, read through the order
// constants (orderValue), is not empty under the conversion helper's empty test. A missing element
// is not given. Never raises.
bool orderElementGiven(const QString& name);

// Whether any of the head elements is given.
bool anyOrderElementGiven(const QStringList& names);

}  // namespace zamo
