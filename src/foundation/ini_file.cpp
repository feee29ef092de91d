/*
 * Reads INI text into a lookup by section and key, and holds the line rules for it. Parsing splits
 * the bytes into lines, decodes them from Windows-1252 and tests each for a section header before
 * testing it for an entry, so a line that starts with "[" is never an entry even when it holds
 * "=". Names are trimmed and case-folded both when stored and when looked up, so the two must stay
 * alike. Writing a value goes through IniFileWriter instead of the parsed document.
 */
#include "foundation/ini_file.h"

#include <QFile>
#include <QStringList>

#include "foundation/ini_file_writer.h"
#include "platform/text/paths.h"
#include "platform/text/win1252.h"

namespace zamo {
namespace ini {

namespace {
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
}  // namespace

QString trimBlanks(const QString& s) {
  qsizetype begin = 0;
  qsizetype end = s.size();
  while (begin < end && isBlank(s[begin])) ++begin;
  while (end > begin && isBlank(s[end - 1])) --end;
  return s.mid(begin, end - begin);
}

// Text and line ending are kept apart so that joining them again gives the input bytes. "a\r\nb"
// gives "a" with "\r\n", then "b" with an empty ending; a final line break adds no empty line.
QList<RawLine> splitRawLines(const QByteArray& bytes) {
  QList<RawLine> lines;
  qsizetype from = 0;
  while (from < bytes.size()) {
    const qsizetype lf = bytes.indexOf('\n', from);
    if (lf < 0) {
      lines.append(RawLine{bytes.mid(from), QByteArray()});
      break;
    }
    // Without lf > from, a line break as the very first byte would read index -1.
    const bool crlf = lf > from && bytes[lf - 1] == '\r';
    lines.append(RawLine{bytes.mid(from, lf - from - (crlf ? 1 : 0)), crlf ? QByteArray("\r\n") : QByteArray("\n")});
    from = lf + 1;
  }
  return lines;
}

// Text after the first "]" is ignored, and without a "]" the rest of the line is the name: "[ab]
// x" and "[ab" both give "ab".
std::optional<QString> sectionOf(const QString& line) {
  const QString t = trimBlanks(line);
  if (!t.startsWith(u'[')) return std::nullopt;
  const qsizetype close = t.indexOf(u']');
  return trimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
}

std::optional<Entry> entryOf(const QString& line) {
  const qsizetype eq = line.indexOf(u'=');
  if (eq < 0) return std::nullopt;
  return Entry{trimBlanks(line.left(eq)), trimBlanks(line.mid(eq + 1))};
}

bool holdsLineBreakOrNul(const QString& s) {
  return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(u'\0'));
}

// Refuses names that would read back differently: "]" ends a section name early, "=" ends a key
// early, and a key starting with "[" reads as a header.
bool writableNames(const QString& section, const QString& key) {
  const QString s = trimBlanks(section);
  const QString k = trimBlanks(key);
  if (s.isEmpty() || k.isEmpty()) return false;
  if (holdsLineBreakOrNul(s) || holdsLineBreakOrNul(k)) return false;
  return !s.contains(u']') && !k.contains(u'=') && !k.startsWith(u'[');
}

}  // namespace ini

namespace {

using ini::entryOf;
using ini::sectionOf;
using ini::trimBlanks;

QString nameKey(const QString& name) { return trimBlanks(name).toCaseFolded(); }

QStringList splitLines(const QByteArray& bytes) {
  QStringList lines;
  for (const ini::RawLine& line : ini::splitRawLines(bytes)) lines.append(text::fromWin1252(line.text));
  return lines;
}

// Takes off one matching pair only; the size check keeps a lone quote from counting as both ends.
QString unquoted(const QString& value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    return value.mid(1, value.size() - 2);
  }
  return value;
}

}  // namespace

IniDocument IniDocument::load(const QString& path) {
  QFile file(text::normalizePath(path));
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return IniDocument();
  return parse(file.readAll());
}

IniDocument IniDocument::parse(const QByteArray& bytes) {
  IniDocument doc;
  QHash<QString, QString>* current = nullptr;  // null outside a section or in a repeated one
  for (const QString& line : splitLines(bytes)) {
    if (const auto section = sectionOf(line)) {
      const QString name = section->toCaseFolded();
      // The pointer stays good because no section is added until the next header sets it anew.
      // Entries of a repeated section are dropped, not merged.
      current = doc.m_sections.contains(name) ? nullptr : &doc.m_sections[name];
      continue;
    }
    if (!current) continue;
    if (const auto entry = entryOf(line)) {
      const QString key = entry->key.toCaseFolded();
      // The first entry of a key wins, even an empty one. Quotes go before the cut, so they don't
      // count towards the limit.
      if (!current->contains(key)) current->insert(key, unquoted(entry->value).left(kMaxValueLength));
    }
  }
  return doc;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
  const auto s = m_sections.constFind(nameKey(section));
  if (s == m_sections.cend()) return std::nullopt;
  const auto k = s->constFind(nameKey(key));
  if (k == s->cend()) return std::nullopt;
  return *k;
}

bool writeIniValue(const QString& path, const QString& section, const QString& key, const QString& value) {
  if (path.isEmpty() || ini::holdsLineBreakOrNul(value) || !ini::writableNames(section, key)) return false;
  IniFileWriter writer;
  // Stops at the first failure, so nothing is saved unless both load and set succeeded.
  return writer.load(path) && writer.set(section, key, value) && writer.save();
}

}  // namespace zamo
