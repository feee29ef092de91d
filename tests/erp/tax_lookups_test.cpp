#include "erp/tax_lookups.h"

#include <gtest/gtest.h>

#include "erp/erp_state.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/values/date_text.h"
#include "platform/values/error.h"
#include "support/erp_fixture.h"

namespace zamo {
namespace {

const QString kUpdatePresent =
    QStringLiteral("trace: Prüfung Version Umsatzsteuer 2021 Update: Vorhanden (nur für 7.1/8.1/9.0)");
const QString kUpdateMissing =
    QStringLiteral("trace: Prüfung Version Umsatzsteuer 2021 Update: Nicht vorhanden (nur für 7.1/8.1/9.0 möglich)");

class TaxLookupsTest : public test::ErpTest {
 protected:
  TaxLookupsTest() {
    erp.loadSqlFile(test::fixturePath(QStringLiteral("erp/tax-lookups.sql")));
    cfg.OLTemplateDebNoOther = QStringLiteral("99992");
  }
};

TEST_F(TaxLookupsTest, MandantCountryAndEUCountriesAreThoseOfTheCurrentMandant) {
  login();
  EXPECT_EQ(gsMandantCountry(), QStringLiteral("DE"));

  const struct {
    const char* country;
    bool eu;
    const char* afterwards;
  } cases[] = {
      {"AT", true, "AT"}, {"at", true, "at"}, {"GR", true, "EL"}, {"", false, ""},
      {"CH", false, "CH"},  // no row
      {"US", false, "US"},  // a row of Mandant 2 only
      {"F'R", false, "F'R"},
  };
  for (const auto& c : cases) {
    QString country = QString::fromUtf8(c.country);
    EXPECT_EQ(gbIsEUCountry(country), c.eu) << c.country;
    EXPECT_EQ(country, QString::fromUtf8(c.afterwards)) << c.country;
  }
}

TEST_F(TaxLookupsTest, MandantCountryIsEmptyWithoutAddressLinkOrLogin) {
  EXPECT_EQ(gsMandantCountry(), QString());  // not logged in: no failure reaches the caller
  erp.execute(QStringLiteral("DELETE FROM KHKAdressenVerweise WHERE Mandant=1 AND Kategorie=1"));
  login();
  EXPECT_EQ(gsMandantCountry(), QString());
}

TEST_F(TaxLookupsTest, ArticleTaxClassOfTheCurrentMandant) {
  login();
  EXPECT_EQ(SteuerklasseArtikel(QStringLiteral("A1")), 1);
  EXPECT_EQ(SteuerklasseArtikel(QStringLiteral("A2")), 2);
  EXPECT_EQ(SteuerklasseArtikel(QStringLiteral("fehlt")), 0);
  EXPECT_EQ(SteuerklasseArtikel(QStringLiteral("A1' OR '1'='1")), 0);
}

struct ValidityCase {
  std::int16_t taxClass;
  const char* key;
  const char* date;
  std::int16_t withUpdate;
  std::int16_t withoutUpdate;
};

// Class 3: code 40 from 2026 replaces 41, which is used again from July 2026.
// Class 4: code 50 names 0 as its older code. Class 5: the older code 61 does not exist.
const ValidityCase kValidityCases[] = {
    {1, "*", "03.02.2026", 1, 1},        {1, "*E", "03.02.2026", 10, 10},     {1, "AT", "03.02.2026", 20, 20},
    {7, "*", "03.02.2026", 0, 0},        // class without row
    {3, "*", "31.12.2025", 41, 41},      // before GueltigAb: the older code
    {3, "*", "01.01.2026", 40, 40},      // on GueltigAb: the code itself
    {3, "*", "30.06.2026", 40, 40},      // older code flagged again, but not yet
    {3, "*", "01.07.2026", 41, 40},      // older code used again from ErneutGueltigAb
    {3, "*", "2026-08-15", 41, 40},      // any date text the date helper reads
    {4, "*", "31.12.2025", 50, 50},      // an older code of 0 keeps the code
    {5, "*", "31.12.2025", 61, 61},      // before GueltigAb: the older code, even unknown
    {5, "*", "01.03.2026", 60, 60},      // older code missing: the code itself
};

void checkValidity(const ValidityCase& c, bool withUpdate) {
  QString key = QString::fromUtf8(c.key);
  const std::int16_t expected = withUpdate ? c.withUpdate : c.withoutUpdate;
  EXPECT_EQ(SteuercodeGueltig(c.taxClass, key, QString::fromUtf8(c.date)), expected)
      << "class " << c.taxClass << " key " << c.key << " date " << c.date << (withUpdate ? " with" : " without")
      << " update";
}

TEST_F(TaxLookupsTest, ValidTaxCodeWithThe2021Update) {
  login();
  EXPECT_TRUE(gbTaxUpdate2021());
  for (const auto& c : kValidityCases) checkValidity(c, true);
  EXPECT_TRUE(journal().contains(kUpdatePresent));
  EXPECT_FALSE(journal().contains(kUpdateMissing));
  EXPECT_EQ(gnErrorCount, 0);
}

TEST_F(TaxLookupsTest, ValidTaxCodeWithoutThe2021Update) {
  erp.dropTaxUpdate2021Columns();
  login();
  EXPECT_FALSE(gbTaxUpdate2021());
  for (const auto& c : kValidityCases) checkValidity(c, false);
  EXPECT_TRUE(journal().contains(kUpdateMissing));
  EXPECT_FALSE(journal().contains(kUpdatePresent));
  EXPECT_EQ(gnErrorCount, 0);
}

TEST_F(TaxLookupsTest, ValidTaxCodeProbesTheUpdateOnEveryCall) {
  login();
  const qsizetype before = journal().count(kUpdatePresent);
  QString key = QStringLiteral("*");
  SteuercodeGueltig(1, key, QStringLiteral("03.02.2026"));
  SteuercodeGueltig(1, key, QStringLiteral("03.02.2026"));
  EXPECT_EQ(journal().count(kUpdatePresent), before + 2);
}

TEST_F(TaxLookupsTest, ValidTaxCodeReadsGreeceAsEL) {
  login();
  QString key = QStringLiteral("GR");
  EXPECT_EQ(SteuercodeGueltig(1, key, QStringLiteral("03.02.2026")), 70);
  EXPECT_EQ(key, QStringLiteral("EL"));
}

TEST_F(TaxLookupsTest, ValidTaxCodeFailureIsAnErrorLineAndZero) {
  login();
  QString key = QStringLiteral("*");
  EXPECT_EQ(SteuercodeGueltig(3, key, QStringLiteral("kein Datum")), 0);
  EXPECT_TRUE(journal().contains(QStringLiteral("log: FEHLER: SteuercodeGueltig (13/Typen unverträglich")))
      << journal().join(u'\n').toStdString();
  EXPECT_EQ(gnErrorCount, 1);
}

TEST_F(TaxLookupsTest, ArticleTaxCodeByDestination) {
  const struct {
    const char* country;
    const char* vatId;
    const char* templateOther;
    std::int16_t code;
    const char* countryAfterwards;
  } cases[] = {
      {"DE", "", "99992", 1, "DE"},         // home country
      {"", "DE123", "99992", 1, ""},        // no country: home
      {"FR", "FR123", "99992", 10, "FR"},   // EU with VAT id
      {"FR", "", "99992", 12, "FR"},        // EU without, below the threshold
      {"AT", "", "99992", 20, "AT"},        // threshold exceeded: the country's own code
      {"AT", "ATU1", "99992", 10, "AT"},    // with VAT id the threshold does not matter
      {"GR", "", "99992", 12, "EL"},        // Greece as EL, below the threshold
      {"CH", "", "99992", 11, "CH"},        // other country, template taxation 5
      {"US", "", "99992", 11, "US"},        // Mandant 2's EU row does not count
      {"CH", "", "", 0, "CH"},              // no template account: no tax code
      {"CH", "", "10001", 0, "CH"},         // not a template account (KtoTyp 0)
      {"CH", "", "99993", 0, "CH"},         // template of Mandant 2 only
  };
  login();
  for (const auto& c : cases) {
    cfg.OLTemplateDebNoOther = QString::fromUtf8(c.templateOther);
    QString country = QString::fromUtf8(c.country);
    QString date = QStringLiteral("03.02.2026");
    std::int16_t taxClass = -7;
    EXPECT_EQ(SteuercodeArtikel(QStringLiteral("A1"), country, QString::fromUtf8(c.vatId), taxClass, date), c.code)
        << c.country << " / " << c.vatId << " / " << c.templateOther;
    EXPECT_EQ(taxClass, 1) << c.country;
    EXPECT_EQ(country, QString::fromUtf8(c.countryAfterwards)) << c.country;
  }
}

TEST_F(TaxLookupsTest, ArticleTaxCodeFillsTodayAndTheClass) {
  login();
  QString country = QStringLiteral("DE");
  QString date;
  std::int16_t taxClass = 0;
  EXPECT_EQ(SteuercodeArtikel(QStringLiteral("A3"), country, QString(), taxClass, date), 40);
  EXPECT_EQ(date, QStringLiteral("03.02.2026"));
  EXPECT_EQ(taxClass, 3);

  date = QStringLiteral("15.12.2025");
  EXPECT_EQ(SteuercodeArtikel(QStringLiteral("A3"), country, QString(), taxClass, date), 41);
  EXPECT_EQ(date, QStringLiteral("15.12.2025"));
}

TEST_F(TaxLookupsTest, ArticleTaxCodeLetsLookupFailuresThrough) {
  QString country = QStringLiteral("DE");
  QString date;
  std::int16_t taxClass = 0;
  try {
    SteuercodeArtikel(QStringLiteral("A1"), country, QString(), taxClass, date);
    FAIL() << "no error while not logged in";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 91);
  }
}

TEST_F(TaxLookupsTest, SurchargeTaxCodeByTaxationKind) {
  const struct {
    std::int16_t taxation;
    const char* country;
    const char* property121;
    std::int16_t code;
  } cases[] = {
      {1, "FR", "0", 1},    // "*"
      {2, "FR", "0", 10},   // "*E"
      {5, "FR", "0", 11},   // "*X"
      {3, "FR", "0", 12},   // "*O", threshold not exceeded
      {3, "AT", "0", 20},   // "*O", threshold exceeded: the country
      {3, "GR", "-1", 70},  // property 121: the country, Greece as EL
      {3, "US", "0", 12},   // Mandant 2's exceeded threshold does not count
      {9, "FR", "0", 0},    // unknown taxation kind: no key, no code
  };
  login();
  for (const auto& c : cases) {
    erp.setProperty(121, QString::fromUtf8(c.property121));
    const QString country = QString::fromUtf8(c.country);
    QString date = QStringLiteral("03.02.2026");
    std::int16_t taxClass = 0;
    EXPECT_EQ(SteuercodeZuschlag(c.taxation, QStringLiteral("A1"), country, taxClass, date), c.code)
        << c.taxation << " / " << c.country << " / " << c.property121;
    EXPECT_EQ(taxClass, 1);
  }
  EXPECT_EQ(gnErrorCount, 0);
}

TEST_F(TaxLookupsTest, SurchargeTaxCodeFillsTodayAndLogsFailures) {
  login();
  QString date;
  std::int16_t taxClass = 0;
  EXPECT_EQ(SteuercodeZuschlag(1, QStringLiteral("A3"), QStringLiteral("DE"), taxClass, date), 40);
  EXPECT_EQ(date, QStringLiteral("03.02.2026"));
  EXPECT_EQ(taxClass, 3);

  erp.execute(QStringLiteral("DROP TABLE KHKBesteuerungsarten"));
  date = QStringLiteral("03.02.2026");
  EXPECT_EQ(SteuercodeZuschlag(1, QStringLiteral("A1"), QStringLiteral("DE"), taxClass, date), 0);
  const QStringList lines = journal().filter(QStringLiteral("SteuercodeZuschlag"));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("log: FEHLER: SteuercodeZuschlag (1/"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral("KHKBesteuerungsarten"))) << lines[0].toStdString();
  EXPECT_EQ(gnErrorCount, 1);
}

