#include "foundation/payment_data_mask.h"

#include <gtest/gtest.h>

namespace zamo {
namespace {

TEST(PaymentDataMask, MasksCardNumbersAndIbansToTheirLastFour) {
  struct Case {
    const char* text;
    const char* masked;
  } cases[] = {
      {"4111111111111111", "************1111"},
      {"<KKNummer>4111 1111 1111 1111</KKNummer>", "<KKNummer>**** **** **** 1111</KKNummer>"},
      {"Karte 5500-0000-0000-0004, gueltig 12/28", "Karte ****-****-****-0004, gueltig 12/28"},
      {"4222222222222", "*********2222"},                              // 13 digits: the shortest card
      {"6011 0009 9013 9424 123", "**** **** **** ***4 123"},            // a trailing code stays in the run
      {"DE89370400440532013000", "******************3000"},
      {"IBAN DE89 3704 0044 0532 0130 00.", "IBAN **** **** **** **** **30 00."},
      {"<DebBankIBAN>at61 1904 3002 3457 3201</DebBankIBAN>", "<DebBankIBAN>**** **** **** **** 3201</DebBankIBAN>"},
      {"NO9386011117947", "***********7947"},                          // the shortest IBAN
      // Not payment data: too short, dates, times, prices, names with digits.
      {"Bestellung 100234 vom 03.02.2026 09:05:07", "Bestellung 100234 vom 03.02.2026 09:05:07"},
      {"123456789012", "123456789012"},                                // 12 digits
      {"Preis 1234.56 EUR, Menge 3", "Preis 1234.56 EUR, Menge 3"},
      {"DE89 3704", "DE89 3704"},                                      // too short for an IBAN
      {"<DAName1>Tom</DAName1><Name1>Anna</Name1>", "<DAName1>Tom</DAName1><Name1>Anna</Name1>"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(maskPaymentData(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
  }
}

TEST(PaymentDataMask, MasksWholeRunsNeverJustTheirTail) {
  // A digit run longer than a card may hold one: it is masked as a whole, not cut after 19 digits.
  EXPECT_EQ(maskPaymentData(QStringLiteral("1234 5678 9012 3456 7890 1234")),
            QStringLiteral("**** **** **** **** **** 1234"));
  // Two numbers apart from each other are masked each on its own.
  EXPECT_EQ(maskPaymentData(QStringLiteral("4111111111111111 / 5500000000000004")),
            QStringLiteral("************1111 / ************0004"));
  // Digits glued to letters are still a run of their own.
  EXPECT_EQ(maskPaymentData(QStringLiteral("KKNR4111111111111111;")), QStringLiteral("KKNR************1111;"));
}

}  // namespace
}  // namespace zamo
