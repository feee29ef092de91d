#include "platform/db/like_prefix_range.h"

#include "platform/text/letter_case.h"

namespace zamo::db {
namespace {

struct Prefix {
  QString text;
  bool whole = false;  // the pattern holds no wildcard: it matches the prefix alone
};

// The literal characters the pattern begins with, up to its first wildcard or class, or the first
// character `keep` refuses.
template <class Keep>
Prefix literalPrefix(const QString& pattern, const QString& escape, Keep keep) {
  Prefix prefix;
  const bool escapes = escape.size() == 1;
  const QChar escapeChar = escapes ? escape.front() : QChar();
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    QChar c = pattern.at(i);
    if (escapes && c == escapeChar && i + 1 < pattern.size()) {
      c = pattern.at(++i);
    } else if (c == u'%' || c == u'_') {
      return prefix;
    } else if (c == u'[') {
      // A class of one character ("[%]") is that character.
      if (i + 2 < pattern.size() && pattern.at(i + 2) == u']' && pattern.at(i + 1) != u'^' &&
          pattern.at(i + 1) != u']') {
        c = pattern.at(i + 1);
        i += 2;
      } else {
        return prefix;
      }
    }
    if (!keep(c)) return prefix;
    prefix.text += c;
  }
  prefix.whole = true;
  return prefix;
}

// The first text behind every text that begins with the prefix: its last character raised by one
// (a DEL cannot be raised and goes).
QString pastPrefix(QString upper) {
  while (!upper.isEmpty() && upper.back().unicode() == 0x7f) upper.chop(1);
  if (!upper.isEmpty()) upper.back() = QChar(upper.back().unicode() + 1);
  return upper;
}

}  // namespace

std::optional<std::pair<QString, QString>> likePrefixRange(const QString& pattern, const QString& escape) {
  const Prefix prefix = literalPrefix(pattern, escape, [](QChar c) { return c.unicode() < 0x80; });
  const QString lower = prefix.text.toLower();
  const QString upper = pastPrefix(lower);
  if (upper.isEmpty()) return std::nullopt;
  return std::make_pair(lower, upper);
}

std::optional<std::pair<QString, QString>> foldedLikePrefixRange(const QString& pattern, const QString& escape) {
  const Prefix prefix = literalPrefix(pattern, escape, [](QChar c) {
    return c.unicode() < 0x80 || (c.unicode() >= 0xc0 && c.unicode() <= 0x17f);
  });
  const QString lower = text::lowerEachCharacter(prefix.text);
  if (prefix.whole) return std::make_pair(lower, lower + QChar(1));
  const QString upper = pastPrefix(lower);
  if (upper.isEmpty()) return std::nullopt;
  return std::make_pair(lower, upper);
}

}  // namespace zamo::db
