#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace zamo {

// Keys of [SellOrderImport] whose names occur in other sections as well.
struct SellOrderImportSettings {
  QString PreCommand;
  std::int32_t PreCommandWait = 0;
  QString PostCommand;
  std::int32_t PostCommandWait = 0;
  QString XMLHTTPAddress;
  QString XMLHTTPPostFile;
  QString FTPAddress;
  QString FTPUser;
  QString FTPPassword;
  QString FTPProxyAddress;
  QString FTPProxyUser;
  QString FTPProxyPassword;
  QString FTPRemoteDir;
  bool FTPActiveMode = false;
  QString XSLFile;
  QString ReplacePatternsFile;
};

// Profile counts of the numbered keys; arrays hold count + 1 elements, element 0 unused.
inline constexpr int kExportProfiles = 100;         // [CustomerExport], [OrderStatusExport]
inline constexpr int kProductExportProfiles = 110;  // [ProductExport]; 101 to 110 are the stock profiles
inline constexpr int kFirstStockProfile = 101;
inline constexpr int kCommandListSize = 20;         // the command lists of [DataUpload]
inline constexpr int kUploadFolders = 100;          // the upload folders of [DataUpload]

// The thirteen per-profile keys that [CustomerExport], [ProductExport] and [OrderStatusExport]
// share, element n for profile n.
template <int Count>
struct ExportProfileSettings {
  static constexpr int kProfiles = Count;
  template <typename T>
  using PerProfile = std::array<T, Count + 1>;

  PerProfile<QString> ExportFormat;  // "XML" or "CSV"
  PerProfile<QString> XMLEncoding;
  PerProfile<QString> DelimiterCSV;
  PerProfile<QString> TextSeperatorCSV;
  PerProfile<QString> DataCfgFile;  // a profile runs only when this is set
  PerProfile<QString> ExportFile;   // may hold file-name placeholders
  PerProfile<QString> XSLFile;
  PerProfile<QString> ReplacePatternsFile;
  PerProfile<QString> XMLHTTPAddress;
  PerProfile<QString> XMLHTTPPostFile;
  PerProfile<QString> ArchiveFile;
  PerProfile<bool> XMLTextFormatCDATA{};
  PerProfile<std::int32_t> XMLSplitFile{};  // records per XML part file; 0 for one file
};

struct CustomerExportSettings : ExportProfileSettings<kExportProfiles> {};

struct ProductExportSettings : ExportProfileSettings<kProductExportProfiles> {
  QString NumberFormat;
};

struct OrderStatusExportSettings : ExportProfileSettings<kExportProfiles> {
  QString NumberFormat;
};

// Keys of [DataUpload] whose names occur in [SellOrderImport] as well. The command lists hold
// element 1 from the key without number and 2 to 20 from the numbered keys.
struct DataUploadSettings {
  QString PreCommand;
  std::int32_t PreCommandWait = 0;
  std::array<QString, kCommandListSize + 1> PostCommand;
  std::array<std::int32_t, kCommandListSize + 1> PostCommandWait{};
  QString FTPAddress;  // empty: the export run neither uploads nor copies
  QString FTPUser;
  QString FTPPassword;
  QString FTPProxyAddress;
  QString FTPProxyUser;
  QString FTPProxyPassword;
  bool FTPActiveMode = false;
  QString FTPRemoteDir;
};

// The values of the configuration file, one member per key, named after the key. A key name that
// occurs in several sections lives in a struct named after its section (cfg.SellOrderImport.
// FTPAddress); numbered keys are arrays indexed by their number, element 0 unused. Values are
// those in effect: placeholders replaced, passwords in clear, defaults applied. Only the
// configuration loader writes them (settings_registry.h lists the keys and their reading rules).
struct Settings {
  // [Interface]
  QString OLDB;
  std::int16_t OLMandant = 0;
  QString OLUser;
  QString OLPassword;
  bool UseThirdPartyClient = false;
  bool UseReweClient = false;
  bool PermanentLogin = false;
  std::int16_t OLLoginRetries = 0;
  std::int16_t ServiceRestartWaittime = 0;
  std::int16_t OLLoginRetryWait = 0;
  std::int32_t RepeatIntervalImport = 0;  // in seconds when gbRepeatIntervalImportSeconds, else minutes
  std::int32_t RepeatIntervalExport = 0;
  std::int32_t RepeatIntervalExportStock = 0;
  QString StarttimeExport;
  QString StarttimeExportStock;
  std::int16_t LOGEMailOption = 0;
  QString LOGEMailAddressSender;
  QString LOGEMailAddressReceiver;
  QString LOGEMailSMTPServer;
  QString LOGEMailSMTPUser;
  QString LOGEMailSMTPPassword;
  QString ServiceName;
  QString ServiceRestartTime;
  bool ExtendedLogging = false;
  QString Shopname;
  QString ShopID;
  QString ShopRoot;  // without one trailing "/"
  std::int32_t XMLHTTPResolveTimeout = 0;  // milliseconds
  std::int32_t XMLHTTPConnectTimeout = 0;
  std::int32_t XMLHTTPSendTimeout = 0;
  std::int32_t XMLHTTPReceiveTimeout = 0;
  bool XMLHTTPWarningOnly = false;
  std::int32_t HTTPRequesterPort = 0;
  QString HTTPRequesterUser;
  QString HTTPRequesterPassword;
  bool HTTPRequesterAutostart = false;
  // Whether the HTTP requester runs SQL statements that a request sends (function SQL); off
  // unless set, since whoever knows the requester's credentials could change any table.
  bool HTTPRequesterSQL = false;
  // The callers the HTTP requester answers: IP addresses and subnets ("192.168.1.0/24"),
  // separated by "," or ";" or blanks. Empty: every caller that reaches HTTPBindAddress.
  QString HTTPRequesterAllowedAddresses;
  std::int32_t HTTPWebservicePort = 0;
  // The address both HTTP servers listen on: 127.0.0.1 unless set, so that only this machine
  // reaches them; an address or a name of this machine opens them to the network.
  QString HTTPBindAddress;
  QString ImportDays;
  QString ExportDays;
  QString ExportDaysStock;
  QString CleanupTime;
  std::int32_t CleanupLogDays = 0;
  std::int32_t CleanupArchiveDays = 0;
  QString SupportEMailAddress;  // the receiver of the support mail
  // The support mail's own sender and server, and the installation named in its subject.
  QString SupportEMailAddressSender;
  QString SupportEMailSMTPServer;
  QString SupportEMailSMTPUser;
  QString SupportEMailSMTPPassword;
  QString SupportInstallationName;
  QString UpdateURL;  // the update location; only an http or https address is opened

