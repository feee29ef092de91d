// Pictures of the windows as a person sees them, written to the test artefact folder
// (ZAMO_TEST_ARTEFACT_DIR) for a person to look at; they check no pixels.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QStatusBar>

#include "erp/ol_login.h"
#include "foundation/run_state.h"
#include "shell/configeditor/config_window.h"
#include "shell/http/http_requester.h"
#include "shell/ui/about_dialog.h"
#include "support/http_client.h"
#include "window_fixture.h"

namespace zamo {
namespace {

using test::salesOrder;

class ScreenshotTest : public test::WindowTest {
 protected:
  // Saves the widget's picture as <name>.png in the artefact folder and checks that it is a
  // readable picture of the widget's size.
  void save(QWidget& widget, const char* name) {
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZAMO_TEST_ARTEFACT_DIR)));
    const QString file = QStringLiteral(ZAMO_TEST_ARTEFACT_DIR "/") + QString::fromLatin1(name) + QStringLiteral(".png");
    const QPixmap picture = widget.grab();
    ASSERT_TRUE(picture.save(file, "PNG")) << file.toStdString();
    const QImage read(file);
    EXPECT_EQ(read.size(), widget.size() * widget.devicePixelRatio()) << file.toStdString();
  }
};

// The main window after an import by the import button: configuration, next runs, counts and
// the log of the run.
TEST_F(ScreenshotTest, MainWindowWithALog) {
  configure({QStringLiteral("Interface|ExportDaysStock=1111100"), QStringLiteral("SellOrderImport|XMLFiles=*.xml")});
  mainWindow().resize(1100, 720);
  mainWindow().show();
  writeOrderFile(QStringLiteral("bestellungen.xml"),
                 {salesOrder("7001"), salesOrder("7002", QStringLiteral("KEIN-ARTIKEL")), salesOrder("7003")});
  button("cmdImport")->click();
  // The shop's address only for the picture: the import above fetches nothing.
  configure({QStringLiteral("Interface|ShopRoot=https://shop.example.com/"),
             QStringLiteral("Interface|ExportDaysStock=1111100"),
             QStringLiteral("SellOrderImport|XMLHTTPAddress={SHOPROOT}/export_orders.php?from=$LastOrderID$"),
             QStringLiteral("SellOrderImport|XMLFiles=*.xml")});
  login();  // as at the start, where the fields are filled under the start's login
  shellHooks().ShowConfiguration();
  shellHooks().ShowNextExportTime(QStringLiteral("03.02.2026 10:00:00"));
  shellHooks().ShowNextStockExportTime(QStringLiteral("03.02.2026 09:30:00"));
  save(mainWindow(), "main-window");
  mainWindow().hide();
}

// The main window after an export by the export button, with a customer export configured that
// the program cannot run yet: the run's lines and its error count.
TEST_F(ScreenshotTest, MainWindowAfterAnExport) {
  configure({QStringLiteral("CustomerExport|DataCfgFile1=") + path(QStringLiteral("kunden.cfg")),
             QStringLiteral("CustomerExport|ExportFile1=") + path(QStringLiteral("kunden.csv")),
             QStringLiteral("DataUpload|PreCommand=true"), QStringLiteral("DataUpload|PostCommand=true")});
  mainWindow().resize(1100, 720);
  mainWindow().show();
  button("cmdExport")->click();
  save(mainWindow(), "main-window-export");
  mainWindow().hide();
}

// The HTTP requester started from its menu, after one stock query: its lines in the log and its
// menu, where only "Stoppen" is enabled.
TEST_F(ScreenshotTest, RequesterMenuAndLogWhileItRuns) {
  cfg.HTTPRequesterUser = QStringLiteral("shop");
  cfg.HTTPRequesterPassword = QStringLiteral("S3cret");
  cfg.HTTPRequesterPort = 0;
  gbOLLogout(false, true);
  mainWindow().resize(1100, 720);
  mainWindow().show();
  trigger("mnuHTTPReqStart");
  const test::CurlResult reply = test::runCurl(
      {QStringLiteral("http://127.0.0.1:%1/?function=GETLB&Artikelnummer=100001&user=shop&password=S3cret")
           .arg(http::oHTTPRequester().port())});
  EXPECT_EQ(reply.out, QByteArray("120"));
  save(mainWindow(), "main-window-requester");
  QMenu* menu = control<QMenu>("mnuHTTPRequester");
  menu->popup(mainWindow().mapToGlobal(QPoint(200, 30)));
  save(*menu, "requester-menu");
  menu->hide();
  trigger("mnuHTTPReqStop");
  mainWindow().hide();
}

TEST_F(ScreenshotTest, AboutWindow) {
  trigger("mnuInfo");
  ui::frmAbout* about = mainWindow().aboutWindow();
  ASSERT_NE(about, nullptr);
  about->show();
  save(*about, "about-window");
  about->hide();
}

// The configuration editor as the menu opens it over the main window: the top of the list, the
// document type rows with the ERP's lists further down, and the export and upload sections.
TEST_F(ScreenshotTest, ConfigurationWindow) {
  configure({QStringLiteral("Interface|ShopRoot=https://shop.example.com/"),
             QStringLiteral("Interface|RepeatIntervalImport=30s"), QStringLiteral("Interface|RepeatIntervalExport=60"),
             QStringLiteral("Interface|LOGEMailSMTPPassword=geheim"),
             QStringLiteral("SellOrderImport|XMLHTTPAddress={SHOPROOT}/export_orders.php"),
             QStringLiteral("ProductExport|DataCfgFile101={ZAMOROOT}/lager.cfg"),
             QStringLiteral("ProductExport|ExportFile101={ZAMOROOT}/export/lager.csv"),
             QStringLiteral("DataUpload|FTPAddress=ftp.shop.example.com"),
             QStringLiteral("DataUpload|FTPPassword=geheim"),
             QStringLiteral("DataUpload|PostCommand={ZAMOROOT}/nach-upload.sh"),
             QStringLiteral("DataUpload|DataDir1={ZAMOROOT}/export"),
             QStringLiteral("DataUpload|RemoteDir1=/import")});
  installWindows();  // the windows' own way to the editor, not the fixture's recording one
  mainWindow().load();
  trigger("mnuCOnfig");
  auto* editor = mainWindow().findChild<configeditor::frmConfigList*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(gbConfigOpen);
  save(*editor, "config-window");
  editor->scrollBar().setValue(13500);
  save(*editor, "config-window-document-type");
  // The export and upload sections, each selector on an entry other than the first.
  editor->SetControlValue(QStringLiteral("cboCustomerExport"), QStringLiteral("2"));
  editor->SetControlValue(QStringLiteral("cboProductExport"), QStringLiteral("101"));
  editor->scrollBar().setValue(19900);
  save(*editor, "config-window-exports");
  editor->SetControlValue(QStringLiteral("cboUpload"), QStringLiteral("1"));
  editor->scrollBar().setValue(28000);
  save(*editor, "config-window-upload");
  // Choosing entries counts as a change: closing asks before it drops it.
  answer = [](const QString&) { return true; };
  editor->close();
  EXPECT_FALSE(gbConfigOpen);
}

}  // namespace
}  // namespace zamo
