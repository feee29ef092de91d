#include "platform/db/dialect.h"

#include "platform/values/date_text.h"

namespace zamo::db {

QString sqlDateLiteral(const QDateTime& value, Dialect dialect) {
  const QDateTime v = toNaive(value);
  const QString format =
      dialect == Dialect::SqlServer ? QStringLiteral("yyyyMMdd HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
  return u'\'' + v.toString(format) + u'\'';
}

}  // namespace zamo::db
