#include "platform/net/ftp_listing.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include "platform/text/win1252.h"

namespace zamo::net {
namespace {

QString decodeName(const QByteArray& raw) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8(raw);
  return utf8.hasError() ? text::fromWin1252(raw) : decoded;
}

// The lines of a listing without their line ends; empty lines dropped.
QList<QByteArray> listingLines(const QByteArray& listing) {
  QList<QByteArray> lines;
  for (QByteArray line : listing.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (!line.isEmpty()) lines << line;
  }
  return lines;
}

// Appends the entry unless its name, cut at a NUL and trimmed, is empty, "." or "..".
void take(QList<FtpEntry>& entries, QByteArray raw, bool folder) {
  const qsizetype nul = raw.indexOf('\0');
  if (nul >= 0) raw.truncate(nul);
  raw = raw.trimmed();
  if (raw.isEmpty() || raw == "." || raw == "..") return;
  entries.append(FtpEntry{decodeName(raw), folder, raw});
}

}  // namespace

QList<FtpEntry> parseMlsdListing(const QByteArray& listing) {
  QList<FtpEntry> entries;
  for (const QByteArray& line : listingLines(listing)) {
    // Every fact ends in ";", and one blank separates the facts from the name.
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0 || (blank > 0 && line.at(blank - 1) != ';')) continue;
    QByteArray type;
    for (const QByteArray& fact : line.left(blank).split(';')) {
      const qsizetype equals = fact.indexOf('=');
      if (equals > 0 && fact.left(equals).toLower() == "type") type = fact.mid(equals + 1).toLower();
    }
    if (type == "cdir" || type == "pdir") continue;
    take(entries, line.mid(blank + 1), type == "dir");
  }
  return entries;
}

QList<FtpEntry> parseListListing(const QByteArray& listing) {
  // Permissions, links, owner, group, size, three date fields, then the name.
  static const QRegularExpression unixForm(QStringLiteral(
      R"(^([-dlbcps])[-rwxsStTl+.@]{9}\S*\s+\d+\s+\S+\s+(?:\S+\s+)?\d+\s+\S+\s+\S+\s+\S+\s(.*)$)"));
  // Date, time, "<DIR>" or a size, then the name.
  static const QRegularExpression dosForm(
      QStringLiteral(R"(^\d{1,2}-\d{1,2}-\d{2,4}\s+\d{1,2}:\d{2}\s*(?:[AaPp][Mm])?\s+(<DIR>|\d+)\s(.*)$)"));
  QList<FtpEntry> entries;
  for (const QByteArray& line : listingLines(listing)) {
    // Matched on the Latin-1 view, so that every byte of the name comes back as it was sent.
    const QString view = QString::fromLatin1(line);
    if (const QRegularExpressionMatch unix = unixForm.match(view); unix.hasMatch()) {
      QByteArray name = unix.captured(2).toLatin1();
      const bool link = unix.captured(1) == QLatin1String("l");
      if (link && name.contains(" -> ")) name.truncate(name.indexOf(" -> "));
      take(entries, name, unix.captured(1) == QLatin1String("d"));
    } else if (const QRegularExpressionMatch dos = dosForm.match(view); dos.hasMatch()) {
      take(entries, dos.captured(2).toLatin1(), dos.captured(1) == QLatin1String("<DIR>"));
    }
  }
  return entries;
}

}  // namespace zamo::net
