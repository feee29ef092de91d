// The keys of [SellOrderImport] in reading order, and the check of the required settings.
#include "foundation/convert_helper.h"
#include "foundation/error_file.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings_sections.h"

namespace zamo {
namespace {

SettingKey key(const char* name, SettingMember member) {
  return SettingKey(QStringLiteral("SellOrderImport"), QString::fromLatin1(name), member);
}

std::function<QString(const Settings&)> inProgramFolder(const char* fileName) {
  return [name = QString::fromLatin1(fileName)](const Settings&) {
    return programFolder() + u'/' + name;
  };
}

// A set ProductImportQuorl stands for ProductImportKorvent.
void readProductImportQuorl(Settings& s, const QString& value, int) {
  if (!value.isEmpty()) s.ProductImportKorvent = oConvertHelper.toBool(value);
}

bool checkRequiredSettings(Settings& s, const ReadKey&) {
  bool complete = true;
  auto missing = [&complete](const char* what) {
    WriteErrorFile(gsErrorFile, QStringLiteral("INI-Parameter fehlt - ") + QString::fromLatin1(what), -2);
    complete = false;
  };
  if (s.OLDB.isEmpty()) missing("OLDB");
  if (s.OLMandant == 0) missing("Mandant");
  if (s.OLUser.isEmpty()) missing("OLUser");
  if (s.XMLDir.isEmpty()) missing("XMLDir");
  if (s.OLFirstDebNo.isEmpty() && !s.UseOneCustomer) missing("OLFirstDebNo");
  return complete;
}

}  // namespace

std::vector<SettingKey> sellOrderImportSettings() {
  return {
      key("PreCommand", ZAMO_SETTING(SellOrderImport.PreCommand)).zamoRoot().shopRoot(),
      key("PreCommandWait", ZAMO_SETTING(SellOrderImport.PreCommandWait)),
      key("PreImportCommand", ZAMO_SETTING(PreImportCommand)).zamoRoot().shopRoot(),
      key("PreImportCommandWait", ZAMO_SETTING(PreImportCommandWait)),
      key("PostCommand", ZAMO_SETTING(SellOrderImport.PostCommand)).zamoRoot().shopRoot(),
      key("PostCommandWait", ZAMO_SETTING(SellOrderImport.PostCommandWait)),
      key("XMLHTTPAddress", ZAMO_SETTING(SellOrderImport.XMLHTTPAddress)).shopRoot(),
      key("XMLHTTPNoOrdersText", ZAMO_SETTING(XMLHTTPNoOrdersText)),
      key("XMLHTTPUser", ZAMO_SETTING(XMLHTTPUser)),
      key("XMLHTTPPassword", ZAMO_SETTING(XMLHTTPPassword)).password(),
      key("XMLHTTPStatusChange", ZAMO_SETTING(XMLHTTPStatusChange)).shopRoot(),
      key("XMLHTTPStatusChangeDelivered", ZAMO_SETTING(XMLHTTPStatusChangeDelivered)).shopRoot(),
      key("XMLHTTPStatusChangeInvoiced", ZAMO_SETTING(XMLHTTPStatusChangeInvoiced)).shopRoot(),
      key("XMLHTTPStatusChangeOPBalanced", ZAMO_SETTING(XMLHTTPStatusChangeOPBalanced)).shopRoot(),
      key("XMLHTTPVKBelegUserFields", ZAMO_SETTING(XMLHTTPVKBelegUserFields)),
      key("XMLHTTPKontokorrentUserFields", ZAMO_SETTING(XMLHTTPKontokorrentUserFields)),
      key("XMLHTTPPostFile", ZAMO_SETTING(SellOrderImport.XMLHTTPPostFile)),
      key("XMLUTF8Convert", ZAMO_SETTING(XMLUTF8Convert)).defaultValue(DefaultRule::WhenKeyEmpty, QStringLiteral("1")),
      key("CSV2XMLConvert", ZAMO_SETTING(CSV2XMLConvert)),
      key("CSV2XMLSubColumns", ZAMO_SETTING(CSV2XMLSubColumns)),
      key("CSV2XMLKeyColumn", ZAMO_SETTING(CSV2XMLKeyColumn)),
      key("FTPAddress", ZAMO_SETTING(SellOrderImport.FTPAddress)),
      key("FTPUser", ZAMO_SETTING(SellOrderImport.FTPUser)),
      key("FTPPassword", ZAMO_SETTING(SellOrderImport.FTPPassword)).password(),
      key("FTPProxyAddress", ZAMO_SETTING(SellOrderImport.FTPProxyAddress)),
      key("FTPProxyUser", ZAMO_SETTING(SellOrderImport.FTPProxyUser)),
      key("FTPProxyPassword", ZAMO_SETTING(SellOrderImport.FTPProxyPassword)).password(),
      key("FTPRemoteDir", ZAMO_SETTING(SellOrderImport.FTPRemoteDir)),
      key("FTPRenamePrefix", ZAMO_SETTING(FTPRenamePrefix)),
      key("FTPActiveMode", ZAMO_SETTING(SellOrderImport.FTPActiveMode)),
      key("XMLDir", ZAMO_SETTING(XMLDir)).zamoRoot(),
      key("XMLArchiveDir", ZAMO_SETTING(XMLArchiveDir)).zamoRoot(),
      key("XMLLogDir", ZAMO_SETTING(XMLLogDir)).zamoRoot(),
      key("XMLFiles", ZAMO_SETTING(XMLFiles)).defaultValue(DefaultRule::WhenEmpty, QStringLiteral("*.XML")),
      key("FTPDir", ZAMO_SETTING(FTPDir)).defaultValue(DefaultRule::WhenEmpty, [](const Settings& s) { return s.XMLDir; }),
      key("FTPFilemask", ZAMO_SETTING(FTPFilemask))
          .defaultValue(DefaultRule::WhenEmpty, [](const Settings& s) { return s.XMLFiles; }),
      key("XMLForceReplacePatterns", ZAMO_SETTING(XMLForceReplacePatterns)),
      key("XSLFile", ZAMO_SETTING(SellOrderImport.XSLFile)).zamoRoot(),
      key("UseOneCustomer", ZAMO_SETTING(UseOneCustomer)),
      key("UseLastOpenVorID", ZAMO_SETTING(UseLastOpenVorID)),
      key("OLFirstDebNo", ZAMO_SETTING(OLFirstDebNo)),
      key("OLTemplateDebNo", ZAMO_SETTING(OLTemplateDebNo)),
      key("OLFirstDebNoEU", ZAMO_SETTING(OLFirstDebNoEU)),
      key("OLTemplateDebNoEU", ZAMO_SETTING(OLTemplateDebNoEU)),
      key("OLFirstDebNoOther", ZAMO_SETTING(OLFirstDebNoOther)),
      key("OLTemplateDebNoOther", ZAMO_SETTING(OLTemplateDebNoOther)),
      key("OLFirstKredNo", ZAMO_SETTING(OLFirstKredNo)),
      key("OLTemplateKredNo", ZAMO_SETTING(OLTemplateKredNo)),
      key("OLFirstKredNoEU", ZAMO_SETTING(OLFirstKredNoEU)),
      key("OLTemplateKredNoEU", ZAMO_SETTING(OLTemplateKredNoEU)),
      key("OLFirstKredNoOther", ZAMO_SETTING(OLFirstKredNoOther)),
      key("OLTemplateKredNoOther", ZAMO_SETTING(OLTemplateKredNoOther)),
      key("OLKredNoRangeProofing", ZAMO_SETTING(OLKredNoRangeProofing)),
      key("OLDocType", ZAMO_SETTING(OLDocType)).defaultValue(DefaultRule::WhenEmpty, QStringLiteral("VPW")),
      key("OLPrintProcess", ZAMO_SETTING(OLPrintProcess)),
      key("NoDocImport", ZAMO_SETTING(NoDocImport)),
      key("NoNewCustomers", ZAMO_SETTING(NoNewCustomers)),
      key("ProductImportKorvent", ZAMO_SETTING(ProductImportKorvent)),
      key("ProductImportQuorl", std::monostate{}).custom(readProductImportQuorl),
      key("QuorlImportFile", ZAMO_SETTING(QuorlImportFile)),
      key("ProductImportXML", ZAMO_SETTING(ProductImportXML)),
      key("ProductNoFormat", ZAMO_SETTING(ProductNoFormat)),
      key("ProductImportXMLTemplateArtNo", ZAMO_SETTING(ProductImportXMLTemplateArtNo)),
      key("UpdateCustomerData", ZAMO_SETTING(UpdateCustomerData)),
      key("UpdateProductData", ZAMO_SETTING(UpdateProductData)),
      key("SaveDeliveryAddress", ZAMO_SETTING(SaveDeliveryAddress)),
      key("AddressRecognition", ZAMO_SETTING(AddressRecognition)),
      key("AddressRecognition2", ZAMO_SETTING(AddressRecognition2)),
      key("AddressRecognition3", ZAMO_SETTING(AddressRecognition3)),
      key("LastOrderID", ZAMO_SETTING(LastOrderID)),
      key("UpdateContactData", ZAMO_SETTING(UpdateContactData)),
      key("ContactXMLNode", ZAMO_SETTING(ContactXMLNode)),
      key("ProductGroupImportXML", ZAMO_SETTING(ProductGroupImportXML)),
      key("ReplacePatternsFile", ZAMO_SETTING(SellOrderImport.ReplacePatternsFile))
          .zamoRoot()
          .defaultValue(DefaultRule::WhenEmpty, inProgramFolder("ReplacePatterns.INI")),
      key("ReplaceOrderConstantsFile", ZAMO_SETTING(ReplaceOrderConstantsFile))
          .zamoRoot()
          .defaultValue(DefaultRule::WhenEmpty, inProgramFolder("ReplaceOrderConstants.INI")),
      key("OLDebNoRangeProofing", ZAMO_SETTING(OLDebNoRangeProofing)),
      key("TaxationWarning", ZAMO_SETTING(TaxationWarning)).defaultValue(DefaultRule::WhenKeyEmpty, QStringLiteral("2")),
      key("TaxFromDeliveryAddress", ZAMO_SETTING(TaxFromDeliveryAddress)),
      key("ProductSearchOption", ZAMO_SETTING(ProductSearchOption))
          .defaultValue(DefaultRule::WhenKeyEmpty, QStringLiteral("15")),
      key("ProductSearchFilter", ZAMO_SETTING(ProductSearchFilter)),
      key("ParkOnError", ZAMO_SETTING(ParkOnError)),
  };
}

SettingKey requiredSettingsCheck() {
  return SettingKey::step(QStringLiteral("SellOrderImport"), checkRequiredSettings);
}

}  // namespace zamo
