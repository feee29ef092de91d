/*
 * Checks which template account gsTemplateKto picks for new debtors or creditors, and which
 * account gsOneTimeCustomerKto returns. The choice combines three settings per kind (base, EU,
 * other countries) with the country of the loaded order, and the chosen number must exist as a
 * template of the right kind. orderFrom() sets the order state, including the state with no order
 * at all. The remaining tests pin the trace text, the behaviour when the lookup fails and the
 * empty result when no account fits.
 */
#include "partners/template_accounts.h"

#include <gtest/gtest.h>

#include "erp/erp_state.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "partner_test.h"
#include "transfer/order_reader_state.h"

namespace zamo {
namespace {

class TemplateAccountsTest : public test::PartnerTest {
 protected:
  // Loads an order with that Country, or none for nullptr.
  void orderFrom(const char* country) {
    // No loaded order and an order with an empty Country are different states, although both are
    // expected to give the base template.
    if (country == nullptr) {
      resetOrderReaderState();
    } else {
      loadOrder({{QStringLiteral("Country"), QString::fromUtf8(country)}});
    }
  }
};

// The template by kind, settings and the order's country class; the Mandant's own country is DE.
TEST_F(TemplateAccountsTest, ChoosesTheTemplateByCountryClass) {
  const struct {
    // Kind, three settings, country and result. An empty EU or other setting falls back to the
    // base: with "" for EU, AT gives 99990. An empty base wins over both: with 99991 set for EU,
    // AT still gives the default 99970. A number of the wrong kind, not a template or unknown
    // gives the empty text, without falling back to the default.
    bool creditor;
    const char* base;
    const char* eu;
    const char* other;
    const char* country;  // nullptr: no order loaded
    const char* expected;
  } cases[] = {
      {false, "99990", "99991", "99992", nullptr, "99990"},
      {false, "99990", "99991", "99992", "", "99990"},
      {false, "99990", "99991", "99992", "DE", "99990"},
      {false, "99990", "99991", "99992", "AT", "99991"},
      {false, "99990", "99991", "99992", "at", "99991"},  // the EU test ignores letter case
      {false, "99990", "", "99992", "AT", "99990"},
      {false, "99990", "99991", "99992", "CH", "99992"},
      {false, "99990", "99991", "", "CH", "99990"},
      {false, "99990", "99991", "99992", "de", "99992"},  // not the own country: another country
      {false, "99990", "99991", "99992", "GR", "99991"},  // Greece is stored as EL
      {false, "", "99991", "99992", "AT", "99970"},       // default: the lowest template
      {false, "99980", "", "", "DE", ""},                 // an active account, but no template
      {false, "89990", "", "", "DE", ""},                 // a creditor template
      {false, "12345", "", "", "DE", ""},
      {true, "89990", "89991", "", "AT", "89991"},
      {true, "89990", "89991", "", "CH", "89990"},
      {true, "", "", "", "CH", "89990"},
      {true, "99990", "", "", "DE", ""},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.creditor ? "K " : "D ") + c.base + "/" + c.eu + "/" + c.other + " " +
                              (c.country ? c.country : "(no order)");
    // References into the settings, so that the assignments below change what gsTemplateKto reads.
    // All three are set in each round, and no value from the previous case of that kind remains.
    QString& base = c.creditor ? cfg.OLTemplateKredNo : cfg.OLTemplateDebNo;
    QString& eu = c.creditor ? cfg.OLTemplateKredNoEU : cfg.OLTemplateDebNoEU;
    QString& other = c.creditor ? cfg.OLTemplateKredNoOther : cfg.OLTemplateDebNoOther;
    base = QString::fromUtf8(c.base);
    eu = QString::fromUtf8(c.eu);
    other = QString::fromUtf8(c.other);
    orderFrom(c.country);
    EXPECT_EQ(gsTemplateKto(c.creditor), QString::fromUtf8(c.expected)) << label;
  }
  // Cases without a usable template return the empty text and log no error; reporting that is left
  // to the caller.
  EXPECT_EQ(errorLines(), QStringList());
}

// OLTemplateKredNo stays unset here, so the second call takes the default path. Each call
// determines the country anew, which is why that trace line appears twice. The WHERE clause of the
// default path has no Kto condition.
TEST_F(TemplateAccountsTest, TracesTheCountryAndTheLookup) {
  cfg.OLTemplateDebNo = QStringLiteral("99990");
  cfg.OLTemplateDebNoEU = QStringLiteral("99991");
  loadOrder({{QStringLiteral("Country"), QStringLiteral("AT")}});
  EXPECT_EQ(gsTemplateKto(false), QStringLiteral("99991"));
  EXPECT_EQ(gsTemplateKto(true), QStringLiteral("89990"));
  EXPECT_EQ(
      linesWith(QStringLiteral("gsTemplateKto")),
      (QStringList{
          QStringLiteral("trace: gsTemplateKto - Ermittle Land:AT"),
          QStringLiteral("trace: gsTemplateKto(Deb):99991 (WHERE-Clause:Mandant=1 AND KtoArt='D' AND KtoTyp=2 AND "
                         "Kto='99991')"),
          QStringLiteral("trace: gsTemplateKto - Ermittle Land:AT"),
          QStringLiteral("trace: gsTemplateKto(Kred) - OLTemplateKredNo-Eintrag in ZAMO.INI fehlt, ermittle "
                         "Default-Vorlage:89990 (WHERE-Clause:Mandant=1 AND KtoArt='K' AND KtoTyp=2)"),
      }));
}

// A failure is traced, not logged as an error, and gives the empty text.
TEST_F(TemplateAccountsTest, AFailureIsTracedAndGivesNoTemplate) {
  cfg.OLTemplateDebNo = QStringLiteral("99990");
  // Without the Mandant object the lookup raises error 91, the number Visual Basic uses for an
  // object that is not set. The procedure must catch it itself, as the caller just gets an empty
  // text.
  oMandant.reset();
  EXPECT_EQ(gsTemplateKto(false), QString());
  const QStringList lines = linesWith(QStringLiteral("Fehler gsTemplateKto"));
  // The size is asserted first because lines[0] below would be invalid on an empty list.
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(
      lines[0].startsWith(QStringLiteral("trace: Fehler gsTemplateKto(Deb) - Ermittlung Vorlage-Debitorennummer: 91/")))
      << lines[0].toStdString();
  EXPECT_EQ(gnErrorCount, 0);
}

TEST_F(TemplateAccountsTest, OneTimeCustomerAccountIsTheLowestOfItsKind) {
  EXPECT_EQ(gsOneTimeCustomerKto(), QStringLiteral("99800"));
  // Turns all accounts of type 1 into ordinary ones. With no candidate left the result is the
  // empty text, not the number found before.
  erp.execute(QStringLiteral("UPDATE KHKKontokorrent SET KtoTyp = 0 WHERE KtoTyp = 1"));
  EXPECT_EQ(gsOneTimeCustomerKto(), QString());
}

}  // namespace
}  // namespace zamo
