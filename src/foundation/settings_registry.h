#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "foundation/settings.h"

namespace zamo {

// The one list of the configuration file's keys: section, key, type, reading rule and the member
// of Settings it fills. The loader (gbReadConfiguration), LogConfiguration and the configuration
// editor all work from it.
//
// Adding a section: add its members to Settings (a struct named after the section for key names
// that other sections share; arrays sized count + 1 for numbered keys), write a function returning
// its entries in reading order (see settings_sections.h), and append them in settingsRegistry().

enum class SettingType { Text, Boolean, Int16, Int32 };

// How a key is named in the file.
enum class Numbering {
  None,         // the key as written
  Profiles,     // key + n for n = 1 to count (ExportFile7), element n of an array
  CommandList,  // element 1 from the key without number, 2 to count from key + n; key + "1" is not read
};

// How an empty or zero value turns into a default (the default is given as text and converted by
// the setting's type).
enum class DefaultRule {
  None,
  WhenEmpty,     // a text that is empty after reading and replacing placeholders
  WhenZero,      // a number that is 0 after conversion, an explicit "0" included
  WhenKeyEmpty,  // the value read is empty (tested before conversion; an explicit "0" stays)
};

// Where a key's value goes: the member (element `profile` of an array for numbered keys).
using TextMember = QString& (*)(Settings&, int profile);
using BoolMember = bool& (*)(Settings&, int profile);
using Int16Member = std::int16_t& (*)(Settings&, int profile);
using Int32Member = std::int32_t& (*)(Settings&, int profile);
using SettingMember = std::variant<std::monostate, TextMember, BoolMember, Int16Member, Int32Member>;

// The member of cfg a key fills; `n` is the profile number for numbered keys:
// ZAMO_SETTING(OLDB), ZAMO_SETTING(SellOrderImport.FTPAddress), ZAMO_SETTING(ProductExport.ExportFile[n]).
#define ZAMO_SETTING(member) (+[](::zamo::Settings& s, [[maybe_unused]] int n) -> auto& { return s.member; })

// gsReadINI's value of a key of the configuration file being loaded.
using ReadKey = std::function<QString(const QString& section, const QString& key)>;

struct SettingKey {
  // A key of the file; type follows from the member.
  SettingKey(QString section, QString key, SettingMember member);
  // A step of the loader between keys (a check, an override of several keys); it returns false to
  // make the load's result false.
  static SettingKey step(QString section, std::function<bool(Settings&, const ReadKey&)> run);

  // Reading rules, in the order the loader applies them.
  SettingKey& zamoRoot();        // "{ZAMOROOT}" -> the program's folder
  SettingKey& shopRoot();        // "{SHOPROOT}" -> ShopRoot (after zamoRoot)
  SettingKey& password();        // unscrambled; a value without marker is plain text
  SettingKey& boolFromNumber();  // Boolean: true for any number other than 0
  // Number, for profiles from fromProfile on: the empty text is no number either, so an empty key
  // keeps the old value like any text that is no number.
  SettingKey& strictNumber(int fromProfile = 0);
  SettingKey& defaultValue(DefaultRule rule, QString value);
  // A default computed when needed, from settings read before or the program's folder.
  SettingKey& defaultValue(DefaultRule rule, std::function<QString(const Settings&)> value);
  SettingKey& numbered(Numbering numbering, int count);
  // Rule "common value": for each profile the key without number is read first and, when set,
  // holds instead of the numbered key.
  SettingKey& commonValue();
  // Replaces the conversion: gets the value after placeholders and password rule.
  SettingKey& custom(std::function<void(Settings&, const QString& value, int profile)> read);

  SettingType type() const;
  // The name of the key for a profile number (the key itself for n = 0 or an unnumbered key).
  QString keyName(int profile) const;

  QString section;
  QString key;  // the name without number
  SettingMember member;
  bool replaceZamoRoot = false;
  bool replaceShopRoot = false;
  bool isPassword = false;
  bool isBoolFromNumber = false;
  bool isStrictNumber = false;
  int strictFromProfile = 0;
  DefaultRule defaultRule = DefaultRule::None;
  std::function<QString(const Settings&)> defaultText;
  Numbering numbering = Numbering::None;
  int count = 0;
  bool hasCommonValue = false;
  std::function<void(Settings&, const QString& value, int profile)> customRead;
  std::function<bool(Settings&, const ReadKey&)> stepRun;  // set for steps only
};

// Every key of the configuration file in reading order, with the loader's steps between them.
const std::vector<SettingKey>& settingsRegistry();

// The entry of a key (ignoring letter case; a numbered key is found by its name without number),
// or nullptr when the registry does not know it. Steps are never found.
const SettingKey* findSetting(const QString& section, const QString& key);

// The setting's value as the file writes it: text as is, numbers in decimal, Booleans "1" or "0".
// Element `profile` for numbered keys.
QString settingText(const SettingKey& entry, const Settings& settings, int profile = 0);

// The sections of the configuration file that the program does not read, each named once as the
// file writes it, in file order: every section but those of the registry (letter case does not
// count). None when the file cannot be read, and none when the order constants file of `settings`
// (ReplaceOrderConstantsFile) is the configuration file itself, whose sections then have free names.
QStringList unknownSections(const QString& iniFile, const Settings& settings);

// The warning that names such a section: "WARNUNG: Unbekannte Section [<section>] in der
// Konfigurationsdatei wird nicht gelesen".
QString unknownSectionWarning(const QString& section);

// Reads every entry from the file through readKey into settings, in order. A key that cannot be
// read or converted keeps its value. False when a step returned false; the remaining entries are
// read all the same.
bool readSettings(Settings& settings, const std::vector<SettingKey>& entries, const ReadKey& readKey);

}  // namespace zamo
