/*
 * Feeds raw FTP listing bytes to the two parsers, parseMlsdListing for machine-readable MLSD
 * answers and parseListListing for the free-form text of LIST, and checks the FtpEntry values they
 * return. Both give the same entry type, so the tests compare names, folder flags, sizes and times
 * in the same way. Lines that name no usable entry are left out of the result without an error.
 */
#include "platform/net/ftp_listing.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include "support/qt_printers.h"

namespace zamo::net {
namespace {

// Each entry's name, a folder's with "/" behind it.
QStringList names(const QList<FtpEntry>& entries) {
  QStringList result;
  for (const FtpEntry& entry : entries) result << entry.name + (entry.folder ? QStringLiteral("/") : QString());
  return result;
}

TEST(FtpListingTest, MachineListingsTellFoldersByTheirTypeFact) {
  // The entries for the folder itself (cdir) and its parent (pdir) are dropped, as are the line
  // without facts and the empty one. Fact names and values match in any case, as "Type=DIR" shows.
  // A link is no folder here, and spaces around a name go while those inside it stay.
  const QByteArray listing =
      "type=cdir;modify=20260101120000; /orders\r\n"
      "type=pdir;modify=20260101120000; /\r\n"
      "modify=20260101120000;perm=r;size=12;type=file;unique=1; order 1.xml\r\n"
      "Type=DIR;modify=20260101120000; archive\r\n"
      "type=OS.unix=slink:/x;size=3; link.xml\r\n"
      "size=4;type=file;   padded.xml  \r\n"
      "no facts line\n"
      "\n";
  EXPECT_EQ(names(parseMlsdListing(listing)),
            (QStringList{QStringLiteral("order 1.xml"), QStringLiteral("archive/"), QStringLiteral("link.xml"),
                         QStringLiteral("padded.xml")}));
}

TEST(FtpListingTest, ListAnswersInUnixAndDosFormGiveNamesAndFolders) {
  // The total, "." and "..", and the unknown last line give no entry. A link keeps only the name
  // before " -> ". One Unix row has no group column, so the name cannot be found by counting
  // columns alone.
  const QByteArray listing =
      "total 12\r\n"
      "drwxr-xr-x    2 ftp      ftp          4096 Jan 15 10:30 .\r\n"
      "drwxr-xr-x    2 ftp      ftp          4096 Jan 15 10:30 ..\r\n"
      "-rw-r--r--    1 ftp      ftp           123 Jan 15 10:30 order 1.xml\r\n"
      "drwxr-xr-x    2 ftp      ftp          4096 Feb  3  2025 archive\r\n"
      "lrwxrwxrwx    1 ftp      ftp             9 Jan 15 10:30 latest.xml -> order1.xml\r\n"
      "-rw-r--r--+   1 owner              77 Jan 15 10:30 no-group.xml\n"
      "01-15-24  10:30AM       <DIR>          Export Folder\r\n"
      "01-15-2024  22:05                 1234 dos file.XML\r\n"
      "something else entirely\r\n";
  EXPECT_EQ(names(parseListListing(listing)),
            (QStringList{QStringLiteral("order 1.xml"), QStringLiteral("archive/"), QStringLiteral("latest.xml"),
                         QStringLiteral("no-group.xml"), QStringLiteral("Export Folder/"), QStringLiteral("dos file.XML")}));
}

TEST(FtpListingTest, NamesThatAreNoUtf8AreReadAsWindows1252AndKeepTheirBytes) {
  // The lone byte 0xFC is not valid UTF-8, so the first name is read as Windows-1252; the second
  // is valid and stays UTF-8. The literal is split before "e", which would otherwise count as a
  // hex digit of the escape.
  const QList<FtpEntry> entries = parseMlsdListing("type=file; Bestellung-M\xfcller.xml\r\ntype=file; Gr\xc3\xbc\xc3\x9f" "e.xml\r\n");
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].name, QStringLiteral("Bestellung-Müller.xml"));
  EXPECT_EQ(entries[0].rawName, QByteArray("Bestellung-M\xfcller.xml"));
  EXPECT_EQ(entries[1].name, QStringLiteral("Grüße.xml"));
  EXPECT_EQ(entries[1].rawName, QByteArray("Gr\xc3\xbc\xc3\x9f" "e.xml"));
}

// The size and time a file had when listed show whether it is still being written.
TEST(FtpListingTest, FilesGetTheirListedSizeAndOnlyMachineListingsTheirTime) {
  const QDateTime noon = QDateTime(QDate(2026, 1, 15), QTime(10, 30, 5), Qt::UTC);
  // Size -1 and an invalid time mean unknown. "12x" and a 13-digit time are discarded whole, not
  // read in part, and month 13 loses the time but keeps size 4. Folders and links stay unknown
  // even where the line shows a number.
  const struct {
    const char* line;
    bool machine;
    qint64 size;
    QDateTime modified;
  } cases[] = {
      {"modify=20260115103005;perm=r;size=123;type=file; a.xml", true, 123, noon},
      {"Type=File;Size=0;Modify=20260115103005.25; empty.xml", true, 0, noon.addMSecs(250)},
      {"type=file; bare.xml", true, -1, {}},
      {"type=file;size=12x;modify=2026011510300; odd facts.xml", true, -1, {}},
      {"type=file;size=4;modify=20261315103005; no month 13.xml", true, 4, {}},
      {"type=OS.unix=slink:/x;size=3;modify=20260115103005; link.xml", true, -1, {}},
      {"type=dir;sizd=4096;modify=20260115103005; archive", true, -1, {}},
      {"-rw-r--r--    1 ftp      ftp           123 Jan 15 10:30 a.xml", false, 123, {}},
      {"-rw-r--r--+   1 owner              77 Jan 15 10:30 no-group.xml", false, 77, {}},
      {"lrwxrwxrwx    1 ftp      ftp             9 Jan 15 10:30 latest.xml -> a.xml", false, -1, {}},
      {"drwxr-xr-x    2 ftp      ftp          4096 Feb  3  2025 archive", false, -1, {}},
      {"01-15-2024  22:05                 1234 dos file.XML", false, 1234, {}},
      {"01-15-24  10:30AM       <DIR>          Export Folder", false, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const QList<FtpEntry> entries = c.machine ? parseMlsdListing(c.line) : parseListListing(c.line);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].size, c.size);
    EXPECT_EQ(entries[0].modified, c.modified);
    // Validity is compared on its own, so the check does not depend on how QDateTime compares
    // invalid values.
    EXPECT_EQ(entries[0].modified.isValid(), c.modified.isValid());
  }
}

}  // namespace
}  // namespace zamo::net
