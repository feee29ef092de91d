// The keys of [CustomerExport], [ProductExport] and [OrderStatusExport] in reading order.
#include "foundation/convert_helper.h"
#include "foundation/program_info.h"
#include "foundation/settings_sections.h"

namespace zamo {
namespace {

// The entries of the thirteen per-profile keys of an export section; Section is the member of
// Settings that holds the section's arrays.
template <auto Section>
std::vector<SettingKey> profileKeys(const QString& section) {
  using Profiles = std::remove_reference_t<decltype(std::declval<Settings&>().*Section)>;
  // Taken from the section's own type, so the range always matches its arrays: 100 for customers
  // and order status, 110 for products, whose last ten are the stock profiles.
  const int count = Profiles::kProfiles;
  // Makes each entry of this table a numbered one. The captures by reference are fine because the
  // lambda is used only while this function runs.
  auto key = [&](const char* name, SettingMember member) {
    return SettingKey(section, QString::fromLatin1(name), member).numbered(Numbering::Profiles, count);
  };
  // Each accessor is written out because the section is a template parameter here. It captures
  // nothing, so the unary plus can turn it into a plain function pointer; its return type,
  // QString, bool or 32-bit integer, must match the array it indexes.
  return {
      key("ExportFormat", +[](Settings& s, int n) -> QString& { return (s.*Section).ExportFormat[n]; })
          .commonValue()
          .defaultValue(DefaultRule::WhenEmpty, QStringLiteral("CSV")),
      key("XMLEncoding", +[](Settings& s, int n) -> QString& { return (s.*Section).XMLEncoding[n]; })
          .commonValue()
          .defaultValue(DefaultRule::WhenEmpty, QStringLiteral("iso-8859-1")),
      key("DelimiterCSV", +[](Settings& s, int n) -> QString& { return (s.*Section).DelimiterCSV[n]; })
          .commonValue()
          .defaultValue(DefaultRule::WhenEmpty, QStringLiteral(";")),
      key("TextSeperatorCSV", +[](Settings& s, int n) -> QString& { return (s.*Section).TextSeperatorCSV[n]; })
          .commonValue(),
      key("DataCfgFile", +[](Settings& s, int n) -> QString& { return (s.*Section).DataCfgFile[n]; }).zamoRoot(),
      key("ExportFile", +[](Settings& s, int n) -> QString& { return (s.*Section).ExportFile[n]; }).zamoRoot(),
      key("XSLFile", +[](Settings& s, int n) -> QString& { return (s.*Section).XSLFile[n]; }).zamoRoot(),
      key("ReplacePatternsFile", +[](Settings& s, int n) -> QString& { return (s.*Section).ReplacePatternsFile[n]; })
          .zamoRoot(),
      key("XMLHTTPAddress", +[](Settings& s, int n) -> QString& { return (s.*Section).XMLHTTPAddress[n]; }),
      key("XMLHTTPPostFile", +[](Settings& s, int n) -> QString& { return (s.*Section).XMLHTTPPostFile[n]; }),
      key("ArchiveFile", +[](Settings& s, int n) -> QString& { return (s.*Section).ArchiveFile[n]; }).zamoRoot(),
      key("XMLTextFormatCDATA", +[](Settings& s, int n) -> bool& { return (s.*Section).XMLTextFormatCDATA[n]; }),
      key("XMLSplitFile", +[](Settings& s, int n) -> std::int32_t& { return (s.*Section).XMLSplitFile[n]; }),
  };
}

// A set DataCfgFile without number makes the keys without number those of profile 1, an empty one
// too; without it the keys without number are not read at all.
template <auto Section>
SettingKey profileOneAlias(const QString& section, bool withArchiveFile) {
  // The section name is captured by value because the step runs after the caller's local string is
  // gone.
  return SettingKey::step(section, [section, withArchiveFile](Settings& s, const ReadKey& read) {
    // An empty DataCfgFile ends the step before it writes anything, so profile 1 keeps what its
    // numbered keys gave.
    if (read(section, QStringLiteral("DataCfgFile")).isEmpty()) return true;
    // The step bypasses the per-key rules such as zamoRoot(), so it replaces the placeholder
    // itself: "{ZAMOROOT}" in a value becomes the program's folder.
    auto value = [&](const char* key) {
      return oConvertHelper.replace(read(section, QString::fromLatin1(key)), QStringLiteral("{ZAMOROOT}"),
                                    programFolder());
    };
    // These assignments are unconditional. With DataCfgFile set and ExportFile missing,
    // ExportFile[1] is emptied even if the numbered key had filled it. Keys not listed here, such
    // as ExportFormat or XMLSplitFile, are left to their own entries.
    auto& profiles = s.*Section;
    profiles.DataCfgFile[1] = value("DataCfgFile");
    profiles.ExportFile[1] = value("ExportFile");
    profiles.XSLFile[1] = value("XSLFile");
    // Without the flag ArchiveFile[1] stays as the numbered key set it.
    if (withArchiveFile) profiles.ArchiveFile[1] = value("ArchiveFile");
    return true;
  });
}

// Takes the entries by value, so they can be moved out one by one; their order is kept.
void append(std::vector<SettingKey>& to, std::vector<SettingKey> entries) {
  for (SettingKey& entry : entries) to.push_back(std::move(entry));
}

}  // namespace

std::vector<SettingKey> customerExportSettings() {
  const QString section = QStringLiteral("CustomerExport");
  std::vector<SettingKey> entries = profileKeys<&Settings::CustomerExport>(section);
  // Has to follow the profile keys: entries are read in order, and the step must overwrite element
  // 1 after the numbered keys have filled it.
  entries.push_back(profileOneAlias<&Settings::CustomerExport>(section, true));
  return entries;
}

std::vector<SettingKey> productExportSettings() {
  const QString section = QStringLiteral("ProductExport");
  auto key = [&section](const char* name, SettingMember member) {
    return SettingKey(section, QString::fromLatin1(name), member);
  };
  // No profileOneAlias step follows here, unlike in the other two sections, so DataCfgFile without
  // number does not redirect profile 1 of the product export.
  std::vector<SettingKey> entries = profileKeys<&Settings::ProductExport>(section);
  // These apply to the section as a whole and therefore use a key helper without numbering.
  // NumberFormat sits in the ProductExport struct because [OrderStatusExport] has a key of that
  // name too; the others are direct members of Settings.
  append(entries, {
                      key("NumberFormat", ZAMO_SETTING(ProductExport.NumberFormat))
                          .defaultValue(DefaultRule::WhenEmpty, QStringLiteral("0.00")),
                      key("BasePricelistsXML", ZAMO_SETTING(BasePricelistsXML)),
                      key("PricelistFilterXML", ZAMO_SETTING(PricelistFilterXML)),
                      key("CategoriesSync", ZAMO_SETTING(CategoriesSync)),
                      key("StockFunctionSeperator", ZAMO_SETTING(StockFunctionSeperator))
                          .defaultValue(DefaultRule::WhenEmpty, QStringLiteral(",")),
                      key("StockFunctionSubSeperator", ZAMO_SETTING(StockFunctionSubSeperator))
                          .defaultValue(DefaultRule::WhenEmpty, QStringLiteral("|")),
                  });
  return entries;
}

std::vector<SettingKey> orderStatusExportSettings() {
  const QString section = QStringLiteral("OrderStatusExport");
  std::vector<SettingKey> entries = profileKeys<&Settings::OrderStatusExport>(section);
  // Passes false, so a set DataCfgFile replaces the configuration, export and XSL file of profile
  // 1 but not its archive file.
  entries.push_back(profileOneAlias<&Settings::OrderStatusExport>(section, false));
  entries.push_back(SettingKey(section, QStringLiteral("NumberFormat"), ZAMO_SETTING(OrderStatusExport.NumberFormat))
                        .defaultValue(DefaultRule::WhenEmpty, QStringLiteral("0.00")));
  return entries;
}

}  // namespace zamo
