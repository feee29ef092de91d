#include "transfer/upload_cache.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <string>

#include "company_database_test.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/values/date_text.h"
#include "transfer/database_update_scripts.h"

namespace zamo {
namespace {

using test::ErpRoad;

QDateTime at(int day, int hour, int minute, int second = 0) {
  return makeDateTime(QDate(2026, 1, day), QTime(hour, minute, second));
}

const QString kFehler = QStringLiteral("log: FEHLER: FTP-Dateiprüfung in Tabelle 'BrmZAMOFTPFiles' bei Datei '");

// The cache of a logged-in Mandant 1 whose table the start-up scripts made, as shop "A"; the log
// starts empty after the scripts.
class UploadCacheTest : public test::CompanyDatabaseTest, public ::testing::WithParamInterface<ErpRoad> {
 protected:
  void SetUp() override {
    useRoad(GetParam());
    login();
    ASSERT_TRUE(runDatabaseUpdateScripts().ok()) << journal().join(u'\n').toStdString();
    gsLogFile = path(QStringLiteral("ZAMO_CACHE.LOG"));
    cfg.ShopID = QStringLiteral("A");
  }

  // Mandant, ShopID (NULL as "NULL"), Filename, Filedate, Filesize of every row.
  QStringList cacheRows() {
    return rows(
        QStringLiteral("SELECT Mandant, IfNull(ShopID, 'NULL'), Filename, Filedate, Filesize "
                       "FROM BrmZAMOFTPFiles ORDER BY Mandant, Filename, ShopID"));
  }

