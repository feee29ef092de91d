/*
 * Builds the ordered table of configuration keys and answers questions about it: which entry a key
 * has, how a stored value looks as text, and which sections of a file the table does not cover.
 * Entries are put together by chained rule setters that only record flags and functions; the
 * reading itself happens when readSettings walks the table. The table is built once, on first use,
 * and shared by the lookups here. Its order matters, because defaults, placeholders and checks use
 * settings filled by earlier entries.
 */
#include "foundation/settings_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "foundation/ini_file.h"
#include "foundation/settings_sections.h"
#include "platform/text/paths.h"
#include "platform/text/win1252.h"

namespace zamo {

SettingKey::SettingKey(QString section_, QString key_, SettingMember member_)
    : section(std::move(section_)), key(std::move(key_)), member(member_) {}

// A step has an empty key and no member; the set stepRun is what tells it from a key, so run must
// not be an empty function.
SettingKey SettingKey::step(QString section, std::function<bool(Settings&, const ReadKey&)> run) {
  SettingKey entry(std::move(section), QString(), std::monostate{});
  entry.stepRun = std::move(run);
  return entry;
}

SettingKey& SettingKey::zamoRoot() {
  replaceZamoRoot = true;
  return *this;
}

SettingKey& SettingKey::shopRoot() {
  replaceShopRoot = true;
  return *this;
}

SettingKey& SettingKey::password() {
  isPassword = true;
  return *this;
}

SettingKey& SettingKey::boolFromNumber() {
  isBoolFromNumber = true;
  return *this;
}

SettingKey& SettingKey::strictNumber(int fromProfile) {
  isStrictNumber = true;
  strictFromProfile = fromProfile;
  return *this;
}

SettingKey& SettingKey::defaultValue(DefaultRule rule, QString value) {
  // Wraps the fixed text in a function that ignores the settings, so the reader handles both kinds
  // of default alike.
  return defaultValue(rule, [value](const Settings&) { return value; });
}

SettingKey& SettingKey::defaultValue(DefaultRule rule, std::function<QString(const Settings&)> value) {
  defaultRule = rule;
  defaultText = std::move(value);
  return *this;
}

SettingKey& SettingKey::numbered(Numbering numbering_, int count_) {
  numbering = numbering_;
  count = count_;
  return *this;
}

SettingKey& SettingKey::commonValue() {
  hasCommonValue = true;
  return *this;
}

SettingKey& SettingKey::custom(std::function<void(Settings&, const QString&, int)> read) {
  customRead = std::move(read);
  return *this;
}

SettingType SettingKey::type() const {
  // The numbers are positions in the SettingMember variant, so reordering its alternatives means
  // changing them here. Text members and entries without a member both report Text.
  switch (member.index()) {
    case 2:
      return SettingType::Boolean;
    case 3:
      return SettingType::Int16;
    case 4:
      return SettingType::Int32;
    default:
      return SettingType::Text;
  }
}

QString SettingKey::keyName(int profile) const {
  // For "ExportFile" under Profiles, profile 7 gives "ExportFile7" and profile 1 gives
  // "ExportFile1"; under CommandList, profile 1 gives the bare name and profile 2 gives
  // "ExportFile2".
  if (numbering == Numbering::None || profile <= 0) return key;
  if (numbering == Numbering::CommandList && profile == 1) return key;
  return key + QString::number(profile);
}

const std::vector<SettingKey>& settingsRegistry() {
  static const std::vector<SettingKey> registry = [] {
    std::vector<SettingKey> all;
    auto add = [&all](std::vector<SettingKey> part) {
      for (auto& entry : part) all.push_back(std::move(entry));
    };
    // [Interface] comes first because it fills ShopRoot, which later entries put in for
    // "{SHOPROOT}". The required settings check needs both this section and [SellOrderImport]
    // filled.
    add(interfaceSettings());
    add(sellOrderImportSettings());
    all.push_back(requiredSettingsCheck());
    add(customerExportSettings());
    add(productExportSettings());
    add(orderStatusExportSettings());
    add(dataUploadSettings());
    add(plentySettings());
    return all;
  }();
  return registry;
}

const SettingKey* findSetting(const QString& section, const QString& key) {
  for (const SettingKey& entry : settingsRegistry()) {
    // Without this, a search for an empty key in a section would return a step.
    if (entry.stepRun) continue;
    if (entry.section.compare(section, Qt::CaseInsensitive) == 0 && entry.key.compare(key, Qt::CaseInsensitive) == 0) {
      // The pointer stays valid until the program ends, since the registry is static and handed
      // out as const.
      return &entry;
    }
  }
  return nullptr;
}

QString settingText(const SettingKey& entry, const Settings& settings, int profile) {
  auto& s = const_cast<Settings&>(settings);  // the member accessors only read here
  return std::visit(
      [&](auto member) -> QString {
        using Member = decltype(member);
        if constexpr (std::is_same_v<Member, std::monostate>) {
          return QString();
        } else if constexpr (std::is_same_v<Member, TextMember>) {
          return member(s, profile);
        } else if constexpr (std::is_same_v<Member, BoolMember>) {
          return member(s, profile) ? QStringLiteral("1") : QStringLiteral("0");
        } else {
          return QString::number(member(s, profile));
        }
      },
      entry.member);
}

namespace {

bool sameFile(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  const QFileInfo first(text::normalizePath(a));
  const QFileInfo second(text::normalizePath(b));
  // Both files must exist, because canonicalFilePath is empty for a missing file and two missing
  // files would compare as equal.
  return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

}  // namespace

QStringList unknownSections(const QString& iniFile, const Settings& settings) {
  // The order constants file has sections of free names ([Currency], [ImportUpdateCSV3], ...); one
  // kept in the configuration file itself makes any section a legitimate one.
  if (sameFile(iniFile, settings.ReplaceOrderConstantsFile)) return {};
  QFile file(text::normalizePath(iniFile));
  if (iniFile.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  QSet<QString> known;
  // Steps add their section too, which changes nothing as long as that section also has keys.
  for (const SettingKey& entry : settingsRegistry()) known.insert(entry.section.toCaseFolded());
  QStringList unknown;
  QSet<QString> named;
  for (const ini::RawLine& line : ini::splitRawLines(file.readAll())) {
    const std::optional<QString> section = ini::sectionOf(text::fromWin1252(line.text));
    if (!section) continue;
    const QString name = section->toCaseFolded();
    // Comparison uses the case-folded name while the list keeps the spelling of the first
    // occurrence: an unknown [Foo] followed by [FOO] gives the single entry "Foo".
    if (known.contains(name) || named.contains(name)) continue;
    named.insert(name);
    unknown.append(*section);
  }
  return unknown;
}

QString unknownSectionWarning(const QString& section) {
  return QStringLiteral("WARNUNG: Unbekannte Section [") + section +
         QStringLiteral("] in der Konfigurationsdatei wird nicht gelesen");
}

}  // namespace zamo
