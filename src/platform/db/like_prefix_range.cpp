#include "platform/db/like_prefix_range.h"

namespace zamo::db {

std::optional<std::pair<QString, QString>> likePrefixRange(const QString& pattern, const QString& escape) {
  QString prefix;
  const bool escapes = escape.size() == 1;
  const QChar escapeChar = escapes ? escape.front() : QChar();
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    QChar c = pattern.at(i);
    if (escapes && c == escapeChar && i + 1 < pattern.size()) {
      c = pattern.at(++i);
    } else if (c == u'%' || c == u'_') {
      break;
    } else if (c == u'[') {
      // A class of one character ("[%]") is that character.
      if (i + 2 < pattern.size() && pattern.at(i + 2) == u']' && pattern.at(i + 1) != u'^' &&
          pattern.at(i + 1) != u']') {
        c = pattern.at(i + 1);
        i += 2;
      } else {
        break;
      }
    }
    if (c.unicode() >= 0x80) break;
    prefix += c.toLower();
  }
  // The first text behind every text that begins with the prefix: its last character raised by
  // one (a DEL cannot be raised and goes).
  QString upper = prefix;
  while (!upper.isEmpty() && upper.back().unicode() >= 0x7f) upper.chop(1);
  if (upper.isEmpty()) return std::nullopt;
  upper.back() = QChar(upper.back().unicode() + 1);
  return std::make_pair(prefix, upper);
}

}  // namespace zamo::db
