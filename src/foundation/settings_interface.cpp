// The keys of [Interface] in reading order.
#include "foundation/convert_helper.h"
#include "foundation/error_file.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings_sections.h"

namespace zamo {
namespace {

SettingKey key(const char* name, SettingMember member) {
  return SettingKey(QStringLiteral("Interface"), QString::fromLatin1(name), member);
}

// A trailing lower-case "s" gives the interval in seconds; otherwise it is in minutes.
void readRepeatIntervalImport(Settings& s, const QString& value, int) {
  QString number = value;
  gbRepeatIntervalImportSeconds = number.endsWith(u's');
  if (gbRepeatIntervalImportSeconds) number.chop(1);
  s.RepeatIntervalImport = oConvertHelper.toLong(number);
}

// A stored shop order id is ShopID + TransactionID, followed by "|" and the status flags once a
// sweep has reported it: a ShopID holding "|" would be cut there by every sweep, and the flag
// write would destroy the order number. Such a value never becomes the setting; the earlier one
// stays, so that a reload during the program's life cannot bring it into a run.
const QChar kFlagSeparator = u'|';

void readShopID(Settings& s, const QString& value, int) {
  if (!value.contains(kFlagSeparator)) s.ShopID = value;
}

// Refuses the load of a ShopID holding "|", like a missing required setting: the start ends
// without a run. A reload while the program runs writes the line into its log too.
bool checkShopID(Settings&, const ReadKey& read) {
  const QString value = read(QStringLiteral("Interface"), QStringLiteral("ShopID"));
  if (!value.contains(kFlagSeparator)) return true;
  const QString message =
      QStringLiteral("FEHLER: INI-Parameter ShopID ungültig - das Zeichen '|' trennt die Bestell-Nr. von den "
                     "Statuskennzeichen: ") +
      value;
  WriteErrorFile(gsErrorFile, message, -2);
  if (!gsLogFile.isEmpty()) WriteLog(gsLogFile, message);
  return false;
}

// One trailing "/" goes, so that "{SHOPROOT}/path" joins with a single separator.
void readShopRoot(Settings& s, const QString& value, int) {
  s.ShopRoot = value.endsWith(u'/') ? value.chopped(1) : value;
}

}  // namespace

std::vector<SettingKey> interfaceSettings() {
  const QString everyDay = QStringLiteral("1111111");
  return {
      key("OLDB", ZAMO_SETTING(OLDB)),
      key("OLMandant", ZAMO_SETTING(OLMandant)),
      key("OLUser", ZAMO_SETTING(OLUser)),
      key("OLPassword", ZAMO_SETTING(OLPassword)).password(),
      key("UseThirdPartyClient", ZAMO_SETTING(UseThirdPartyClient)),
      key("UseReweClient", ZAMO_SETTING(UseReweClient)),
      key("PermanentLogin", ZAMO_SETTING(PermanentLogin)),
      key("OLLoginRetries", ZAMO_SETTING(OLLoginRetries)).defaultValue(DefaultRule::WhenZero, QStringLiteral("1")),
      key("ServiceRestartWaittime", ZAMO_SETTING(ServiceRestartWaittime)),
      key("OLLoginRetryWait", ZAMO_SETTING(OLLoginRetryWait)),
      key("RepeatIntervalImport", ZAMO_SETTING(RepeatIntervalImport)).custom(readRepeatIntervalImport),
      key("RepeatIntervalExport", ZAMO_SETTING(RepeatIntervalExport)),
      key("RepeatIntervalExportStock", ZAMO_SETTING(RepeatIntervalExportStock)),
      key("StarttimeExport", ZAMO_SETTING(StarttimeExport)),
      key("StarttimeExportStock", ZAMO_SETTING(StarttimeExportStock)),
      key("LOGEMailOption", ZAMO_SETTING(LOGEMailOption)),
      key("LOGEMailAddressSender", ZAMO_SETTING(LOGEMailAddressSender)),
      key("LOGEMailAddressReceiver", ZAMO_SETTING(LOGEMailAddressReceiver)),
      key("LOGEMailSMTPServer", ZAMO_SETTING(LOGEMailSMTPServer)),
      key("LOGEMailSMTPUser", ZAMO_SETTING(LOGEMailSMTPUser)),
      key("LOGEMailSMTPPassword", ZAMO_SETTING(LOGEMailSMTPPassword)).password(),
      key("ServiceName", ZAMO_SETTING(ServiceName)),
      key("ServiceRestartTime", ZAMO_SETTING(ServiceRestartTime)),
      key("ExtendedLogging", ZAMO_SETTING(ExtendedLogging)).boolFromNumber(),
      key("Shopname", ZAMO_SETTING(Shopname))
          .defaultValue(DefaultRule::WhenEmpty, [](const Settings& s) { return s.OLDB; }),
      key("ShopID", ZAMO_SETTING(ShopID)).custom(readShopID),
      SettingKey::step(QStringLiteral("Interface"), checkShopID),
      key("ShopRoot", ZAMO_SETTING(ShopRoot)).custom(readShopRoot),
      key("XMLHTTPResolveTimeout", ZAMO_SETTING(XMLHTTPResolveTimeout))
          .defaultValue(DefaultRule::WhenZero, QStringLiteral("90000")),
      key("XMLHTTPConnectTimeout", ZAMO_SETTING(XMLHTTPConnectTimeout))
          .defaultValue(DefaultRule::WhenZero, QStringLiteral("90000")),
      key("XMLHTTPSendTimeout", ZAMO_SETTING(XMLHTTPSendTimeout))
          .defaultValue(DefaultRule::WhenZero, QStringLiteral("43200000")),
      key("XMLHTTPReceiveTimeout", ZAMO_SETTING(XMLHTTPReceiveTimeout))
          .defaultValue(DefaultRule::WhenZero, QStringLiteral("43200000")),
      key("XMLHTTPWarningOnly", ZAMO_SETTING(XMLHTTPWarningOnly)),
      key("HTTPRequesterPort", ZAMO_SETTING(HTTPRequesterPort)).defaultValue(DefaultRule::WhenZero, QStringLiteral("80")),
      key("HTTPRequesterUser", ZAMO_SETTING(HTTPRequesterUser)),
      key("HTTPRequesterPassword", ZAMO_SETTING(HTTPRequesterPassword)).password(),
      key("HTTPRequesterAutostart", ZAMO_SETTING(HTTPRequesterAutostart)),
      key("HTTPRequesterSQL", ZAMO_SETTING(HTTPRequesterSQL)),
      key("HTTPRequesterAllowedAddresses", ZAMO_SETTING(HTTPRequesterAllowedAddresses)),
      key("HTTPWebservicePort", ZAMO_SETTING(HTTPWebservicePort))
          .defaultValue(DefaultRule::WhenZero, QStringLiteral("8101")),
      key("HTTPBindAddress", ZAMO_SETTING(HTTPBindAddress))
          .defaultValue(DefaultRule::WhenEmpty, QStringLiteral("127.0.0.1")),
      key("ImportDays", ZAMO_SETTING(ImportDays)).defaultValue(DefaultRule::WhenEmpty, everyDay),
      key("ExportDays", ZAMO_SETTING(ExportDays)).defaultValue(DefaultRule::WhenEmpty, everyDay),
      key("ExportDaysStock", ZAMO_SETTING(ExportDaysStock)).defaultValue(DefaultRule::WhenEmpty, everyDay),
      key("CleanupTime", ZAMO_SETTING(CleanupTime)),
      key("CleanupLogDays", ZAMO_SETTING(CleanupLogDays)),
      key("CleanupArchiveDays", ZAMO_SETTING(CleanupArchiveDays)),
      key("SupportEMailAddress", ZAMO_SETTING(SupportEMailAddress)),
      key("SupportEMailAddressSender", ZAMO_SETTING(SupportEMailAddressSender)),
      key("SupportEMailSMTPServer", ZAMO_SETTING(SupportEMailSMTPServer)),
      key("SupportEMailSMTPUser", ZAMO_SETTING(SupportEMailSMTPUser)),
      key("SupportEMailSMTPPassword", ZAMO_SETTING(SupportEMailSMTPPassword)).password(),
      key("SupportInstallationName", ZAMO_SETTING(SupportInstallationName)),
      key("UpdateURL", ZAMO_SETTING(UpdateURL)),
  };
}

}  // namespace zamo
