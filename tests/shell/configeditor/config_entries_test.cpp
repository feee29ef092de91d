// The export and upload sections: entry selectors over the window's working copies.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "shell/configeditor/config_window_fixture.h"

namespace zamo::configeditor {
namespace {

class ConfigEntriesTest : public ConfigWindowTest {
 protected:
  QStringList rowValues(const QStringList& names) const {
    QStringList values;
    for (const QString& name : names) values.append(window->GetControlValue(name));
    return values;
  }
  void select(const QString& selector, int entry) { row(selector).choice->setCurrentIndex(entry - 1); }

  const QStringList customerRows{"tmpCustomerExportFormat",   "tmpCustomerXMLEncoding",
                                 "tmpCustomerDelimiterCSV",   "tmpCustomerTextSeperatorCSV",
                                 "tmpCustomerExportCfgFile",  "tmpCustomerExportFile",
                                 "tmpCustomerXSLFile",        "tmpCustomerReplacePatternsFile"};
};

TEST_F(ConfigEntriesTest, SelectorsListTheirEntriesAndShowEntryOneFromTheSettings) {
  open({QStringLiteral("CustomerExport|ReplacePatternsFile1={ZAMOROOT}/rp.ini"),
        QStringLiteral("ProductExport|ExportFormat=XML"),  // holds for every article entry
        QStringLiteral("DataUpload|PostCommand=cmd1"), QStringLiteral("DataUpload|PostCommand3=cmd3"),
        QStringLiteral("DataUpload|DataDir1={ZAMOROOT}/out"), QStringLiteral("DataUpload|RemoteDir1=/remote")});
  const struct {
    const char* selector;
    int count;
    const char* first;
    const char* last;
  } selectors[] = {
      {"cboCustomerExport", 100, "Export-Konfiguration Nr.1", "Export-Konfiguration Nr.100"},
      {"cboProductExport", 110, "Export-Konfiguration Nr.1", "Export-Konfiguration Nr.110 (Lager-Update Export)"},
      {"cboProcessExport", 100, "Export-Konfiguration Nr.1", "Export-Konfiguration Nr.100"},
      {"cboUpload", 100, "Upload-Verzeichnis Nr.1", "Upload-Verzeichnis Nr.100"},
  };
  for (const auto& s : selectors) {
    const QStringList texts = entryTexts(QString::fromLatin1(s.selector));
    ASSERT_EQ(texts.size(), s.count) << s.selector;
    EXPECT_EQ(row(QString::fromLatin1(s.selector)).choice->currentText(), QString::fromLatin1(s.first)) << s.selector;
    EXPECT_EQ(texts.last(), QString::fromLatin1(s.last)) << s.selector;
  }
  EXPECT_EQ(entryTexts(QStringLiteral("cboProductExport"))[99], QStringLiteral("Export-Konfiguration Nr.100"));

  // Customer entry 1 of the demo configuration, in the rows and in the working copies.
  const QStringList entryOne{"CSV", "iso-8859-1", ";", "\"", dir.path() + "/kunden.cfg",
                             dir.path() + "/export/kunden_$date$.csv", "", dir.path() + "/rp.ini"};
  EXPECT_EQ(rowValues(customerRows), entryOne);
  EXPECT_EQ(window->CustomerEntries[1].ReplacePatternsFile, dir.path() + "/rp.ini");
  EXPECT_EQ(window->CustomerEntries[2].XMLEncoding, QStringLiteral("UTF-8"));
  // An entry the file does not define shows the reader's defaults; a key without number holds for
  // every entry of its section.
  EXPECT_EQ(window->ProcessEntries[7].ExportFormat, QStringLiteral("CSV"));
  EXPECT_EQ(window->ProcessEntries[7].DelimiterCSV, QStringLiteral(";"));
  EXPECT_EQ(window->ProductEntries[105].ExportFormat, QStringLiteral("XML"));
  EXPECT_EQ(window->GetControlValue(QStringLiteral("tmpProductExportFormat")), QStringLiteral("XML"));

  EXPECT_EQ(rowValues({"tmpUploadDataDir", "tmpUploadZIPFilenameData", "tmpUploadRemoteDir"}),
            (QStringList{dir.path() + "/out", "", "/remote"}));
  EXPECT_EQ(rowValues({"UploadPostCommand1", "UploadPostCommand2", "UploadPostCommand3", "UploadPostCommandWait3",
                       "ReplaceFilenamesPatternsFile", "ProductNumberFormat", "ProductStockFilterXML"}),
            (QStringList{"cmd1", "", "cmd3", "0", "", "0.00", ""}));
  for (const char* password : {"UploadFTPPassword", "UploadFTPProxyPassword"}) {
    EXPECT_EQ(row(QString::fromLatin1(password)).text->echoMode(), QLineEdit::Password) << password;
  }
  EXPECT_TRUE(window->bSaved);
}

TEST_F(ConfigEntriesTest, EditsGoIntoTheSelectedEntryOnlyAndSwitchingShowsThemAgain) {
  open();
  const ExportEntryValues untouched5 = window->CustomerEntries[5];

  select(QStringLiteral("cboCustomerExport"), 2);
  EXPECT_FALSE(window->bSaved);
  EXPECT_EQ(window->GetControlValue(QStringLiteral("tmpCustomerExportFormat")), QStringLiteral("XML"));
  // Showing an entry changes no working copy.
  EXPECT_EQ(window->CustomerEntries[1].ExportFormat, QStringLiteral("CSV"));

  // One typed character stores every row of the group into the entry shown.
  row(QStringLiteral("tmpCustomerTextSeperatorCSV")).text->setText(QStringLiteral("'"));
  row(QStringLiteral("tmpCustomerExportFile")).text->setText(QStringLiteral("/srv/k2.xml"));
  EXPECT_EQ(window->CustomerEntries[2].ExportFile, QStringLiteral("/srv/k2.xml"));
  EXPECT_EQ(window->CustomerEntries[2].TextSeperatorCSV, QStringLiteral("'"));
  EXPECT_EQ(window->CustomerEntries[2].XMLEncoding, QStringLiteral("UTF-8"));

  select(QStringLiteral("cboCustomerExport"), 5);
  EXPECT_EQ(rowValues(customerRows)[5], untouched5.ExportFile);
  select(QStringLiteral("cboCustomerExport"), 2);
  EXPECT_EQ(rowValues(customerRows)[5], QStringLiteral("/srv/k2.xml"));
  EXPECT_EQ(window->CustomerEntries[5].ExportFile, untouched5.ExportFile);
  EXPECT_EQ(window->CustomerEntries[5].TextSeperatorCSV, untouched5.TextSeperatorCSV);

  // A stock-update entry is shown and stored like the others; a choice edit stores too.
  select(QStringLiteral("cboProductExport"), 101);
  window->SetControlValue(QStringLiteral("tmpProductXMLEncoding"), QStringLiteral("UTF-8"));
  EXPECT_EQ(window->ProductEntries[101].XMLEncoding, QStringLiteral("UTF-8"));
  EXPECT_EQ(window->ProductEntries[1].XMLEncoding, QStringLiteral("iso-8859-1"));

  const QString remoteDir1 = window->UploadEntries[1].RemoteDir;
  select(QStringLiteral("cboUpload"), 4);
  row(QStringLiteral("tmpUploadRemoteDir")).text->setText(QStringLiteral("/shop/in"));
  EXPECT_EQ(window->UploadEntries[4].RemoteDir, QStringLiteral("/shop/in"));
  EXPECT_EQ(window->UploadEntries[1].RemoteDir, remoteDir1);

  // A row outside the groups changes no working copy but counts as a change.
  const ExportEntryValues process1 = window->ProcessEntries[1];
  window->bSaved = true;
  row(QStringLiteral("ShopID")).text->setText(QStringLiteral("X"));
  EXPECT_FALSE(window->bSaved);
  EXPECT_EQ(window->ProcessEntries[1].ExportFile, process1.ExportFile);
}

// The format and the character set are found ignoring letter case, as the exports read them: a
// profile stored as "csv" shows and stays CSV. A value the list does not offer is kept as an entry
// of its own instead of turning into the list's first value at the next edit.
TEST_F(ConfigEntriesTest, FormatValuesAreMatchedIgnoringLetterCaseAndUnknownOnesKept) {
  open({QStringLiteral("CustomerExport|ExportFormat1=csv"), QStringLiteral("CustomerExport|XMLEncoding1=utf-8"),
        QStringLiteral("OrderStatusExport|DataCfgFile3=a.cfg"), QStringLiteral("OrderStatusExport|ExportFile3=a.csv"),
        QStringLiteral("OrderStatusExport|ExportFormat3=xml"),
        QStringLiteral("OrderStatusExport|XMLEncoding3=windows-1252")});
  EXPECT_EQ(row(QStringLiteral("tmpCustomerExportFormat")).choice->currentText(), QStringLiteral("CSV-ASCII-Format"));
  EXPECT_EQ(row(QStringLiteral("tmpCustomerXMLEncoding")).choice->currentText(), QStringLiteral("Zeichensatz UTF-8"));
  EXPECT_EQ(entryTexts(QStringLiteral("tmpCustomerExportFormat")).size(), 2);
  row(QStringLiteral("tmpCustomerDelimiterCSV")).text->setText(QStringLiteral(","));
  EXPECT_EQ(window->CustomerEntries[1].ExportFormat, QStringLiteral("CSV"));
  EXPECT_EQ(window->CustomerEntries[1].XMLEncoding, QStringLiteral("UTF-8"));

  select(QStringLiteral("cboProcessExport"), 3);
  EXPECT_EQ(row(QStringLiteral("tmpProcessExportFormat")).choice->currentText(), QStringLiteral("XML-Format"));
  EXPECT_EQ(row(QStringLiteral("tmpProcessXMLEncoding")).choice->currentText(), QStringLiteral("windows-1252"));
  row(QStringLiteral("tmpProcessDelimiterCSV")).text->setText(QStringLiteral("TAB"));
  EXPECT_EQ(window->ProcessEntries[3].XMLEncoding, QStringLiteral("windows-1252"));
  // The extra entry belongs to the entry that holds the value.
  select(QStringLiteral("cboProcessExport"), 1);
  EXPECT_EQ(entryTexts(QStringLiteral("tmpProcessXMLEncoding")).size(), 3);
}

}  // namespace
}  // namespace zamo::configeditor
