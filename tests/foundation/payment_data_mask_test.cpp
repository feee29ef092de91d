#include "foundation/payment_data_mask.h"

#include <gtest/gtest.h>

namespace zamo {
namespace {

class PaymentDataMask : public ::testing::Test {
 protected:
  ~PaymentDataMask() override { setOrderPaymentData({}); }
};

TEST_F(PaymentDataMask, MasksCardNumbersAndIbansToTheirLastFour) {
  struct Case {
    const char* text;
    const char* masked;
  } cases[] = {
      {"4111111111111111", "************1111"},
      {"<KKNummer>4111 1111 1111 1111</KKNummer>", "<KKNummer>**** **** **** 1111</KKNummer>"},
      {"Karte 5500-0000-0000-0004, gueltig 12/28", "Karte ****-****-****-0004, gueltig 12/28"},
      {"4222222222222", "*********2222"},                     // 13 digits: the shortest card
      {"6212345678901234569", "***************4569"},            // 19 digits: the longest card
      {"DE89370400440532013000", "******************3000"},
      {"IBAN DE89 3704 0044 0532 0130 00.", "IBAN **** **** **** **** **30 00."},
      {"<DebBankIBAN>at61 1904 3002 3457 3201</DebBankIBAN>", "<DebBankIBAN>**** **** **** **** 3201</DebBankIBAN>"},
      {"NO9386011117947", "***********7947"},                 // the shortest IBAN
      // The words behind an IBAN are no part of it.
      {"IBAN DE89 3704 0044 0532 0130 00 Bank", "IBAN **** **** **** **** **30 00 Bank"},
      {"Digits glued to letters: KKNR4111111111111111;", "Digits glued to letters: KKNR************1111;"},
      {"4111111111111111 / 5500000000000004", "************1111 / ************0004"},
      // Not payment data: order numbers, too short or too long runs, runs failing the card check,
      // texts failing the IBAN check, dates, times, prices, names with digits.
      {"302-1234567-1234567", "302-1234567-1234567"},
      {"4111111111111112", "4111111111111112"},
      {"6011 0009 9013 9424 123", "6011 0009 9013 9424 123"},
      {"1234 5678 9012 3456 7890 1234", "1234 5678 9012 3456 7890 1234"},
      {"DE88370400440532013000", "DE88370400440532013000"},
      {"GTIN 4006381333931", "GTIN 4006381333931"},
      {"Bestellung 100234 vom 03.02.2026 09:05:07", "Bestellung 100234 vom 03.02.2026 09:05:07"},
      {"123456789012", "123456789012"},
      {"Preis 1234.56 EUR, Menge 3", "Preis 1234.56 EUR, Menge 3"},
      {"DE89 3704", "DE89 3704"},
      {"<DAName1>Tom</DAName1><Name1>Anna</Name1>", "<DAName1>Tom</DAName1><Name1>Anna</Name1>"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(maskPaymentData(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
  }
}

// The current order's card and bank values are masked wherever they stand, in the forms the log
// quotes them, also where no check would know them; its TransactionID never is.
TEST_F(PaymentDataMask, KnowsTheCurrentOrder) {
  setOrderPaymentData({QStringLiteral("5001"),
                       {QStringLiteral("6011 0009 9013 9424"), QStringLiteral("0532013000"),
                        QStringLiteral("de12 3456 7890 1234 5678 90"), QStringLiteral("1225")}});
  struct Case {
    const char* text;
    const char* masked;
  } cases[] = {
      {"Karte 6011 0009 9013 9424 123", "Karte **** **** **** 9424 123"},
      {"Konto 0532013000 / 532013000", "Konto ******3000 / *****3000"},
      {"IBAN DE12345678901234567890", "IBAN ******************7890"},  // fails the check, but it is the order's
      {"IBAN de12 3456 7890 1234 5678 90", "IBAN **** **** **** **** **78 90"},
      {"gueltig bis 1225", "gueltig bis 1225"},                        // too short to mask anything
      {"Konto 10532013000", "Konto 10532013000"},                     // part of another number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(maskPaymentData(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
  }
}

// The order's own id stays, also behind the ShopID, although it passes a check; it shields nothing
// that it is only a piece of.
TEST_F(PaymentDataMask, NeverMasksTheOrdersTransactionId) {
  struct Case {
    const char* transactionId;
    const char* text;
    const char* masked;
  } cases[] = {
      {"4111111111111111", "Shop-Bestellnummer: 4111111111111111, Karte 5500000000000004",
       "Shop-Bestellnummer: 4111111111111111, Karte ************0004"},
      {"4111111111111110", "Bestell-Nr: SHOP14111111111111110", "Bestell-Nr: SHOP14111111111111110"},
      {"NO9386011117947", "Bestellung NO9386011117947", "Bestellung NO9386011117947"},
      {"1111", "Bestellung 1111, Karte 4111 1111 1111 1111", "Bestellung 1111, Karte **** **** **** 1111"},
  };
  for (const auto& c : cases) {
    setOrderPaymentData({QString::fromUtf8(c.transactionId), {QString::fromUtf8(c.transactionId)}});
    EXPECT_EQ(maskPaymentData(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
  }
}

// A value quoted on its own is masked whole, whatever it looks like.
TEST_F(PaymentDataMask, MasksOneValueWhole) {
  for (const auto& [value, masked] : {std::pair{"532013000", "*****3000"}, std::pair{"DE02 1203", "**** 1203"},
                                      std::pair{"1234", "1234"}, std::pair{"", ""}}) {
    EXPECT_EQ(maskPaymentValue(QString::fromLatin1(value)), QString::fromLatin1(masked)) << value;
  }
}

}  // namespace
}  // namespace zamo
