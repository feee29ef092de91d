#pragma once

#include <QString>

namespace zamo {

// The link from the order field readers (order_fields.h) to the order constants mapping: a
// field read with mapping on passes its element name and value through here.

// gsOrderConstant(name, value) (order_constants.h): the mapped value, or the value unchanged
// where the order constants file has nothing for it. Never raises.
QString mapThroughOrderConstants(const QString& name, const QString& value);

}  // namespace zamo
