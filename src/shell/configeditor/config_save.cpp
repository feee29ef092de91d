/*
 * Converts what the configuration window shows into keys of the configuration file. SaveConfig
 * loads the file named in the window into a ConfigFile, sends the key tables and the entry lists
 * through ConfigFile::write, and saves only if no value was refused. The tables pair a file key
 * with the row that supplies it and the Rule that converts it, so a new row reaches the file only
 * once it is listed here or written by one of the entry methods. Loading has to come before the
 * writes, because they change the loaded content in memory.
 */
#include "shell/configeditor/config_save.h"

#include <QLineEdit>

#include "foundation/convert_helper.h"
#include "foundation/ini_file_writer.h"
#include "foundation/log.h"
#include "foundation/password_scrambler.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/ui_hooks.h"
#include "shell/configeditor/config_rows.h"
#include "shell/configeditor/config_window.h"

namespace zamo::configeditor {
namespace {

// How a value is stored.
enum class Rule {
  Plain,
  Password,       // scrambled
  Path,           // the program's folder as "{ZAMOROOT}"
  Shop,           // the shop address as "{SHOPROOT}"
  UploadCommand,  // Path, then Shop
};

// Without a row name the key itself names the row: {"Shopname"} takes row Shopname into key
// Shopname, while {"XMLHTTPUser", "XMLHTTPLogin"} takes row XMLHTTPLogin into key XMLHTTPUser. A
// name the window has no value row for yields an empty text.
struct SavedKey {
  const char* key;
  const char* row = nullptr;  // where the row's name is not the key
  Rule rule = Rule::Plain;
};

// ShopRoot stays under the plain rule because it is the text "{SHOPROOT}" stands for; under
// Rule::Shop it would be replaced by its own placeholder.
const std::initializer_list<SavedKey> kInterfaceKeys{
    {"Shopname"}, {"ShopID"}, {"ShopRoot"}, {"OLDB"}, {"OLMandant"}, {"OLUser"},
    {"OLPassword", nullptr, Rule::Password}, {"UseThirdPartyClient", "ThirdPartyClient"},
    {"UseReweClient", "ReweClient"}, {"PermanentLogin"}, {"OLLoginRetries"}, {"OLLoginRetryWait"},
    {"RepeatIntervalImport"}, {"ImportDays"}, {"RepeatIntervalExport"}, {"StarttimeExport"}, {"ExportDays"},
    {"RepeatIntervalExportStock"}, {"StarttimeExportStock"}, {"ExportDaysStock"}, {"LOGEMailOption"},
    {"LOGEMailAddressSender"}, {"LOGEMailAddressReceiver"}, {"LOGEMailSMTPServer"}, {"LOGEMailSMTPUser"},
    {"LOGEMailSMTPPassword", nullptr, Rule::Password}, {"ServiceName"}, {"ServiceRestartTime"},
    {"XMLHTTPResolveTimeout"}, {"XMLHTTPConnectTimeout"}, {"XMLHTTPSendTimeout"}, {"XMLHTTPReceiveTimeout"},
    {"HTTPRequesterPort"}, {"HTTPRequesterUser"}, {"HTTPRequesterPassword", nullptr, Rule::Password},
    {"HTTPRequesterAutostart"}, {"HTTPWebservicePort"}, {"ExtendedLogging"},
};

// The commands of this section take Rule::Shop alone, so a program folder typed into them stays
// written out, unlike in the upload commands. Folders and files take Rule::Path.
const std::initializer_list<SavedKey> kSellOrderImportKeys{
    {"PreCommand", nullptr, Rule::Shop}, {"PreCommandWait"}, {"PreImportCommand", nullptr, Rule::Shop},
    {"PreImportCommandWait"}, {"PostCommand", nullptr, Rule::Shop}, {"PostCommandWait"},
    {"XMLHTTPAddress", nullptr, Rule::Shop},
    // The loader's spelling is XMLHTTPNoOrdersText; key names are matched ignoring letter case.
    {"XMLHTTPNOOrdersText", "XMLHTTPNoOrdersText"}, {"XMLHTTPUser", "XMLHTTPLogin"},
    {"XMLHTTPPassword", nullptr, Rule::Password}, {"XMLHTTPStatusChange", nullptr, Rule::Shop},
    {"XMLHTTPStatusChangeDelivered", "XMLHTTPStatusChangesDelivered", Rule::Shop},
    {"XMLHTTPStatusChangeInvoiced", "XMLHTTPStatusChangesInvoiced", Rule::Shop},
    {"XMLHTTPStatusChangeOPBalanced", "XMLHTTPStatusChangesOPBalanced", Rule::Shop},
    {"XMLHTTPVKBelegUserFields"}, {"XMLHTTPKontokorrentUserFields"}, {"FTPAddress"}, {"FTPUser"},
    {"FTPPassword", nullptr, Rule::Password}, {"FTPProxyAddress"}, {"FTPProxyUser"},
    {"FTPProxyPassword", nullptr, Rule::Password}, {"FTPRemoteDir"}, {"FTPDir"}, {"FTPFilemask"},
    {"FTPRenamePrefix"}, {"FTPActiveMode"}, {"XMLDir", nullptr, Rule::Path}, {"XMLArchiveDir", nullptr, Rule::Path},
    {"XMLLogDir", nullptr, Rule::Path}, {"XMLFiles"}, {"XSLFile", nullptr, Rule::Path}, {"XMLUTF8Convert"},
    {"ReplacePatternsFile", nullptr, Rule::Path}, {"XMLForceReplacePatterns"},
    {"ReplaceOrderConstantsFile", nullptr, Rule::Path}, {"OLDocType"}, {"OLPrintProcess"}, {"NoDocImport"},
    {"NoNewCustomers"}, {"UseOneCustomer"}, {"UseLastOpenVorID"}, {"UpdateCustomerData"}, {"UpdateContactData"},
    {"ContactXMLNode"}, {"OLTemplateDebNo"}, {"OLFirstDebNo"}, {"OLTemplateDebNoEU"}, {"OLFirstDebNoEU"},
    {"OLTemplateDebNoOther"}, {"OLFirstDebNoOther"}, {"SaveDeliveryAddress"}, {"OLDebNoRangeProofing"},
    {"TaxationWarning"}, {"ParkOnError"}, {"TaxFromDeliveryAddress"}, {"AddressRecognition"},
    {"AddressRecognition2"}, {"AddressRecognition3"}, {"ProductImportKorvent"}, {"ProductImportXML"},
    {"ProductImportXMLTemplateArtNo"}, {"UpdateProductData"}, {"ProductNoFormat"}, {"ProductGroupImportXML"},
    {"ProductSearchOption"}, {"ProductSearchFilter"},
};

// The row names carry a prefix because NumberFormat is also a key of the order status export, and
// the window finds a row by its name alone. The numbered export entries go into the same section;
// their keys end in a number and so do not meet these.
const std::initializer_list<SavedKey> kProductExportKeys{
    {"NumberFormat", "ProductNumberFormat"},         {"BasePricelistsXML", "ProductBasePricelistsXML"},
    {"PricelistFilterXML", "ProductPricelistFilterXML"}, {"StockFilterXML", "ProductStockFilterXML"},
    {"CategoriesSync", "ProductCategoriesSync"},
};

const std::initializer_list<SavedKey> kOrderStatusExportKeys{{"NumberFormat", "ProcessNumberFormat"}};

// The first post-command has no number in its key but a 1 in its row name: row UploadPostCommand1
// goes to PostCommand. The numbers from 2 up are left to writeDataUpload.
const std::initializer_list<SavedKey> kUploadCommandKeys{
    {"PreCommand", "UploadPreCommand", Rule::UploadCommand},
    {"PreCommandWait", "UploadPreCommandWait"},
    {"PreFTPCommand", "UploadPreFTPCommand", Rule::UploadCommand},
    {"PreFTPCommandWait", "UploadPreFTPCommandWait"},
    {"PostCommand", "UploadPostCommand1", Rule::UploadCommand},
    {"PostCommandWait", "UploadPostCommandWait1"},
    {"PostCommandStock", "UploadPostCommandStock1", Rule::UploadCommand},
    {"PostCommandStockWait", "UploadPostCommandStockWait1"},
};

// The FTP keys have the same names as those of the order import, so their rows need the "Upload"
// prefix; a lookup by the bare key would find the other section's row.
const std::initializer_list<SavedKey> kUploadKeys{
    {"FTPAddress", "UploadFTPAddress"},
    {"FTPUser", "UploadFTPUser"},
    {"FTPPassword", "UploadFTPPassword", Rule::Password},
    {"FTPProxyAddress", "UploadFTPProxy"},
    {"FTPProxyUser", "UploadFTPProxyUser"},
    {"FTPProxyPassword", "UploadFTPProxyPassword", Rule::Password},
    {"FTPActiveMode", "UploadFTPActiveMode"},
    {"FTPRemoteDir", "UploadFTPRemoteDir"},
    {"ZIPFilename", "UploadZIPFilename"},
    {"ReplaceFilenamesPatternsFile"},
};

// The content of the file, key by key, before it is written once.
class ConfigFile {
 public:
  explicit ConfigFile(const frmConfigList& window) : m_window(window) {
    // The loader takes ShopRoot less one trailing "/" for "{SHOPROOT}"; replacing the text as
    // typed would lose that "/" from every saved URL.
    m_shopRoot = window.GetControlValue(QStringLiteral("ShopRoot"));
    // With "S/" in the row, m_shopRoot is "S" and "S/a.php" is stored as "{SHOPROOT}/a.php". One
    // slash is taken off at most: "S//" leaves "S/".
    if (m_shopRoot.endsWith(u'/')) m_shopRoot.chop(1);
  }