  void seed(const QString& values) {
    erp.execute(
        QStringLiteral("INSERT INTO BrmZAMOFTPFiles (Mandant, ShopID, Filename, Filedate, Filesize, LastUpload) "
                       "VALUES ") +
        values);
  }
};

TEST_P(UploadCacheTest, HourBoundariesAndSizesDecideWhetherAFileChanged) {
  const struct {
    QDateTime stored;
    int storedSize;
    QDateTime passed;
    int passedSize;
    bool changed;
  } cases[] = {
      {at(5, 10, 5), 1000, at(5, 12, 50), 1000, false},      // two boundaries
      {at(5, 10, 5), 1000, at(5, 13, 0), 1000, true},        // three
      {at(5, 10, 59), 1000, at(5, 13, 0), 1000, true},       // minutes do not count, boundaries do
      {at(5, 10, 0), 1000, at(5, 12, 59, 59), 1000, false},  // nearly three hours, two boundaries
      {at(5, 23, 30), 1000, at(6, 1, 10), 1000, false},      // over midnight
      {at(5, 23, 30), 1000, at(6, 2, 0), 1000, true},
      {at(5, 10, 0), 1000, at(5, 5, 0), 1000, false},  // older never counts
      {at(5, 10, 0), 1000, at(5, 5, 0), 999, true},    // but another size does
      {at(5, 10, 0), 1000, at(5, 10, 0), 1001, true},
      {at(5, 10, 0), 1000, at(5, 10, 0), 1000, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString file = QStringLiteral("/export/case%1.csv").arg(++n);
    SCOPED_TRACE(file.toStdString());
    ASSERT_TRUE(gbCheckUploadCache(file, c.stored, c.storedSize, true));
    EXPECT_EQ(gbCheckUploadCache(file, c.passed, c.passedSize, false), c.changed);
  }
}

TEST_P(UploadCacheTest, CheckingAndRecordingWriteTheirRowAndTraceLines) {
  const QString file = QStringLiteral("/export/artikel.csv");
  EXPECT_TRUE(gbCheckUploadCache(file, at(5, 10, 5), 1000, false));
  EXPECT_TRUE(cacheRows().isEmpty());
  EXPECT_TRUE(gbCheckUploadCache(file, at(5, 10, 5), 1000, true));
  EXPECT_EQ(
      rows(QStringLiteral("SELECT Mandant, ShopID, Filename, Filedate, Filesize, LastUpload FROM BrmZAMOFTPFiles")),
      QStringList{"1|A|/export/artikel.csv|05.01.2026 10:05:00|1000|03.02.2026 09:05:07"});
  EXPECT_FALSE(gbCheckUploadCache(file, at(5, 12, 0), 1000, false));
  // An older file of another size is transferred, and its older date recorded.
  clock.set(at(7, 8, 0));
  EXPECT_TRUE(gbCheckUploadCache(file, at(4, 9, 0), 1200, false));
  EXPECT_TRUE(gbCheckUploadCache(file, at(4, 9, 0), 1200, true));
  EXPECT_EQ(
      rows(QStringLiteral("SELECT Mandant, ShopID, Filename, Filedate, Filesize, LastUpload FROM BrmZAMOFTPFiles")),
      QStringList{"1|A|/export/artikel.csv|04.01.2026 09:00:00|1200|07.01.2026 08:00:00"});

  const QString f = QStringLiteral("'/export/artikel.csv'");
  EXPECT_EQ(journal(),
            (QStringList{
                "trace: FTP (Daten-Upload), Dateieintrag " + f + " wurde geprüft, Datei ist neu",
                "trace: FTP (Daten-Upload), Dateieintrag-Start " + f +
                    " ist neu, Datei wird in Upload-Cache-Tabelle eingetragen",
                "trace: FTP (Daten-Upload), Dateieintrag-Ende " + f +
                    " ist neu, Datei wurde in Upload-Cache-Tabelle eingetragen",
                "trace: FTP (Daten-Upload), Datei " + f +
                    " ist mit gleichem Datum/Größe vorhanden, kein Upload, Datum:05.01.2026 12:00:00, Größe:1000",
                "trace: FTP (Daten-Upload), Dateientrag-Ende " + f +
                    " wurde geprüft, Datei ist vorhanden aber neuer, Datum:04.01.2026 09:00:00, Größe:1200",
                "trace: FTP (Daten-Upload), Dateientrag-Start " + f +
                    " ist vorhanden aber neuer, Datei wird aktualisiert in Upload-Cache-Tabelle, "
                    "Datum:04.01.2026 09:00:00, Größe:1200",
                "trace: FTP (Daten-Upload), Dateientrag-Ende " + f +
                    " ist vorhanden aber neuer, Datei wurde aktualisiert in Upload-Cache-Tabelle, "
                    "Datum:04.01.2026 09:00:00, Größe:1200",
            }));
}

// The key is (Mandant, Filename) whatever the shop: a row of another shop hides itself, and the
// other shop's recording then fails on the key, loudly.
TEST_P(UploadCacheTest, TwoShopsShareTheTable) {
  const QString file = QStringLiteral("/export/lager.csv");
  ASSERT_TRUE(gbCheckUploadCache(file, at(5, 10, 0), 100, true));

  cfg.ShopID = QStringLiteral("B");
  EXPECT_TRUE(gbCheckUploadCache(file, at(5, 10, 0), 100, false));
  EXPECT_FALSE(gbCheckUploadCache(file, at(5, 10, 0), 100, true));
  const QStringList lines = journal();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(
      lines.back().startsWith(kFehler + file + QStringLiteral("' , Datum:05.01.2026 10:00:00, Größe:100, Fehler:")))
      << lines.back().toStdString();
  EXPECT_EQ(cacheRows(), QStringList{"1|A|/export/lager.csv|05.01.2026 10:00:00|100"});

  // Without a shop setting every row counts, and recording takes it over.
  cfg.ShopID.clear();
  EXPECT_FALSE(gbCheckUploadCache(file, at(5, 10, 0), 100, false));
  EXPECT_TRUE(gbCheckUploadCache(file, at(5, 10, 0), 101, true));
  EXPECT_EQ(cacheRows(), QStringList{"1||/export/lager.csv|05.01.2026 10:00:00|101"});

  // Rows without a shop, also those from before the column, belong to every shop.
  seed(QStringLiteral("(1, NULL, '/export/alt.csv', '2026-01-05 10:00:00', 7, '2026-01-05 10:00:00')"));
  cfg.ShopID = QStringLiteral("B");
  EXPECT_FALSE(gbCheckUploadCache(QStringLiteral("/export/alt.csv"), at(5, 10, 0), 7, false));
  EXPECT_FALSE(gbCheckUploadCache(QStringLiteral("/export/lager.csv"), at(5, 10, 0), 101, false));
  EXPECT_TRUE(gbCheckUploadCache(QStringLiteral("/export/alt.csv"), at(5, 10, 0), 8, true));
  EXPECT_EQ(cacheRows(),
            (QStringList{"1|B|/export/alt.csv|05.01.2026 10:00:00|8", "1||/export/lager.csv|05.01.2026 10:00:00|101"}));
}

TEST_P(UploadCacheTest, NamesThatMustNotBreakTheQuery) {
  const QString apostrophe = QStringLiteral("/export/O'Brien's Bilder/a'1.jpg");
  EXPECT_TRUE(gbCheckUploadCache(apostrophe, at(5, 10, 0), 5, true));
  EXPECT_FALSE(gbCheckUploadCache(apostrophe, at(5, 10, 0), 5, false));

  // 250 characters fit the column; one more is refused when it is recorded, so the file goes up
  // at every run, each time with an error line.
  const QString fits = QStringLiteral("/export/") + QString(242, u'f');
  ASSERT_EQ(fits.size(), 250);
  EXPECT_TRUE(gbCheckUploadCache(fits, at(5, 10, 0), 5, true));
  const QString overlong = QStringLiteral("/export/") + QString(243, u'l');
  EXPECT_TRUE(gbCheckUploadCache(overlong, at(5, 10, 0), 5, false));
  EXPECT_FALSE(gbCheckUploadCache(overlong, at(5, 10, 0), 5, true));
  const QStringList lines = journal();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.back().startsWith(kFehler + overlong + QStringLiteral("' , Datum:"))) << lines.back().toStdString();

  // An empty name is never transferred and never touches the table.
  const qsizetype linesBefore = lines.size();
  EXPECT_FALSE(gbCheckUploadCache(QString(), at(5, 10, 0), 5, false));
  EXPECT_FALSE(gbCheckUploadCache(QString(), at(5, 10, 0), 5, true));
  EXPECT_EQ(journal().size(), linesBefore);

  EXPECT_EQ(rows(QStringLiteral("SELECT Filename FROM BrmZAMOFTPFiles ORDER BY Filename")),
            (QStringList{apostrophe, fits}));
}

// The ZIP, upload and copy stages build their paths from configured folders in their own ways;
// each file must still reach one row, and two files must not share one.
TEST_P(UploadCacheTest, EverySpellingOfAPathReachesTheSameRow) {
  ASSERT_TRUE(gbCheckUploadCache(QStringLiteral("/export/bilder/../bilder//a.jpg"), at(5, 10, 0), 5, true));
  for (const char* spelling : {"/export/bilder/a.jpg", "\\export\\bilder\\a.jpg", "/export/./bilder/a.jpg"}) {
    EXPECT_FALSE(gbCheckUploadCache(QString::fromLatin1(spelling), at(5, 10, 0), 5, false)) << spelling;
  }
  EXPECT_TRUE(gbCheckUploadCache(QStringLiteral("/export/bilder/A.jpg"), at(5, 10, 0), 5, false));
  EXPECT_TRUE(gbCheckUploadCache(QStringLiteral("/export/bilder/A.jpg"), at(5, 10, 0), 5, true));
  EXPECT_EQ(rows(QStringLiteral("SELECT Filename FROM BrmZAMOFTPFiles ORDER BY Filename")),
            (QStringList{"/export/bilder/A.jpg", "/export/bilder/a.jpg"}));
}

// Before a transfer the file's row goes, and only the row the check sees: then the check finds the
// file new whatever its size and date. A row of another shop or Mandant stays with its owner.
TEST_P(UploadCacheTest, TheRowTakenOutBeforeATransferIsTheOneTheCheckSees) {
  const struct {
    const char* row;      // Mandant and ShopID of the file's row, as SQL values
    const char* setting;  // cfg.ShopID
    bool taken;
  } cases[] = {
      {"1, 'A'", "A", true},  {"1, NULL", "A", true}, {"1, ''", "A", true},
      {"1, 'B'", "A", false}, {"1, 'B'", "", true},   {"2, 'A'", "A", false},
  };
  const QString file = QStringLiteral("/export/bilder/a.jpg");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " / " + c.setting);
    erp.execute(QStringLiteral("DELETE FROM BrmZAMOFTPFiles"));
    seed(QStringLiteral("(") + QLatin1String(c.row) + QStringLiteral(", '") + file +
         QStringLiteral("', '2026-01-05 10:00:00', 7, '2026-01-05 10:00:00')"));
    cfg.ShopID = QString::fromLatin1(c.setting);
    EXPECT_EQ(gbCheckUploadCache(file, at(5, 10, 0), 7, false), !c.taken);  // the row is seen: current
    // Another spelling of the path reaches the same row.
    EXPECT_TRUE(gbRemoveUploadCacheEntry(QStringLiteral("/export/./bilder//a.jpg")));
    EXPECT_EQ(cacheRows().isEmpty(), c.taken) << cacheRows().join(u' ').toStdString();
  }
  const QString line = QStringLiteral("trace: FTP (Daten-Upload), Dateieintrag '") + file +
                       QStringLiteral("' wurde vor der Übertragung aus Upload-Cache-Tabelle entfernt");
  EXPECT_EQ(journal().filter(QStringLiteral("entfernt")), QStringList(4, line));

