/*
 * Checks how a Variant, a value that carries its kind at run time, converts to integers, Boolean,
 * text, Currency and date. Failed conversions are told apart by error number: 6 for a number out
 * of range, 13 for text that cannot be read, 94 for a date taken from Null. The tables compare
 * these numbers through errorOf.
 */
#include "platform/values/variant.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/values/date_text.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// Runs f and returns the number of the Error it raises, or 0 when it returns normally. Other
// exception types pass through and fail the test.
int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// Rounding comes before the range check: 32767.4 becomes 32767 and fits, while 32767.5 ties to the
// even 32768, too large for 16 bits but fine for 32. Likewise 2147483647.5 becomes 2147483648 and
// fits neither.
TEST(Variant, IntegerConversionsRoundTiesToEvenAndCheckTheRange) {
  struct Case {
    Variant value;
    std::int64_t int16;  // expected, or the error number when error16 is set
    bool error16;
    std::int64_t int32;
    bool error32;
  } cases[] = {
      {Variant(2.5), 2, false, 2, false},
      {Variant(3.5), 4, false, 4, false},
      {Variant(-2.5), -2, false, -2, false},
      {Variant(QStringLiteral("2,5")), 2, false, 2, false},
      {Variant(QStringLiteral("3.5")), 4, false, 4, false},
      {Variant(Currency::fromRaw(25000)), 2, false, 2, false},
      {Variant(Currency::fromRaw(35000)), 4, false, 4, false},
      {Variant(32767.4), 32767, false, 32767, false},
      {Variant(32767.5), 6, true, 32768, false},
      {Variant(-32768), -32768, false, -32768, false},
      {Variant(-32769), 6, true, -32769, false},
      {Variant(2147483647.5), 6, true, 6, true},
      {Variant(QStringLiteral("70000")), 6, true, 70000, false},
      {Variant(QString()), 0, false, 0, false},
      {Variant(), 0, false, 0, false},
      {Variant::null(), 0, false, 0, false},
      {Variant(true), -1, false, -1, false},
      {Variant(QStringLiteral("abc")), 13, true, 13, true},
  };
  for (const auto& c : cases) {
    const QString label = c.value.toText();
    if (c.error16) {
      EXPECT_EQ(errorOf([&] { c.value.toInt16(); }), c.int16) << label.toStdString();
    } else {
      EXPECT_EQ(c.value.toInt16(), c.int16) << label.toStdString();
    }
    if (c.error32) {
      EXPECT_EQ(errorOf([&] { c.value.toInt32(); }), c.int32) << label.toStdString();
    } else {
      EXPECT_EQ(c.value.toInt32(), c.int32) << label.toStdString();
    }
  }
}

// A number is true unless it is 0, and the truth words are known in English and German in any
// letter case. The word "ja" is neither, so it raises an error rather than counting as false.
TEST(Variant, BooleanReading) {
  struct Case {
    const char* text;
    bool value;
  } cases[] = {{"1", true},     {"0", false},     {"", false},     {"True", true}, {"FALSE", false},
               {"wahr", true},  {"Falsch", false}, {"-1", true},   {"2,5", true},  {" 0 ", false}};
  for (const auto& c : cases) EXPECT_EQ(Variant(QString::fromUtf8(c.text)).toBool(), c.value) << c.text;
  EXPECT_EQ(errorOf([] { Variant(QStringLiteral("ja")).toBool(); }), 13);
}

// Numbers take the decimal comma, but Booleans keep the English words. Empty and Null both give
// empty text, so the text alone cannot tell them apart.
TEST(Variant, TextForms) {
  struct Case {
    Variant value;
    const char* text;
  } cases[] = {
      {Variant(), ""},
      {Variant::null(), ""},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant::fromInt16(-7), "-7"},
      {Variant(123456), "123456"},
      {Variant(1234.5), "1234,5"},
      {Variant(Currency::fromRaw(199900)), "19,99"},
      {Variant(makeDateTime(QDate(2024, 1, 31), QTime(13, 45))), "31.01.2024 13:45:00"},
      {Variant("Gr\xC3\xBC\xC3\x9F" "e"), "Gr\xC3\xBC\xC3\x9F" "e"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.toText(), QString::fromUtf8(c.text)) << c.text;
}

TEST(Variant, CurrencyAndDateConversions) {
  // The point ends the number at the comma, so this reads 1.234, raw 12340; without the point, the
  // next line gets the full 1234.56.
  EXPECT_EQ(Variant(QStringLiteral("1.234,56")).toCurrency().raw(), 12340);
  EXPECT_EQ(Variant(QStringLiteral("1234,56")).toCurrency().raw(), 12345600);
  EXPECT_EQ(Variant(7).toCurrency().raw(), 70000);
  EXPECT_EQ(Variant(QStringLiteral("31.01.2024")).toDateTime(), makeDateTime(QDate(2024, 1, 31)));
  EXPECT_EQ(Variant(45322.75).toDateTime(), makeDateTime(QDate(2024, 1, 31), QTime(18, 0)));
  // Null has no date to give, although the integer conversions above turn it into 0.
  EXPECT_EQ(errorOf([] { Variant::null().toDateTime(); }), 94);
  EXPECT_EQ(errorOf([] { Variant(QStringLiteral("kein Datum")).toDateTime(); }), 13);
}

TEST(Variant, KindsAndBlankness) {
  EXPECT_EQ(Variant().type(), VarType::Empty);
  EXPECT_EQ(Variant::null().type(), VarType::Null);
  EXPECT_EQ(Variant::fromInt16(1).type(), VarType::Integer);
  // The kind follows the C++ type of the argument: an int gives Long, so a 16-bit Integer has to
  // be made with fromInt16.
  EXPECT_EQ(Variant(1).type(), VarType::Long);
  EXPECT_EQ(Variant(1LL).type(), VarType::LongLong);
  EXPECT_TRUE(Variant(QString()).isBlank());
  EXPECT_TRUE(Variant::null().isBlank());
  EXPECT_FALSE(Variant(QStringLiteral(" ")).isBlank());
  EXPECT_FALSE(Variant(0).isBlank());
  // Equality includes the kind: 1 as Long differs from 1 as Integer.
  EXPECT_NE(Variant(1), Variant::fromInt16(1));
}

}  // namespace
}  // namespace zamo
