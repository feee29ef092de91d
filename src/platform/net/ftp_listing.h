#pragma once

#include <QByteArray>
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
};

// Listings as FTP servers send them. Lines end in LF or CR LF. A name is decoded as UTF-8 when its
// bytes are valid UTF-8, else as Windows-1252. The entries "." and ".." (and the MLSD facts cdir
// and pdir) are left out, as are lines that fit no form.

// A machine listing (MLSD): "fact=value;...; name" per line, the folder told by the type fact
// (letter case ignored).
QList<FtpEntry> parseMlsdListing(const QByteArray& listing);

// A LIST answer in the Unix form ("drwxr-xr-x 2 owner group 4096 Jan 1 12:00 name", a link's
// " -> target" dropped, "total" lines skipped) or the DOS form ("01-15-24  10:30AM  <DIR>  name",
// "01-15-24  10:30AM  1234 name"), line by line, so a listing may mix them.
QList<FtpEntry> parseListListing(const QByteArray& listing);

}  // namespace zamo::net