  // Without a row, and without a name, there is nothing to take out.
  EXPECT_TRUE(gbRemoveUploadCacheEntry(QStringLiteral("/export/neu.csv")));
  EXPECT_TRUE(gbRemoveUploadCacheEntry(QString()));
}

TEST_P(UploadCacheTest, DeleteUploadCacheEmptiesTheMandantOrOneShop) {
  const struct {
    const char* shopId;
    QStringList remaining;  // Mandant|ShopID of the rows left
  } cases[] = {
      {"", {"2|A"}},
      {"A", {"1|", "1|B", "1|NULL", "2|A"}},
      {"B", {"1|", "1|A", "1|NULL", "2|A"}},
      {"O'Neil", {"1|", "1|A", "1|B", "1|NULL", "2|A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shopId);
    erp.execute(QStringLiteral("DELETE FROM BrmZAMOFTPFiles"));
    seed(
        QStringLiteral("(1, 'A', '/a', '2026-01-05', 1, '2026-01-05'), (1, 'B', '/b', '2026-01-05', 1, '2026-01-05'), "
                       "(1, NULL, '/c', '2026-01-05', 1, '2026-01-05'), (1, '', '/d', '2026-01-05', 1, '2026-01-05'), "
                       "(2, 'A', '/a', '2026-01-05', 1, '2026-01-05')"));
    DeleteUploadCache(QString::fromUtf8(c.shopId));
    EXPECT_EQ(rows(QStringLiteral("SELECT Mandant, IfNull(ShopID, 'NULL') FROM BrmZAMOFTPFiles ORDER BY 1, 2")),
              c.remaining);
  }
  EXPECT_TRUE(journal().isEmpty());
}

TEST_P(UploadCacheTest, WithoutTheTableTheCheckFailsLoudlyAndTheDeletionQuietly) {
  erp.execute(QStringLiteral("DROP TABLE BrmZAMOFTPFiles"));
  DeleteUploadCache(QString());
  EXPECT_TRUE(journal().isEmpty());
  EXPECT_FALSE(gbCheckUploadCache(QStringLiteral("/export/a.csv"), at(5, 10, 0), 5, false));
  // A row that cannot be taken out before a transfer is a failure the caller must hear of.
  EXPECT_FALSE(gbRemoveUploadCacheEntry(QStringLiteral("/export/a.csv")));
  const QStringList lines = journal();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines.front().startsWith(kFehler +
                                       QStringLiteral("/export/a.csv' , Datum:05.01.2026 10:00:00, Größe:5, Fehler:")))
      << lines.front().toStdString();
  EXPECT_TRUE(lines.back().startsWith(QStringLiteral("log: FEHLER: FTP-Dateieintrag in Tabelle 'BrmZAMOFTPFiles' bei "
                                                     "Datei '/export/a.csv' konnte nicht entfernt werden, Fehler:")))
      << lines.back().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, UploadCacheTest, ::testing::Values(ErpRoad::Sqlite, ErpRoad::Odbc), test::erpRoadName);

}  // namespace
}  // namespace zamo
