/*
 * Checks exchange rates and conversions between currencies on the demo company. rate() looks up
 * the value for a period, and convert() goes from the source currency to the company's own and on
 * to the target, which is the object it is called on. A missing rate reads as 0 from rate() but
 * raises an error in convert().
 */
#include <gtest/gtest.h>

#include "document_fixture.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol::test {
namespace {

// The demo company keeps euros; a US dollar was 1.04 in January 2026 and 1.05 from February, a
// Swiss franc 0.94 in January. Pounds are known but have no rate.
class CurrencyConversionTest : public DocumentFixture {
 protected:
  // Adds the currency without any rate, the case that the tests for missing rates rely on.
  CurrencyConversionTest() {
    company.execute(QStringLiteral("INSERT INTO KHKWaehrungen (WKz, Bezeichnung) VALUES ('GBP', 'Pfund Sterling')"));
  }
  Mandant& mandant() { return *m_mandant; }
  CurrencyObject currency(const char* code) { return mandant().currencyByCode(QString::fromLatin1(code)); }
};

TEST_F(CurrencyConversionTest, RateIsTheNewestUpToThePeriodAndZeroWhenMissing) {
  // A period is the year times 1000 plus the month, so 2026002 is February 2026. July 2026 still
  // uses the dollar rate of February, and December 2025 lies before the first one and gives 0. The
  // company's own currency is always 1.
  struct Case {
    const char* code;
    std::int32_t period;
    double rate;
  } cases[] = {{"EUR", 2026002, 1},    {"USD", 2026001, 1.04}, {"USD", 2026007, 1.05},
               {"USD", 2025012, 0},    {"CHF", 2026002, 0.94}, {"GBP", 2026002, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.period));
    EXPECT_DOUBLE_EQ(currency(c.code).rate(mandant(), c.period), c.rate);
  }
}

TEST_F(CurrencyConversionTest, ConvertsThroughTheMandantCurrency) {
  // Rates count foreign units per euro: 47 CHF / 0.94 = 50 EUR, and 50 * 1.05 = 52.5 USD. A rate
  // of 0 means look it up; with 2 given, 10 EUR become 20 USD and 10 USD become 5 EUR. 0.1234 *
  // 1.05 = 0.12957 is rounded to 0.13 as a price and to 0.1296 otherwise.
  struct Case {
    const char* from;  // nullptr: the Mandant's own
    const char* to;
    const char* amount;
    double rate;
    bool roundToPrice;
    const char* expected;
  } cases[] = {
      {nullptr, "USD", "10", 0, true, "10.5"},  {"USD", "EUR", "10.5", 0, true, "10"},
      {"CHF", "USD", "47", 0, true, "52.5"},    {"EUR", "USD", "10", 2, true, "20"},
      {"USD", "EUR", "10", 2, true, "5"},       {"EUR", "USD", "0.1234", 0, true, "0.13"},
      {"EUR", "USD", "0.1234", 0, false, "0.1296"}, {"USD", "USD", "7", 0, true, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from ? c.from : "own") + " to " + c.to + " " + c.amount);
    // Holds the source currency for the whole call, because convert() gets only a pointer to it.
    const std::optional<CurrencyObject> from = c.from ? std::optional(currency(c.from)) : std::nullopt;
    const Currency amount = Currency::fromDouble(QString::fromLatin1(c.amount).toDouble());
    EXPECT_EQ(currency(c.to).convert(mandant(), 2026002, amount, c.rate, from ? &*from : nullptr, c.roundToPrice),
              Currency::fromDouble(QString::fromLatin1(c.expected).toDouble()));
  }
}

// A side without a rate is refused by name, never divided by 0 or turned into 0.
TEST_F(CurrencyConversionTest, MissingRateRaisesInsteadOfDividingByZero) {
  const CurrencyObject pound = currency("GBP");
  const CurrencyObject euro = currency("EUR");
  // The pound is once the target and once the source, since one direction would multiply by the
  // missing rate and the other divide by it.
  for (const bool intoPounds : {true, false}) {
    SCOPED_TRACE(intoPounds ? "into pounds" : "from pounds");
    try {
      (intoPounds ? pound : euro)
          .convert(mandant(), 2026002, Currency::fromInt(10), 0, intoPounds ? &euro : &pound, true);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errors::kExchangeRateMissing);
      // The message names the currency that lacks the rate, whichever side it is on.
      EXPECT_EQ(e.description(), QStringLiteral("Kein Umrechnungskurs für die Währung 'GBP' in der Periode 2026002"));
    }
  }
}

TEST_F(CurrencyConversionTest, DirectlyConvertibleWithTheMandantCurrencyAndARate) {
  // Direct means the same currency, ignoring case, or one side being the euro with a rate for the
  // other. Dollar to franc fails although both have rates, because it needs the step through the
  // euro.
  struct Case {
    const char* from;
    const char* to;
    bool direct;
  } cases[] = {{"EUR", "USD", true}, {"USD", "EUR", true}, {"USD", "usd", true},
               {"EUR", "GBP", false}, {"USD", "CHF", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    EXPECT_EQ(currency(c.from).isDirectlyConvertible(mandant(), 2026002, QString::fromLatin1(c.to)), c.direct);
  }
  EXPECT_EQ(currency("USD").referenceCurrencyCode(mandant(), 2026002), QStringLiteral("EUR"));
}

}  // namespace
}  // namespace zamo::ol::test
