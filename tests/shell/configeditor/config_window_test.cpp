/*
 * Drives the configuration window through its handlers and row widgets, against a real test
 * database and configuration files in a temporary folder. A test opens the window, edits rows or
 * calls a click handler, and then compares the rows with the global configuration, the recorded
 * questions and messages, and the journal. Two flags recur: bSaved is true after opening and after
 * saving and false after an edit, and bLoginOK follows whether the login with the configured
 * password works. That login also decides how some rows are built, so several tests run once with
 * it and once without.
 */
#include "shell/configeditor/config_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <memory>

#include "foundation/file_utils.h"
#include "foundation/settings_registry.h"
#include "foundation/ui_hooks.h"
#include "shell/configeditor/config_editor_hooks.h"
#include "shell/configeditor/config_window_fixture.h"
#include "shell/configeditor/erp_choice_lists.h"

namespace zamo::configeditor {
namespace {

// The six rows whose names are not their keys.
QString keyOfRow(const QString& name) {
  static const QHash<QString, QString> renamed{
      {QStringLiteral("ThirdPartyClient"), QStringLiteral("UseThirdPartyClient")},
      {QStringLiteral("ReweClient"), QStringLiteral("UseReweClient")},
      {QStringLiteral("XMLHTTPLogin"), QStringLiteral("XMLHTTPUser")},
      {QStringLiteral("XMLHTTPStatusChangesDelivered"), QStringLiteral("XMLHTTPStatusChangeDelivered")},
      {QStringLiteral("XMLHTTPStatusChangesInvoiced"), QStringLiteral("XMLHTTPStatusChangeInvoiced")},
      {QStringLiteral("XMLHTTPStatusChangesOPBalanced"), QStringLiteral("XMLHTTPStatusChangeOPBalanced")},
  };
  // A name that is not in the table is its own key: "ShopID" stays "ShopID", while "XMLHTTPLogin"
  // gives "XMLHTTPUser".
  return renamed.value(name, name);
}

TEST_F(ConfigWindowTest, LoadsTheDemoConfigurationWithEveryRowShowingItsSetting) {
  open();
  EXPECT_TRUE(gbConfigOpen);
  EXPECT_TRUE(window->bLoginOK);
  EXPECT_TRUE(window->bSaved);
  EXPECT_EQ(window->iniFileBox().text(), iniFile);

  // Six section headers, 21 spacers, 160 settings and four entry selectors; the 105 settings of
  // [Interface] and [SellOrderImport] each show their setting (the others: config_entries_test).
  int headers = 0, spacers = 0, settings = 0, checked = 0;
  QString section;
  QStringList captions;
  // Row indexes run from 1 up to and including nRowCount(), so the element at index 0 is skipped.
  for (int i = 1; i <= window->nRowCount(); ++i) {
    const ConfigRow& r = window->rows()[i];
    if (r.section) {
      const QString caption = r.section->text().trimmed();
      // A spacer is a section label without text. It leaves `section` alone, so the settings after
      // it still belong to the header before it.
      if (caption.isEmpty()) {
        ++spacers;
      } else {
        ++headers;
        captions << caption;
        // From "Schnittstelle (Section Interface)" the split leaves "Interface)", and chopped(1)
        // drops the bracket, which gives the section name findSetting expects.
        section = caption.section(QStringLiteral("(Section "), 1).chopped(1);
      }
      continue;
    }
    ++settings;
    if (section != QLatin1String("Interface") && section != QLatin1String("SellOrderImport")) continue;
    ++checked;
    const SettingKey* entry = findSetting(section, keyOfRow(r.name));
    // This has to end the test on failure, because the next line dereferences the entry.
    ASSERT_NE(entry, nullptr) << r.name.toStdString();
    EXPECT_EQ(window->GetControlValue(r.name), settingText(*entry, cfg)) << r.name.toStdString();
  }
  // The counts must add up: 6 headers, 21 spacers and 164 other rows, the selectors among them,
  // make 191.
  EXPECT_EQ(window->nRowCount(), 191);
  EXPECT_EQ(headers, 6);
  EXPECT_EQ(spacers, 21);
  EXPECT_EQ(settings, 164);
  EXPECT_EQ(checked, 105);
  // The headers as a person reads them: a label shows "&&" as two ampersands.
  EXPECT_EQ(captions, (QStringList{"Schnittstelle (Section Interface)", "Belegimport (Section SellOrderImport)",
                                   "Kundendaten Exporte (Section CustomerExport)",
                                   "Artikeldaten Exporte (Section ProductExport)",
                                   "Vorgänge & Belege Exporte (Section OrderStatusExport)",
                                   "Datenübertragung/Upload (Section DataUpload)"}));

  // What a person sees: defaults and placeholders applied, lists showing their texts.
  const struct {
    const char* row;
    QString shown;
  } cases[] = {
      {"Shopname", QString::fromLatin1(test::ErpFixture::kDatabase)},
      {"HTTPRequesterPort", QStringLiteral("80")},
      {"HTTPWebservicePort", QStringLiteral("8101")},
      {"XMLHTTPSendTimeout", QStringLiteral("43200000")},
      {"ExportDaysStock", QStringLiteral("1111111")},
      {"XMLDir", dir.path() + QStringLiteral("/orders")},
      {"FTPDir", path(QStringLiteral("pickup"))},
      {"ExtendedLogging", QStringLiteral("Ja")},
      {"PermanentLogin", QStringLiteral("Nein")},
      {"LOGEMailOption", QStringLiteral("LOG-File nie als E-Mail senden")},
      {"ContactXMLNode", QStringLiteral("k.A.")},
      {"ProductSearchOption",
       QStringLiteral("Artikelnummer + EAN-Nummer + Herst-Nummer + Lief.Art.-Nummer + Var.-Produktnummer")},
      {"OLDocType", QStringLiteral("Web-Shop Bestellung")},
      {"OLPrintProcess", QStringLiteral("(Kein Druckprozess)")},
  };
  for (const auto& c : cases) {
    const ConfigRow& r = row(QString::fromLatin1(c.row));
    // A row has either a text box or a choice box; where `text` is null, the visible value is the
    // current entry of the list.
    EXPECT_EQ(r.text ? r.text->text() : r.choice->currentText(), c.shown) << c.row;
  }
  // Passwords are in clear in the row but masked on screen.
  EXPECT_EQ(window->GetControlValue(QStringLiteral("OLPassword")), QString::fromLatin1(test::ErpFixture::kPassword));
  for (const char* password : {"OLPassword", "LOGEMailSMTPPassword", "HTTPRequesterPassword", "XMLHTTPPassword",
                               "FTPPassword", "FTPProxyPassword"}) {
    EXPECT_EQ(row(QString::fromLatin1(password)).text->echoMode(), QLineEdit::Password) << password;
  }
  // The user name serves as the counter-check that masking is not simply switched on for text rows
  // in general.
  EXPECT_EQ(row(QStringLiteral("OLUser")).text->echoMode(), QLineEdit::Normal);
}

TEST_F(ConfigWindowTest, ErpListsHoldTheCompanysDocumentTypesAndBatchPrintProcesses) {
  // A process whose forms are not all printed in batch mode is no batch print process.
  erp.execute(QStringLiteral("INSERT INTO KHKDruckprozesse (Druckprozess, Typ, Bezeichnung) VALUES (9, 4000, 'Nur Vorschau')"));
  erp.execute(QStringLiteral("INSERT INTO KHKDruckprozesseBelegarten (Druckprozess, Belegkennzeichen) VALUES (9, 'VPW')"));
  // The two forms of process 9 differ in Druckmodus, 3 and 1. This mix has to keep 'Nur Vorschau'
  // out of the list expected below. The rows are inserted before open(), which fills the list.
  erp.execute(QStringLiteral("INSERT INTO KHKDruckprozesseDruckbelege (Druckprozess, Druckbeleg, Berichtname, Druckindex, "
                             "Druckmodus) VALUES (9, 1, 'Vorschau', 1, 3), (9, 2, 'Vorschau 2', 2, 1)"));
  open({QStringLiteral("SellOrderImport|OLPrintProcess=Web-Auftrag mit Lieferschein")});
  EXPECT_EQ(entryTexts(QStringLiteral("OLDocType")),
            (QStringList{"Angebot", "Web-Shop Bestellung", "Auftragsbestätigung", "Lieferschein", "Rechnung",
                         "Direktrechnung", "Sofortauftrag", "Gutschrift"}));
  EXPECT_EQ(entryTexts(QStringLiteral("OLPrintProcess")),
            (QStringList{"(Kein Druckprozess)", "Web-Auftrag", "Web-Auftrag mit Lieferschein"}));
  EXPECT_EQ(window->GetControlValue(QStringLiteral("OLPrintProcess")), QStringLiteral("Web-Auftrag mit Lieferschein"));

  // Choosing another document type reloads the print processes, none chosen.
  window->SetControlValue(QStringLiteral("OLDocType"), QStringLiteral("VSS"));
  EXPECT_EQ(entryTexts(QStringLiteral("OLPrintProcess")), (QStringList{"(Kein Druckprozess)", "Web-Auftrag mit Lieferschein"}));
  // The process chosen before, "Web-Auftrag mit Lieferschein", is still offered for VSS, yet the
  // value is empty: a reload does not carry the choice over, even if its text is found again.
  EXPECT_EQ(window->GetControlValue(QStringLiteral("OLPrintProcess")), QString());
  EXPECT_FALSE(window->bSaved);
  window->SetControlValue(QStringLiteral("OLDocType"), QStringLiteral("VGS"));
  EXPECT_EQ(entryTexts(QStringLiteral("OLPrintProcess")), QStringList{"(Kein Druckprozess)"});

  // A quote in the code is part of the value.
  EXPECT_EQ(LoadPrintProcessList(QStringLiteral("VPW' OR '1'='1")), QStringLiteral(",(Kein Druckprozess)"));
}

// A choice row keeps a stored value that its list does not offer, as an entry of its own, for as
// long as nobody picks another; it would otherwise be saved empty.
TEST_F(ConfigWindowTest, ChoiceRowKeepsAStoredValueOutsideItsList) {
  const QStringList stored{QStringLiteral("Interface|RepeatIntervalImport=30s"),
                           QStringLiteral("Interface|RepeatIntervalExport=45"),
                           QStringLiteral("Interface|OLLoginRetries=0"),  // read as 1
                           QStringLiteral("SellOrderImport|OLDocType=EBE"),
                           QStringLiteral("SellOrderImport|OLPrintProcess=AUTO")};
  const struct {
    const char* row;
    const char* value;
  } kept[] = {{"RepeatIntervalImport", "30s"},
              {"RepeatIntervalExport", "45"},
              {"OLLoginRetries", "1"},
              {"OLDocType", "EBE"},
              {"OLPrintProcess", "AUTO"}};
  for (const bool login : {true, false}) {
    SCOPED_TRACE(login ? "ERP lists" : "no login");
    // The extra entry replaces the demo password, so the second pass opens the window with a
    // failed login.
    open(login ? stored : stored + QStringList{QStringLiteral("Interface|OLPassword=falsch")});
    EXPECT_EQ(window->bLoginOK, login);
    for (const auto& c : kept) {
      const ConfigRow& r = row(QString::fromLatin1(c.row));
      EXPECT_EQ(window->GetControlValue(r.name), QString::fromLatin1(c.value)) << c.row;
      // Without a login the print process row is a text box, so the visible list text is compared
      // only where there is a list.
      if (r.choice) {
        EXPECT_EQ(r.choice->currentText(), QString::fromLatin1(c.value)) << c.row;
      }
    }
    // Showing a value that the list lacks must not count as an edit, or closing would ask about a
    // change that nobody made.
    EXPECT_TRUE(window->bSaved);
    // Picking another entry replaces the value.
    window->SetControlValue(QStringLiteral("RepeatIntervalImport"), QStringLiteral("15"));
    EXPECT_EQ(window->GetControlValue(QStringLiteral("RepeatIntervalImport")), QStringLiteral("15"));
    // The edit above makes close() ask. Answering yes lets it finish and log out, so that the next
    // pass starts without a session.
    answerYes = true;
    window->close();  // logs out
  }
}

// Without a test login, or when the ERP list cannot be read, the document type offers the fixed
// list and the print process is free text; both rows are there with their values.
TEST_F(ConfigWindowTest, WithoutErpListsTheRowsTakeTheirFormWithoutLogin) {
  for (const bool login : {false, true}) {
    SCOPED_TRACE(login ? "list query fails" : "no login");
    QStringList extra{QStringLiteral("SellOrderImport|OLPrintProcess=AUTO")};
    if (!login) extra << QStringLiteral("Interface|OLPassword=falsch");
    // Dropped tables stay missing for the rest of the test, which is why the pass without a login
    // runs first, with the tables still in place.
    if (login) erp.execute(QStringLiteral("DROP TABLE IF EXISTS KHKVKBelegarten"));
    if (login) erp.execute(QStringLiteral("DROP TABLE IF EXISTS KHKDruckprozesseDruckbelege"));
    open(extra);
    EXPECT_EQ(window->bLoginOK, login);
    EXPECT_EQ(entryTexts(QStringLiteral("OLDocType")),
              (QStringList{"Web-Shop Bestellung", "Auftragsbestätigung", "Sofortauftrag", "Direktrechnung"}));
    ASSERT_NE(row(QStringLiteral("OLPrintProcess")).text, nullptr);
    EXPECT_EQ(window->GetControlValue(QStringLiteral("OLPrintProcess")), QStringLiteral("AUTO"));
    // Choosing a type changes nothing in the print process row.
    window->SetControlValue(QStringLiteral("OLDocType"), QStringLiteral("VSD"));
    // With ERP lists a change of the type empties the print process; here there is no list to
    // reload, so the text has to survive.
    EXPECT_EQ(window->GetControlValue(QStringLiteral("OLPrintProcess")), QStringLiteral("AUTO"));
    answerYes = true;
    window->close();
  }
}

TEST_F(ConfigWindowTest, ClosingAsksOnlyAfterAChangeAndLogsOut) {
  open();
  // answerYes is false here, so the close succeeds only because no question is asked.
  window->close();
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_FALSE(gbConfigOpen);
  EXPECT_TRUE(journalMessages(QStringLiteral("log: ")).contains(QStringLiteral("Konfiguration beendet")));
  EXPECT_TRUE(journalMessages(QStringLiteral("log: ")).contains(QStringLiteral("Office Line Logout: OK")));

  open();
  row(QStringLiteral("ShopID")).text->setText(QStringLiteral("SHOP2"));
  // The journal's length is noted to show that a refused close logs nothing: neither an end line
  // nor a logout.
  const qsizetype linesBefore = journal().size();
  window->close();
  EXPECT_EQ(questions, QStringList{"Konfiguration abbrechen ohne speichern ?"});
  EXPECT_TRUE(gbConfigOpen);
  EXPECT_EQ(journal().size(), linesBefore);
  answerYes = true;
  window->close();
  EXPECT_FALSE(gbConfigOpen);
  // The end line tells the two ways of closing apart: "beendet" for an unchanged window,
  // "abgebrochen" for one whose changes were dropped.
  EXPECT_TRUE(journalMessages(QStringLiteral("log: ")).contains(QStringLiteral("Konfiguration abgebrochen")));
}

// Saving writes the file, then reads it again and tests the login with what was saved.
TEST_F(ConfigWindowTest, SaveReloadsTheFileAndReportsTheTestLogin) {
  open();
  const struct {
    const char* why;
    QString password;
    QString message;
  } cases[] = {
      {"login works", QString::fromLatin1(test::ErpFixture::kPassword), QStringLiteral("Konfiguration gespeichert, Test-Login:OK!")},
      {"login fails", QStringLiteral("falsch"), QStringLiteral("Konfiguration gespeichert, Test-Login: Fehlgeschlagen!")},
  };
  // A name that differs from iniFile, so that the check of gsINIFile below proves that saving
  // switches to the file typed into the box.
  const QString saved = path(QStringLiteral("saved.ini"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    messages.clear();
    row(QStringLiteral("ShopID")).text->setText(QStringLiteral("SHOP2"));
    row(QStringLiteral("OLPassword")).text->setText(c.password);
    window->iniFileBox().setText(saved);
    window->cmdSave_Click();
    EXPECT_EQ(messages, QStringList{c.message});
    EXPECT_EQ(gsINIFile, saved);
    EXPECT_EQ(cfg.ShopID, QStringLiteral("SHOP2"));
    // The password is taken over even if the login with it fails, because the file is read back
    // before the login is tested.
    EXPECT_EQ(cfg.OLPassword, c.password);
    // Being saved and being logged in are judged apart: in the second case bSaved is true while
    // bLoginOK is false.
    EXPECT_TRUE(window->bSaved);
    EXPECT_EQ(window->bLoginOK, c.password == QString::fromLatin1(test::ErpFixture::kPassword));
  }
}

TEST_F(ConfigWindowTest, LoadFileRebuildsTheRowsAndFallsBackOnARejectedFile) {
  open();
  const QString other = path(QStringLiteral("other.ini"));
  writeDemoConfiguration(other, {QStringLiteral("Interface|ShopID=ANDERS")});
  fileAnswer = other;
  window->cmdFileOpen_Click();
  // The dialog starts in the folder of the current file, with "*.ini" appended as the pattern.
  EXPECT_EQ(calls().filter(QStringLiteral("chooseFile")).value(0), QStringLiteral("chooseFile(ZAMO-Konfiguration laden, %1*.ini)").arg(gsPathOf(iniFile)));
  EXPECT_EQ(window->iniFileBox().text(), other);
  EXPECT_EQ(window->GetControlValue(QStringLiteral("ShopID")), QStringLiteral("ANDERS"));
  // Loading another file counts as an unsaved change, although the rows show just what that file
  // holds.
  EXPECT_FALSE(window->bSaved);

  // A file without a required key is not taken.
  const QString broken = path(QStringLiteral("broken.ini"));
  // The rejected file carries a ShopID of its own, so a window that took over any part of it would
  // show KAPUTT instead of ANDERS.
  test::writeBytes(broken, "[Interface]\r\nShopID=KAPUTT\r\n");
  fileAnswer = broken;
  window->cmdFileOpen_Click();
  // The fallback goes to the file loaded last, not to the one the window was opened with.
  EXPECT_EQ(gsINIFile, other);
  EXPECT_EQ(window->iniFileBox().text(), other);
  EXPECT_EQ(window->GetControlValue(QStringLiteral("ShopID")), QStringLiteral("ANDERS"));
}

TEST_F(ConfigWindowTest, PickersFillTheRowAndOnlyFileEditRowsOpenTheEditor) {
  // The row has to start empty, because only then does a cancelled folder dialog fill it in.
  open({QStringLiteral("SellOrderImport|XMLLogDir=")});
  const auto rowIndex = [this](const QString& name) {
    for (int i = 1; i <= window->nRowCount(); ++i) {
      if (window->rows()[i].name == name) return i;
    }
    // Rows count from 1, so 0 can mean "not found".
    return 0;
  };
  // Cancelling on an empty folder row puts in the program's folder; a chosen folder loses its
  // trailing separator.
  const int logDir = rowIndex(QStringLiteral("XMLLogDir"));
  // folderAnswer is still empty, which the window takes as a cancelled dialog.
  window->cmdBrowse_Click(logDir);
  EXPECT_EQ(window->GetControlValue(QStringLiteral("XMLLogDir")), dir.path());
  folderAnswer = QStringLiteral("/srv/zamo/logs/");
  window->cmdBrowse_Click(logDir);
  EXPECT_EQ(window->GetControlValue(QStringLiteral("XMLLogDir")), QStringLiteral("/srv/zamo/logs"));
  EXPECT_FALSE(window->bSaved);
  // A cancelled file dialog leaves the row as it was.
  const QString xsl = window->GetControlValue(QStringLiteral("XSLFile"));
  window->cmdBrowse_Click(rowIndex(QStringLiteral("XSLFile")));
  EXPECT_EQ(window->GetControlValue(QStringLiteral("XSLFile")), xsl);

  window->txtConfig_DblClick(rowIndex(QStringLiteral("XSLFile")));
  // A new row goes to the end, so nRowCount() is its index in the double click below.
  // "Type:=FileEdit" is what lets that click open the editor.
  window->AddConfigItem(QStringLiteral("tmpCfg"), QStringLiteral("Datei"), QStringLiteral("/srv/a b.cfg"), false,
                        QStringLiteral("Type:=FileEdit"));
  window->txtConfig_DblClick(window->nRowCount());
  // One call in all: the double click on XSLFile left none, and the path with a space arrives
  // unchanged and unquoted.
  EXPECT_EQ(calls().filter(QStringLiteral("openInEditor")), QStringList{"openInEditor(/srv/a b.cfg)"});
}

TEST_F(ConfigWindowTest, RowsScrollTwoTwipsPerUnitAndWidenWithTheWindow) {
  open();
  const auto topOf = [this](int i) { return window->rows()[i].top; };
  EXPECT_EQ(topOf(1), 530);
  EXPECT_EQ(topOf(2), 860);
  // isVisibleTo() tells whether the row would be visible if the window were shown, so the check
  // does not need the window on screen.
  EXPECT_TRUE(window->rows()[1].section->isVisibleTo(window.get()));
  EXPECT_FALSE(row(QStringLiteral("ProductSearchFilter")).caption->isVisibleTo(window.get()));

  // One step moves the rows by 660, which is two rows of 330. Row 1 goes from 530 to -130, and row
  // 3 from 1190 to 530, the place that row 1 had.
  window->scrollBar().triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(topOf(1), 530 - 660);
  EXPECT_EQ(topOf(3), 1190 - 660);
  EXPECT_FALSE(window->rows()[1].section->isVisibleTo(window.get()));
  // Row 2 is hidden although its top, 860 - 660 = 200, is still positive: rows that would reach
  // into the area above the first row's place disappear.
  EXPECT_FALSE(window->rows()[2].caption->isVisibleTo(window.get()));
  EXPECT_TRUE(window->rows()[3].caption->isVisibleTo(window.get()));

  const ConfigRow& shop = row(QStringLiteral("ShopID"));
  const int captionWidth = shop.caption->width();
  window->resize(1000, 700);
  // Qt holds back the resize event of a hidden widget until it is shown, so the test sends one
  // itself to make the layout run now.
  QResizeEvent resized(QSize(1000, 700), window->size());
  QCoreApplication::sendEvent(window.get(), &resized);
  // Sizes are worked out in twips, 15 to a pixel. A width of 1000 pixels is 15000 twips, which
  // leaves (15000 - 4590) / 15 = 694 pixels for the text box and 960 for a section label.
  EXPECT_EQ(shop.text->width(), (15000 - 4590) / 15);
  EXPECT_EQ(window->rows()[1].section->width(), (15000 - 600) / 15);
  EXPECT_EQ(shop.caption->width(), captionWidth);
  // The height of 700 pixels is 10500 twips, so the scroll bar gets (10500 - 1155) / 15 = 623
  // pixels.
  EXPECT_EQ(window->scrollBar().height(), (10500 - 1155) / 15);
}

TEST_F(ConfigWindowTest, OpensModallyOverItsOwnerAndHoldsTheSchedulerUntilClosed) {
  // open() is not used here, because openConfigEditor() creates the window itself; only the file
  // and the global configuration have to be ready.
  writeDemoConfiguration(iniFile, {});
  gsINIFile = iniFile;
  ASSERT_TRUE(gbReadConfiguration());
  QWidget owner;
  openConfigEditor(&owner);
  auto* opened = owner.findChild<frmConfigList*>();
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->isVisible());
  EXPECT_TRUE(opened->isModal());
  EXPECT_TRUE(gbConfigOpen);
  // A second call while the editor is open must not create another window under the same owner.
  openConfigEditor(&owner);
  EXPECT_EQ(owner.findChildren<frmConfigList*>().size(), 1);
  opened->close();
  // The closed window is deleted through a deferred event. No event loop runs in the test, so the
  // event is delivered by hand before the owner's children are checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(gbConfigOpen);
  EXPECT_EQ(owner.findChild<frmConfigList*>(), nullptr);
}

}  // namespace
}  // namespace zamo::configeditor
