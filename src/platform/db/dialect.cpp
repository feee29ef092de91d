/*
 * Spells dates, joined texts, LIKE values and names for the dialect at hand. The functions only
 * build text and keep no state between calls.
 */
#include "platform/db/dialect.h"

#include "platform/values/date_text.h"

namespace zamo::db {

QString sqlDateLiteral(const QDateTime& value, Dialect dialect) {
  const QDateTime v = toNaive(value);
  const QString format =
      dialect == Dialect::SqlServer ? QStringLiteral("yyyyMMdd HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
  return u'\'' + v.toString(format) + u'\'';
}

QString SqlDialect::concat(const QStringList& parts) const {
  return parts.join(m_dialect == Dialect::SqlServer ? QStringLiteral(" + ") : QStringLiteral(" || "));
}

QString SqlDialect::likeEscape(const QString& value) const {
  QString out;
  out.reserve(value.size());
  for (const QChar c : value) {
    // "50%_a" becomes "50\%\_a". A "]" needs no escape, since without an open "[" it stands for
    // itself.
    if (c == u'\\' || c == u'%' || c == u'_' || c == u'[') out += u'\\';
    out += c;
  }
  return out;
}

QString SqlDialect::quoteName(const QString& name) const {
  QString inner = name;
  if (m_dialect == Dialect::Sqlite) {
    // Doubling the closing delimiter keeps it inside the name: a"b becomes "a""b" here, and a]b
    // becomes [a]]b] below.
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
  }
  inner.replace(u']', QStringLiteral("]]"));
  return u'[' + inner + u']';
}

}  // namespace zamo::db
