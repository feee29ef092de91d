#include "exports/customer_export.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>

#include "customer_export_fixture.h"
#include "foundation/ui_hooks.h"
#include "support/fixtures.h"

namespace zamo {
namespace {

const QString kStart = QStringLiteral("Start Kunden-Export ---------------------------------------------");
const QString kEnd = QStringLiteral("Ende Kunden-Export  ---------------------------------------------");

class CustomerExportRunTest : public test::CustomerExportTest {
 protected:
  // The "Kunden-Export OK" line of a target in the export folder.
  QString okLine(const QString& name) const {
    return QStringLiteral("Kunden-Export OK: Temp-Datei '") + exportPath(QStringLiteral("_tmp_") + name) +
           QStringLiteral("' unbenannt nach '") + exportPath(name) + u'\'';
  }
};

// The demo's profile: its customers as CSV and as XML, each file compared whole; the run's lines,
// the export file list and the window's field tell what happened.
TEST_F(CustomerExportRunTest, DemoCustomersAsCsvAndXml) {
  profile(1, demoConfig(), exportPath(QStringLiteral("kunden_$date$.csv")), QStringLiteral("CSV"));
  cfg.CustomerExport.TextSeperatorCSV[1] = QStringLiteral("\"");
  profile(2, demoConfig(), exportPath(QStringLiteral("kunden_$date$.xml")), QStringLiteral("xml"));
  cfg.CustomerExport.XMLEncoding[2] = QStringLiteral("UTF-8");
  QStringList shown;

  EXPECT_TRUE(CuExport([&shown](const QString& text) { shown << text; }));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Kunden-Export läuft ..."), QString()}));
  const QString csv = exportPath(QStringLiteral("kunden_20260203.csv"));
  const QString xml = exportPath(QStringLiteral("kunden_20260203.xml"));
  EXPECT_EQ(gsCustomerExportFiles[1], csv);
  EXPECT_EQ(gsCustomerExportFiles[2], xml);
  EXPECT_EQ(test::readBytes(csv), test::readBytes(test::fixturePath(QStringLiteral("exports/kunden.csv"))));
  EXPECT_EQ(test::readBytes(xml), test::readBytes(test::fixturePath(QStringLiteral("exports/kunden.xml"))));
  EXPECT_EQ(exportedFiles(), (QStringList{"kunden_20260203.csv", "kunden_20260203.xml"}));
  EXPECT_EQ(logs(), (QStringList{kStart,
                                 QStringLiteral("Kunden-Export (CSV): Datei '") +
                                     exportPath(QStringLiteral("_tmp_kunden_20260203.csv")) +
                                     QStringLiteral("',4 Kundendatensätze wurden exportiert"),
                                 okLine(QStringLiteral("kunden_20260203.csv")),
                                 QStringLiteral("Kunden-Export (XML): Datei '") +
                                     exportPath(QStringLiteral("_tmp_kunden_20260203.xml")) +
                                     QStringLiteral("',4 Kundendatensätze wurden exportiert"),
                                 okLine(QStringLiteral("kunden_20260203.xml")), kEnd}));
  EXPECT_TRUE(journal().contains(QStringLiteral("trace: Kundenexport-RecordSource: ") +
                                 BuildCustomerExportSql(demoConfig())));
}

// Each profile deletes only earlier files of its own name's shape: the dated file of the second
// profile is not taken for an earlier file of the first one's dated-and-timed name, nor the other
// way round, and a file that only shares the plain mask stays.
TEST_F(CustomerExportRunTest, TwoProfilesDeleteOnlyTheirOwnOldFiles) {
  for (const char* name : {"kunden_20260101_101010.csv", "kunden_20260101.csv", "kunden_notizen.csv"}) {
    test::writeBytes(exportPath(QString::fromLatin1(name)), "alt");
  }
  profile(1, demoConfig(), exportPath(QStringLiteral("kunden_$date$_$time$.csv")), QStringLiteral("CSV"));
  profile(2, demoConfig(), exportPath(QStringLiteral("kunden_$date$.csv")), QStringLiteral("CSV"));

  EXPECT_TRUE(CuExport());
  EXPECT_EQ(exportedFiles(), (QStringList{"kunden_20260203.csv", "kunden_20260203_090507.csv", "kunden_notizen.csv"}));
  EXPECT_EQ(test::readBytes(exportPath(QStringLiteral("kunden_20260203.csv"))),
            test::readBytes(exportPath(QStringLiteral("kunden_20260203_090507.csv"))));
}

// A reader of the folder, looking each time the export lets window messages run (once per record):
// until the new file has its name, it notes whether the earlier dated file was still there.
class EarlierFileLooker : public QObject {
 public:
  EarlierFileLooker(QString earlier, QString newFile) : m_earlier(std::move(earlier)), m_newFile(std::move(newFile)) {
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
  }
  QList<bool> looks;

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    if (!QFile::exists(m_newFile)) looks << QFile::exists(m_earlier);
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    return true;
  }

