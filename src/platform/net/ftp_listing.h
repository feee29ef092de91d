#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace zamo::net {

// One entry of a remote folder listing: its name (cut at a NUL, surrounding blanks trimmed, never
// empty) and whether it is a folder. Links and every other kind count as files.
struct FtpEntry {
  QString name;
  bool folder = false;
  // The name as the server sent it, for the requests that name the entry again (a server that does
  // not speak UTF-8 gets its own bytes back).
  QByteArray rawName;
  // Its size in bytes as listed; -1 where the listing gives none.
  qint64 size = -1;
  // Its last change as listed, in UTC; invalid where the listing gives none. Only the machine
  // listing gives it: the times of a LIST answer are the server's local time, in its zone, often
  // to the minute, and say nothing precise enough.
  QDateTime modified;
};

// Listings as FTP servers send them. Lines end in LF or CR LF. A name is decoded as UTF-8 when its
// bytes are valid UTF-8, else as Windows-1252. The entries "." and ".." (and the MLSD facts cdir
// and pdir) are left out, as are lines that fit no form.

// A machine listing (MLSD): "fact=value;...; name" per line, the folder told by the type fact
// (letter case ignored); an entry of type "file" takes its size from the size fact and its time
// from the modify fact ("YYYYMMDDHHMMSS", optionally with fractions of a second, UTC); a fact
// that cannot be read counts as not given.
QList<FtpEntry> parseMlsdListing(const QByteArray& listing);

// A LIST answer in the Unix form ("drwxr-xr-x 2 owner group 4096 Jan 1 12:00 name", a link's
// " -> target" dropped, "total" lines skipped) or the DOS form ("01-15-24  10:30AM  <DIR>  name",
// "01-15-24  10:30AM  1234 name"), line by line, so a listing may mix them. Files get their listed
// size; no entry gets a time.
QList<FtpEntry> parseListListing(const QByteArray& listing);

}  // namespace zamo::net