TEST_F(TaxLookupsTest, TaxRateFollowsValidity) {
  login();
  const struct {
    std::int16_t code;
    double rate;
  } cases[] = {
      {1, 19},   // no validity date
      {40, 16},  // valid since 2026 (today is 03.02.2026)
      {80, 19},  // valid only from 2027: the rate of its older code 1
      {81, 22},  // valid only from 2027, no older code: its own rate
      {99, 0},   // missing
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(gnTaxRate(c.code), c.rate) << c.code;

  clock.set(makeDateTime(QDate(2027, 1, 1)));
  EXPECT_DOUBLE_EQ(gnTaxRate(80), 21);
}

TEST_F(TaxLookupsTest, TaxRateIsZeroWhileNotLoggedIn) { EXPECT_DOUBLE_EQ(gnTaxRate(1), 0); }

TEST_F(TaxLookupsTest, GrossPricesAndTemplateTaxationOfTheCurrentMandant) {
  login();
  EXPECT_TRUE(gbKtoPriceIsGross(QStringLiteral("10000")));
  EXPECT_FALSE(gbKtoPriceIsGross(QStringLiteral("10001")));  // gross in Mandant 2 only
  EXPECT_FALSE(gbKtoPriceIsGross(QStringLiteral("fehlt")));

  EXPECT_EQ(gnOtherTemplateTaxation(), 5);
  cfg.OLTemplateDebNoOther.clear();
  EXPECT_EQ(gnOtherTemplateTaxation(), 0);
  cfg.OLTemplateDebNoOther = QStringLiteral("99993");  // a template of Mandant 2 only
  EXPECT_EQ(gnOtherTemplateTaxation(), 0);
  erp.execute(QStringLiteral("DROP TABLE KHKKontokorrent"));
  cfg.OLTemplateDebNoOther = QStringLiteral("99992");
  EXPECT_EQ(gnOtherTemplateTaxation(), 0);
  EXPECT_EQ(gnErrorCount, 0);
}

TEST_F(TaxLookupsTest, TaxationByCountry) {
  const struct {
    const char* country;
    const char* vatId;
    std::int16_t reference;
    std::int16_t taxation;
  } cases[] = {
      {"DE", "", 0, 1},      {"", "FR1", 5, 1},    {"FR", "FR1", 0, 2}, {"FR", "", 0, 3},
      {"GR", "", 0, 3},      // Greece is an EU country as EL
      {"CH", "", 5, 5},      {"CH", "", 1, 0},     {"CH", "CHE1", 0, 0},
      {"US", "", 0, 0},      // Mandant 2's EU row does not count
  };
  login();
  for (const auto& c : cases) {
    const QString country = QString::fromUtf8(c.country);
    EXPECT_EQ(gnTaxationByCountry(country, QString::fromUtf8(c.vatId), c.reference), c.taxation)
        << c.country << " / " << c.vatId << " / " << c.reference;
    EXPECT_EQ(country, QString::fromUtf8(c.country));
  }
}

TEST_F(TaxLookupsTest, GreekMandantKnowsItsOwnCountryInBothSpellings) {
  erp.execute(QStringLiteral("UPDATE KHKAdressen SET LieferLand='GR' WHERE Mandant=1 AND Adresse=100"));
  login();
  EXPECT_EQ(gnTaxationByCountry(QStringLiteral("GR"), QString(), 0), 1);
  EXPECT_EQ(gnTaxationByCountry(QStringLiteral("EL"), QString(), 0), 1);
  QString country = QStringLiteral("EL");
  QString date = QStringLiteral("03.02.2026");
  std::int16_t taxClass = 0;
  EXPECT_EQ(SteuercodeArtikel(QStringLiteral("A1"), country, QString(), taxClass, date), 1);
}

TEST_F(TaxLookupsTest, TaxationNames) {
  login();
  EXPECT_EQ(gsTaxationName(0), QStringLiteral("Steuerfrei"));
  EXPECT_EQ(gsTaxationName(2), QStringLiteral("EU mit USt-IdNr."));
  EXPECT_EQ(gsTaxationName(9), QString());
}

}  // namespace
}  // namespace zamo
