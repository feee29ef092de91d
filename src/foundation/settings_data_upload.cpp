// The keys of [DataUpload] and [Plenty] in reading order.
#include "foundation/settings_sections.h"

namespace zamo {
namespace {

// Fixes the section, so that the table below states only key and member. The name arrives as a
// pointer at run time, hence fromLatin1: QStringLiteral accepts nothing but a literal.
SettingKey uploadKey(const char* name, SettingMember member) {
  return SettingKey(QStringLiteral("DataUpload"), QString::fromLatin1(name), member);
}

// The same for [Plenty], whose values sit directly in Settings and not in a struct of their own.
SettingKey plentyKey(const char* name, SettingMember member) {
  return SettingKey(QStringLiteral("Plenty"), QString::fromLatin1(name), member);
}

}  // namespace

// The order of the entries is the reading order, so a new key goes where it is to be read. A
// member is reached through DataUpload when [SellOrderImport] has a key of the same name, as with
// PreCommand, and directly in Settings otherwise, as with PreFTPCommand.
std::vector<SettingKey> dataUploadSettings() {
  // The highest index, 20, is still inside the arrays because they hold 21 elements with element 0
  // unused.
  const auto commands = [](SettingKey entry) { return entry.numbered(Numbering::CommandList, kCommandListSize); };
  // One upload folder is spread over five arrays at the same index, DataDir[n] to
  // LocalCopyDeleteFiles[n], so the five entries must share one count.
  const auto folders = [](SettingKey entry) { return entry.numbered(Numbering::Profiles, kUploadFolders); };
  // An entry whose member uses [n] has to pass through commands or folders, which give it its
  // range of numbers; the others stand for a single value.
  return {
      uploadKey("PreCommand", ZAMO_SETTING(DataUpload.PreCommand)).zamoRoot().shopRoot(),
      uploadKey("PreCommandWait", ZAMO_SETTING(DataUpload.PreCommandWait)),
      uploadKey("PreFTPCommand", ZAMO_SETTING(PreFTPCommand)).zamoRoot().shopRoot(),
      uploadKey("PreFTPCommandWait", ZAMO_SETTING(PreFTPCommandWait)),
      commands(uploadKey("PostCommand", ZAMO_SETTING(DataUpload.PostCommand[n])).zamoRoot().shopRoot()),
      commands(uploadKey("PostCommandWait", ZAMO_SETTING(DataUpload.PostCommandWait[n]))),
      commands(uploadKey("PostCommandStock", ZAMO_SETTING(PostCommandStock[n])).zamoRoot().shopRoot()),
      // From the second element on, an empty value or one that is no number keeps the value the
      // element had, also across reloads.
      commands(uploadKey("PostCommandStockWait", ZAMO_SETTING(PostCommandStockWait[n])).strictNumber(2)),
      uploadKey("FTPAddress", ZAMO_SETTING(DataUpload.FTPAddress)),
      uploadKey("FTPUser", ZAMO_SETTING(DataUpload.FTPUser)),
      uploadKey("FTPPassword", ZAMO_SETTING(DataUpload.FTPPassword)).password(),
      uploadKey("FTPProxyAddress", ZAMO_SETTING(DataUpload.FTPProxyAddress)),
      uploadKey("FTPProxyUser", ZAMO_SETTING(DataUpload.FTPProxyUser)),
      uploadKey("FTPProxyPassword", ZAMO_SETTING(DataUpload.FTPProxyPassword)).password(),
      uploadKey("FTPActiveMode", ZAMO_SETTING(DataUpload.FTPActiveMode)),
      uploadKey("FTPRemoteDir", ZAMO_SETTING(DataUpload.FTPRemoteDir)).zamoRoot(),
      uploadKey("ZIPFilename", ZAMO_SETTING(ZIPFilename)).zamoRoot(),
      uploadKey("ReplaceFilenamesPatternsFile", ZAMO_SETTING(ReplaceFilenamesPatternsFile)).zamoRoot(),
      folders(uploadKey("DataDir", ZAMO_SETTING(DataDir[n])).zamoRoot()),
      folders(uploadKey("ZIPFilenameData", ZAMO_SETTING(ZIPFilenameData[n])).zamoRoot()),
      folders(uploadKey("RemoteDir", ZAMO_SETTING(RemoteDir[n])).zamoRoot()),
      folders(uploadKey("NoUploadFilecheck", ZAMO_SETTING(NoUploadFilecheck[n]))),
      folders(uploadKey("LocalCopyDeleteFiles", ZAMO_SETTING(LocalCopyDeleteFiles[n]))),
      uploadKey("FTPDeleteFiles", ZAMO_SETTING(FTPDeleteFiles)),
      uploadKey("FTPSecureMode", ZAMO_SETTING(FTPSecureMode)),
  };
}

std::vector<SettingKey> plentySettings() {
  // The order states are bound to text members, so whatever the file gives for them is kept as
  // text and not converted to a number.
  return {
      plentyKey("PlentyHTTPAddress", ZAMO_SETTING(PlentyHTTPAddress)),
      plentyKey("PlentyUser", ZAMO_SETTING(PlentyUser)),
      plentyKey("PlentyPassword", ZAMO_SETTING(PlentyPassword)).password(),
      plentyKey("PlentyOrderStatusOpen", ZAMO_SETTING(PlentyOrderStatusOpen)),
      plentyKey("PlentyOrderStatusInWork", ZAMO_SETTING(PlentyOrderStatusInWork)),
      plentyKey("PlentyOrderStatusInvoiced", ZAMO_SETTING(PlentyOrderStatusInvoiced)),
      plentyKey("PlentyOrderStatusPaid", ZAMO_SETTING(PlentyOrderStatusPaid)),
      plentyKey("PlentyOrderStatusDelivered", ZAMO_SETTING(PlentyOrderStatusDelivered)),
  };
}

}  // namespace zamo
