/*
 * Cuts a moment to the minute by writing it as text and parsing it again.
 */
#include "foundation/date_to_minute.h"

#include "foundation/date_helper.h"

namespace zamo {

QDateTime gdDateToMinute(const QDateTime& moment) {
  // An invalid moment gives day 0 and hour -1, which the parser refuses.
  const QString text = QStringLiteral("%1.%2.%3 %4:%5:00")
                           .arg(moment.date().day())
                           .arg(moment.date().month())
                           .arg(moment.date().year())
                           .arg(moment.time().hour())
                           .arg(moment.time().minute());
  return oDateHelper.toDate(Variant(text));
}

}  // namespace zamo