  bool load(const QString& path) { return m_file.load(path); }
  bool save() { return m_file.save(); }
  // A refused key goes before the file's own message, so that the user reads which setting to
  // correct.
  QString error() const { return m_invalidKey.isEmpty() ? m_file.error() : m_invalidKey; }

  // Writes the value by its rule; an empty value as the key and "=".
  void write(const QString& section, const QString& key, const QString& value, Rule rule) {
    QString stored = value;
    switch (rule) {
      case Rule::Plain: break;
      case Rule::Password: stored = gsScramblePassword(value, false); break;
      case Rule::Path: stored = zamoRoot(value); break;
      case Rule::Shop: stored = shopRoot(value); break;
      // The shop address is looked for in the result of the folder replacement, so one command can
      // carry both placeholders.
      case Rule::UploadCommand: stored = shopRoot(zamoRoot(value)); break;
    }
    // Tested on the converted text, after the rule has run: what the helper counts as empty is cut
    // down to a truly empty string.
    if (oConvertHelper.isEmpty(stored)) stored.clear();
    // The first refusal is kept and later ones do not overwrite it. Writing goes on after a
    // refusal, but SaveConfig then leaves out save(), so none of it reaches the disk.
    if (!m_file.set(section, key, stored) && m_invalidKey.isEmpty()) {
      m_invalidKey = QStringLiteral("ungültiger Wert für [%1] %2").arg(section, key);
    }
  }

