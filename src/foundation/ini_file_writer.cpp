#include "foundation/ini_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "foundation/folder_files.h"
#include "foundation/ini_file.h"
#include "platform/text/paths.h"
#include "platform/text/win1252.h"

namespace zamo {
namespace {

QString foldedName(const QString& name) { return ini::trimBlanks(name).toCaseFolded(); }

}  // namespace

bool IniFileWriter::load(const QString& path) {
  m_path = text::normalizePath(path);
  m_error.clear();
  m_blocks = {Block{}};
  m_firstBlock.clear();
  m_lineEnd = QByteArrayLiteral("\r\n");
  if (path.isEmpty()) {
    m_error = QStringLiteral("Kein Dateiname angegeben");
    return false;
  }
  QFile file(m_path);
  m_exists = file.exists();
  if (!m_exists) return true;
  if (!file.open(QIODevice::ReadOnly)) {
    m_error = file.errorString();
    return false;
  }
  bool lineEndFound = false;
  for (ini::RawLine& raw : ini::splitRawLines(file.readAll())) {
    // Lines the edits add end as the file's lines do.
    if (!lineEndFound && !raw.end.isEmpty()) {
      m_lineEnd = raw.end;
      lineEndFound = true;
    }
    const QString text = text::fromWin1252(raw.text);
    if (const auto section = ini::sectionOf(text)) {
      m_blocks.append(Block{});
      // Only the first section of a name is ever read or written.
      const QString name = section->toCaseFolded();
      if (!m_firstBlock.contains(name)) m_firstBlock.insert(name, m_blocks.size() - 1);
    }
    Block& block = m_blocks.last();
    block.lines.append(Line{std::move(raw.text), std::move(raw.end)});
    const qsizetype index = block.lines.size() - 1;
    if (!ini::trimBlanks(text).isEmpty()) block.lastFilled = index;
    if (m_blocks.size() == 1 || index == 0) continue;
    if (const auto entry = ini::entryOf(text)) {
      const QString key = entry->key.toCaseFolded();
      if (!block.keys.contains(key)) block.keys.insert(key, index);
    }
  }
  return true;
}

void IniFileWriter::appendSection(const QString& section) {
  Block& last = m_blocks.last();
  if (!last.lines.isEmpty()) {
    Line& end = last.lines.last();
    const bool filled = !ini::trimBlanks(text::fromWin1252(end.text)).isEmpty();
    if (end.end.isEmpty()) end.end = m_lineEnd;
    if (filled) last.lines.append(Line{QByteArray(), m_lineEnd});
  }
  Block block;
  block.lines.append(Line{text::toWin1252(u'[' + ini::trimBlanks(section) + u']'), m_lineEnd});
  m_blocks.append(block);
  m_firstBlock.insert(foldedName(section), m_blocks.size() - 1);
}

bool IniFileWriter::set(const QString& section, const QString& key, const QString& value) {
  if (ini::holdsLineBreakOrNul(value) || !ini::writableNames(section, key)) return false;
  const QString wantedKey = foldedName(key);
  auto found = m_firstBlock.constFind(foldedName(section));
  if (found == m_firstBlock.cend()) {
    appendSection(section);
    found = m_firstBlock.constFind(foldedName(section));
  }
  Block& block = m_blocks[*found];
  if (const auto line = block.keys.constFind(wantedKey); line != block.keys.cend()) {
    Line& entry = block.lines[*line];
    entry.text = text::toWin1252(ini::entryOf(text::fromWin1252(entry.text))->key + u'=' + value);
    return true;
  }
  // After the last non-blank line of the section: only blank lines follow it, so no entry moves.
  const qsizetype at = block.lastFilled + 1;
  if (block.lines[at - 1].end.isEmpty()) block.lines[at - 1].end = m_lineEnd;
  block.lines.insert(at, Line{text::toWin1252(ini::trimBlanks(key) + u'=' + value), m_lineEnd});
  block.keys.insert(wantedKey, at);
  block.lastFilled = at;
  return true;
}

QByteArray IniFileWriter::content() const {
  QByteArray bytes;
  for (const Block& block : m_blocks) {
    for (const Line& line : block.lines) bytes += line.text + line.end;
  }
  return bytes;
}

bool IniFileWriter::save() {
  m_error.clear();
  if (m_path.isEmpty()) {
    m_error = QStringLiteral("Kein Dateiname angegeben");
    return false;
  }
  if (m_exists) {
    // Renaming over a read-only file would succeed wherever its folder may be written: the file's
    // own protection decides, as it does for the profile functions.
    if (::faccessat(AT_FDCWD, QFile::encodeName(m_path).constData(), W_OK, AT_EACCESS) != 0) {
      m_error = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
  }
  // A service account may be allowed to write its configuration file but not to create files in
  // its folder: there, and only there, the file is written in place.
  FileReplacement how;
  how.inPlaceWhereFolderRefuses = true;
  if (!m_exists) how.newFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  if (!replaceFile(m_path, content(), &m_error, how)) return false;
  m_exists = true;
  return true;
}

}  // namespace zamo
