// Saving the configuration window: the whole file written once, read back by the loader as the
// window showed it.
#include "shell/configeditor/config_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QRegularExpression>
#include <QLineEdit>

#include "foundation/configuration.h"
#include "foundation/settings_registry.h"
#include "shell/configeditor/config_window_fixture.h"
#include "support/obeying_permissions.h"

namespace zamo::configeditor {
namespace {

// Every setting of cfg as "Section/Key<n>=text".
QStringList allSettings() {
  // Serves as a snapshot: taken before saving and again after reloading, the two lists must be
  // equal. Entries marked stepRun are left out of both.
  QStringList settings;
  for (const SettingKey& entry : settingsRegistry()) {
    if (entry.stepRun) continue;
    // An unnumbered key passes through the loop once with n = 0; a numbered one runs from 1 to its
    // count.
    const int first = entry.numbering == Numbering::None ? 0 : 1;
    const int last = entry.numbering == Numbering::None ? 0 : entry.count;
    for (int n = first; n <= last; ++n) {
      settings << entry.section + u'/' + entry.keyName(n) + u'=' + settingText(entry, cfg, n);
    }
  }
  return settings;
}

// A configuration with every numbered entry of every kind set, and keys the editor has no row for.
QStringList largeConfiguration() {
  // Lines have the form "Section|Key=value", as open() takes them.
  QStringList lines{QStringLiteral("Interface|ShopRoot=https://shop.example/"),
                    QStringLiteral("SellOrderImport|XMLHTTPAddress={SHOPROOT}/orders.php?last=$LastOrderID$")};
  // Appends to the list captured by reference, ten lines for each entry.
  const auto exportEntries = [&lines](const QString& section, const QString& stem, int count) {
    for (int n = 1; n <= count; ++n) {
      const QString number = QString::number(n);
      lines << section + "|DataCfgFile" + number + "={ZAMOROOT}/cfg/" + stem + number + ".cfg"
            << section + "|ExportFile" + number + "=/srv/out/" + stem + number + "_$date$.csv"
            << section + "|ExportFormat" + number + (n % 3 == 0 ? "=csv" : n % 2 ? "=XML" : "=CSV")
            << section + "|XMLEncoding" + number + "=UTF-8" << section + "|DelimiterCSV" + number + "=TAB"
            << section + "|TextSeperatorCSV" + number + "=\"" << section + "|XSLFile" + number + "={ZAMOROOT}/x.xsl"
            << section + "|ReplacePatternsFile" + number + "=" << section + "|ArchiveFile" + number + "=/archiv/" + number
            << section + "|XMLTextFormatCDATA" + number + "=1";
    }
  };
  exportEntries(QStringLiteral("CustomerExport"), QStringLiteral("kunden"), kExportProfiles);
  exportEntries(QStringLiteral("ProductExport"), QStringLiteral("artikel"), kProductExportProfiles);
  exportEntries(QStringLiteral("OrderStatusExport"), QStringLiteral("belege"), kExportProfiles);
  for (int n = 1; n <= kUploadFolders; ++n) {
    const QString number = QString::number(n);
    lines << "DataUpload|DataDir" + number + "={ZAMOROOT}/upload/" + number << "DataUpload|ZIPFilenameData" + number + "=d.zip"
          << "DataUpload|RemoteDir" + number + "=/remote/" + number << "DataUpload|NoUploadFilecheck" + number + "=3";
  }
  // The first command's key has no number, so the loop below starts at 2.
  lines << QStringLiteral("DataUpload|PostCommand={ZAMOROOT}/post.sh {SHOPROOT}/done");
  for (int n = 2; n <= kCommandListSize; ++n) {
    // arg() fills every %1 in the text, so command 7 gets the wait value 7. With a different value
    // for each number, a mix-up between entries would show in the comparison.
    lines << QStringLiteral("DataUpload|PostCommand%1={ZAMOROOT}/post%1.sh").arg(n)
          << QStringLiteral("DataUpload|PostCommandWait%1=%1").arg(n);
  }
  return lines;
}

class ConfigSaveTest : public ConfigWindowTest {
 protected:
  // The file's lines, whatever their line ends.
  QStringList fileLines() const {
    // Latin-1 maps each byte to one character, so no byte is lost in decoding. Dropping the
    // carriage returns lets both kinds of line end split alike.
    return QString::fromLatin1(zamo::test::readBytes(iniFile)).remove(u'\r').split(u'\n');
  }
};

TEST_F(ConfigSaveTest, TheDemoAndALargeConfigurationReadBackAsTheyWere) {
  // Content the save has to carry over untouched, a comment line and a section of its own among
  // it.
  const QStringList kept{QStringLiteral("Interface|CleanupTime=03:00"), QStringLiteral("Interface|; Betreiber: Kommentar"),
                         QStringLiteral("Plenty|PlentyUser=plenty"),
                         QStringLiteral("CustomerExport|ArchiveFile1={ZAMOROOT}/archiv/k.csv")};
  const struct {
    const char* label;
    QStringList extra;
    int minimumKeys;
  } cases[] = {{"demo", kept, 0}, {"large", largeConfiguration() + kept, 3000}};
  // In the large case these lines come last on purpose: largeConfiguration() also sets
  // ArchiveFile1 of the customer section, and the checks below expect the value given here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    open(c.extra);
    // Must be taken between opening and saving. The reload then fills cfg from the saved file;
    // without it the comparison would only set the old values against themselves.
    const QStringList before = allSettings();
    ASSERT_TRUE(SaveConfig(*window));
    ASSERT_TRUE(gbReadConfiguration());
    EXPECT_EQ(allSettings(), before);

    const QStringList lines = fileLines();
    // Proves that the large case really is large; for the demo the minimum of 0 is always met.
    EXPECT_GE(lines.filter(QStringLiteral("=")).size(), c.minimumKeys);
    // Whole lines are compared, so a {ZAMOROOT} written out as a real path would fail.
    for (const QString& line : {QStringLiteral("CleanupTime=03:00"), QStringLiteral("; Betreiber: Kommentar"),
                                QStringLiteral("[Plenty]"), QStringLiteral("PlentyUser=plenty"),
                                QStringLiteral("ArchiveFile1={ZAMOROOT}/archiv/k.csv"),
                                QStringLiteral("XMLDir={ZAMOROOT}/orders"),
                                QStringLiteral("DataCfgFile1={ZAMOROOT}/") + (c.minimumKeys ? "cfg/kunden1.cfg" : "kunden.cfg"),
                                // The download folder is no path the save rewrites.
                                QStringLiteral("FTPDir=") + path(QStringLiteral("pickup"))}) {
      EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    }
    // The password is scrambled, never in clear, though the file held it in clear.
    EXPECT_TRUE(lines.filter(QStringLiteral("OLPassword=")).value(0).startsWith(QStringLiteral("OLPassword=#%#")));
    // Looks through the whole file, so the password would also be found under another key.
    EXPECT_TRUE(lines.filter(QString::fromLatin1(zamo::test::ErpFixture::kPassword)).isEmpty());
  }
  // A new file gets its sections in the order of writing.
  const QString fresh = path(QStringLiteral("new.ini"));
  // Only the target changes; the window still holds the large configuration. The reads from
  // iniFile further down therefore see the file of the loop's last round.
  window->iniFileBox().setText(fresh);
  ASSERT_TRUE(SaveConfig(*window));
  // Splitting at "\r\n" also checks the line ends: with bare line feeds the file would stay one
  // piece and the list would not match. [Plenty] is absent because the save itself writes nothing
  // there.
  const QStringList sections =
      QString::fromLatin1(zamo::test::readBytes(fresh)).split(QStringLiteral("\r\n")).filter(QRegularExpression(QStringLiteral("^\\[")));
  EXPECT_EQ(sections, (QStringList{"[Interface]", "[SellOrderImport]", "[CustomerExport]", "[ProductExport]",
                                   "[OrderStatusExport]", "[DataUpload]"}));
  // Keys without a row keep their lines: post-commands 4 to 20, the upload file checks.
  EXPECT_EQ(gsReadINI(iniFile, QStringLiteral("DataUpload"), QStringLiteral("PostCommand7")), QStringLiteral("{ZAMOROOT}/post7.sh"));
  EXPECT_EQ(gsReadINI(iniFile, QStringLiteral("DataUpload"), QStringLiteral("PostCommand")),
            QStringLiteral("{ZAMOROOT}/post.sh {SHOPROOT}/done"));
  // Entry 3 was given as "csv", and without an edit the save keeps that spelling.
  EXPECT_EQ(gsReadINI(iniFile, QStringLiteral("ProductExport"), QStringLiteral("ExportFormat3")), QStringLiteral("csv"));
}

TEST_F(ConfigSaveTest, ValuesAreStoredWithPlaceholdersAsTheLoaderReadsThemBack) {
  open({QStringLiteral("Interface|ShopRoot=https://shop.example"),
        QStringLiteral("SellOrderImport|XMLHTTPAddress={SHOPROOT}/orders.php"),
        QStringLiteral("DataUpload|PreCommand={ZAMOROOT}/pre.sh {SHOPROOT}/x"),
        QStringLiteral("DataUpload|PostCommand2=old2"), QStringLiteral("Interface|LOGEMailSMTPPassword=geheim")});
  const QString folder = dir.path();
  // Changes a row through its text field, as typing would, so the window's own handlers take up
  // the value.
  const auto set = [this](const char* name, const QString& value) {
    row(QString::fromLatin1(name)).text->setText(value);
  };
  set("ShopRoot", QStringLiteral("https://shop.example/"));  // typed with a trailing "/"
  set("PreCommand", folder + QStringLiteral("/import.sh https://shop.example/go"));
  set("XMLLogDir", folder + QStringLiteral("/a;") + folder + QStringLiteral("/b"));
  set("LOGEMailSMTPPassword", QString());
  set("UploadPostCommand2", QString());
  set("UploadPostCommand3", folder + QStringLiteral("/p3.sh"));
  // Customer entry 3 with a data configuration file but no export file is not written.
  row(QStringLiteral("cboCustomerExport")).choice->setCurrentIndex(2);
  set("tmpCustomerExportCfgFile", QStringLiteral("/srv/k3.cfg"));
  // Index 2 of the selector is entry 3, so the path typed last went into that entry and not into
  // the first.
  ASSERT_TRUE(SaveConfig(*window));

  const struct {
    const char* section;
    const char* key;
    QString stored;
  } cases[] = {
      {"Interface", "ShopRoot", QStringLiteral("https://shop.example/")},
      {"SellOrderImport", "XMLHTTPAddress", QStringLiteral("{SHOPROOT}/orders.php")},
      // A command of the import keeps the program's folder; one of the upload takes both rules.
      {"SellOrderImport", "PreCommand", folder + QStringLiteral("/import.sh {SHOPROOT}/go")},
      {"DataUpload", "PreCommand", QStringLiteral("{ZAMOROOT}/pre.sh {SHOPROOT}/x")},
      {"SellOrderImport", "XMLLogDir", QStringLiteral("{ZAMOROOT}/a;{ZAMOROOT}/b")},
      {"Interface", "LOGEMailSMTPPassword", QString()},
      {"DataUpload", "PostCommand2", QStringLiteral("old2")},  // row 2 empty: the file's line stays
      {"DataUpload", "PostCommand3", QStringLiteral("{ZAMOROOT}/p3.sh")},
      {"DataUpload", "PostCommandWait3", QStringLiteral("0")},
      {"SellOrderImport", "XMLFiles", QStringLiteral("*.xml")},
      {"Interface", "HTTPRequesterPort", QStringLiteral("80")},  // the default, written
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gsReadINI(iniFile, QString::fromLatin1(c.section), QString::fromLatin1(c.key)), c.stored) << c.key;
  }
  const QStringList lines = fileLines();
  // A cleared password leaves its key in the file with nothing after the equals sign.
  EXPECT_TRUE(lines.contains(QStringLiteral("LOGEMailSMTPPassword=")));
  // The customer section holds no line of entry 3 (other sections may have a profile 3).
  const qsizetype customers = lines.indexOf(QStringLiteral("[CustomerExport]"));
  // Without this stop a missing section would give -1, and the loop would search the start of the
  // file and could pass without having seen a customer line.
  ASSERT_GE(customers, 0);
  // Ends at the next section header, so only customer lines are looked at.
  for (qsizetype i = customers + 1; i < lines.size() && !lines[i].startsWith(u'['); ++i) {
    EXPECT_FALSE(lines[i].startsWith(QStringLiteral("DataCfgFile3="))) << lines[i].toStdString();
  }

