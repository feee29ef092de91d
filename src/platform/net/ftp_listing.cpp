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
void take(QList<FtpEntry>& entries, QByteArray raw, bool folder, qint64 size = -1, const QDateTime& modified = {}) {
  const qsizetype nul = raw.indexOf('\0');
  if (nul >= 0) raw.truncate(nul);
  raw = raw.trimmed();
  if (raw.isEmpty() || raw == "." || raw == "..") return;
  entries.append(FtpEntry{decodeName(raw), folder, raw, size, modified});
}

// A size of digits only; -1 for anything else.
qint64 listedSize(const QByteArray& text) {
  bool ok = false;
  const qint64 size = text.toLongLong(&ok);
  return ok && size >= 0 && !text.startsWith('+') ? size : -1;
}

// MLSD's time value "YYYYMMDDHHMMSS[.s...]" in UTC; invalid for anything else.
QDateTime listedTime(const QByteArray& text) {
  static const QRegularExpression form(QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})(?:\.(\d{1,9}))?$)"));
  const QRegularExpressionMatch match = form.match(QString::fromLatin1(text));
  if (!match.hasMatch()) return {};
  const auto part = [&](int n) { return match.captured(n).toInt(); };
  const int milliseconds = match.captured(7).leftJustified(3, u'0').left(3).toInt();
  const QDate date(part(1), part(2), part(3));
  const QTime time(part(4), part(5), part(6), milliseconds);
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time, Qt::UTC);
}

}  // namespace

QList<FtpEntry> parseMlsdListing(const QByteArray& listing) {
  QList<FtpEntry> entries;
  for (const QByteArray& line : listingLines(listing)) {
    // Every fact ends in ";", and one blank separates the facts from the name.
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0 || (blank > 0 && line.at(blank - 1) != ';')) continue;
    QByteArray type;
    qint64 size = -1;
    QDateTime modified;
    for (const QByteArray& fact : line.left(blank).split(';')) {
      const qsizetype equals = fact.indexOf('=');
      if (equals <= 0) continue;
      const QByteArray name = fact.left(equals).toLower();
      const QByteArray value = fact.mid(equals + 1);
      if (name == "type") type = value.toLower();
      if (name == "size") size = listedSize(value);
      if (name == "modify") modified = listedTime(value);
    }
    if (type == "cdir" || type == "pdir") continue;
    // The size and time of a link or another kind need not be those of the content it gives.
    if (type != "file") {
      size = -1;
      modified = QDateTime();
    }
    take(entries, line.mid(blank + 1), type == "dir", size, modified);
  }
  return entries;
}

QList<FtpEntry> parseListListing(const QByteArray& listing) {
  // Permissions, links, owner, group, size, three date fields, then the name.
  static const QRegularExpression unixForm(QStringLiteral(
      R"(^([-dlbcps])[-rwxsStTl+.@]{9}\S*\s+\d+\s+\S+\s+(?:\S+\s+)?(\d+)\s+\S+\s+\S+\s+\S+\s(.*)$)"));
  // Date, time, "<DIR>" or a size, then the name.
  static const QRegularExpression dosForm(
      QStringLiteral(R"(^\d{1,2}-\d{1,2}-\d{2,4}\s+\d{1,2}:\d{2}\s*(?:[AaPp][Mm])?\s+(<DIR>|\d+)\s(.*)$)"));
  QList<FtpEntry> entries;
  for (const QByteArray& line : listingLines(listing)) {
    // Matched on the Latin-1 view, so that every byte of the name comes back as it was sent.
    const QString view = QString::fromLatin1(line);
    if (const QRegularExpressionMatch unix = unixForm.match(view); unix.hasMatch()) {
      QByteArray name = unix.captured(3).toLatin1();
      const bool link = unix.captured(1) == QLatin1String("l");
      if (link && name.contains(" -> ")) name.truncate(name.indexOf(" -> "));
      const bool folder = unix.captured(1) == QLatin1String("d");
      // A link's size is that of the link, not of the file it names.
      const qint64 size = folder || link ? -1 : listedSize(unix.captured(2).toLatin1());
      take(entries, name, folder, size);
    } else if (const QRegularExpressionMatch dos = dosForm.match(view); dos.hasMatch()) {
      const bool folder = dos.captured(1) == QLatin1String("<DIR>");
      take(entries, dos.captured(2).toLatin1(), folder, folder ? -1 : listedSize(dos.captured(1).toLatin1()));
    }
  }
  return entries;
}

}  // namespace zamo::net