  // [SellOrderImport]
  SellOrderImportSettings SellOrderImport;
  QString PreImportCommand;
  std::int32_t PreImportCommandWait = 0;
  QString XMLHTTPNoOrdersText;
  QString XMLHTTPUser;
  QString XMLHTTPPassword;
  QString XMLHTTPStatusChange;
  QString XMLHTTPStatusChangeDelivered;
  QString XMLHTTPStatusChangeInvoiced;
  QString XMLHTTPStatusChangeOPBalanced;
  QString XMLHTTPVKBelegUserFields;
  QString XMLHTTPKontokorrentUserFields;
  bool XMLUTF8Convert = false;
  std::int16_t CSV2XMLConvert = 0;
  QString CSV2XMLSubColumns;
  QString CSV2XMLKeyColumn;
  QString FTPRenamePrefix;
  QString XMLDir;
  QString XMLArchiveDir;
  QString XMLLogDir;
  QString XMLFiles;
  QString FTPDir;
  QString FTPFilemask;
  bool XMLForceReplacePatterns = false;
  bool UseOneCustomer = false;
  std::int16_t UseLastOpenVorID = 0;
  QString OLFirstDebNo;
  QString OLTemplateDebNo;
  QString OLFirstDebNoEU;
  QString OLTemplateDebNoEU;
  QString OLFirstDebNoOther;
  QString OLTemplateDebNoOther;
  QString OLFirstKredNo;
  QString OLTemplateKredNo;
  QString OLFirstKredNoEU;
  QString OLTemplateKredNoEU;
  QString OLFirstKredNoOther;
  QString OLTemplateKredNoOther;
  std::int16_t OLKredNoRangeProofing = 0;
  QString OLDocType;
  QString OLPrintProcess;
  bool NoDocImport = false;
  bool NoNewCustomers = false;
  bool ProductImportKorvent = false;  // also set by the key ProductImportQuorl
  QString QuorlImportFile;
  bool ProductImportXML = false;
  bool ProductNoFormat = false;
  QString ProductImportXMLTemplateArtNo;
  bool UpdateCustomerData = false;
  bool UpdateProductData = false;
  bool SaveDeliveryAddress = false;
  QString AddressRecognition;
  QString AddressRecognition2;
  QString AddressRecognition3;
  QString LastOrderID;
  bool UpdateContactData = false;
  QString ContactXMLNode;
  bool ProductGroupImportXML = false;
  QString ReplaceOrderConstantsFile;
  std::int16_t OLDebNoRangeProofing = 0;
  std::int16_t TaxationWarning = 0;
  bool TaxFromDeliveryAddress = false;
  std::int16_t ProductSearchOption = 0;
  QString ProductSearchFilter;
  bool ParkOnError = false;

  // [CustomerExport], [ProductExport], [OrderStatusExport]
  CustomerExportSettings CustomerExport;
  ProductExportSettings ProductExport;
  OrderStatusExportSettings OrderStatusExport;
  bool BasePricelistsXML = false;
  QString PricelistFilterXML;
  bool CategoriesSync = false;
  QString StockFunctionSeperator;
  QString StockFunctionSubSeperator;

  // [DataUpload]
  DataUploadSettings DataUpload;
  QString PreFTPCommand;
  std::int32_t PreFTPCommandWait = 0;
  std::array<QString, kCommandListSize + 1> PostCommandStock;
  std::array<std::int32_t, kCommandListSize + 1> PostCommandStockWait{};
  QString ZIPFilename;
  QString ReplaceFilenamesPatternsFile;  // empty: ReplaceFilenamesPatterns.INI in the program's folder
  std::array<QString, kUploadFolders + 1> DataDir;
  std::array<QString, kUploadFolders + 1> ZIPFilenameData;
  std::array<QString, kUploadFolders + 1> RemoteDir;
  std::array<std::int32_t, kUploadFolders + 1> NoUploadFilecheck{};  // 3 or more: the exports list the files
  std::array<QString, kUploadFolders + 1> LocalCopyDeleteFiles;
  QString FTPDeleteFiles;
  std::int16_t FTPSecureMode = 0;

  // [Plenty]
  QString PlentyHTTPAddress;
  QString PlentyUser;
  QString PlentyPassword;
  QString PlentyOrderStatusOpen;
  QString PlentyOrderStatusInWork;
  QString PlentyOrderStatusInvoiced;
  QString PlentyOrderStatusPaid;
  QString PlentyOrderStatusDelivered;
};

// The program's settings.
extern Settings cfg;

// RepeatIntervalImport was given in seconds (a trailing "s" in the file).
extern bool gbRepeatIntervalImportSeconds;

}  // namespace zamo
