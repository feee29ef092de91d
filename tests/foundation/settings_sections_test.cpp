// The loader over the export, upload and connector sections, one fixture file per section.
#include <gtest/gtest.h>

#include <QFile>
#include <set>

#include "foundation/configuration.h"
#include "foundation/settings.h"
#include "foundation/settings_registry.h"
#include "support/foundation_fixture.h"

namespace zamo {
namespace {

// These overloads bring each kind of member to text, so that one row type can hold them all. A
// bool becomes 1 or 0, the way the configuration file writes it.
QString str(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
QString str(std::int16_t v) { return QString::number(v); }
QString str(std::int32_t v) { return QString::number(v); }

// The actual value is copied when the table is built, so a test must load its file first; a later
// load does not change the rows. The profile only serves the failure message and is not used to
// look anything up.
struct Row {
  const char* key;
  int profile;  // 0 for a key without number
  QString actual;
  QString expected;
};

// A fixed text and not a folder that has to exist: the tests only compare the paths built from it.
const QString kRoot = QStringLiteral("/opt/zamo");

class SettingsSectionsTest : public test::FoundationTest {
 protected:
  // Without the override, the place of {ZAMOROOT} would be taken by a folder that changes from
  // machine to machine, and the expected paths could not be written down.
  SettingsSectionsTest() {
    setProgramFolderOverride(kRoot);
    gsErrorFile = path(QStringLiteral("ZAMO.ERR"));
    gsINIFile = path(QStringLiteral("zamo.ini"));
  }

  // Puts a copy of the fixture in place as the configuration file and reads it, so the tests never
  // change the fixture itself.
  void load(const char* fixture) {
    // QFile::copy does not overwrite, so a file left from an earlier call has to go first.
    QFile::remove(gsINIFile);
    // On a failed copy this leaves only load(), before the reading; the test that called it goes
    // on and its rows then fail as well.
    ASSERT_TRUE(QFile::copy(test::fixturePath(QStringLiteral("config/") + QString::fromLatin1(fixture)), gsINIFile));
    gbReadConfiguration();
  }
  // Only writes the file. The settings change when gbReadConfiguration() is called afterwards.
  void writeIni(const QByteArray& content) { test::writeBytes(gsINIFile, content); }

  // Checks the rows and that they name every key the registry holds for the section.
  static void check(const char* section, const std::vector<Row>& rows) {
    // A set, because a key may have several rows, one for each profile or rule it shows, and still
    // counts once.
    std::set<QString> checked;
    for (const Row& row : rows) {
      // Compared as std::string, which a failed check prints as readable text.
      EXPECT_EQ(row.actual.toStdString(), row.expected.toStdString()) << section << "/" << row.key << " profile " << row.profile;
      checked.insert(QString::fromLatin1(row.key));
    }
    std::set<QString> registered;
    // Steps are left out because they stand for an action and not for a key. A new key in the
    // registry makes the comparison below fail until the section's table has a row for it, and so
    // does a row whose key is no longer registered.
    for (const SettingKey& entry : settingsRegistry()) {
      if (entry.section == QLatin1String(section) && !entry.stepRun) registered.insert(entry.key);
    }
    EXPECT_EQ(checked, registered) << section;
  }
};

// Covers the three ways a profile gets its value: a common value, its own numbered key, or the
// default. It also covers the alias that fills profile 1 from the keys without number.
TEST_F(SettingsSectionsTest, CustomerExport) {
  load("customer_export.ini");
  const CustomerExportSettings& c = cfg.CustomerExport;
  // Not every text has {ZAMOROOT} replaced: XMLHTTPAddress and XMLHTTPPostFile keep it as written,
  // while the file keys get the folder. Patterns such as $date$ and $shopid$ also stay in the
  // names after loading. Profile 100 stands for the upper end, element 0 for the one that no key
  // reaches.
  check("CustomerExport",
        {
            // A common value holds for every profile, over a numbered key too.
            {"ExportFormat", 1, c.ExportFormat[1], "XML"},
            {"ExportFormat", 3, c.ExportFormat[3], "XML"},
            {"ExportFormat", 100, c.ExportFormat[100], "XML"},
            // Without a common value: the numbered key, else the default.
            {"XMLEncoding", 2, c.XMLEncoding[2], "UTF-8"},
            {"XMLEncoding", 3, c.XMLEncoding[3], "iso-8859-1"},
            {"DelimiterCSV", 4, c.DelimiterCSV[4], "|"},
            {"DelimiterCSV", 5, c.DelimiterCSV[5], ";"},
            {"TextSeperatorCSV", 2, c.TextSeperatorCSV[2], "\""},
            {"TextSeperatorCSV", 3, c.TextSeperatorCSV[3], ""},
            // Profile 1 from the keys without number, a missing one (XSLFile) too.
            {"DataCfgFile", 1, c.DataCfgFile[1], kRoot + "/cfg/customers.ini"},
            {"ExportFile", 1, c.ExportFile[1], kRoot + "/out/customers_$date$.xml"},
            {"XSLFile", 1, c.XSLFile[1], ""},
            {"ArchiveFile", 1, c.ArchiveFile[1], "archive/customers_$datetime$.xml"},
            {"XMLSplitFile", 1, str(c.XMLSplitFile[1]), "7"},  // not part of the alias
            {"DataCfgFile", 2, c.DataCfgFile[2], kRoot + "\\cfg\\second.ini"},
            {"ExportFile", 2, c.ExportFile[2], "second_$shopid$.csv"},
            {"XSLFile", 2, c.XSLFile[2], kRoot + "/second.xsl"},
            {"ReplacePatternsFile", 2, c.ReplacePatternsFile[2], kRoot + "/patterns2.ini"},
            {"XMLHTTPAddress", 2, c.XMLHTTPAddress[2], "http://x/{ZAMOROOT}"},
            {"XMLHTTPPostFile", 2, c.XMLHTTPPostFile[2], "{ZAMOROOT}/post2.xml"},
            {"ArchiveFile", 2, c.ArchiveFile[2], kRoot + "/archive/second.csv"},
            {"XMLTextFormatCDATA", 2, str(c.XMLTextFormatCDATA[2]), "1"},
            {"XMLTextFormatCDATA", 3, str(c.XMLTextFormatCDATA[3]), "0"},
            {"XMLSplitFile", 2, str(c.XMLSplitFile[2]), "500"},
            {"DataCfgFile", 100, c.DataCfgFile[100], "last.ini"},
            {"DataCfgFile", 0, c.DataCfgFile[0], ""},  // element 0 is never set
        });
}

// Differs from the customer export in two ways: the profiles go on to 110, and the keys without
// number do not fill profile 1.
TEST_F(SettingsSectionsTest, ProductExport) {
  load("product_export.ini");
  const ProductExportSettings& p = cfg.ProductExport;
  // Some keys of this section are stored directly in cfg and not in its ProductExport part, but
  // the registry lists them under the section, so they need rows here. Profile 0 marks those with
  // a single value.
  check("ProductExport",
        {
            {"ExportFormat", 2, p.ExportFormat[2], "XML"},
            {"ExportFormat", 3, p.ExportFormat[3], "CSV"},
            {"ExportFormat", 110, p.ExportFormat[110], "XML"},
            {"XMLEncoding", 3, p.XMLEncoding[3], "iso-8859-15"},
            {"XMLEncoding", 101, p.XMLEncoding[101], "iso-8859-1"},
            {"DelimiterCSV", 4, p.DelimiterCSV[4], ","},
            {"DelimiterCSV", 110, p.DelimiterCSV[110], ","},
            {"TextSeperatorCSV", 5, p.TextSeperatorCSV[5], "'"},
            {"TextSeperatorCSV", 4, p.TextSeperatorCSV[4], ""},
            // No alias in this section: the keys without number do nothing.
            {"DataCfgFile", 1, p.DataCfgFile[1], ""},
            {"ExportFile", 1, p.ExportFile[1], ""},
            {"DataCfgFile", 3, p.DataCfgFile[3], kRoot + "/cfg/articles.ini"},
            {"ExportFile", 3, p.ExportFile[3], kRoot + "/out/articles.xml"},
            {"XSLFile", 3, p.XSLFile[3], "articles.xsl"},
            {"ReplacePatternsFile", 3, p.ReplacePatternsFile[3], kRoot + "/ReplacePatterns3.INI"},
            {"XMLHTTPAddress", 3, p.XMLHTTPAddress[3], "unused"},
            {"XMLHTTPPostFile", 3, p.XMLHTTPPostFile[3], "unused.xml"},
            {"ArchiveFile", 3, p.ArchiveFile[3], "archive/articles.xml"},
            {"XMLTextFormatCDATA", 3, str(p.XMLTextFormatCDATA[3]), "1"},
            {"XMLSplitFile", 3, str(p.XMLSplitFile[3]), "1000"},
            // The stock profiles.
            {"DataCfgFile", 101, p.DataCfgFile[101], kRoot + "/cfg/stock.ini"},
            {"ExportFile", 101, p.ExportFile[101], "stock.csv"},
            {"NumberFormat", 0, p.NumberFormat, "0.000"},
            {"BasePricelistsXML", 0, str(cfg.BasePricelistsXML), "1"},
            {"PricelistFilterXML", 0, cfg.PricelistFilterXML, "VK1,VK2"},
            {"CategoriesSync", 0, str(cfg.CategoriesSync), "1"},
            {"StockFunctionSeperator", 0, cfg.StockFunctionSeperator, ","},
            {"StockFunctionSubSeperator", 0, cfg.StockFunctionSubSeperator, "|"},
        });
}

// The alias works here too, but covers fewer keys than in the customer export: ArchiveFile of
// profile 1 keeps the value of its own numbered key.
TEST_F(SettingsSectionsTest, OrderStatusExport) {
  load("order_status_export.ini");
  const OrderStatusExportSettings& o = cfg.OrderStatusExport;
  // XMLEncoding of profile 9 shows the common value, whereas NumberFormat is a single value for
  // the whole section and so has profile 0.
  check("OrderStatusExport",
        {
            {"ExportFormat", 9, o.ExportFormat[9], "CSV"},
            {"XMLEncoding", 9, o.XMLEncoding[9], "UTF-8"},  // the common value wins
            {"DelimiterCSV", 9, o.DelimiterCSV[9], ";"},
            {"TextSeperatorCSV", 2, o.TextSeperatorCSV[2], "\""},
            {"TextSeperatorCSV", 9, o.TextSeperatorCSV[9], ""},
            {"DataCfgFile", 1, o.DataCfgFile[1], kRoot + "/cfg/status.ini"},
            {"ExportFile", 1, o.ExportFile[1], kRoot + "/out/status.xml"},
            {"XSLFile", 1, o.XSLFile[1], "status.xsl"},
            {"ArchiveFile", 1, o.ArchiveFile[1], "kept-archive.xml"},  // the alias leaves it here
            {"DataCfgFile", 9, o.DataCfgFile[9], "nine.ini"},
            {"ExportFile", 9, o.ExportFile[9], "nine_$yyyy$.csv"},
            {"XSLFile", 9, o.XSLFile[9], ""},
            {"ReplacePatternsFile", 9, o.ReplacePatternsFile[9], kRoot + "/p9.ini"},
            {"XMLHTTPAddress", 9, o.XMLHTTPAddress[9], "a"},
            {"XMLHTTPPostFile", 9, o.XMLHTTPPostFile[9], "b"},
            {"ArchiveFile", 9, o.ArchiveFile[9], "c"},
            {"XMLTextFormatCDATA", 9, str(o.XMLTextFormatCDATA[9]), "0"},
            {"XMLSplitFile", 9, str(o.XMLSplitFile[9]), "20"},
            {"NumberFormat", 0, o.NumberFormat, "0.0000"},
        });
}

TEST_F(SettingsSectionsTest, EmptyExportSectionsAndTheAliasRule) {
  // The other export sections are missing altogether, and their defaults must hold all the same.
  writeIni("[CustomerExport]\r\n");
  gbReadConfiguration();
  // Starts at 1, since element 0 belongs to no profile and gets no default. The loop runs to the
  // last profile, so a default that stops short of the stock profiles is noticed.
  for (int n = 1; n <= kProductExportProfiles; ++n) {
    EXPECT_EQ(cfg.ProductExport.ExportFormat[n], QStringLiteral("CSV")) << n;
    EXPECT_EQ(cfg.ProductExport.XMLEncoding[n], QStringLiteral("iso-8859-1")) << n;
    EXPECT_EQ(cfg.ProductExport.DelimiterCSV[n], QStringLiteral(";")) << n;
    EXPECT_EQ(cfg.ProductExport.TextSeperatorCSV[n], QString()) << n;
    EXPECT_EQ(cfg.ProductExport.DataCfgFile[n], QString()) << n;
  }
  // The last profile is enough here to show that the defaults reach the end of the customer
  // arrays.
  EXPECT_EQ(cfg.CustomerExport.DelimiterCSV[kExportProfiles], QStringLiteral(";"));
  EXPECT_EQ(cfg.ProductExport.NumberFormat, QStringLiteral("0.00"));
  EXPECT_EQ(cfg.OrderStatusExport.NumberFormat, QStringLiteral("0.00"));

  // Keys without number but no DataCfgFile without number: profile 1 keeps its own keys.
  writeIni("[OrderStatusExport]\r\nExportFile=common.xml\r\nXSLFile=common.xsl\r\n"
           "ExportFile1=own.xml\r\nXSLFile1=own.xsl\r\n");
  gbReadConfiguration();
  // It is DataCfgFile without number that switches the alias on. ExportFile and XSLFile without
  // number do nothing by themselves, so common.xml and common.xsl appear nowhere in profile 1.
  EXPECT_EQ(cfg.OrderStatusExport.ExportFile[1], QStringLiteral("own.xml"));
  EXPECT_EQ(cfg.OrderStatusExport.XSLFile[1], QStringLiteral("own.xsl"));
}

TEST_F(SettingsSectionsTest, DataUpload) {
  // Must be set before the load: the fixture gives no value for element 3, and only a value that
  // was there already can show that it is kept.
  cfg.PostCommandStockWait[3] = 9;  // an earlier load's value
  load("data_upload.ini");
  const QString shop = QStringLiteral("https://shop.example.com");
  const DataUploadSettings& d = cfg.DataUpload;
  // The two kinds of wait treat a missing key differently. PostCommandStockWait 3 still holds the
  // 9 set above, while element 1 is read as 0. Some texts also keep their placeholders after
  // loading: {PLENTY} in PostCommandStock 1 and {ZAMOROOT} in LocalCopyDeleteFiles 7.
  check("DataUpload",
        {
            {"PreCommand", 0, d.PreCommand, kRoot + "/pre.sh " + shop},
            {"PreCommandWait", 0, str(d.PreCommandWait), "4"},
            {"PreFTPCommand", 0, cfg.PreFTPCommand, shop + "/preftp.php"},
            {"PreFTPCommandWait", 0, str(cfg.PreFTPCommandWait), "6"},
            // Element 1 from the key without number; the key with number 1 is not read.
            {"PostCommand", 1, d.PostCommand[1], kRoot + "/post1.sh"},
            {"PostCommand", 2, d.PostCommand[2], ""},
            {"PostCommand", 3, d.PostCommand[3], shop + "/post3.php"},
            {"PostCommandWait", 1, str(d.PostCommandWait[1]), "10"},
            {"PostCommandWait", 20, str(d.PostCommandWait[20]), "20"},
            {"PostCommandStock", 1, cfg.PostCommandStock[1], "{PLENTY}"},
            {"PostCommandStock", 2, cfg.PostCommandStock[2], kRoot + "/stock2.sh"},
            {"PostCommandStockWait", 1, str(cfg.PostCommandStockWait[1]), "0"},
            {"PostCommandStockWait", 3, str(cfg.PostCommandStockWait[3]), "9"},  // missing: kept
            {"PostCommandStockWait", 5, str(cfg.PostCommandStockWait[5]), "30"},
            {"FTPAddress", 0, d.FTPAddress, "upload.example.com"},
            {"FTPUser", 0, d.FTPUser, "uploader"},
            {"FTPPassword", 0, d.FTPPassword, "ftp$ecret"},
            {"FTPProxyAddress", 0, d.FTPProxyAddress, "proxy.example.com"},
            {"FTPProxyUser", 0, d.FTPProxyUser, "proxyuser"},
            {"FTPProxyPassword", 0, d.FTPProxyPassword, "proxy-plain"},
            {"FTPActiveMode", 0, str(d.FTPActiveMode), "1"},
            {"FTPRemoteDir", 0, d.FTPRemoteDir, kRoot + "/remote"},
            {"ZIPFilename", 0, cfg.ZIPFilename, kRoot + "/out/export.zip"},
            {"ReplaceFilenamesPatternsFile", 0, cfg.ReplaceFilenamesPatternsFile, kRoot + "\\names.ini"},
            {"DataDir", 7, cfg.DataDir[7], kRoot + "\\images"},
            {"DataDir", 100, cfg.DataDir[100], "last"},
            {"ZIPFilenameData", 7, cfg.ZIPFilenameData[7], kRoot + "/images.zip"},
            {"RemoteDir", 7, cfg.RemoteDir[7], "/shop/images/"},
            {"NoUploadFilecheck", 7, str(cfg.NoUploadFilecheck[7]), "3"},
            {"NoUploadFilecheck", 8, str(cfg.NoUploadFilecheck[8]), "0"},
            {"LocalCopyDeleteFiles", 7, cfg.LocalCopyDeleteFiles[7], "{ZAMOROOT}"},
            {"FTPDeleteFiles", 0, cfg.FTPDeleteFiles, "*.tmp"},
            {"FTPSecureMode", 0, str(cfg.FTPSecureMode), "2"},
        });
  // The [SellOrderImport] keys of the same names are separate settings.
  EXPECT_EQ(cfg.SellOrderImport.FTPAddress, QString());

  // Removed from the file, a stock wait from element 2 on keeps its value; the others do not.
  writeIni("[DataUpload]\r\nPostCommandStockWait5=x\r\n");
  // Reads over the settings of the first load without clearing them here, so what remains or
  // disappears below is the work of the loader.
  gbReadConfiguration();
  // The key is there but x is not a number; it is treated like a missing value and the 30 of the
  // first load stays.
  EXPECT_EQ(cfg.PostCommandStockWait[5], 30);
  // This was 20 after the first load. An ordinary wait is written on every load, and without its
  // key it becomes 0.
  EXPECT_EQ(cfg.DataUpload.PostCommandWait[20], 0);
  EXPECT_EQ(cfg.DataDir[7], QString());
}

TEST_F(SettingsSectionsTest, Plenty) {
  load("plenty.ini");
  // The order states are kept as text, so 5.1 and 5.2 stay as written and do not pass through a
  // number.
  check("Plenty", {
                      {"PlentyHTTPAddress", 0, cfg.PlentyHTTPAddress, "https://plenty.example.com/rest"},
                      {"PlentyUser", 0, cfg.PlentyUser, "rest-user"},
                      {"PlentyPassword", 0, cfg.PlentyPassword, "Geheim!1"},
                      {"PlentyOrderStatusOpen", 0, cfg.PlentyOrderStatusOpen, "3"},
                      {"PlentyOrderStatusInWork", 0, cfg.PlentyOrderStatusInWork, "4"},
                      {"PlentyOrderStatusInvoiced", 0, cfg.PlentyOrderStatusInvoiced, "5.1"},
                      {"PlentyOrderStatusPaid", 0, cfg.PlentyOrderStatusPaid, "5.2"},
                      {"PlentyOrderStatusDelivered", 0, cfg.PlentyOrderStatusDelivered, "7"},
                  });
  // A file without the section stands for one from which it was removed after an earlier load.
  writeIni("[Interface]\r\n");
  gbReadConfiguration();
  // A missing key empties the text, so the password of the first load does not stay in use.
  EXPECT_EQ(cfg.PlentyPassword, QString());
}

}  // namespace
}  // namespace zamo