 private:
  QString m_earlier;
  QString m_newFile;
};

// The earlier dated file of a profile stays as a reader found it while the new one is written and
// goes, named in the log, once the new one has its name, or once the profile gave up: a run killed
// meanwhile leaves the folder with an output, not without one.
TEST_F(CustomerExportRunTest, AnEarlierDatedFileStaysUntilTheNewOneHasItsName) {
  const struct {
    const char* format;
    const char* dataConfigLine;
    const char* newFile;
  } cases[] = {
      {"CSV", "KHKAdressen.Name1", "kunden_20260203.csv"},
      {"XML", "KHKAdressen.Name1", "kunden_20260203.xml"},
      {"CSV", "WHERE 1=0", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.dataConfigLine);
    const QString suffix = QString::fromLatin1(c.format).toLower();
    const QString earlier = exportPath(QStringLiteral("kunden_20250101.") + suffix);
    test::writeBytes(earlier, "alt");
    profile(1, dataConfig(QStringLiteral("k.cfg"), {"KHKAdressen.Name1", c.dataConfigLine}),
            exportPath(QStringLiteral("kunden_$date$.") + suffix), QString::fromLatin1(c.format));
    cfg.CustomerExport.XMLEncoding[1] = QStringLiteral("UTF-8");
    EarlierFileLooker reader(earlier, exportPath(QStringLiteral("kunden_20260203.") + suffix));

    EXPECT_TRUE(CuExport());
    // A profile that writes no file gives up, and its earlier files go then.
    if (c.newFile) {
      EXPECT_FALSE(reader.looks.isEmpty());
      EXPECT_FALSE(reader.looks.contains(false)) << reader.looks.size() << " looks";
    }
    EXPECT_FALSE(QFile::exists(earlier));
    EXPECT_EQ(exportedFiles(), c.newFile ? QStringList{QString::fromLatin1(c.newFile)} : QStringList());
    EXPECT_TRUE(logs().contains(QStringLiteral("Exportdatei eines früheren Laufs entfernt: '") + earlier + u'\''))
        << logs().join(u'\n').toStdString();
    for (const QString& name : exportedFiles()) QFile::remove(exportPath(name));
  }
}

// "ARCHIV" anywhere in the data configuration file's path keeps the earlier dated files, "NOHEADER"
// leaves the header line out, and the finished file is copied to the archive file.
TEST_F(CustomerExportRunTest, ArchivAndNoheaderOptionsAndTheArchiveCopy) {
  const QString config = dataConfig(QStringLiteral("Archiv/noheader_kunden.cfg"),
                                    {"KHKKontokorrent.Kto", "KHKAdressen.Name1", "WHERE KHKKontokorrent.Kto='10000'"});
  test::writeBytes(exportPath(QStringLiteral("kunden_20260101.csv")), "alt");
  profile(1, config, exportPath(QStringLiteral("kunden_$date$.csv")), QStringLiteral("CSV"));
  QDir().mkpath(path(QStringLiteral("archiv")));
  cfg.CustomerExport.ArchiveFile[1] = path(QStringLiteral("archiv/kunden_$date$.csv"));

  EXPECT_TRUE(CuExport());
  const QString target = exportPath(QStringLiteral("kunden_20260203.csv"));
  EXPECT_EQ(exportedFiles(), (QStringList{"kunden_20260101.csv", "kunden_20260203.csv"}));
  EXPECT_EQ(test::readBytes(target), QByteArray("10000;Anna Berger\r\n"));
  EXPECT_EQ(test::readBytes(path(QStringLiteral("archiv/kunden_20260203.csv"))), test::readBytes(target));
  EXPECT_TRUE(logs().contains(QStringLiteral("Dateiarchivierung - Datei ") + target +
                              QStringLiteral(" wird archiviert nach ") + path(QStringLiteral("archiv/kunden_20260203.csv"))));
}

// A delimiter of two characters is not cut from the end of a line: every line ends with it.
TEST_F(CustomerExportRunTest, DelimiterOfTwoCharactersEndsEveryLine) {
  profile(1, dataConfig(QStringLiteral("k.cfg"), {"KHKAdressen.Name1", "KHKAdressen.Name2", "KHKAdressen.LieferZusatz AS Frei",
                                                  "WHERE KHKAdressen.Adresse IN (7, 8)"}),
          exportPath(QStringLiteral("kunden.csv")), QStringLiteral("CSV"));
  cfg.CustomerExport.DelimiterCSV[1] = QStringLiteral(";;");
  cfg.CustomerExport.TextSeperatorCSV[1] = QStringLiteral("'");
  EXPECT_TRUE(CuExport());
  EXPECT_EQ(test::readLines(exportPath(QStringLiteral("kunden.csv"))),
            (QStringList{"'Name1';;'Name2';;'Frei';;", "'Anna Berger';;'';;'';;", "'Müller & Co. KG';;'Großhandel';;'';;"}));
}

// A rename that fails is an error line: the old file at the target stays, the temporary file goes,
// and nothing is archived or listed. A copy to the archive that fails is an error line of its own;
// the file it could not copy has its name and is listed.
TEST_F(CustomerExportRunTest, FailedRenameKeepsTheOldFileAndArchivesNothing) {
  const QString config = dataConfig(QStringLiteral("k.cfg"), {"KHKAdressen.Name1"});
  // What stands at the target cannot be replaced by a file: a folder holding the old file.
  QDir().mkpath(exportPath(QStringLiteral("kunden.csv")));
  test::writeBytes(exportPath(QStringLiteral("kunden.csv/alt.csv")), "alt");
  profile(1, config, exportPath(QStringLiteral("kunden.csv")), QStringLiteral("CSV"));
  cfg.CustomerExport.ArchiveFile[1] = path(QStringLiteral("archiv1.csv"));
  profile(2, config, exportPath(QStringLiteral("kunden2.csv")), QStringLiteral("CSV"));
  cfg.CustomerExport.ArchiveFile[2] = path(QStringLiteral("fehlt/archiv2.csv"));

  EXPECT_TRUE(CuExport());
  EXPECT_EQ(test::readBytes(exportPath(QStringLiteral("kunden.csv/alt.csv"))), QByteArray("alt"));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("archiv1.csv"))));
  EXPECT_EQ(exportedFiles(), (QStringList{"kunden.csv", "kunden2.csv"}));
  const QStringList errors = errorLines();
  ASSERT_EQ(errors.size(), 2) << errors.join(u'\n').toStdString();
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("FEHLER: Kunden-Export: Temp-Datei '") +
                                   exportPath(QStringLiteral("_tmp_kunden.csv")) +
                                   QStringLiteral("' konnte nicht nach '") + exportPath(QStringLiteral("kunden.csv")) +
                                   QStringLiteral("' umbenannt werden: ")))
      << errors[0].toStdString();
  EXPECT_TRUE(errors[1].startsWith(QStringLiteral("FEHLER: Dateiarchivierung - Datei ") +
                                   exportPath(QStringLiteral("kunden2.csv")) + QStringLiteral(" konnte nicht nach ") +
                                   path(QStringLiteral("fehlt/archiv2.csv")) + QStringLiteral(" archiviert werden")))
      << errors[1].toStdString();
  EXPECT_FALSE(logs().contains(okLine(QStringLiteral("kunden.csv"))));
  EXPECT_TRUE(logs().contains(okLine(QStringLiteral("kunden2.csv"))));
  EXPECT_TRUE(logs().filter(QStringLiteral("Dateiarchivierung - Datei ")).size() == 1);
  EXPECT_EQ(gsCustomerExportFiles[1], QString());
  EXPECT_EQ(gsCustomerExportFiles[2], exportPath(QStringLiteral("kunden2.csv")));
}

