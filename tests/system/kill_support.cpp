/*
 * Gives the kill test its output stream, whole-file reads and writes, and edits of single INI
 * lines. setIniValue works on a file and ignores sections, while withIniValue and iniValue work on
 * text in memory and share iniLine, which finds the key inside one section. The edits replace only
 * the bytes of the found line, so the rest of the text stays as it was.
 */
#include "kill_support.h"

#include <QFile>
#include <cstdio>

#include "platform/values/error.h"

namespace zamo::killtest {

QTextStream& out() {
  // One buffer serves all callers; text may wait in it until a flush, which main does after each
  // run.
  static QTextStream stream(stdout);
  return stream;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    throw Error(1, QStringLiteral("cannot write ") + path);
  }
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Error(1, QStringLiteral("cannot read ") + path);
  return file.readAll();
}

bool setIniValue(const QString& iniFile, const QByteArray& key, const QByteArray& value) {
  QByteArray text = readFile(iniFile);
  // The leading line break keeps a key from matching the tail of a longer one; the text's first
  // line has none before it.
  qsizetype at = text.startsWith(key + '=') ? 0 : text.indexOf('\n' + key + '=');
  if (at < 0) return false;
  // Steps past the line break: in "a=1\nb=2" key b is found at 3, and its line starts at 4.
  if (at > 0) ++at;
  qsizetype end = text.indexOf('\r', at);
  if (end < 0) end = text.indexOf('\n', at);
  if (end < 0) end = text.size();
  text.replace(at, end - at, key + '=' + value);
  writeFile(iniFile, text);
  return true;
}

namespace {

// The range [begin, end) of the line "key=..." in `section`, without its line end; begin -1 for
// none.
std::pair<qsizetype, qsizetype> iniLine(const QByteArray& text, const QByteArray& section, const QByteArray& key) {
  bool inSection = false;
  for (qsizetype at = 0; at < text.size();) {
    qsizetype next = text.indexOf('\n', at);
    if (next < 0) next = text.size();
    qsizetype end = next;
    if (end > at && text[end - 1] == '\r') --end;
    const QByteArray line = text.mid(at, end - at).trimmed();
    if (line.startsWith('[') && line.endsWith(']')) {
      // Any other section header ends the search in this one until the name comes again.
      inSection = line.mid(1, line.size() - 2) == section;
    } else if (inSection && line.startsWith(key + '=')) {
      return {at, end};
    }
    at = next + 1;
  }
  return {-1, -1};
}

}  // namespace

QByteArray withIniValue(const QByteArray& text, const QByteArray& section, const QByteArray& key,
                        const QByteArray& value, bool* found) {
  const auto [begin, end] = iniLine(text, section, key);
  *found = begin >= 0;
  if (begin < 0) return text;
  return QByteArray(text).replace(begin, end - begin, key + '=' + value);
}

QByteArray iniValue(const QByteArray& text, const QByteArray& section, const QByteArray& key) {
  const auto [begin, end] = iniLine(text, section, key);
  if (begin < 0) return QByteArray();
  // A missing line and an empty value both give an empty result.
  return text.mid(begin, end - begin).mid(key.size() + 1).trimmed();
}

}  // namespace zamo::killtest
