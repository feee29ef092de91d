// The keys of [SellOrderImport] in reading order, and the check of the required settings.
#include "foundation/convert_helper.h"
#include "foundation/error_file.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings_sections.h"

namespace zamo {
namespace {

// Ties the entries below to one section name. The key name is decoded as Latin-1, so it should
// stay plain ASCII.
SettingKey sellOrderKey(const char* name, SettingMember member) {
  return SettingKey(QStringLiteral("SellOrderImport"), QString::fromLatin1(name), member);
}

// Gives a default that is a full path in the program's folder. The folder is asked for when the
// default is evaluated, not when the registry is built. The name is copied into the function, so
// the caller's pointer need not outlive this call. The path is built complete because defaults
// enter in assign, after the placeholders have been replaced: a "{ZAMOROOT}" in a default text
// would stay as it is.
std::function<QString(const Settings&)> inProgramFolder(const char* fileName) {
  return [name = QString::fromLatin1(fileName)](const Settings&) {
    return programFolder() + u'/' + name;
  };
}

// A set ProductImportQuorl stands for ProductImportKorvent.
void readProductImportQuorl(Settings& s, const QString& value, int) {
  // This works only because the entry stands after ProductImportKorvent in the list; the other way
  // round, reading that key would overwrite the result. A set value wins in both directions:
  // ProductImportKorvent=1 with ProductImportQuorl=0 ends as false. With an empty value the
  // setting keeps what ProductImportKorvent gave it, and the same holds when the conversion
  // raises, since readSettings catches that.
  if (!value.isEmpty()) s.ProductImportKorvent = oConvertHelper.toBool(value);
}

// Tests the filled settings, not the text in the file, so defaults and kept values count. If
// OLMandant cannot be converted on a reload, the number from the earlier load remains and passes.
// A text key that is simply empty does overwrite its member with an empty text and is reported.
bool checkRequiredSettings(Settings& s, const ReadKey&) {
  bool complete = true;
  // Reports and carries on instead of returning, so one start lists all the gaps together.
  auto missing = [&complete](const char* what) {
    WriteErrorFile(gsErrorFile, QStringLiteral("INI-Parameter fehlt - ") + QString::fromLatin1(what), -2);
    complete = false;
  };
  if (s.OLDB.isEmpty()) missing("OLDB");
  // Zero stands for "not set" here, so an explicit OLMandant=0 is reported like an absent one.
  if (s.OLMandant == 0) missing("Mandant");
  if (s.OLUser.isEmpty()) missing("OLUser");
  if (s.XMLDir.isEmpty()) missing("XMLDir");
  // UseOneCustomer lifts the requirement. Both values come from [SellOrderImport], so running this
  // check before that section would judge the values from before the load.
  if (s.OLFirstDebNo.isEmpty() && !s.UseOneCustomer) missing("OLFirstDebNo");
  // False makes readSettings return false, yet the sections after this step are still read.
  return complete;
}

}  // namespace

// The order of the entries carries meaning. FTPDir falls back to XMLDir and FTPFilemask to
// XMLFiles, so the source has to be read before the entry that borrows it. The borrowed value is
// the finished one: with XMLDir={ZAMOROOT}/in and an empty FTPDir, FTPDir receives the path with
// the folder already put in. If XMLFiles is empty as well, FTPFilemask ends as "*.XML". Members
// written with the SellOrderImport prefix sit in a struct of their own, the others directly in
// Settings.
std::vector<SettingKey> sellOrderImportSettings() {
  // The choice of default rule decides what an explicit zero means. XMLUTF8Convert,
  // TaxationWarning and ProductSearchOption use WhenKeyEmpty, so 0 can be set on purpose and only
  // an empty key gives 1, 2 or 15; WhenZero would make 0 impossible to configure.
  // ProductImportQuorl has no member of its own, which is why it passes std::monostate and needs a
  // custom reader: without one its value would be dropped, and settingText returns an empty text
  // for it.
  return {
      sellOrderKey("PreCommand", ZAMO_SETTING(SellOrderImport.PreCommand)).zamoRoot().shopRoot(),
      sellOrderKey("PreCommandWait", ZAMO_SETTING(SellOrderImport.PreCommandWait)),
      sellOrderKey("PreImportCommand", ZAMO_SETTING(PreImportCommand)).zamoRoot().shopRoot(),
      sellOrderKey("PreImportCommandWait", ZAMO_SETTING(PreImportCommandWait)),
      sellOrderKey("PostCommand", ZAMO_SETTING(SellOrderImport.PostCommand)).zamoRoot().shopRoot(),
      sellOrderKey("PostCommandWait", ZAMO_SETTING(SellOrderImport.PostCommandWait)),
      sellOrderKey("XMLHTTPAddress", ZAMO_SETTING(SellOrderImport.XMLHTTPAddress)).shopRoot(),
      sellOrderKey("XMLHTTPNoOrdersText", ZAMO_SETTING(XMLHTTPNoOrdersText)),
      sellOrderKey("XMLHTTPUser", ZAMO_SETTING(XMLHTTPUser)),
      sellOrderKey("XMLHTTPPassword", ZAMO_SETTING(XMLHTTPPassword)).password(),
      sellOrderKey("XMLHTTPStatusChange", ZAMO_SETTING(XMLHTTPStatusChange)).shopRoot(),
      sellOrderKey("XMLHTTPStatusChangeDelivered", ZAMO_SETTING(XMLHTTPStatusChangeDelivered)).shopRoot(),
      sellOrderKey("XMLHTTPStatusChangeInvoiced", ZAMO_SETTING(XMLHTTPStatusChangeInvoiced)).shopRoot(),
      sellOrderKey("XMLHTTPStatusChangeOPBalanced", ZAMO_SETTING(XMLHTTPStatusChangeOPBalanced)).shopRoot(),
      sellOrderKey("XMLHTTPVKBelegUserFields", ZAMO_SETTING(XMLHTTPVKBelegUserFields)),
      sellOrderKey("XMLHTTPKontokorrentUserFields", ZAMO_SETTING(XMLHTTPKontokorrentUserFields)),
      sellOrderKey("XMLHTTPPostFile", ZAMO_SETTING(SellOrderImport.XMLHTTPPostFile)),
      sellOrderKey("XMLUTF8Convert", ZAMO_SETTING(XMLUTF8Convert))
          .defaultValue(DefaultRule::WhenKeyEmpty, QStringLiteral("1")),
      sellOrderKey("CSV2XMLConvert", ZAMO_SETTING(CSV2XMLConvert)),
      sellOrderKey("CSV2XMLSubColumns", ZAMO_SETTING(CSV2XMLSubColumns)),
      sellOrderKey("CSV2XMLKeyColumn", ZAMO_SETTING(CSV2XMLKeyColumn)),
      sellOrderKey("FTPAddress", ZAMO_SETTING(SellOrderImport.FTPAddress)),
      sellOrderKey("FTPUser", ZAMO_SETTING(SellOrderImport.FTPUser)),
      sellOrderKey("FTPPassword", ZAMO_SETTING(SellOrderImport.FTPPassword)).password(),
      sellOrderKey("FTPProxyAddress", ZAMO_SETTING(SellOrderImport.FTPProxyAddress)),
      sellOrderKey("FTPProxyUser", ZAMO_SETTING(SellOrderImport.FTPProxyUser)),
      sellOrderKey("FTPProxyPassword", ZAMO_SETTING(SellOrderImport.FTPProxyPassword)).password(),
      sellOrderKey("FTPRemoteDir", ZAMO_SETTING(SellOrderImport.FTPRemoteDir)),
      sellOrderKey("FTPRenamePrefix", ZAMO_SETTING(FTPRenamePrefix)),
      sellOrderKey("FTPActiveMode", ZAMO_SETTING(SellOrderImport.FTPActiveMode)),
      sellOrderKey("XMLDir", ZAMO_SETTING(XMLDir)).zamoRoot(),
      sellOrderKey("XMLArchiveDir", ZAMO_SETTING(XMLArchiveDir)).zamoRoot(),
      sellOrderKey("XMLLogDir", ZAMO_SETTING(XMLLogDir)).zamoRoot(),
      sellOrderKey("XMLFiles", ZAMO_SETTING(XMLFiles)).defaultValue(DefaultRule::WhenEmpty, QStringLiteral("*.XML")),
      sellOrderKey("FTPDir", ZAMO_SETTING(FTPDir))
          .defaultValue(DefaultRule::WhenEmpty, [](const Settings& s) { return s.XMLDir; }),
      sellOrderKey("FTPFilemask", ZAMO_SETTING(FTPFilemask))
          .defaultValue(DefaultRule::WhenEmpty, [](const Settings& s) { return s.XMLFiles; }),
      sellOrderKey("XMLForceReplacePatterns", ZAMO_SETTING(XMLForceReplacePatterns)),
      sellOrderKey("XSLFile", ZAMO_SETTING(SellOrderImport.XSLFile)).zamoRoot(),
      sellOrderKey("UseOneCustomer", ZAMO_SETTING(UseOneCustomer)),
      sellOrderKey("UseLastOpenVorID", ZAMO_SETTING(UseLastOpenVorID)),
      sellOrderKey("OLFirstDebNo", ZAMO_SETTING(OLFirstDebNo)),
      sellOrderKey("OLTemplateDebNo", ZAMO_SETTING(OLTemplateDebNo)),
      sellOrderKey("OLFirstDebNoEU", ZAMO_SETTING(OLFirstDebNoEU)),
      sellOrderKey("OLTemplateDebNoEU", ZAMO_SETTING(OLTemplateDebNoEU)),
      sellOrderKey("OLFirstDebNoOther", ZAMO_SETTING(OLFirstDebNoOther)),
      sellOrderKey("OLTemplateDebNoOther", ZAMO_SETTING(OLTemplateDebNoOther)),
      sellOrderKey("OLFirstKredNo", ZAMO_SETTING(OLFirstKredNo)),
      sellOrderKey("OLTemplateKredNo", ZAMO_SETTING(OLTemplateKredNo)),
      sellOrderKey("OLFirstKredNoEU", ZAMO_SETTING(OLFirstKredNoEU)),
      sellOrderKey("OLTemplateKredNoEU", ZAMO_SETTING(OLTemplateKredNoEU)),
      sellOrderKey("OLFirstKredNoOther", ZAMO_SETTING(OLFirstKredNoOther)),
      sellOrderKey("OLTemplateKredNoOther", ZAMO_SETTING(OLTemplateKredNoOther)),
      sellOrderKey("OLKredNoRangeProofing", ZAMO_SETTING(OLKredNoRangeProofing)),
      sellOrderKey("OLDocType", ZAMO_SETTING(OLDocType)).defaultValue(DefaultRule::WhenEmpty, QStringLiteral("VPW")),
      sellOrderKey("OLPrintProcess", ZAMO_SETTING(OLPrintProcess)),
      sellOrderKey("NoDocImport", ZAMO_SETTING(NoDocImport)),
      sellOrderKey("NoNewCustomers", ZAMO_SETTING(NoNewCustomers)),
      sellOrderKey("ProductImportKorvent", ZAMO_SETTING(ProductImportKorvent)),
      sellOrderKey("ProductImportQuorl", std::monostate{}).custom(readProductImportQuorl),
      sellOrderKey("QuorlImportFile", ZAMO_SETTING(QuorlImportFile)),
      sellOrderKey("ProductImportXML", ZAMO_SETTING(ProductImportXML)),
      sellOrderKey("ProductNoFormat", ZAMO_SETTING(ProductNoFormat)),
      sellOrderKey("ProductImportXMLTemplateArtNo", ZAMO_SETTING(ProductImportXMLTemplateArtNo)),
      sellOrderKey("UpdateCustomerData", ZAMO_SETTING(UpdateCustomerData)),
      sellOrderKey("UpdateProductData", ZAMO_SETTING(UpdateProductData)),
      sellOrderKey("SaveDeliveryAddress", ZAMO_SETTING(SaveDeliveryAddress)),
      sellOrderKey("AddressRecognition", ZAMO_SETTING(AddressRecognition)),
      sellOrderKey("AddressRecognition2", ZAMO_SETTING(AddressRecognition2)),
      sellOrderKey("AddressRecognition3", ZAMO_SETTING(AddressRecognition3)),
      sellOrderKey("LastOrderID", ZAMO_SETTING(LastOrderID)),
      sellOrderKey("UpdateContactData", ZAMO_SETTING(UpdateContactData)),
      sellOrderKey("ContactXMLNode", ZAMO_SETTING(ContactXMLNode)),
      sellOrderKey("ProductGroupImportXML", ZAMO_SETTING(ProductGroupImportXML)),
      sellOrderKey("ReplacePatternsFile", ZAMO_SETTING(SellOrderImport.ReplacePatternsFile))
          .zamoRoot()
          .defaultValue(DefaultRule::WhenEmpty, inProgramFolder("ReplacePatterns.INI")),
      sellOrderKey("ReplaceOrderConstantsFile", ZAMO_SETTING(ReplaceOrderConstantsFile))
          .zamoRoot()
          .defaultValue(DefaultRule::WhenEmpty, inProgramFolder("ReplaceOrderConstants.INI")),
      sellOrderKey("OLDebNoRangeProofing", ZAMO_SETTING(OLDebNoRangeProofing)),
      sellOrderKey("TaxationWarning", ZAMO_SETTING(TaxationWarning))
          .defaultValue(DefaultRule::WhenKeyEmpty, QStringLiteral("2")),
      sellOrderKey("TaxFromDeliveryAddress", ZAMO_SETTING(TaxFromDeliveryAddress)),
      sellOrderKey("ProductSearchOption", ZAMO_SETTING(ProductSearchOption))
          .defaultValue(DefaultRule::WhenKeyEmpty, QStringLiteral("15")),
      sellOrderKey("ProductSearchFilter", ZAMO_SETTING(ProductSearchFilter)),
      sellOrderKey("ParkOnError", ZAMO_SETTING(ParkOnError)),
  };
}

// Packs the check as an entry so that settingsRegistry can place it between two sections. The
// section name is not handed to the check; it only labels the entry. The check relies on its
// position after the [Interface] and [SellOrderImport] entries, as it reads members filled by
// both.
SettingKey requiredSettingsCheck() {
  return SettingKey::step(QStringLiteral("SellOrderImport"), checkRequiredSettings);
}

}  // namespace zamo