  // The saved URL reads back with every character.
  ASSERT_TRUE(gbReadConfiguration());
  EXPECT_EQ(cfg.ShopRoot, QStringLiteral("https://shop.example"));
  EXPECT_EQ(cfg.SellOrderImport.XMLHTTPAddress, QStringLiteral("https://shop.example/orders.php"));
  EXPECT_EQ(cfg.SellOrderImport.PreCommand, folder + QStringLiteral("/import.sh https://shop.example/go"));

  // Without a shop address commands and URLs are written as they stand.
  set("ShopRoot", QString());
  // The window was not opened again, so its row still holds the full URL. With no shop address to
  // look for, no part of it turns into {SHOPROOT}.
  ASSERT_TRUE(SaveConfig(*window));
  EXPECT_EQ(gsReadINI(iniFile, QStringLiteral("SellOrderImport"), QStringLiteral("XMLHTTPAddress")),
            QStringLiteral("https://shop.example/orders.php"));
}

TEST_F(ConfigSaveTest, AFileThatCannotBeWrittenIsReportedAndStaysAsItWas) {
  open();
  row(QStringLiteral("ShopID")).text->setText(QStringLiteral("NEU"));
  // Read-only for everyone, the owner included. The save must then fail with "Permission denied",
  // the reason quoted in the message below.
  ASSERT_EQ(chmod(QFile::encodeName(iniFile).constData(), 0444), 0);
  const QByteArray before = zamo::test::readBytes(iniFile);
  {
    // Lives only to the end of the block, so it covers the click and none of the checks after it.
    const zamo::test::ObeyingPermissions obeying;
    // Goes through the button instead of calling SaveConfig(), because the message, the log entry
    // and bSaved are checked as well.
    window->cmdSave_Click();
  }
  const QString error = QStringLiteral("FEHLER: Konfiguration nicht gespeichert, Datei: '%1' (Permission denied)").arg(iniFile);
  EXPECT_EQ(messages, QStringList{error});
  EXPECT_TRUE(journalMessages(QStringLiteral("log: ")).contains(error));
  EXPECT_EQ(zamo::test::readBytes(iniFile), before);
  // The pattern would also match a leftover whose name merely begins with ZAMO.INI, hidden ones
  // included; only the file itself may remain.
  EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("ZAMO.INI*")}, QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("ZAMO.INI")});
  // The edit stays pending in the window, and the running settings have not taken over the new
  // ShopID.
  EXPECT_FALSE(window->bSaved);
  EXPECT_NE(cfg.ShopID, QStringLiteral("NEU"));

  // No file named: nothing is written and nothing counts as saved.
  messages.clear();
  // The messages were emptied first, so the one counted below belongs to this second click.
  window->iniFileBox().setText(QString());
  window->cmdSave_Click();
  // Has to stop the test when there is no message, since the next line reads the first one.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("FEHLER: Konfiguration nicht gespeichert, Datei: ''")));
  // The empty name must not replace the configuration file in use.
  EXPECT_EQ(gsINIFile, iniFile);
}

}  // namespace
}  // namespace zamo::configeditor
