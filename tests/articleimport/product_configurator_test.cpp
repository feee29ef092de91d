#include "articleimport/product_configurator.h"

#include <gtest/gtest.h>

#include "article_import_test.h"
#include "foundation/program_info.h"
#include "support/outside_modules.h"

namespace zamo::test {
namespace {

class ProductConfiguratorTest : public ArticleImportTest {
 protected:
  ~ProductConfiguratorTest() override { resetProductConfigurator(); }

  struct Read {
    QString application, module, function;
    std::int16_t mode = -1;
    bool debug = false;
    PKList elementNames, names, typeCodes, values;
  };
  static Read read() {
    Read r;
    PKReadParameters(r.application, r.module, r.function, r.mode, r.elementNames, r.names, r.typeCodes, r.values, r.debug);
    return r;
  }
  // The filled entries of the lists as "n:name:type:value".
  static QStringList filled(const Read& r) {
    QStringList entries;
    for (std::size_t n = 0; n < r.values.size(); ++n) {
      if (r.names[n].isEmpty() && r.typeCodes[n].isEmpty() && r.values[n].isEmpty()) continue;
      entries << QStringLiteral("%1:%2:%3:%4").arg(n).arg(r.names[n], r.typeCodes[n], r.values[n]);
    }
    return entries;
  }
};

const char* const kIni =
    "[Default]\r\nAnwendung=Moebel\r\nModul=Schrank\r\nBaustein=Anlegen\r\nKonfigMode=3\r\nDebug=1\r\n"
    "[Parameters]\r\n"
    // 1: element, else the key's value; name and type from the position or the keys.
    "PKParXMLNodeName1=Breite\r\nPKParValue1=60\r\nPKParName1=BreiteCm\r\nPKParType1=N\r\n"
    // 2: no value anywhere: empty, whatever its name and type keys say.
    "PKParXMLNodeName2=Hoehe\r\nPKParName2=HoeheCm\r\nPKParType2=N\r\n"
    // 5: a value key alone: named by its number, of type S.
    "PKParValue5=Eiche\r\n"
    // 99: the last number counts too.
    "PKParXMLNodeName99=Notiz\r\n";

// Where each setting comes from: the position first, ZAMOPK.INI second, the defaults last.
TEST_F(ProductConfiguratorTest, ParametersComeFromThePositionThenTheSettingsFile) {
  installFakeConfigurator(QString::fromLatin1(kIni));
  const struct {
    const char* label;
    Elements position;
    const char* module;
    QStringList parameters;
  } cases[] = {
      {"settings only", {}, "Schrank", {"1:BreiteCm:N:60", "5:5:S:Eiche"}},
      {"position elements win",
       {{u8("PKModule"), u8("Regal")}, {u8("Breite"), u8("80")}, {u8("PKParName1"), u8("B")}, {u8("PKParType1"), u8("D")},
        {u8("Notiz"), u8("eilig")}},
       "Regal",
       {"1:B:D:80", "5:5:S:Eiche", "99:99:S:eilig"}},
      {"empty elements do not", {{u8("PKModule"), u8("")}, {u8("Breite"), u8("")}}, "Schrank", {"1:BreiteCm:N:60", "5:5:S:Eiche"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    loadPosition(c.position);
    const Read r = read();
    EXPECT_EQ(r.application, u8("Moebel"));
    EXPECT_EQ(r.module, u8(c.module));
    EXPECT_EQ(r.function, u8("Anlegen"));
    EXPECT_EQ(r.mode, 3);
    EXPECT_TRUE(r.debug);
    EXPECT_EQ(r.elementNames[2], u8("Hoehe"));
    EXPECT_EQ(filled(r), c.parameters);
  }
}

// A run logs each step; the debug flag gets its own line, and the module receives the lists as read.
TEST_F(ProductConfiguratorTest, TheTestRunLogsEveryStep) {
  installFakeConfigurator(QString::fromLatin1(kIni).replace(QStringLiteral("Baustein=Anlegen"), QStringLiteral("Baustein=Echo")));
  loadPosition({{u8("ArticleNo"), u8("SCHRANK")}});
  EXPECT_TRUE(PKConfigureArticle(nullptr, nullptr));
  EXPECT_FALSE(PKPositionAppended());
  EXPECT_EQ(logLines(),
            (QStringList{u8("PK: Produktkonfiguration für Artikel: 'SCHRANK'"), u8("PK: Initialisierung OK"),
                         u8("PK: Start Produktkonfigurator"), u8("PK: Anwendung:Moebel, Modul:Schrank, Baustein:Echo"),
                         u8("PK: Aufruf im Debug-Modus"),
                         u8("PK: Mandant=1 Beleg=0 Position=0 Anwendung=Moebel Modul=Schrank Modus=3 Debug=1 "
                            "Parameter=1:BreiteCm:N:60,5:5:S:Eiche"),
                         u8("PK: Ende Produktkonfigurator")}));
}

// Without its file the module is not there: PKInit says so only when asked to log.
TEST_F(ProductConfiguratorTest, AMissingModuleIsReportedOnlyWhenAsked) {
  EXPECT_FALSE(PKInit(false));
  EXPECT_TRUE(logLines().isEmpty());
  EXPECT_FALSE(PKInit(true));
  EXPECT_EQ(logLines(), QStringList{u8("WARNUNG: PK: ZAMO-Produktkonfigurator-Modul nicht gefunden")});
  const ProgramVersion version = programVersion();
  EXPECT_TRUE(pkModuleFile().endsWith(QStringLiteral("/ZAMOPK%1%2.so").arg(version.major).arg(version.minor)));
}

}  // namespace
}  // namespace zamo::test
