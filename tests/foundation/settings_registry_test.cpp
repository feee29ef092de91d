/*
 * Runs short lists of setting entries through readSettings, with a map in place of the
 * configuration file, and compares the members it wrote with the rules for numbered keys, defaults
 * and strict numbers. The numbered entries write to arrays that outlive a test, so the fixture
 * clears them each time. The later tests use the program's own registry instead: they look up
 * keys, show values as text and list the sections of a written file that the registry does not
 * know.
 */
#include "foundation/settings_registry.h"

#include <gtest/gtest.h>

#include <QHash>
#include <array>

#include "support/foundation_fixture.h"

namespace zamo {
namespace {

// Members for the numbered keys of a section that the registry does not hold yet.
std::array<QString, 6> g_texts;
// The number in a key is the index, so keys 1 to 5 use elements 1 to 5 and element 0 shows that
// nothing writes there. An entry numbered beyond 5 would reach outside these arrays.
std::array<QString, 6> g_formats;
std::array<std::int32_t, 6> g_waits;

void clearMembers() {
  g_texts.fill(QString());
  g_formats.fill(QString());
  g_waits.fill(0);
}

class SettingsRegistryTest : public test::FoundationTest {
 protected:
  SettingsRegistryTest() { clearMembers(); }
  // Section and key are put into lower case before the lookup, so the map must hold lower case
  // names. A key that is not in the map gives an empty text, the same as a key without a value.
  bool read(const std::vector<SettingKey>& entries) {
    return readSettings(cfg, entries, [this](const QString& section, const QString& key) {
      return file.value(section.toLower() + u'/' + key.toLower());
    });
  }
  QHash<QString, QString> file;  // "section/key" in lower case -> value
};

TEST_F(SettingsRegistryTest, NumberedKeysCommonValuesAndCommandLists) {
  // The plus sign turns each lambda into a plain function pointer. The three entries differ in
  // their rules: only File replaces {ZAMOROOT}, only Format has a common value and a default, and
  // Wait counts as a command list.
  const std::vector<SettingKey> entries = {
      SettingKey(QStringLiteral("Export"), QStringLiteral("File"), +[](Settings&, int n) -> QString& { return g_texts[n]; })
          .numbered(Numbering::Profiles, 5)
          .zamoRoot(),
      SettingKey(QStringLiteral("Export"), QStringLiteral("Format"), +[](Settings&, int n) -> QString& { return g_formats[n]; })
          .numbered(Numbering::Profiles, 5)
          .commonValue()
          .defaultValue(DefaultRule::WhenEmpty, QStringLiteral("CSV")),
      SettingKey(QStringLiteral("Upload"), QStringLiteral("Wait"), +[](Settings&, int n) -> std::int32_t& { return g_waits[n]; })
          .numbered(Numbering::CommandList, 5),
  };
  // Two of these must have no effect: file6 lies beyond the count of 5, and wait1 is ignored
  // because a command list takes element 1 from the key without number. That gives 10 there and
  // not 99.
  file = {{"export/file2", "{ZAMOROOT}/two.xml"},
          {"export/file5", "five.xml"},
          {"export/file6", "beyond the count"},
          {"export/format3", "XML"},
          {"upload/wait", "10"},
          {"upload/wait1", "99"},
          {"upload/wait3", "30"}};
  EXPECT_TRUE(read(entries));
  EXPECT_EQ(g_texts, (std::array<QString, 6>{"", "", dir.path() + "/two.xml", "", "", "five.xml"}));
  EXPECT_EQ(g_formats, (std::array<QString, 6>{"", "CSV", "CSV", "XML", "CSV", "CSV"}));
  EXPECT_EQ(g_waits, (std::array<std::int32_t, 6>{0, 10, 0, 30, 0, 0}));

  // A key without number, when set, holds for every profile.
  file.insert(QStringLiteral("export/format"), QStringLiteral("XML"));
  // Differs from the common value on purpose: element 4 still ends as XML, so the common value
  // beats a numbered key and not only the default.
  file.insert(QStringLiteral("export/format4"), QStringLiteral("CSV"));
  read(entries);
  EXPECT_EQ(g_formats, (std::array<QString, 6>{"", "XML", "XML", "XML", "XML", "XML"}));
  // The name is only put together; the count of 5 does not limit it.
  EXPECT_EQ(entries[0].keyName(7), QStringLiteral("File7"));
  EXPECT_EQ(entries[2].keyName(1), QStringLiteral("Wait"));
}

TEST_F(SettingsRegistryTest, StrictNumbersAndStepsKeepGoing) {
  int stepsRun = 0;
  // One step reports failure and the next throws an int, which is no exception class. OLDB comes
  // after both and shows that the reading goes on.
  const std::vector<SettingKey> entries = {
      SettingKey(QStringLiteral("Upload"), QStringLiteral("StockWait"), +[](Settings&, int n) -> std::int32_t& { return g_waits[n]; })
          .numbered(Numbering::CommandList, 3)
          .strictNumber(2),
      SettingKey::step(QStringLiteral("Upload"), [&stepsRun](Settings&, const ReadKey&) { ++stepsRun; return false; }),
      SettingKey::step(QStringLiteral("Upload"), [](Settings&, const ReadKey&) -> bool { throw 1; }),
      SettingKey(QStringLiteral("Interface"), QStringLiteral("OLDB"), ZAMO_SETTING(OLDB)),
  };
  // The fives show what was written: element 1 becomes 0, element 2 has no key and keeps 5,
  // element 3 becomes 30.
  g_waits = {0, 5, 5, 5, 0, 0};
  file = {{"upload/stockwait3", "30"}, {"interface/oldb", "read after the steps"}};
  // The failed steps make the whole result false, although the entries around them were read.
  EXPECT_FALSE(read(entries));
  // From element 2 on an empty value keeps the old value; element 1 reads empty as 0.
  EXPECT_EQ(g_waits, (std::array<std::int32_t, 6>{0, 0, 5, 30, 0, 0}));
  EXPECT_EQ(stepsRun, 1);
  EXPECT_EQ(cfg.OLDB, QStringLiteral("read after the steps"));
}

TEST_F(SettingsRegistryTest, FindsKeysAndShowsValuesAsTheFileWritesThem) {
  cfg.OLMandant = 12;
  cfg.PermanentLogin = true;
  cfg.SellOrderImport.FTPAddress = QStringLiteral("ftp.example.com");
  // Written in lower case to show that the lookup ignores the case of both names.
  const SettingKey* mandant = findSetting(QStringLiteral("interface"), QStringLiteral("olmandant"));
  ASSERT_NE(mandant, nullptr);
  EXPECT_EQ(mandant->type(), SettingType::Int16);
  EXPECT_EQ(settingText(*mandant, cfg), QStringLiteral("12"));
  EXPECT_EQ(settingText(*findSetting(QStringLiteral("Interface"), QStringLiteral("PermanentLogin")), cfg),
            QStringLiteral("1"));
  EXPECT_EQ(settingText(*findSetting(QStringLiteral("SellOrderImport"), QStringLiteral("FTPAddress")), cfg),
            QStringLiteral("ftp.example.com"));
  // The key exists in other sections, so the lookup must match section and key together.
  EXPECT_EQ(findSetting(QStringLiteral("Interface"), QStringLiteral("FTPAddress")), nullptr);
  EXPECT_EQ(findSetting(QStringLiteral("Interface"), QStringLiteral("IsRunning")), nullptr);
}

// A section the program does not read is named (a misspelt export section would otherwise leave
// its export silently unconfigured); the sections of the registry in any letter case are not, and
// neither is any section while the order constants file, whose sections have free names, is the
// configuration file itself.
TEST_F(SettingsRegistryTest, NamesTheSectionsItDoesNotKnow) {
  const QString ini = path(QStringLiteral("ZAMO.INI"));
  // Blanks inside the brackets do not make a section unknown, as [ Plenty ] shows. A second
  // spelling that differs only in case, customerexprt, is not named again.
  const struct {
    const char* why;
    QByteArray text;
    QString constantsFile;
    QStringList unknown;
  } cases[] = {
      {"every section known, any letter case",
       "[Interface]\r\nOLDB=x\r\n[sellorderimport]\r\n[CustomerExport]\r\n[ProductExport]\r\n"
       "[ORDERSTATUSEXPORT]\r\n[DataUpload]\r\n[ Plenty ]\r\n",
       QString(),
       {}},
      {"misspelt sections, each named once as written",
       "[Interface]\r\n[CustomerExprt]\r\nDataCfgFile1=k.cfg\r\n[SellOrderImprt]\nXMLDir=/x\n[customerexprt]\r\n",
       QString(),
       {QStringLiteral("CustomerExprt"), QStringLiteral("SellOrderImprt")}},
      {"the order constants kept in the configuration file", "[Interface]\r\n[Currency]\r\nEUR=EUR\r\n", ini, {}},
      {"the order constants in a file of their own", "[Interface]\r\n[Currency]\r\nEUR=EUR\r\n",
       path(QStringLiteral("ReplaceOrderConstants.INI")), {QStringLiteral("Currency")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    test::writeBytes(ini, c.text);
    cfg.ReplaceOrderConstantsFile = c.constantsFile;
    EXPECT_EQ(unknownSections(ini, cfg), c.unknown);
  }
  // A file that does not exist has no unknown sections; it is not an error here.
  EXPECT_TRUE(unknownSections(path(QStringLiteral("missing.ini")), cfg).isEmpty());
}

}  // namespace
}  // namespace zamo