  void writeRows(const QString& section, std::initializer_list<SavedKey> keys) {
    for (const SavedKey& k : keys) {
      const QString key = QString::fromLatin1(k.key);
      write(section, key, m_window.GetControlValue(k.row ? QString::fromLatin1(k.row) : key), k.rule);
    }
  }

  // Entry n goes to the keys ending in n, and element 0 is passed over. Numbers are not closed up:
  // if entry 1 lacks its export file and entry 2 is complete, only keys ending in 2 are written
  // and those ending in 1 are not touched.
  void writeExportEntries(const QString& section, std::span<const ExportEntryValues> entries) {
    for (int n = 1; n < static_cast<int>(entries.size()); ++n) {
      const ExportEntryValues& e = entries[n];
      if (oConvertHelper.isEmpty(e.DataCfgFile) || oConvertHelper.isEmpty(e.ExportFile)) continue;
      const QString number = QString::number(n);
      write(section, QStringLiteral("DelimiterCSV") + number, e.DelimiterCSV, Rule::Plain);
      write(section, QStringLiteral("TextSeperatorCSV") + number, e.TextSeperatorCSV, Rule::Plain);
      write(section, QStringLiteral("ExportFormat") + number, e.ExportFormat, Rule::Plain);
      write(section, QStringLiteral("XMLEncoding") + number, e.XMLEncoding, Rule::Plain);
      write(section, QStringLiteral("DataCfgFile") + number, e.DataCfgFile, Rule::Path);
      write(section, QStringLiteral("ExportFile") + number, e.ExportFile, Rule::Path);
      write(section, QStringLiteral("XSLFile") + number, e.XSLFile, Rule::Path);
      write(section, QStringLiteral("ReplacePatternsFile") + number, e.ReplacePatternsFile, Rule::Path);
    }
  }

