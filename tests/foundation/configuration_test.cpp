/*
 * Checks how an INI file becomes the global settings in cfg, and how the command line decides
 * which INI file that is. A test writes or copies an INI file, loads it through
 * gbReadConfiguration or gbInitConfiguration, and compares the return value, fields of cfg, global
 * flags and the text of the error file. Settings, flags and file paths are process-wide, so they
 * are reset before a load unless the test is about what a second load does to the values of the
 * first. Failed loads matter as much as good ones, because a load that returns false still assigns
 * the settings it could read.
 */
#include "foundation/configuration.h"

#include <gtest/gtest.h>

#include <QFile>
#include <set>

#include "foundation/settings.h"
#include "foundation/settings_registry.h"
#include "foundation/ui_hooks.h"
#include "support/foundation_fixture.h"

namespace zamo {
namespace {

using test::FoundationTest;
using test::readLines;

// The str overloads bring settings of different types to one text form, so that a single table can
// compare them all. A bool becomes "1" or "0". Pass a QString and not a bare literal: a const
// char* converts to bool before it converts to QString, so str("x") would give "1".
QString str(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
QString str(std::int16_t v) { return QString::number(v); }
QString str(std::int32_t v) { return QString::number(v); }
QString str(const QString& v) { return v; }

// One row of a settings table. The text in actual is taken when the row is built, so a table has
// to be built after the load it checks. Section and key label a failure, and in the first test
// they are also compared with the registry.
struct Expected {
  const char* section;
  const char* key;
  QString actual;
  QString expected;
};

// Fixture for tests that call gbReadConfiguration directly. It sets the INI path and the error
// file itself, which gbInitConfiguration would otherwise do.
class ConfigurationTest : public FoundationTest {
 protected:
  // GoogleTest builds a new fixture object for each test, so no test sees the settings another one
  // loaded.
  ConfigurationTest() { freshState(); }
  // Also called between the cases of a table test. The reset comes first so that the folder and
  // the two paths set after it stand.
  void freshState() {
    resetFoundationState();
    // A fixed folder lets the expected paths be plain literals: {ZAMOROOT} expands to it, and the
    // default pattern files are expected in it. The INI and error files lie in the test's own
    // folder instead.
    setProgramFolderOverride(QStringLiteral("/opt/zamo"));
    gsErrorFile = path(QStringLiteral("ZAMO.ERR"));
    gsINIFile = path(QStringLiteral("zamo.ini"));
  }
  // Takes raw bytes, so the line ends and characters of the INI text are exactly those the test
  // spells out.
  void writeIni(const QByteArray& content) { test::writeBytes(gsINIFile, content); }
  // Reads the file anew at each call. Lines of earlier loads stay in it, so a test with several
  // loads removes the file in between.
  QStringList errorLines() const { return readLines(gsErrorFile); }
};

// Loads a file that sets the keys of both sections and compares each one. The notes beside the
// rows mark values that differ from the file's text or come from another key.
TEST_F(ConfigurationTest, ReadsEveryKeyOfInterfaceAndSellOrderImport) {
  // ASSERT stops the test here if the copy fails, since every row below would then fail for the
  // same reason. QFile::copy does not overwrite, so no INI file may exist at the target yet.
  ASSERT_TRUE(QFile::copy(test::fixturePath(QStringLiteral("config/complete.ini")), gsINIFile));
  EXPECT_TRUE(gbReadConfiguration());
  EXPECT_TRUE(errorLines().isEmpty());

  const QString shop = QStringLiteral("https://shop.example.com");
  const Settings& c = cfg;
  // Two rows read the same field: ProductImportKorvent and ProductImportQuorl are two keys for one
  // setting. Both rows are needed because the comparison with the registry goes by key and not by
  // field.
  const std::vector<Expected> rows = {
      {"Interface", "OLDB", str(c.OLDB), "DEMO_DB"},  // the repeated [Interface] is not read
      {"Interface", "OLMandant", str(c.OLMandant), "12"},
      {"Interface", "OLUser", str(c.OLUser), "sa"},
      {"Interface", "OLPassword", str(c.OLPassword), "Geheim!1"},
      {"Interface", "UseThirdPartyClient", str(c.UseThirdPartyClient), "1"},
      {"Interface", "UseReweClient", str(c.UseReweClient), "0"},
      {"Interface", "PermanentLogin", str(c.PermanentLogin), "1"},
      {"Interface", "OLLoginRetries", str(c.OLLoginRetries), "1"},  // 0 reads as 1
      {"Interface", "ServiceRestartWaittime", str(c.ServiceRestartWaittime), "15"},
      {"Interface", "OLLoginRetryWait", str(c.OLLoginRetryWait), "30"},
      {"Interface", "RepeatIntervalImport", str(c.RepeatIntervalImport), "45"},
      {"Interface", "RepeatIntervalExport", str(c.RepeatIntervalExport), "60"},
      {"Interface", "RepeatIntervalExportStock", str(c.RepeatIntervalExportStock), "15"},
      {"Interface", "StarttimeExport", str(c.StarttimeExport), "06:30"},
      {"Interface", "StarttimeExportStock", str(c.StarttimeExportStock), "06:45"},
      {"Interface", "LOGEMailOption", str(c.LOGEMailOption), "1"},
      {"Interface", "LOGEMailAddressSender", str(c.LOGEMailAddressSender), "zamo@example.com"},
      {"Interface", "LOGEMailAddressReceiver", str(c.LOGEMailAddressReceiver), "admin@example.com"},
      {"Interface", "LOGEMailSMTPServer", str(c.LOGEMailSMTPServer), "mail.example.com"},
      {"Interface", "LOGEMailSMTPUser", str(c.LOGEMailSMTPUser), "mailer"},
      {"Interface", "LOGEMailSMTPPassword", str(c.LOGEMailSMTPPassword), "plain-smtp"},  // stored in clear
      {"Interface", "ServiceName", str(c.ServiceName), "Demo"},
      {"Interface", "ServiceRestartTime", str(c.ServiceRestartTime), "03:00"},
      {"Interface", "ExtendedLogging", str(c.ExtendedLogging), "1"},  // any number but 0
      {"Interface", "Shopname", str(c.Shopname), "DEMO_DB"},          // empty: OLDB
      {"Interface", "ShopID", str(c.ShopID), "SHOP1"},
      {"Interface", "ShopRoot", str(c.ShopRoot), shop},  // one trailing "/" removed
      {"Interface", "XMLHTTPResolveTimeout", str(c.XMLHTTPResolveTimeout), "5000"},
      {"Interface", "XMLHTTPConnectTimeout", str(c.XMLHTTPConnectTimeout), "90000"},
      {"Interface", "XMLHTTPSendTimeout", str(c.XMLHTTPSendTimeout), "43200000"},
      {"Interface", "XMLHTTPReceiveTimeout", str(c.XMLHTTPReceiveTimeout), "60000"},
      {"Interface", "XMLHTTPWarningOnly", str(c.XMLHTTPWarningOnly), "1"},
      {"Interface", "HTTPRequesterPort", str(c.HTTPRequesterPort), "8080"},
      {"Interface", "HTTPRequesterUser", str(c.HTTPRequesterUser), "MD5Hash"},
      {"Interface", "HTTPRequesterPassword", str(c.HTTPRequesterPassword), "req pw 2024"},
      {"Interface", "HTTPRequesterAutostart", str(c.HTTPRequesterAutostart), "1"},
      {"Interface", "HTTPRequesterSQL", str(c.HTTPRequesterSQL), "1"},
      {"Interface", "HTTPRequesterAllowedAddresses", str(c.HTTPRequesterAllowedAddresses), "192.168.10.0/24, 10.0.0.7"},
      {"Interface", "HTTPWebservicePort", str(c.HTTPWebservicePort), "8101"},
      {"Interface", "HTTPBindAddress", str(c.HTTPBindAddress), "192.168.10.5"},
      {"Interface", "ImportDays", str(c.ImportDays), "1111100"},
      {"Interface", "ExportDays", str(c.ExportDays), "1111111"},
      {"Interface", "ExportDaysStock", str(c.ExportDaysStock), "0000011"},
      {"Interface", "CleanupTime", str(c.CleanupTime), "02:15"},
      {"Interface", "CleanupLogDays", str(c.CleanupLogDays), "30"},
      {"Interface", "CleanupArchiveDays", str(c.CleanupArchiveDays), "90"},
      {"Interface", "SupportEMailAddress", str(c.SupportEMailAddress), "support@example.com"},
      {"Interface", "SupportEMailAddressSender", str(c.SupportEMailAddressSender), "zamo-support@example.com"},
      {"Interface", "SupportEMailSMTPServer", str(c.SupportEMailSMTPServer), "TLS;mail.example.com:587"},
      {"Interface", "SupportEMailSMTPUser", str(c.SupportEMailSMTPUser), "support-mailer"},
      {"Interface", "SupportEMailSMTPPassword", str(c.SupportEMailSMTPPassword), "Geheim!1"},  // scrambled
      {"Interface", "SupportInstallationName", str(c.SupportInstallationName), "Lager Nord"},
      {"Interface", "UpdateURL", str(c.UpdateURL), "https://updates.example.com/zamo/"},

      {"SellOrderImport", "PreCommand", str(c.SellOrderImport.PreCommand), shop + "/cron.php?user=$XMLHTTPUser$"},
      {"SellOrderImport", "PreCommandWait", str(c.SellOrderImport.PreCommandWait), "5"},
      {"SellOrderImport", "PreImportCommand", str(c.PreImportCommand), "/opt/zamo\\tools\\prepare.sh " + shop},
      {"SellOrderImport", "PreImportCommandWait", str(c.PreImportCommandWait), "3"},
      {"SellOrderImport", "PostCommand", str(c.SellOrderImport.PostCommand), "/opt/zamo/post.sh"},  // quotes gone
      {"SellOrderImport", "PostCommandWait", str(c.SellOrderImport.PostCommandWait), "7"},
      {"SellOrderImport", "XMLHTTPAddress", str(c.SellOrderImport.XMLHTTPAddress),
       shop + "/export_orders.php?from=$LastOrderID$"},
      {"SellOrderImport", "XMLHTTPNoOrdersText", str(c.XMLHTTPNoOrdersText), "Keine Bestellungen für heute"},
      {"SellOrderImport", "XMLHTTPUser", str(c.XMLHTTPUser), "shopuser"},
      {"SellOrderImport", "XMLHTTPPassword", str(c.XMLHTTPPassword), "Shop-Pass.9"},
      {"SellOrderImport", "XMLHTTPStatusChange", str(c.XMLHTTPStatusChange), shop + "/status.php?id=$ORDERNR$"},
      {"SellOrderImport", "XMLHTTPStatusChangeDelivered", str(c.XMLHTTPStatusChangeDelivered), shop + "/delivered.php"},
      {"SellOrderImport", "XMLHTTPStatusChangeInvoiced", str(c.XMLHTTPStatusChangeInvoiced), shop + "/invoiced.php"},
      {"SellOrderImport", "XMLHTTPStatusChangeOPBalanced", str(c.XMLHTTPStatusChangeOPBalanced), shop + "/paid.php"},
      {"SellOrderImport", "XMLHTTPVKBelegUserFields", str(c.XMLHTTPVKBelegUserFields), "USER_ParcelID"},
      {"SellOrderImport", "XMLHTTPKontokorrentUserFields", str(c.XMLHTTPKontokorrentUserFields), "USER_Kundengruppe"},
      {"SellOrderImport", "XMLHTTPPostFile", str(c.SellOrderImport.XMLHTTPPostFile), "post.xml"},
      {"SellOrderImport", "XMLUTF8Convert", str(c.XMLUTF8Convert), "0"},  // an explicit 0 stays
      {"SellOrderImport", "CSV2XMLConvert", str(c.CSV2XMLConvert), "2"},
      {"SellOrderImport", "CSV2XMLSubColumns", str(c.CSV2XMLSubColumns), "Pos"},
      {"SellOrderImport", "CSV2XMLKeyColumn", str(c.CSV2XMLKeyColumn), "OrderNo"},
      {"SellOrderImport", "FTPAddress", str(c.SellOrderImport.FTPAddress), "ftp.example.com"},
      {"SellOrderImport", "FTPUser", str(c.SellOrderImport.FTPUser), "ftpuser"},
      {"SellOrderImport", "FTPPassword", str(c.SellOrderImport.FTPPassword), "ftp$ecret"},
      {"SellOrderImport", "FTPProxyAddress", str(c.SellOrderImport.FTPProxyAddress), "proxy.example.com"},
      {"SellOrderImport", "FTPProxyUser", str(c.SellOrderImport.FTPProxyUser), "proxyuser"},
      {"SellOrderImport", "FTPProxyPassword", str(c.SellOrderImport.FTPProxyPassword), "proxy-plain"},
      {"SellOrderImport", "FTPRemoteDir", str(c.SellOrderImport.FTPRemoteDir), "/out/{ZAMOROOT}"},  // no placeholder
      {"SellOrderImport", "FTPRenamePrefix", str(c.FTPRenamePrefix), "done_"},
      {"SellOrderImport", "FTPActiveMode", str(c.SellOrderImport.FTPActiveMode), "1"},
      {"SellOrderImport", "XMLDir", str(c.XMLDir), "/opt/zamo/xml"},
      {"SellOrderImport", "XMLArchiveDir", str(c.XMLArchiveDir), "/opt/zamo/xml/archive"},
      {"SellOrderImport", "XMLLogDir", str(c.XMLLogDir), "/opt/zamo/log"},
      {"SellOrderImport", "XMLFiles", str(c.XMLFiles), "*.xml"},
      {"SellOrderImport", "FTPDir", str(c.FTPDir), "/opt/zamo/xml"},  // empty: XMLDir
      {"SellOrderImport", "FTPFilemask", str(c.FTPFilemask), "order_*.xml"},
      {"SellOrderImport", "XMLForceReplacePatterns", str(c.XMLForceReplacePatterns), "1"},
      {"SellOrderImport", "XSLFile", str(c.SellOrderImport.XSLFile), "/opt/zamo/orders.xsl"},
      {"SellOrderImport", "UseOneCustomer", str(c.UseOneCustomer), "0"},
      {"SellOrderImport", "UseLastOpenVorID", str(c.UseLastOpenVorID), "1"},
      {"SellOrderImport", "OLFirstDebNo", str(c.OLFirstDebNo), "D10000"},
      {"SellOrderImport", "OLTemplateDebNo", str(c.OLTemplateDebNo), "D09999"},
      {"SellOrderImport", "OLFirstDebNoEU", str(c.OLFirstDebNoEU), "D20000"},
      {"SellOrderImport", "OLTemplateDebNoEU", str(c.OLTemplateDebNoEU), "D19999"},
      {"SellOrderImport", "OLFirstDebNoOther", str(c.OLFirstDebNoOther), "D30000"},
      {"SellOrderImport", "OLTemplateDebNoOther", str(c.OLTemplateDebNoOther), "D29999"},
      {"SellOrderImport", "OLFirstKredNo", str(c.OLFirstKredNo), "K70000"},
      {"SellOrderImport", "OLTemplateKredNo", str(c.OLTemplateKredNo), "K69999"},
      {"SellOrderImport", "OLFirstKredNoEU", str(c.OLFirstKredNoEU), "K80000"},
      {"SellOrderImport", "OLTemplateKredNoEU", str(c.OLTemplateKredNoEU), "K79999"},
      {"SellOrderImport", "OLFirstKredNoOther", str(c.OLFirstKredNoOther), "K90000"},
      {"SellOrderImport", "OLTemplateKredNoOther", str(c.OLTemplateKredNoOther), "K89999"},
      {"SellOrderImport", "OLKredNoRangeProofing", str(c.OLKredNoRangeProofing), "1"},
      {"SellOrderImport", "OLDocType", str(c.OLDocType), "VVA"},
      {"SellOrderImport", "OLPrintProcess", str(c.OLPrintProcess), "AUTO"},
      {"SellOrderImport", "NoDocImport", str(c.NoDocImport), "0"},
      {"SellOrderImport", "NoNewCustomers", str(c.NoNewCustomers), "1"},
      {"SellOrderImport", "ProductImportKorvent", str(c.ProductImportKorvent), "0"},  // ProductImportQuorl=0 wins
      {"SellOrderImport", "ProductImportQuorl", str(c.ProductImportKorvent), "0"},
      {"SellOrderImport", "QuorlImportFile", str(c.QuorlImportFile), "quorl.csv"},
      {"SellOrderImport", "ProductImportXML", str(c.ProductImportXML), "1"},
      {"SellOrderImport", "ProductNoFormat", str(c.ProductNoFormat), "1"},
      {"SellOrderImport", "ProductImportXMLTemplateArtNo", str(c.ProductImportXMLTemplateArtNo), "TEMPLATE"},
      {"SellOrderImport", "UpdateCustomerData", str(c.UpdateCustomerData), "1"},
      {"SellOrderImport", "UpdateProductData", str(c.UpdateProductData), "0"},
      {"SellOrderImport", "SaveDeliveryAddress", str(c.SaveDeliveryAddress), "1"},
      {"SellOrderImport", "AddressRecognition", str(c.AddressRecognition), "Name1,PLZ"},
      {"SellOrderImport", "AddressRecognition2", str(c.AddressRecognition2), "EMail"},
      {"SellOrderImport", "AddressRecognition3", str(c.AddressRecognition3), "Telefon"},
      {"SellOrderImport", "LastOrderID", str(c.LastOrderID), "SHOP1-1042"},
      {"SellOrderImport", "UpdateContactData", str(c.UpdateContactData), "1"},
      {"SellOrderImport", "ContactXMLNode", str(c.ContactXMLNode), "ContactPerson"},
      {"SellOrderImport", "ProductGroupImportXML", str(c.ProductGroupImportXML), "1"},
      {"SellOrderImport", "ReplacePatternsFile", str(c.SellOrderImport.ReplacePatternsFile), "/opt/zamo\\Patterns.INI"},
      {"SellOrderImport", "ReplaceOrderConstantsFile", str(c.ReplaceOrderConstantsFile),
       "/opt/zamo/ReplaceOrderConstants.INI"},
      {"SellOrderImport", "OLDebNoRangeProofing", str(c.OLDebNoRangeProofing), "1"},
      {"SellOrderImport", "TaxationWarning", str(c.TaxationWarning), "0"},  // an explicit 0 stays
      {"SellOrderImport", "TaxFromDeliveryAddress", str(c.TaxFromDeliveryAddress), "1"},
      {"SellOrderImport", "ProductSearchOption", str(c.ProductSearchOption), "15"},  // empty: all searches
      {"SellOrderImport", "ProductSearchFilter", str(c.ProductSearchFilter), "Aktiv=1"},
      {"SellOrderImport", "ParkOnError", str(c.ParkOnError), "1"},
  };
  // Collects the "section/key" names of the table for the comparison with the registry at the end.
  std::set<QString> checked;
  for (const auto& row : rows) {
    EXPECT_EQ(row.actual, row.expected) << row.section << "/" << row.key;
    // The name is built in the same form as the registry's names below, for example
    // "Interface/OLDB". A different separator on one side would make the two sets differ
    // completely.
    checked.insert(QString::fromUtf8(row.section) + u'/' + QString::fromUtf8(row.key));
  }
  // The row for RepeatIntervalImport compares the bare number 45. Its unit is kept apart in this
  // flag, so the flag needs its own check.
  EXPECT_TRUE(gbRepeatIntervalImportSeconds);

  // The table and the registry name the same keys.
  std::set<QString> registered;
  // Only the two sections this table covers are taken; registry entries of other sections have no
  // row here.
  for (const SettingKey& entry : settingsRegistry()) {
    if (entry.section == QLatin1String("Interface") || entry.section == QLatin1String("SellOrderImport")) {
      // Entries with stepRun set are left out, so they need no row in the table.
      if (!entry.stepRun) registered.insert(entry.section + u'/' + entry.key);
    }
  }
  // Works in both directions: a key added to the registry without a row fails here, and so does a
  // row whose key the registry lacks or spells differently. Whoever adds a key to one of the two
  // sections has to add a row above.
  EXPECT_EQ(checked, registered);
}

// Starts from fresh state, so the values checked below are those the load gives when a key is
// missing.
TEST_F(ConfigurationTest, AnEmptyFileGivesDefaultsAndReportsEveryRequiredSetting) {
  writeIni(QByteArray());
  EXPECT_FALSE(gbReadConfiguration());
  // All five lines are expected, so the load goes on after the first missing setting. Their order
  // is compared too. The client number is reported as "Mandant" although its key is OLMandant. The
  // time is a literal, so the test relies on a fixed clock.
  EXPECT_EQ(errorLines(), (QStringList{
                              QStringLiteral("03.02.26 09:05:07 - INI-Parameter fehlt - OLDB (-2)"),
                              QStringLiteral("03.02.26 09:05:07 - INI-Parameter fehlt - Mandant (-2)"),
                              QStringLiteral("03.02.26 09:05:07 - INI-Parameter fehlt - OLUser (-2)"),
                              QStringLiteral("03.02.26 09:05:07 - INI-Parameter fehlt - XMLDir (-2)"),
                              QStringLiteral("03.02.26 09:05:07 - INI-Parameter fehlt - OLFirstDebNo (-2)"),
                          }));

  const Settings& c = cfg;
  // Some defaults follow from others: Shopname falls back to OLDB and FTPDir to XMLDir, and as
  // those are empty here, they stay empty too. XMLUTF8Convert and TaxationWarning have defaults
  // other than 0, which is why a missing key has to be told from an explicit 0.
  const std::vector<Expected> rows = {
      {"Interface", "OLLoginRetries", str(c.OLLoginRetries), "1"},
      {"Interface", "XMLHTTPResolveTimeout", str(c.XMLHTTPResolveTimeout), "90000"},
      {"Interface", "XMLHTTPConnectTimeout", str(c.XMLHTTPConnectTimeout), "90000"},
      {"Interface", "XMLHTTPSendTimeout", str(c.XMLHTTPSendTimeout), "43200000"},
      {"Interface", "XMLHTTPReceiveTimeout", str(c.XMLHTTPReceiveTimeout), "43200000"},
      {"Interface", "HTTPRequesterPort", str(c.HTTPRequesterPort), "80"},
      {"Interface", "HTTPWebservicePort", str(c.HTTPWebservicePort), "8101"},
      {"Interface", "HTTPBindAddress", str(c.HTTPBindAddress), "127.0.0.1"},  // this machine only
      {"Interface", "HTTPRequesterSQL", str(c.HTTPRequesterSQL), "0"},       // no SQL unless asked for
      {"Interface", "ImportDays", str(c.ImportDays), "1111111"},
      {"Interface", "ExportDays", str(c.ExportDays), "1111111"},
      {"Interface", "ExportDaysStock", str(c.ExportDaysStock), "1111111"},
      {"Interface", "Shopname", str(c.Shopname), ""},
      {"Interface", "ExtendedLogging", str(c.ExtendedLogging), "0"},
      {"SellOrderImport", "XMLUTF8Convert", str(c.XMLUTF8Convert), "1"},
      {"SellOrderImport", "XMLFiles", str(c.XMLFiles), "*.XML"},
      {"SellOrderImport", "FTPDir", str(c.FTPDir), ""},
      {"SellOrderImport", "FTPFilemask", str(c.FTPFilemask), "*.XML"},
      {"SellOrderImport", "OLDocType", str(c.OLDocType), "VPW"},
      {"SellOrderImport", "ReplacePatternsFile", str(c.SellOrderImport.ReplacePatternsFile),
       "/opt/zamo/ReplacePatterns.INI"},
      {"SellOrderImport", "ReplaceOrderConstantsFile", str(c.ReplaceOrderConstantsFile),
       "/opt/zamo/ReplaceOrderConstants.INI"},
      {"SellOrderImport", "TaxationWarning", str(c.TaxationWarning), "2"},
      {"SellOrderImport", "ProductSearchOption", str(c.ProductSearchOption), "15"},
      {"SellOrderImport", "ProductImportKorvent", str(c.ProductImportKorvent), "0"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.actual, row.expected) << row.section << "/" << row.key;
  // 0 is also what counts as "not given" for this setting, as the reported Mandant line shows.
  EXPECT_EQ(cfg.OLMandant, 0);
  EXPECT_TRUE(cfg.OLPassword.isEmpty());
  EXPECT_FALSE(gbRepeatIntervalImportSeconds);
}

// Varies one required setting at a time around a file that is otherwise complete, and checks both
// the return value and the exact list of reported names.
TEST_F(ConfigurationTest, RequiredSettings) {
  // Ends inside [Interface], so that each case can go on with OLMandant before it opens
  // [SellOrderImport].
  const QByteArray base = "[Interface]\r\nOLDB=DB\r\nOLUser=sa\r\n";
  // An empty missing list means that the load must succeed. The names are those of the message,
  // not always those of the key. UseOneCustomer=1 lifts the need for OLFirstDebNo, and an XMLDir
  // of blanks counts as missing.
  struct Case {
    const char* name;
    QByteArray content;
    QStringList missing;
  } cases[] = {
      {"complete", base + "OLMandant=1\r\n[SellOrderImport]\r\nXMLDir=x\r\nOLFirstDebNo=D1\r\n", {}},
      {"Mandant 0", base + "OLMandant=0\r\n[SellOrderImport]\r\nXMLDir=x\r\nOLFirstDebNo=D1\r\n", {"Mandant"}},
      {"Mandant empty", base + "OLMandant=\r\n[SellOrderImport]\r\nXMLDir=x\r\nOLFirstDebNo=D1\r\n", {"Mandant"}},
      {"one customer", base + "OLMandant=1\r\n[SellOrderImport]\r\nXMLDir=x\r\nUseOneCustomer=1\r\n", {}},
      {"blank XMLDir", base + "OLMandant=1\r\n[SellOrderImport]\r\nXMLDir=   \r\nOLFirstDebNo=D1\r\n", {"XMLDir"}},
      {"two missing", "[Interface]\r\nOLMandant=3\r\n[SellOrderImport]\r\nXMLDir=x\r\nOLFirstDebNo=D1\r\n",
       {"OLDB", "OLUser"}},
  };
  // State is not reset between the cases. The last case therefore also shows that OLDB and OLUser,
  // which the case before it had set to DB and sa, are reported once the file no longer names
  // them.
  for (const auto& c : cases) {
    // Without this the lines of the earlier cases would still be in the file and the comparison of
    // the whole list would fail.
    QFile::remove(gsErrorFile);
    writeIni(c.content);
    // The load succeeds exactly when nothing is missing. For "Mandant 0" the list holds one name,
    // so false is expected along with one line in the error file.
    EXPECT_EQ(gbReadConfiguration(), c.missing.isEmpty()) << c.name;
    QStringList expected;
    for (const QString& what : c.missing) {
      expected << QStringLiteral("03.02.26 09:05:07 - INI-Parameter fehlt - ") + what + QStringLiteral(" (-2)");
    }
    EXPECT_EQ(errorLines(), expected) << c.name;
  }
  // Keys after the checks are read all the same.
  writeIni("[SellOrderImport]\r\nParkOnError=1\r\n");
  // False does not mean that cfg was left alone: the required settings are missing here, yet
  // ParkOnError takes its value from the file.
  EXPECT_FALSE(gbReadConfiguration());
  EXPECT_TRUE(cfg.ParkOnError);
}

// The "|" of a ShopID would be taken for the start of the status flags of every stored shop
// order id: the load is refused, the value never becomes the setting, and every other key is read.
TEST_F(ConfigurationTest, AShopIDHoldingTheFlagSeparatorIsRefused) {
  // Holds all required settings, so the ShopID alone decides the result. It ends inside
  // [Interface], so that ShopID and ShopRoot can be appended; the order of the sections in the
  // file makes no difference.
  const QByteArray required =
      "[SellOrderImport]\r\nXMLDir=x\r\nOLFirstDebNo=D1\r\n[Interface]\r\nOLDB=DB\r\nOLMandant=1\r\nOLUser=sa\r\n";
  const QString refused = QStringLiteral(
      "FEHLER: INI-Parameter ShopID ungültig - das Zeichen '|' trennt die Bestell-Nr. von den Statuskennzeichen: "
      "SHOP|1");
  // ShopRoot stands after the refused key on purpose, to show that reading goes on past it.
  writeIni(required + "ShopID=SHOP|1\r\nShopRoot=https://shop\r\n");
  EXPECT_FALSE(gbReadConfiguration());
  EXPECT_EQ(errorLines(), QStringList{QStringLiteral("03.02.26 09:05:07 - ") + refused + QStringLiteral(" (-2)")});
  // Nothing was loaded before, so keeping the former value means that it stays empty.
  EXPECT_EQ(cfg.ShopID, QString());
  EXPECT_EQ(cfg.ShopRoot, QStringLiteral("https://shop"));

  // A ShopID without it reads as ever.
  QFile::remove(gsErrorFile);
  writeIni(required + "ShopID=SHOP1-\r\n");
  EXPECT_TRUE(gbReadConfiguration());
  EXPECT_EQ(cfg.ShopID, QStringLiteral("SHOP1-"));
  EXPECT_EQ(errorLines(), QStringList());

  // A reload while the program runs (from the menu, after the editor saved, a service's retry)
  // keeps the ShopID that was read before and says so in the log too.
  gsLogFile = path(QStringLiteral("ZAMO_2602030905.LOG"));
  writeIni(required + "ShopID=|SHOP2\r\n");
  EXPECT_FALSE(gbReadConfiguration());
  // The value comes from the successful load just before, as state was not reset. A refused ShopID
  // keeps the old value, whereas one that is missing from the file empties it, see
  // AReloadAssignsEverySettingAgain.
  EXPECT_EQ(cfg.ShopID, QStringLiteral("SHOP1-"));
  // QString::replace changes the string in place, so it works on a copy. Only the value at the end
  // of the message differs between the two refusals.
  const QString refusedAgain = QString(refused).replace(QStringLiteral("SHOP|1"), QStringLiteral("|SHOP2"));
  // The same message takes two forms: the log puts "!! " in front and leaves out the code, the
  // error file has no mark but ends in " (-2)".
  EXPECT_EQ(readLines(gsLogFile), QStringList{QStringLiteral("!! 03.02.26 09:05:07 - ") + refusedAgain});
  EXPECT_EQ(errorLines(), QStringList{QStringLiteral("03.02.26 09:05:07 - ") + refusedAgain + QStringLiteral(" (-2)")});
}

// One small INI text per rule: units, numbers that do not parse or fit, trailing slashes,
// placeholders and fallbacks between keys.
TEST_F(ConfigurationTest, SpecialReadingRules) {
  struct Case {
    // The INI text of the case; the line end after its last key is added in the loop.
    const char* line;
    // A function and not a value, because the table is built before the loads. The lambdas need no
    // capture since cfg and the flag are global.
    std::function<QString()> actual;
    // The interval cases join the number and the seconds flag: "301" is 30 with the flag set,
    // "300" is 30 without it, and "01" is 0 with it. In the last but one placeholder case,
    // ShopRoot "{ZAMOROOT}/" loses its slash and fills {SHOPROOT}, while only the command's own
    // {ZAMOROOT} expands. The result is "{ZAMOROOT}/opt/zamo", so inserted text is not expanded
    // again.
    const char* expected;
  } cases[] = {
      {"[Interface]\r\nRepeatIntervalImport=30s", [] { return str(cfg.RepeatIntervalImport) + str(gbRepeatIntervalImportSeconds); }, "301"},
      {"[Interface]\r\nRepeatIntervalImport=s", [] { return str(cfg.RepeatIntervalImport) + str(gbRepeatIntervalImportSeconds); }, "01"},
      {"[Interface]\r\nRepeatIntervalImport=30", [] { return str(cfg.RepeatIntervalImport) + str(gbRepeatIntervalImportSeconds); }, "300"},
      // A capital S is no unit; the text is no number and the setting keeps its value (here 7).
      {"[Interface]\r\nRepeatIntervalImport=30S", [] { return str(cfg.RepeatIntervalImport) + str(gbRepeatIntervalImportSeconds); }, "70"},
      {"[Interface]\r\nShopRoot=https://x//\r\n[SellOrderImport]\r\nXMLHTTPAddress={SHOPROOT}a",
       [] { return cfg.SellOrderImport.XMLHTTPAddress; }, "https://x/a"},
      {"[Interface]\r\nShopRoot=C:\\shop\\\r\n[SellOrderImport]\r\nXMLHTTPAddress={SHOPROOT}",
       [] { return cfg.SellOrderImport.XMLHTTPAddress; }, "C:\\shop\\"},
      {"[Interface]\r\nHTTPRequesterPort=0", [] { return str(cfg.HTTPRequesterPort); }, "80"},
      {"[Interface]\r\nOLMandant=99999", [] { return str(cfg.OLMandant); }, "7"},  // overflow keeps the value
      {"[Interface]\r\nExtendedLogging=-1", [] { return str(cfg.ExtendedLogging); }, "1"},
      {"[SellOrderImport]\r\nXMLDir={ZAMOROOT}/in\r\nFTPDir={ZAMOROOT}/ftp", [] { return cfg.FTPDir; }, "{ZAMOROOT}/ftp"},
      {"[SellOrderImport]\r\nXMLFiles=*.ord", [] { return cfg.FTPFilemask; }, "*.ord"},
      {"[SellOrderImport]\r\nProductImportKorvent=1", [] { return str(cfg.ProductImportKorvent); }, "1"},
      {"[SellOrderImport]\r\nProductImportKorvent=0\r\nProductImportQuorl=1", [] { return str(cfg.ProductImportKorvent); }, "1"},
      {"[SellOrderImport]\r\nPostCommand={SHOPROOT}{ZAMOROOT}\r\n[Interface]\r\nShopRoot={ZAMOROOT}/",
       [] { return cfg.SellOrderImport.PostCommand; }, "{ZAMOROOT}/opt/zamo"},
      {"[SellOrderImport]\r\nXMLHTTPPassword=#%#", [] { return cfg.XMLHTTPPassword; }, ""},
  };
  for (const auto& c : cases) {
    // Keeps the cases independent, as a value left from the one before could pass for the expected
    // one.
    freshState();
    // A marker that differs from 0, so that "keeps its value" can be told from "becomes 0". "30S"
    // does not parse and leaves the 7, which together with the cleared flag gives "70".
    cfg.RepeatIntervalImport = 7;
    // The same marker for the client number: 99999 is above 32767, the largest 16-bit value, so
    // the 7 has to stay.
    cfg.OLMandant = 7;
    writeIni(QByteArray(c.line) + "\r\n");
    // The result is not checked, because no case names all the required settings and the load
    // returns false. The settings are assigned all the same.
    gbReadConfiguration();
    EXPECT_EQ(c.actual(), QString::fromUtf8(c.expected)) << c.line;
  }
}

// Two loads without a reset in between. Both files lack required settings, so this also holds for
// loads that return false.
TEST_F(ConfigurationTest, AReloadAssignsEverySettingAgain) {
  writeIni("[Interface]\r\nOLDB=A\r\nShopID=S1\r\nHTTPRequesterPort=81\r\n[SellOrderImport]\r\nNoDocImport=1\r\n");
  gbReadConfiguration();
  // Names OLDB alone. The three other keys of the first file had values unlike their defaults, so
  // one left over from the first load would show.
  writeIni("[Interface]\r\nOLDB=B\r\n");
  gbReadConfiguration();
  EXPECT_EQ(cfg.OLDB, QStringLiteral("B"));
  EXPECT_EQ(cfg.ShopID, QString());
  // The first file set 81; with the key gone, the default of 80 has to come back.
  EXPECT_EQ(cfg.HTTPRequesterPort, 80);
  EXPECT_FALSE(cfg.NoDocImport);
}

// Built on FoundationTest and not on ConfigurationTest, because here gbInitConfiguration itself
// has to set gsINIFile and gsErrorFile.
class CommandLineTest : public FoundationTest {};

// Covers how the arguments are split into a path and at most one switch, and that the file found
// is then loaded.
TEST_F(CommandLineTest, TakesThePathAndTheSwitches) {
  // The blank in the name matters: it lets the case further down split the path into two
  // arguments.
  const QString ini = path(QStringLiteral("my config.ini"));
  // Complete as to required settings, since the expected true depends on the load and not just on
  // finding the file.
  test::writeBytes(ini, "[Interface]\r\nOLDB=DB\r\nOLMandant=1\r\nOLUser=u\r\n[SellOrderImport]\r\nXMLDir=x\r\nOLFirstDebNo=1\r\n");
  // Only gives a path that contains "/Service". No such file is written, so that case ends with a
  // file that is not found.
  const QString serviceFolder = path(QStringLiteral("Service"));
  // The field iniFile is what gsINIFile must hold even when the result is false. Text not taken as
  // a switch stays part of the path: with "/runonce" and "/Service" the last one is taken, service
  // mode goes on, and the file looked for is "my config.ini /runonce", which does not exist.
  // "/runonce" is accepted in either case, "/Service" only as written.
  struct Case {
    QStringList arguments;
    QString iniFile;
    bool serviceMode;
    bool runOnce;
    bool result;
  } cases[] = {
      {{ini}, ini, false, false, true},
      {{ini, QStringLiteral("/Service")}, ini, true, false, true},
      {{ini, QStringLiteral("/RUNONCE")}, ini, false, true, true},
      {{ini, QStringLiteral("/runonce")}, ini, false, true, true},
      {{QLatin1Char('"') + ini + QLatin1Char('"')}, ini, false, false, true},
      // Arguments split at the blank are joined again.
      {ini.split(u' '), ini, false, false, true},
      // Not a switch: lower-case service switch, both switches, a path that merely holds "/Service".
      {{ini, QStringLiteral("/service")}, ini + QStringLiteral(" /service"), false, false, false},
      {{ini, QStringLiteral("/runonce"), QStringLiteral("/Service")}, ini + QStringLiteral(" /runonce"), true, false, false},
      {{serviceFolder + QStringLiteral("/zamo.ini")}, serviceFolder + QStringLiteral("/zamo.ini"), false, false, false},
  };
  for (const auto& c : cases) {
    // Clears the mode flags, so that a switch of one case does not count for the next.
    resetFoundationState();
    // The program folder is the test's own folder, so the error file, which is placed beside the
    // program, can be read and goes no further.
    setProgramFolderOverride(dir.path());
    EXPECT_EQ(gbInitConfiguration(c.arguments), c.result) << c.arguments.join(u'|').toStdString();
    EXPECT_EQ(gsINIFile, c.iniFile) << c.arguments.join(u'|').toStdString();
    EXPECT_EQ(gbServiceMode, c.serviceMode) << c.arguments.join(u'|').toStdString();
    EXPECT_EQ(gbRunOnce, c.runOnce) << c.arguments.join(u'|').toStdString();
    EXPECT_EQ(gsErrorFile, path(QStringLiteral("ZAMO.ERR")));
  }
  // The error file is not removed between the cases, so it also holds the lines of the earlier
  // failures. The last line belongs to the last row of the table; a failing case added after it
  // would change what is checked here.
  EXPECT_EQ(readLines(path(QStringLiteral("ZAMO.ERR"))).last(),
            QStringLiteral("03.02.26 09:05:07 - INI-Datei '") + serviceFolder +
                QStringLiteral("/zamo.ini' nicht gefunden! (-1)"));
}

// First no INI file exists beside the program, which must be an error; then one is created and
// must be found. The order matters, because the two error cases would otherwise load that file.
TEST_F(CommandLineTest, WithoutAPathTakesZamoIniBesideTheProgram) {
  const QString errorFile = path(QStringLiteral("ZAMO.ERR"));
  // The field shown tells whether the user sees a message as well. The error file gets its line in
  // both cases.
  struct Case {
    QStringList arguments;
    const char* message;
    bool shown;
  } cases[] = {
      {{}, "INI-Datei nicht angegeben, Parameter fehlt!", true},
      {{QStringLiteral("/runonce")},
       "INI-Datei nicht angegeben, Parameter fehlt, bzw. ZAMO.INI im Anwendungsverzeichnis nicht gefunden!", false},
  };
  for (const auto& c : cases) {
    resetFoundationState();
    setProgramFolderOverride(dir.path());
    // The whole file is compared below, so the line of the case before has to go.
    QFile::remove(errorFile);
    QString shown;
    // Takes the place of a visible message and keeps its text. If the hook is not called, the
    // string stays empty, which is what run-once mode expects.
    uiHooks().showMessage = [&shown](const QString& text, MessageKind) { shown = text; };
    EXPECT_FALSE(gbInitConfiguration(c.arguments)) << c.message;
    // These errors end in (-1), as does a file that is not found, while missing or refused
    // settings end in (-2).
    EXPECT_EQ(readLines(errorFile),
              QStringList{QStringLiteral("03.02.26 09:05:07 - ") + QString::fromUtf8(c.message) + QStringLiteral(" (-1)")});
    // Run-once mode shows nothing.
    EXPECT_EQ(shown, c.shown ? QStringLiteral("ACHTUNG: Es ist ein unerwarteter Fehler aufgetreten, siehe Datei: ") +
                                   errorFile
                             : QString())
        << c.message;
  }

  resetFoundationState();
  setProgramFolderOverride(dir.path());
  // Not a complete configuration: OLDB alone is enough to tell that this file was read.
  test::writeBytes(path(QStringLiteral("ZAMO.INI")), "[Interface]\r\nOLDB=beside\r\n");
  // The result is left unchecked because required settings are missing. The path and the value of
  // OLDB show that the file was found and loaded.
  gbInitConfiguration(QStringList());
  EXPECT_EQ(gsINIFile, path(QStringLiteral("ZAMO.INI")));
  EXPECT_EQ(cfg.OLDB, QStringLiteral("beside"));
}

}  // namespace
}  // namespace zamo
