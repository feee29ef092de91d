#include "foundation/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include "platform/text/paths.h"
#include "platform/text/win1252.h"

namespace zamo {
namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Trims blanks and tabs only: characters such as the no-break space belong to the value.
QString trimBlanks(const QString& s) {
  qsizetype begin = 0;
  qsizetype end = s.size();
  while (begin < end && isBlank(s[begin])) ++begin;
  while (end > begin && isBlank(s[end - 1])) --end;
  return s.mid(begin, end - begin);
}

QString nameKey(const QString& name) { return trimBlanks(name).toCaseFolded(); }

// One line of a file as its bytes: the text and the line end it had ("\r\n", "\n", or nothing for a
// last line without one).
struct RawLine {
  QByteArray text;
  QByteArray end;
};

QList<RawLine> splitRawLines(const QByteArray& bytes) {
  QList<RawLine> lines;
  qsizetype from = 0;
  while (from < bytes.size()) {
    const qsizetype lf = bytes.indexOf('\n', from);
    if (lf < 0) {
      lines.append(RawLine{bytes.mid(from), QByteArray()});
      break;
    }
    const bool crlf = lf > from && bytes[lf - 1] == '\r';
    lines.append(RawLine{bytes.mid(from, lf - from - (crlf ? 1 : 0)), crlf ? QByteArray("\r\n") : QByteArray("\n")});
    from = lf + 1;
  }
  return lines;
}

QStringList splitLines(const QByteArray& bytes) {
  QStringList lines;
  for (const RawLine& line : splitRawLines(bytes)) lines.append(text::fromWin1252(line.text));
  return lines;
}

// The section a line opens, or nothing when it opens none.
std::optional<QString> sectionOf(const QString& line) {
  const QString t = trimBlanks(line);
  if (!t.startsWith(u'[')) return std::nullopt;
  const qsizetype close = t.indexOf(u']');
  return trimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
}

struct Entry {
  QString key;
  QString value;
};

// The entry a line inside a section holds, or nothing for a line without "=".
std::optional<Entry> entryOf(const QString& line) {
  const qsizetype eq = line.indexOf(u'=');
  if (eq < 0) return std::nullopt;
  return Entry{trimBlanks(line.left(eq)), trimBlanks(line.mid(eq + 1))};
}

QString unquoted(const QString& value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    return value.mid(1, value.size() - 2);
  }
  return value;
}

bool holdsLineBreakOrNul(const QString& s) {
  return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(u'\0'));
}

bool writableNames(const QString& section, const QString& key) {
  const QString s = trimBlanks(section);
  const QString k = trimBlanks(key);
  if (s.isEmpty() || k.isEmpty()) return false;
  if (holdsLineBreakOrNul(s) || holdsLineBreakOrNul(k)) return false;
  return !s.contains(u']') && !k.contains(u'=') && !k.startsWith(u'[');
}

bool replaceFile(const QString& path, const QByteArray& content, bool isNew) {
  QSaveFile file(path);
  // A service account may be allowed to write its configuration file but not to create files in
  // its folder: there, and only there, the file is written in place.
  file.setDirectWriteFallback(true);
  // Unbuffered, so that a short write shows in write()'s result: a buffered QSaveFile commits a
  // file cut short by a failed flush as if it were whole.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  if (isNew) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (file.write(content) != content.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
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
      current = doc.m_sections.contains(name) ? nullptr : &doc.m_sections[name];
      continue;
    }
    if (!current) continue;
    if (const auto entry = entryOf(line)) {
      const QString key = entry->key.toCaseFolded();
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
  if (path.isEmpty() || holdsLineBreakOrNul(value) || !writableNames(section, key)) return false;
  const QString p = text::normalizePath(path);

  const bool exists = QFileInfo::exists(p);
  QList<RawLine> lines;
  if (exists) {
    QFile file(p);
    if (!file.open(QIODevice::ReadOnly)) return false;
    lines = splitRawLines(file.readAll());
  }
  // Lines the write adds end as the file's lines do; only the written key's line changes.
  QByteArray lineEnd = QByteArrayLiteral("\r\n");
  for (const RawLine& line : lines) {
    if (!line.end.isEmpty()) {
      lineEnd = line.end;
      break;
    }
  }
  const auto textOf = [&](qsizetype i) { return text::fromWin1252(lines[i].text); };
  const auto insertLine = [&](qsizetype at, const QString& line) {
    if (at > 0 && lines[at - 1].end.isEmpty()) lines[at - 1].end = lineEnd;
    lines.insert(at, RawLine{text::toWin1252(line), lineEnd});
  };

  const QString wantedSection = nameKey(section);
  const QString wantedKey = nameKey(key);
  qsizetype sectionLine = -1;
  qsizetype lastFilledLine = -1;  // last non-blank line of the section
  qsizetype keyLine = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = textOf(i);
    if (const auto name = sectionOf(line)) {
      if (sectionLine >= 0) break;  // the end of the first matching section
      if (name->toCaseFolded() == wantedSection) sectionLine = lastFilledLine = i;
      continue;
    }
    if (sectionLine < 0) continue;
    if (!trimBlanks(line).isEmpty()) lastFilledLine = i;
    const auto entry = entryOf(line);
    if (entry && entry->key.toCaseFolded() == wantedKey) {
      keyLine = i;
      break;
    }
  }

  if (keyLine >= 0) {
    lines[keyLine].text = text::toWin1252(entryOf(textOf(keyLine))->key + u'=' + value);
  } else if (sectionLine >= 0) {
    insertLine(lastFilledLine + 1, trimBlanks(key) + u'=' + value);
  } else {
    if (!lines.isEmpty() && !trimBlanks(textOf(lines.size() - 1)).isEmpty()) insertLine(lines.size(), QString());
    insertLine(lines.size(), u'[' + trimBlanks(section) + u']');
    insertLine(lines.size(), trimBlanks(key) + u'=' + value);
  }

  QByteArray content;
  for (const RawLine& line : lines) content += line.text + line.end;
  return replaceFile(p, content, !exists);
}

}  // namespace zamo