// Profile faults end only their profile; a profile that writes no file leaves none, also no
// earlier one (its removal has its line), and the list does not name it.
TEST_F(CustomerExportRunTest, ProfileFaultsEndOnlyTheirProfile) {
  const QString good = dataConfig(QStringLiteral("gut.cfg"), {"KHKAdressen.Name1"});
  for (const char* name : {"json.csv", "leer.csv"}) test::writeBytes(exportPath(QString::fromLatin1(name)), "alt");
  profile(1, path(QStringLiteral("fehlt.cfg")), exportPath(QStringLiteral("fehlt.csv")), QStringLiteral("CSV"));
  profile(2, dataConfig(QStringLiteral("kaputt.cfg"), {"KHKAdressen"}), exportPath(QStringLiteral("kaputt.csv")),
          QStringLiteral("CSV"));
  profile(3, good, exportPath(QStringLiteral("json.csv")), QStringLiteral("JSON"));
  profile(4, dataConfig(QStringLiteral("keine.cfg"), {"KHKAdressen.Name1", "WHERE 1=0"}),
          exportPath(QStringLiteral("leer.csv")), QStringLiteral("CSV"));
  profile(5, path(QStringLiteral("keine.cfg")), exportPath(QStringLiteral("leer.xml")), QStringLiteral("XML"));
  profile(7, good, exportPath(QStringLiteral("gut.csv")), QStringLiteral("Csv"));

  EXPECT_TRUE(CuExport());
  EXPECT_EQ(exportedFiles(), QStringList{"gut.csv"});
  EXPECT_EQ(gsCustomerExportFiles[1], QString());
  EXPECT_EQ(gsCustomerExportFiles[2], QString());
  EXPECT_EQ(gsCustomerExportFiles[3], QString());
  EXPECT_EQ(gsCustomerExportFiles[4], QString());
  EXPECT_EQ(gsCustomerExportFiles[7], exportPath(QStringLiteral("gut.csv")));
  EXPECT_EQ(logs(),
            (QStringList{kStart,
                         QStringLiteral("FEHLER: Kundenexport, Export-Konfigurationsdatei '") +
                             path(QStringLiteral("fehlt.cfg")) + QStringLiteral("' nicht vorhanden"),
                         QStringLiteral("FEHLER: Kundenexport, SQL-Selektion fehlerhaft"),
                         QStringLiteral("FEHLER: Kundenexport, Exportformat nicht definiert oder unbekannt JSON"),
                         QStringLiteral("Exportdatei eines früheren Laufs entfernt: '") + exportPath(QStringLiteral("json.csv")) +
                             u'\'',
                         QStringLiteral("Kunden-Export (CSV): Datei '") + exportPath(QStringLiteral("_tmp_leer.csv")) +
                             QStringLiteral("', keine Datensätze für Export gefunden"),
                         QStringLiteral("Exportdatei eines früheren Laufs entfernt: '") + exportPath(QStringLiteral("leer.csv")) +
                             u'\'',
                         QStringLiteral("Kunden-Export (XML): Datei '") + exportPath(QStringLiteral("_tmp_leer.xml")) +
                             QStringLiteral("', keine Datensätze für Export gefunden"),
                         QStringLiteral("Kunden-Export (CSV): Datei '") + exportPath(QStringLiteral("_tmp_gut.csv")) +
                             QStringLiteral("',8 Kundendatensätze wurden exportiert"),
                         okLine(QStringLiteral("gut.csv")), kEnd}));
}