  void writeDataUpload() {
    const QString section = QStringLiteral("DataUpload");
    writeRows(section, kUploadCommandKeys);
    // Number 1 was written by the table above. A wait time is written only together with its
    // command: for n = 3 the rows UploadPostCommand3 and UploadPostCommandWait3 go to PostCommand3
    // and PostCommandWait3.
    for (int n = 2; n <= kCommandListSize; ++n) {
      const QString command = m_window.GetControlValue(QStringLiteral("UploadPostCommand%1").arg(n));
      if (oConvertHelper.isEmpty(command)) continue;
      write(section, QStringLiteral("PostCommand%1").arg(n), command, Rule::UploadCommand);
      write(section, QStringLiteral("PostCommandWait%1").arg(n),
            m_window.GetControlValue(QStringLiteral("UploadPostCommandWait%1").arg(n)), Rule::Plain);
    }
    writeRows(section, kUploadKeys);
    // Counted from 1 like the export entries; element 0 is not written.
    for (int n = 1; n < static_cast<int>(m_window.UploadEntries.size()); ++n) {
      const UploadEntryValues& e = m_window.UploadEntries[n];
      if (oConvertHelper.isEmpty(e.DataDir)) continue;
      write(section, QStringLiteral("DataDir%1").arg(n), e.DataDir, Rule::Path);
      write(section, QStringLiteral("ZIPFilenameData%1").arg(n), e.ZIPFilenameData, Rule::Path);
      write(section, QStringLiteral("RemoteDir%1").arg(n), e.RemoteDir, Rule::Path);
    }
  }

 private:
  QString zamoRoot(const QString& value) const {
    return oConvertHelper.replace(value, programFolder(), QStringLiteral("{ZAMOROOT}"));
  }
  QString shopRoot(const QString& value) const {
    return oConvertHelper.replace(value, m_shopRoot, QStringLiteral("{SHOPROOT}"));
  }

  // Held by reference, so the window must outlive this object; it is only read here.
  const frmConfigList& m_window;
  IniFileWriter m_file;
  // The address as typed in the row, not the one of the running settings, so a changed ShopRoot
  // already applies to the URLs saved with it.
  QString m_shopRoot;
  // Empty as long as no value was refused; it decides whether SaveConfig may write the file.
  QString m_invalidKey;
};

}  // namespace

// A failed load, a refused value and a failed save meet in the one message at the end, and error()
// supplies the reason for each of them. After a failed load no value is converted at all.
bool SaveConfig(const frmConfigList& window) {
  const QString path = window.iniFileBox().text();
  ConfigFile file(window);
  bool written = false;
  if (file.load(path)) {
    file.writeRows(QStringLiteral("Interface"), kInterfaceKeys);
    file.writeRows(QStringLiteral("SellOrderImport"), kSellOrderImportKeys);
    file.writeExportEntries(QStringLiteral("CustomerExport"), window.CustomerEntries);
    file.writeRows(QStringLiteral("ProductExport"), kProductExportKeys);
    file.writeExportEntries(QStringLiteral("ProductExport"), window.ProductEntries);
    file.writeRows(QStringLiteral("OrderStatusExport"), kOrderStatusExportKeys);
    file.writeExportEntries(QStringLiteral("OrderStatusExport"), window.ProcessEntries);
    file.writeDataUpload();
    // A value that cannot stand in the file leaves the whole file as it is.
    written = file.error().isEmpty() && file.save();
  }
  if (written) return true;
  const QString message =
      QStringLiteral("FEHLER: Konfiguration nicht gespeichert, Datei: '%1' (%2)").arg(path, file.error());
  WriteLog(gsLogFile, message, true, false);
  uiHooks().showMessage(message, MessageKind::Critical);
  return false;
}

}  // namespace zamo::configeditor
