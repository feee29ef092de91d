#include <gtest/gtest.h>

#include <QDir>

#include <functional>

#include "article_xml_fixture.h"
#include "articleexport/article_export.h"
#include "foundation/run_state.h"
#include "foundation/ui_hooks.h"
#include "platform/text/win1252.h"
#include "platform/xml/document.h"
#include "support/second_writer.h"

namespace zamo {
namespace {

// The mark that the ERP's users set on the variants a profile exports, filled per record.
const QString kMark = QStringLiteral(
    "UPDATE KHKArtikelVarianten SET USER_Exportiert=-1 WHERE Mandant=$1 AND Artikelnummer='$Artikelnummer' "
    "AND AuspraegungID=$AuspraegungID");
// The demo catalogues' own filter, and the same one that passes over what is marked.
const QString kDemoFilter =
    QStringLiteral("WHERE KHKArtikel.Aktiv=-1 AND KHKArtikel.IstVerkaufsartikel=-1 AND KHKArtikel.IstVorlage=0");
// The variants of the demo catalogues, CSV and XML alike.
const QStringList kDemoVariants{"100001/0", "100002/0", "100005/0", "100006/0", "100007/0",
                                "100008/0", "100010/1", "100010/2", "100010/3"};

// The root element of an XML file, without the white space that lays it out.
QString rootOf(const QString& file) {
  xml::Document document;
  EXPECT_TRUE(document.loadBytes(test::readBytes(file))) << file.toStdString();
  return document.documentElement().xml();
}

// The article export's profiles with an UPDATE line that marks each exported variant in the user
// field USER_Exportiert of KHKArtikelVarianten (0 until marked).
class ArticleExportMarksTest : public test::ArticleXmlTest {
 protected:
  void SetUp() override {
    ArticleXmlTest::SetUp();
    erp.execute(QStringLiteral("ALTER TABLE KHKArtikelVarianten ADD COLUMN USER_Exportiert smallint NOT NULL DEFAULT 0"));
  }
  void TearDown() override {
    resetUiHooks();
    gbProgramRunning = false;
    ArticleXmlTest::TearDown();
  }

  // The marked variants as "<article>/<variant>", read through the test's own connection: what
  // the export has committed.
  QStringList marked() {
    QStringList variants;
    for (db::Recordset rs = erp.company().openRecordset(QStringLiteral(
             "SELECT Artikelnummer, AuspraegungID FROM KHKArtikelVarianten WHERE USER_Exportiert<>0 "
             "ORDER BY Artikelnummer, AuspraegungID"));
         !rs.isEOF(); rs.moveNext()) {
      variants << rs.value(0).toText() + u'/' + rs.value(1).toText();
    }
    return variants;
  }

  // The lines of a demo data configuration file, its filter replaced.
  static QStringList demoLines(const QString& name, const QString& filter) {
    QStringList lines = text::fromWin1252(test::readBytes(demoConfig(name))).split(QStringLiteral("\n"));
    for (QString& line : lines) {
      if (line.endsWith(u'\r')) line.chop(1);
      if (line.startsWith(QLatin1String("WHERE"))) line = filter;
    }
    return lines;
  }

  // Calls `seen` with every rename line of the export, while the run is on.
  void onRename(std::function<void()> seen) {
    gbProgramRunning = true;
    uiHooks().addLogRow = [seen = std::move(seen)](const QString&, const QString& message) {
      if (message.startsWith(QLatin1String("Artikel-Export OK"))) seen();
    };
  }

