#pragma once

#include <QString>

#include <functional>

namespace zamo {

// The hook through which the order file reader maps field values through the order constants
// file. The order constants mapping (the value sections, EMPTY and "*", SQL lookups, field tokens
// and address templates of that file) installs itself here once it is built; until then, and
// after setOrderConstantsMapper({}), every value comes back unchanged.
//
// The mapper receives the element name and the value as read from the order (the empty text for
// a missing element) and returns the mapped value. It must not raise: a mapping that fails returns
// the value unchanged. It may read the current order through gsXMLData itself.
using OrderConstantsMapper = std::function<QString(const QString& name, const QString& value)>;

// Installs the mapper; an empty function restores the default (value unchanged).
void setOrderConstantsMapper(OrderConstantsMapper mapper);

// The value passed through the installed mapper.
QString mapThroughOrderConstants(const QString& name, const QString& value);

}  // namespace zamo
