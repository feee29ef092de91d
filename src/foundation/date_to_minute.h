#pragma once

#include <QDateTime>

namespace zamo {

// The same moment with seconds and milliseconds set to 0, made by way of the system's own date
// text ("d.m.yyyy h:n:00") and the date helper, so that it raises as the date helper does for a
// moment that is no valid date (zamo::Error 13).
QDateTime gdDateToMinute(const QDateTime& moment);

}  // namespace zamo
