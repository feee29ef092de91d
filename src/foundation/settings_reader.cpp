// readSettings: the loader's reading rules applied to the entries of the registry.
#include "foundation/convert_helper.h"
#include "foundation/password_scrambler.h"
#include "foundation/program_info.h"
#include "foundation/settings_registry.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

const QString kZamoRoot = QStringLiteral("{ZAMOROOT}");
const QString kShopRoot = QStringLiteral("{SHOPROOT}");

// Converts with toInt for a 16-bit member and with toLong for the other number type. In strict
// mode a blank text raises before the conversion, so assign never reaches its store and the old
// value stays.
template <typename T>
T toNumber(const QString& text, bool strict) {
  if (strict && text.trimmed().isEmpty()) errors::typeMismatch();
  if constexpr (std::is_same_v<T, std::int16_t>) {
    return oConvertHelper.toInt(text);
  } else {
    return oConvertHelper.toLong(text);
  }
}

// Stores the value of one element; raises when the value cannot be converted, leaving the
// setting as it was.
void assign(const SettingKey& entry, Settings& settings, int profile, const QString& raw, const QString& value) {
  // Tests the raw text, before placeholders and unscrambling. With the default "2" of
  // TaxationWarning, an empty key gives 2 while an explicit "0" stays 0.
  const bool useDefault = entry.defaultRule == DefaultRule::WhenKeyEmpty && raw.isEmpty();
  // Evaluated on each call, used or not, against the settings filled so far. A default taken from
  // another setting therefore needs that entry earlier in the list.
  const QString defaultText = entry.defaultText ? entry.defaultText(settings) : QString();
  std::visit(
      [&](auto member) {
        using Member = decltype(member);
        if constexpr (std::is_same_v<Member, std::monostate>) {
          return;
        } else if constexpr (std::is_same_v<Member, TextMember>) {
          const bool empty = value.isEmpty() && entry.defaultRule == DefaultRule::WhenEmpty;
          member(settings, profile) = (empty || useDefault) ? defaultText : value;
        } else if constexpr (std::is_same_v<Member, BoolMember>) {
          const QString& text = useDefault ? defaultText : value;
          member(settings, profile) =
              entry.isBoolFromNumber ? oConvertHelper.toInt(text) != 0 : oConvertHelper.toBool(text);
        } else {
          using T = std::remove_reference_t<decltype(member(settings, profile))>;
          const bool strict = entry.isStrictNumber && profile >= entry.strictFromProfile && !useDefault;
          T number = toNumber<T>(useDefault ? defaultText : value, strict);
          // A text that raised in the line above never gets here and so gets no default.
          // HTTPRequesterPort=0 converts to 0 and then becomes 80.
          if (number == 0 && entry.defaultRule == DefaultRule::WhenZero) number = toNumber<T>(defaultText, false);
          member(settings, profile) = number;
        }
      },
      entry.member);
}

void readElement(const SettingKey& entry, Settings& settings, int profile, const ReadKey& readKey) {
  QString raw;
  if (entry.hasCommonValue) raw = readKey(entry.section, entry.key);
  // Also the fallback for an empty common value, decided anew for each profile.
  if (raw.isEmpty()) raw = readKey(entry.section, entry.keyName(profile));

  QString value = raw;
  if (entry.replaceZamoRoot) value = oConvertHelper.replace(value, kZamoRoot, programFolder());
  if (entry.replaceShopRoot) value = oConvertHelper.replace(value, kShopRoot, settings.ShopRoot);
  if (entry.isPassword) value = gsScramblePassword(value, true);

  // A custom reader bypasses assign, so default rule, strictness and number-to-Boolean rule have
  // no effect on such an entry.
  if (entry.customRead) {
    entry.customRead(settings, value, profile);
  } else {
    assign(entry, settings, profile, raw, value);
  }
}

}  // namespace

bool readSettings(Settings& settings, const std::vector<SettingKey>& entries, const ReadKey& readKey) {
  bool result = true;
  for (const SettingKey& entry : entries) {
    if (entry.stepRun) {
      try {
        // A false result is remembered but does not end the loop, whereas a step that raises
        // leaves the result unchanged.
        if (!entry.stepRun(settings, readKey)) result = false;
      } catch (...) {
        // A failing step is skipped like a key that cannot be read.
      }
      continue;
    }
    // An unnumbered key runs once with profile 0. A numbered one runs from 1 to count, so element
    // 0 is not filled here and a count of 0 reads nothing. The try sits inside the loop so that
    // one bad element does not cost the following ones.
    const int first = entry.numbering == Numbering::None ? 0 : 1;
    const int last = entry.numbering == Numbering::None ? 0 : entry.count;
    for (int profile = first; profile <= last; ++profile) {
      try {
        readElement(entry, settings, profile, readKey);
      } catch (...) {
        // The setting keeps the value it had.
      }
    }
  }
  return result;
}

}  // namespace zamo