  void clearExportFolder() {
    QDir(exportPath(QString())).removeRecursively();
    QDir().mkpath(exportPath(QString()));
  }
};

// The demo's catalogues with an UPDATE line: the files are those the demo writes without one, and
// every exported variant is marked, but only once the file, or the last part file, has its name:
// at each rename none is marked yet. The next run finds nothing to export.
TEST_F(ArticleExportMarksTest, WrittenRecordsAreMarkedOnceTheFileHasItsName) {
  const struct {
    const char* what;
    const char* config;
    const char* format;
    bool stock;
    std::int32_t split;
    const char* fixture;  // the file the demo profile writes, when compared
    QStringList files;
  } cases[] = {
      {"CSV", "artikel.cfg", "CSV", false, 0, "articleexport/artikel.csv", {"artikel.csv"}},
      {"stock profile, CSV", "artikel.cfg", "CSV", true, 0, "articleexport/artikel.csv", {"artikel.csv"}},
      {"XML with every node kind", "artikel-xml.cfg", "XML", false, 0, "articleexport/artikel-knoten.xml",
       {"artikel.xml"}},
      {"XML in part files", "artikel-xml.cfg", "XML", false, 4, nullptr,
       {"artikel_Split001.xml", "artikel_Split002.xml", "artikel_Split003.xml"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    erp.execute(QStringLiteral("UPDATE KHKArtikelVarianten SET USER_Exportiert=0"));
    clearExportFolder();
    const int n = c.stock ? kFirstStockProfile : 1;
    const QString format = QString::fromLatin1(c.format);
    const QString target = exportPath(QStringLiteral("artikel.") + format.toLower());
    profile(n,
            dataConfig(QStringLiteral("marks.cfg"),
                       demoLines(QString::fromLatin1(c.config),
                                 kDemoFilter + QStringLiteral(" AND KHKArtikelVarianten.USER_Exportiert=0")) +
                           QStringList{kMark}),
            target, format);
    cfg.ProductExport.TextSeperatorCSV[n] = QStringLiteral("\"");
    cfg.ProductExport.XMLEncoding[n] = QStringLiteral("UTF-8");
    cfg.ProductExport.XMLSplitFile[n] = c.split;
    QStringList markedAtRename;
    onRename([&] { markedAtRename << QString::number(marked().size()); });

    EXPECT_TRUE(ArtExport(c.stock));
    resetUiHooks();
    EXPECT_EQ(exportedFiles(), c.files);
    EXPECT_EQ(markedAtRename, QStringList(c.files.size(), QStringLiteral("0")));
    EXPECT_EQ(marked(), kDemoVariants);
    if (c.fixture != nullptr && format == QLatin1String("CSV")) {
      EXPECT_EQ(test::readBytes(target), test::readBytes(test::fixturePath(QString::fromLatin1(c.fixture))));
    } else if (c.fixture != nullptr) {
      EXPECT_EQ(rootOf(target), rootOf(test::fixturePath(QString::fromLatin1(c.fixture))));
    }
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();

    clearExportFolder();
    EXPECT_TRUE(ArtExport(c.stock));
    EXPECT_EQ(exportedFiles(), QStringList());
    EXPECT_TRUE(logs().last(2).first().endsWith(QStringLiteral("keine Datensätze für Export gefunden")))
        << logs().last(2).first().toStdString();
  }
}

// A profile that fails marks nothing, so the next run exports the same records again: a file that
// cannot get its name (a folder holding the old file stands there), an UPDATE line that cannot be
// filled for the last record (its article number where only a number may stand), a record that
// cannot be written after the others were (the purchase price of a part list that contains
// itself), and a stylesheet that fails once every record was written. An article XML profile keeps
// its last good file; a CSV profile that failed in its writer leaves none. Part files renamed
// before the failure stay and are listed, their records unmarked.
TEST_F(ArticleExportMarksTest, FailingProfilesMarkNothing) {
  addPartListsHoldingEachOther();
  const QString badXsl = path(QStringLiteral("kaputt.xsl"));
  test::writeBytes(badXsl, "kein XML");
  cfg.XMLLogDir = path(QStringLiteral("logs"));
  QDir().mkpath(cfg.XMLLogDir);
  const QStringList columns{"KHKArtikel.Artikelnummer", "KHKArtikelVarianten.AuspraegungID AS Variante",
                            "WHERE KHKArtikel.Artikelnummer IN ('100006','100008','100010')"};
  // ZYK-A, the last record, has an article number that is no number.
  const QStringList unfillable{
      "KHKArtikel.Artikelnummer", "KHKArtikelVarianten.AuspraegungID AS Variante",
      "WHERE KHKArtikel.Artikelnummer IN ('100006','100008','100010','ZYK-A')",
      "UPDATE KHKArtikelVarianten SET USER_Exportiert=-1 WHERE Mandant=$1 AND Artikelnummer=$Artikelnummer"};
  // Part files: an earlier file of the target's name is theirs to handle, not the marks'.
  enum class Old { Folder, File, None, Parts };
  const struct {
    const char* what;
    const char* format;
    QStringList lines;
    QString xsl;
    Old old;  // what stands at the target afterwards
    std::int32_t split = 0;
    QStringList parts = {};  // the part files renamed before the failure
  } cases[] = {
      {"CSV whose rename fails", "CSV", columns + QStringList{kMark}, QString(), Old::Folder},
      {"XML whose rename fails", "XML", columns + QStringList{kMark}, QString(), Old::Folder},
      {"CSV whose UPDATE cannot be filled at the last record", "CSV", unfillable, QString(), Old::None},
      {"XML whose UPDATE cannot be filled at the last record", "XML", unfillable, QString(), Old::File},
      {"XML in part files whose UPDATE cannot be filled at the last record", "XML", unfillable, QString(), Old::Parts,
       2, QStringList{"artikel_Split001.xml", "artikel_Split002.xml"}},
      {"CSV with a record that cannot be written",
       "CSV",
       {"KHKArtikel.Artikelnummer", "KHKArtikelVarianten.LetzterEK AS EK$LetzterEK",
        "WHERE KHKArtikel.Artikelnummer IN ('100006','100008','100010','ZYK-A')", kMark},
       QString(),
       Old::None},
      {"XML whose stylesheet fails", "XML", columns + QStringList{kMark}, badXsl, Old::File},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    erp.execute(QStringLiteral("UPDATE KHKArtikelVarianten SET USER_Exportiert=0"));
    clearExportFolder();
    const QString target = exportPath(QStringLiteral("artikel.") + QString::fromLatin1(c.format).toLower());
    if (c.old == Old::Folder) {
      QDir().mkpath(target);
      test::writeBytes(target + QStringLiteral("/alt.txt"), "alt");
    } else {
      test::writeBytes(target, "alt");
    }
    profile(1, dataConfig(QStringLiteral("marks.cfg"), c.lines), target, QString::fromLatin1(c.format));
    cfg.ProductExport.XSLFile[1] = c.xsl;
    cfg.ProductExport.XMLSplitFile[1] = c.split;
    const qsizetype errorsBefore = errorLines().size();

    EXPECT_TRUE(ArtExport(false));
    EXPECT_EQ(marked(), QStringList()) << errorLines().mid(errorsBefore).join(u'\n').toStdString();
    EXPECT_GT(errorLines().size(), errorsBefore);
    QStringList parts;
    for (const QString& part : c.parts) parts << exportPath(part);
    EXPECT_EQ(gsArtExportSplitFiles[1], parts);
    EXPECT_EQ(gsArtExportFiles[1], parts.isEmpty() ? QString() : target);
    switch (c.old) {
      case Old::Folder:
        EXPECT_EQ(test::readBytes(target + QStringLiteral("/alt.txt")), QByteArray("alt"));
        break;
      case Old::File:
        EXPECT_EQ(test::readBytes(target), QByteArray("alt"));
        break;
      case Old::None:
        EXPECT_FALSE(QFileInfo::exists(target));
        break;
      case Old::Parts:
        break;
    }
    EXPECT_FALSE(QFileInfo::exists(exportPath(QStringLiteral("_tmp_artikel.") + QString::fromLatin1(c.format).toLower())));
  }
}

// An ERP user who edits a variant that the export marks, while the export writes its file, is not
// kept waiting: no transaction of the marks is open before the file has its name. The second
// writer does not wait for a lock at all, so one held by the export shows as its refusal.
TEST_F(ArticleExportMarksTest, SecondWriterIsNotKeptWaitingWhileTheFileIsWritten) {
  const QString freeSelect = QStringLiteral(
      "SELECT Artikelnummer, AuspraegungID FROM KHKArtikelVarianten WHERE Mandant=1 AND Artikelnummer IN "
      "('100001','100002','100005','100006','100007','100008','100010') ORDER BY Artikelnummer, AuspraegungID");
  const struct {
    const char* what;
    const char* format;
    QStringList lines;
    std::int32_t split;
  } cases[] = {
      {"CSV", "CSV", demoLines(QStringLiteral("artikel.cfg"), kDemoFilter) + QStringList{kMark}, 0},
      {"XML", "XML", demoLines(QStringLiteral("artikel-xml.cfg"), kDemoFilter) + QStringList{kMark}, 0},
      {"XML in part files", "XML", demoLines(QStringLiteral("artikel-xml.cfg"), kDemoFilter) + QStringList{kMark}, 4},
      {"XML of a free SELECT", "XML", QStringList{freeSelect, kMark}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    erp.execute(QStringLiteral("UPDATE KHKArtikelVarianten SET USER_Exportiert=0"));
    clearExportFolder();
    const QString format = QString::fromLatin1(c.format);
    profile(1, dataConfig(QStringLiteral("marks.cfg"), c.lines), exportPath(QStringLiteral("artikel.") + format.toLower()),
            format);
    cfg.ProductExport.XMLEncoding[1] = QStringLiteral("UTF-8");
    cfg.ProductExport.XMLSplitFile[1] = c.split;
    test::SecondWriter user(erp.companyFile(),
                            QStringLiteral("UPDATE KHKArtikelVarianten SET Gewicht=Gewicht WHERE Mandant=1 AND "
                                           "Artikelnummer='100001' AND AuspraegungID=0"));

    EXPECT_TRUE(ArtExport(false));
    // The writers let window messages run once per record.
    EXPECT_GE(user.tries(), kDemoVariants.size());
    EXPECT_EQ(user.refusals(), QStringList());
    EXPECT_EQ(marked(), kDemoVariants);
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
  }
}

// The marks run in transactions of at most 1,000 statements, in the order of the file: the ERP's
// server locks the whole table for a transaction that touches a few thousand rows. A transaction
// that fails (one record's mark is NULL, which the column refuses) is undone and ends the marks:
// the file keeps its name and every record, the transactions before it stay committed, its records
// and those of the later ones stay unmarked for the next run.
TEST_F(ArticleExportMarksTest, MarksInShortTransactions) {
  const int records = 2001;
  erp.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID) "
                             "SELECT 1, printf('M%05d', i), 0 FROM n")
                  .arg(records));
  const QString select = QStringLiteral(
      "SELECT Artikelnummer, AuspraegungID FROM KHKArtikelVarianten WHERE Mandant=1 AND Artikelnummer LIKE 'M%' "
      "ORDER BY Artikelnummer");
  QStringList all;
  for (int i = 1; i <= records; ++i) all << QStringLiteral("M%1/0").arg(i, 5, 10, QChar(u'0'));
  // The record in the middle of the second transaction.
  const int refused = 1500;
  const QString refusing =
      QStringLiteral("UPDATE KHKArtikelVarianten SET USER_Exportiert=CASE WHEN '$Artikelnummer'='M%1' THEN NULL "
                     "ELSE -1 END WHERE Mandant=$1 AND Artikelnummer='$Artikelnummer' AND AuspraegungID=$AuspraegungID")
          .arg(refused, 5, 10, QChar(u'0'));
  const struct {
    const char* what;
    QString update;
    QStringList marked;
    QList<int> transactions;  // the statements each transaction traced
    QStringList ends;         // how each transaction ended
  } cases[] = {
      {"every transaction commits", kMark, all, {1000, 1000, 1}, {"ausgeführt", "ausgeführt", "ausgeführt"}},
      {"the second transaction fails", refusing, all.mid(0, 1000), {1000, 500}, {"ausgeführt", "verworfen"}},
  };
  const QString target = exportPath(QStringLiteral("daten.csv"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    erp.execute(QStringLiteral("UPDATE KHKArtikelVarianten SET USER_Exportiert=0"));
    clearExportFolder();
    profile(1, dataConfig(QStringLiteral("marks.cfg"), {select, c.update}), target, QStringLiteral("CSV"));
    const qsizetype tracesBefore = journalMessages(QStringLiteral("trace: ")).size();
    const qsizetype errorsBefore = errorLines().size();
    QStringList markedAtRename;
    onRename([&] { markedAtRename << QString::number(marked().size()); });

    EXPECT_TRUE(ArtExport(false));
    resetUiHooks();
    EXPECT_EQ(markedAtRename, QStringList{QStringLiteral("0")});
    EXPECT_EQ(gsArtExportFiles[1], target);
    EXPECT_EQ(test::readLines(target).size(), records + 1);
    EXPECT_EQ(marked(), c.marked);
    QList<int> transactions;
    QStringList ends;
    for (const QString& trace : journalMessages(QStringLiteral("trace: ")).mid(tracesBefore)) {
      if (trace == QLatin1String("Artikel-Update Transaktion gestartet")) transactions << 0;
      if (trace.startsWith(QStringLiteral("Update-Befehl wird ausgeführt: ")) && !transactions.isEmpty()) {
        ++transactions.last();
      }
      if (trace.startsWith(QLatin1String("Artikel-Update Transaktion ")) && !trace.endsWith(QLatin1String("gestartet"))) {
        ends << trace.section(u' ', 2);
      }
    }
    EXPECT_EQ(transactions, c.transactions);
    EXPECT_EQ(ends, c.ends);
    const QStringList errors = errorLines().mid(errorsBefore);
    if (c.ends.last() == QLatin1String("verworfen")) {
      ASSERT_EQ(errors.size(), 1);
      EXPECT_TRUE(errors[0].startsWith(QStringLiteral("FEHLER: Artikel-Export: "))) << errors[0].toStdString();
    } else {
      EXPECT_EQ(errors, QStringList());
    }
  }
}

}  // namespace
}  // namespace zamo
