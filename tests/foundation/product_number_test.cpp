/*
 * Checks how a product number is padded to a mask stored in a client property. The lookup is
 * passed in as a function, so the tests answer it themselves and record what it was asked.
 */
#include "foundation/product_number.h"

#include <gtest/gtest.h>

#include "platform/values/error.h"

namespace zamo {
namespace {

// A # adds a zero in front and a ° one behind, until the mask's full length is reached. ###-####
// has eight characters, so 12 gets six zeros; AB-#### offers only four #, so the result stops at
// six characters.
TEST(ProductNumberTest, PadsToTheMask) {
  struct Case {
    const char* number;
    Variant property;  // Wert of property 401
    const char* expected;
  } cases[] = {
      {" 12 ", "Mask:=###-####", "00000012"},
      {"12", "Mask:=°°°°", "1200"},
      {"12", "Mask:=#°#°", "0120"},
      {"12", "Other:=x;Mask:=####;Last:=y", "0012"},
      {"12", "Mask:=", "12"},
      {"12", "Other:=####", "12"},  // no Mask entry
      {"12", Variant(), "12"},      // no row
      {"12", Variant::null(), "12"},
      {"1234", "Mask:=####", "1234"},   // as long as the mask
      {"12345", "Mask:=####", "12345"},  // longer
      {"12", "Mask:=AB-####", "000012"},  // separators pad nothing
      {"", "Mask:=###", "000"},
      {"\t12", "Mask:=####", "0\t12"},  // only blanks are trimmed
  };
  for (const Case& c : cases) {
    QString number = QString::fromUtf8(c.number);
    QStringList asked;
    const QString result = gsFormatProductNo(number, 7, [&](const QString& column, const QString& table, const QString& filter) {
      asked << column << table << filter;
      return c.property;
    });
    EXPECT_EQ(result.toStdString(), c.expected) << c.number << " " << c.property.toText().toStdString();
    // Exactly one lookup is made, even when the number needs no padding.
    EXPECT_EQ(asked, (QStringList{"Wert", "KHKMandanten", "Mandant=7 AND Eigenschaft=401"}));
  }
}

TEST(ProductNumberTest, TheCallerGetsTheTrimmedNumberAndLookupErrors) {
  QString number = QStringLiteral("  A-1 ");
  EXPECT_EQ(gsFormatProductNo(number, 1, [](const QString&, const QString&, const QString&) {
              return Variant("Mask:=######");
            }),
            QStringLiteral("000A-1"));
  // The number is passed by reference and comes back trimmed but not padded.
  EXPECT_EQ(number, QStringLiteral("A-1"));

  number = QStringLiteral(" 5 ");
  EXPECT_THROW(gsFormatProductNo(number, 1,
                                 [](const QString&, const QString&, const QString&) -> Variant {
                                   throw Error{91, QStringLiteral("no session")};
                                 }),
               Error);
  // Trimming happens before the lookup, so it holds even when the lookup throws.
  EXPECT_EQ(number, QStringLiteral("5"));
}

}  // namespace
}  // namespace zamo