// A file the writer cannot write is an error line of that writer, and the profile leaves nothing.
TEST_F(CustomerExportRunTest, WritersThatCannotWriteLogErrors) {
  const QString config = dataConfig(QStringLiteral("k.cfg"), {"KHKAdressen.Name1"});
  profile(1, config, path(QStringLiteral("fehlt/kunden.csv")), QStringLiteral("CSV"));
  profile(2, config, path(QStringLiteral("fehlt/kunden.xml")), QStringLiteral("XML"));

  EXPECT_TRUE(CuExport());
  const QStringList errors = errorLines();
  ASSERT_EQ(errors.size(), 2) << errors.join(u'\n').toStdString();
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("FEHLER: Kunden-Export (CSV): Datei '") +
                                   path(QStringLiteral("fehlt/_tmp_kunden.csv")) +
                                   QStringLiteral("' kann nicht angelegt werden")))
      << errors[0].toStdString();
  EXPECT_TRUE(errors[1].startsWith(QStringLiteral("FEHLER: Kunden-Export (XML): "))) << errors[1].toStdString();
  EXPECT_FALSE(QDir(path(QStringLiteral("fehlt"))).exists());
}

// Profile 1 not configured: nothing runs and nothing is logged, however many later profiles are.
// STOP during a profile lets that profile finish (renamed and archived) and starts no further one.
TEST_F(CustomerExportRunTest, GuardAndStop) {
  const QString config = dataConfig(QStringLiteral("k.cfg"), {"KHKAdressen.Name1"});
  profile(2, config, exportPath(QStringLiteral("zwei.csv")), QStringLiteral("CSV"));
  QStringList shown;
  EXPECT_FALSE(CuExport([&shown](const QString& text) { shown << text; }));
  EXPECT_TRUE(logs().isEmpty());
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_TRUE(exportedFiles().isEmpty());

  profile(1, config, exportPath(QStringLiteral("eins.csv")), QStringLiteral("CSV"));
  cfg.CustomerExport.ArchiveFile[1] = path(QStringLiteral("eins-archiv.csv"));
  gbProgramRunning = true;
  uiHooks().addLogRow = [](const QString&, const QString& message) {
    if (message.startsWith(QLatin1String("Kunden-Export (CSV)"))) gbStopRequested = true;
  };
  EXPECT_FALSE(CuExport([&shown](const QString& text) { shown << text; }));
  resetUiHooks();
  gbProgramRunning = false;
  EXPECT_EQ(exportedFiles(), QStringList{"eins.csv"});
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("eins-archiv.csv"))));
  EXPECT_EQ(shown, QStringList{QStringLiteral("Kunden-Export läuft ...")});
  EXPECT_FALSE(logs().contains(kEnd));
}

}  // namespace
}  // namespace zamo
