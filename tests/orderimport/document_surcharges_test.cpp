// Shipping costs and further charges of the order as surcharge lines of the document.
#include <gtest/gtest.h>

#include <functional>

#include "document_fields_test.h"
#include "orderimport/document_surcharges.h"
#include "platform/officeline/test_hooks.h"

namespace zamo::test {
namespace {

// The fixture's surcharge types: 1 Expressversand, 2 Versandkosten (obligatory), 3 Nachnahmegebühr,
// all taxed by the service article VERSAND (tax class 1, revenue account 8400, revenue code 1).
class DocumentSurchargesTest : public DocumentFieldsTest {
 protected:
  // Injected faults are set through a free function and not held by the fixture, so they are
  // cleared here. The destructor also runs when an ASSERT leaves a test early; a fault left behind
  // could otherwise reach the next test's document.
  ~DocumentSurchargesTest() override { ol::resetTestHooks(); }

  // The lines AddZuschlaege gives a net (or gross) document of customer 10000 for the head
  // elements, each as "sequence|type|name|net|tax code|tax class|account|revenue code|tax|amount",
  // and the log lines it wrote into `lines`.
  QStringList surcharges(const Elements& head, QStringList& lines, bool gross = false, bool deliveryTaxation = false,
                         const std::function<void(ol::Document&)>& prepare = {}) {
    // AddZuschlaege receives only the document and the taxation flag, so the order's head has to
    // be loaded before it is called.
    loadHead(head);
    auto document = newDocument();
    document->head().pricesIncludeTax = gross;
    // Runs after the price mode is set and before a charge is added, so a test can still change
    // the head fields that the calculation reads.
    if (prepare) prepare(*document);
    // Only what is logged from here on goes into `lines`. The list is replaced on each call, so
    // one variable can serve several calls.
    const qsizetype before = logLines().size();
    AddZuschlaege(*document, deliveryTaxation);
    lines = logLinesFrom(before);
    QStringList out;
    // The collection counts from 1 up to and including its count, unlike Qt's lists.
    for (int i = 1; i <= document->surcharges().count(); ++i) {
      const ol::SurchargeFields& s = document->surcharges().item(i);
      // Amounts come out with a decimal comma and without trailing zeros, 4.90 as 4,9. The order
      // matters to tests that split the text again: counted from 0, net is field 3, tax field 8
      // and amount field 9.
      out << QStringList{QString::number(s.sequence), QString::number(s.typeId), s.typeName, s.netAmount.toText(),
                         QString::number(s.taxCode), QString::number(s.taxClass), s.revenueAccount,
                         QString::number(s.revenueCode), s.taxAmount.toText(), s.amount.toText()}
                 .join(u'|');
    }
    return out;
  }
};

TEST_F(DocumentSurchargesTest, TheShippingLineFindsItsTypeAndPrice) {
  // %1 stands twice because the amount of a line in a net document is its net price: 4.90 gives
  // 4,9 in both places, and 19 % of it, 0.931, is rounded to the tax 0,93.
  const QString shipping = QStringLiteral("1|2|Versandkosten|%1|1|1|8400|1|%2|%1");
  // The warning quotes the price as the order wrote it, with point and trailing zero, while the
  // surcharge fields show 4,9.
  const QString noType = QStringLiteral(
      "WARNUNG: Versandkostenzuschlag (EUR 4.90) konnte nicht eingetragen werden, Zuschlagsart *Versand* oder *Porto* "
      "in der Office Line nicht definiert");
  // Prices are rounded to two places with ties going to the even digit: 4.905 becomes 4.90, 4.915
  // becomes 4.92, and the tax is 0.93 for both. Without an obligatory type the search settles for
  // Expressversand. With types 1 and 2 deleted only Nachnahmegebühr is left, which contains
  // neither Versand nor Porto, so the charge is dropped with a warning.
  const struct {
    const char* what;
    Elements head;
    QString setup;  // SQL run before
    QStringList expected;
    // Compared in full, so an empty list demands silence: a shipping type named without a price
    // gives neither a line nor a warning.
    QStringList lines;
  } cases[] = {
      // The obligatory type comes first, although Expressversand has the lower id.
      {"obligatory type", {{"DeliveryPrice", "4.90"}}, "", {shipping.arg("4,9", "0,93")}, {}},
      {"decimal comma", {{"DeliveryPrice", "4,90"}}, "", {shipping.arg("4,9", "0,93")}, {}},
      {"half to even down", {{"DeliveryPrice", "4.905"}}, "", {shipping.arg("4,9", "0,93")}, {}},
      {"half to even up", {{"DeliveryPrice", "4.915"}}, "", {shipping.arg("4,92", "0,93")}, {}},
      {"named type", {{"DeliveryPrice", "9.90"}, {"DeliverySurcharge", "Expressversand"}}, "",
       {"1|1|Expressversand|9,9|1|1|8400|1|1,88|9,9"}, {}},
      {"no obligatory type", {{"DeliveryPrice", "4.90"}}, "UPDATE KHKZuschlagsarten SET Obligatorisch = 0",
       {"1|1|Expressversand|4,9|1|1|8400|1|0,93|4,9"}, {}},
      {"Porto counts as well", {{"DeliveryPrice", "4.90"}},
       "UPDATE KHKZuschlagsarten SET Zuschlagsart = 'Porto und Verpackung', Obligatorisch = 0 WHERE ZuschlagID = 3",
       {"1|2|Versandkosten|4,9|1|1|8400|1|0,93|4,9"}, {}},
      {"no shipping type at all", {{"DeliveryPrice", "4.90"}}, "DELETE FROM KHKZuschlagsarten WHERE ZuschlagID < 3", {},
       {noType}},
      // A named type that is missing does not fall back to the search.
      {"named type missing", {{"DeliveryPrice", "4.90"}, {"DeliverySurcharge", "Luftfracht"}}, "", {},
       {"WARNUNG: Versandkostenzuschlag (EUR 4.90) konnte nicht eingetragen werden, Zuschlagsart 'Luftfracht' in der "
        "Office Line nicht definiert"}},
      {"no shipping costs", {{"DeliverySurcharge", "Expressversand"}}, "", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The setups change or delete rows, so each case starts from the same three types; otherwise a
    // cleared Obligatorisch would carry over into the cases behind it.
    erp.execute(QStringLiteral("DELETE FROM KHKZuschlagsarten"));
    erp.execute(QStringLiteral("INSERT INTO KHKZuschlagsarten (Mandant, ZuschlagID, Zuschlagsart, Obligatorisch, "
                               "Artikelnummer) VALUES (1, 1, 'Expressversand', 0, 'VERSAND'), "
                               "(1, 2, 'Versandkosten', -1, 'VERSAND'), (1, 3, 'Nachnahmegebühr', 0, 'VERSAND')"));
    // Has to follow the insert, which would otherwise undo it.
    if (!c.setup.isEmpty()) erp.execute(c.setup);
    QStringList lines;
    // This call also fills `lines`, so it must come before the log is compared.
    EXPECT_EQ(surcharges(c.head, lines), c.expected);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(DocumentSurchargesTest, NetGrossAndTaxFollowThePriceModes) {
  // At 19 %, 11.90 gross is 10 net plus 1.9 tax. The price flag decides how the price is read, the
  // document's mode only whether the amount shows net or gross. An empty flag counts as net even
  // in a gross document: 11.90 stays net, the tax is 2.261, rounded to 2.26, and the amount 14.16.
  const struct {
    bool grossDocument;
    const char* price;
    const char* priceIsGross;
    QString expected;  // net|tax|amount
  } cases[] = {
      {false, "11.90", "1", "10|1,9|10"},
      {false, "10.00", "0", "10|1,9|10"},
      {true, "10.00", "0", "10|1,9|11,9"},
      {true, "11.90", "1", "10|1,9|11,9"},
      {true, "11.90", "", "11,9|2,26|14,16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.price) + (c.grossDocument ? " gross document" : " net document"));
    QStringList lines;
    const QStringList got =
        surcharges({{"DeliveryPrice", c.price}, {"DeliveryPriceGross", c.priceIsGross}}, lines, c.grossDocument);
    // ASSERT, because the line is taken apart next and an empty list has no element 0.
    ASSERT_EQ(got.size(), 1);
    const QStringList fields = got.at(0).split(u'|');
    EXPECT_EQ(QStringList({fields.at(3), fields.at(8), fields.at(9)}).join(u'|'), c.expected);
  }
}

// Type names of further charges are matched as LIKE patterns, % for a run of characters and _ for
// a single one. In the first order 5.95 is gross through the flag of the shipping costs and splits
// into 5 net and 0.95 tax.
TEST_F(DocumentSurchargesTest, FurtherChargesCountOnAndSkipWhatIsIncomplete) {
  QStringList lines;
  // Without a shipping line the first further line is number 1; the price flag of the shipping
  // costs holds for a charge without its own, also without shipping costs.
  EXPECT_EQ(surcharges({{"DeliveryPriceGross", "1"}, {"Surcharge2", "Nachnahme%"}, {"SurchargePrice2", "5.95"}}, lines),
            QStringList{QStringLiteral("1|3|Nachnahmegebühr|5|1|1|8400|1|0,95|5")});
  EXPECT_EQ(lines, QStringList());

  // Charge 3 has its own gross flag: 3 / 1.19 is 2.52 net, with 0.48 tax. Charge 10 is still read,
  // charge 11 no longer. The charges that drop out use up no number, so the lines are numbered 1,
  // 2, 3.
  EXPECT_EQ(surcharges({{"DeliveryPrice", "4.90"},
                        {"Surcharge1", "Geschenk"},
                        {"SurchargePrice1", "2"},
                        {"Surcharge2", "Skip%"},
                        {"Surcharge3", "Express%"},
                        {"SurchargePrice3", "3"},
                        {"SurchargePriceGross3", "1"},
                        {"Surcharge10", "N_chnahmegeb%"},
                        {"SurchargePrice10", "5"},
                        {"Surcharge11", "Versandkosten"},
                        {"SurchargePrice11", "1"}},
                       lines),
            (QStringList{QStringLiteral("1|2|Versandkosten|4,9|1|1|8400|1|0,93|4,9"),
                         QStringLiteral("2|1|Expressversand|2,52|1|1|8400|1|0,48|2,52"),
                         QStringLiteral("3|3|Nachnahmegebühr|5|1|1|8400|1|0,95|5")}));
  // Only the unknown type is reported; charge 2, which has no price, and charge 11 pass without a
  // line.
  EXPECT_EQ(lines, QStringList{QStringLiteral("WARNUNG: Zuschlag (EUR 2) konnte nicht eingetragen werden, Zuschlagsart "
                                              "Geschenk in der Office Line nicht definiert")});
  const QStringList traces = traceLines();
  for (const char* trace : {"AddZuschläge(2): Suche Versand-Zuschlagsart *Porto* oder *Versand* und obligatorisch=Ja",
                            "AddZuschläge(4): Versand-ZuschlagID=2 , Zuschlagsart=Versandkosten",
                            "AddZuschläge(8): Weitere Zuschläge verarbeiten",
                            "AddZuschläge(9): Suche Zuschlagsart Geschenk",
                            "AddZuschläge(12): Zuschlag 10 anfügen"}) {
    EXPECT_TRUE(traces.contains(QString::fromUtf8(trace))) << trace;
  }
  // A charge without a price is dropped before its type is searched.
  EXPECT_FALSE(traces.contains(QStringLiteral("AddZuschläge(9): Suche Zuschlagsart Skip%")));
}

TEST_F(DocumentSurchargesTest, TheTaxFollowsTheDeliveryCountryWhenTheTaxationDid) {
  // An EU customer without VAT id whose goods go to Austria, where the threshold is exceeded.
  const auto austria = [](ol::Document& document) {
    document.head().taxation = 3;
    document.head().deliveryAddress.country = QStringLiteral("AT");
  };
  QStringList lines;
  // With the flag set, the delivery country decides: tax code 20 at 20 % turns 10 into 2 tax,
  // while tax class, account and revenue code stay those of the article.
  EXPECT_EQ(surcharges({{"DeliveryPrice", "10"}}, lines, false, true, austria),
            QStringList{QStringLiteral("1|2|Versandkosten|10|20|1|8400|1|2|10")});
  // The same document without the flag keeps tax code 1 and 19 %, so the delivery address alone
  // changes nothing.
  EXPECT_EQ(surcharges({{"DeliveryPrice", "10"}}, lines, false, false, austria),
            QStringList{QStringLiteral("1|2|Versandkosten|10|1|1|8400|1|1,9|10")});
}

TEST_F(DocumentSurchargesTest, AFailureEndsTheChargesButKeepsTheLinesBefore) {
  // Failures in further charges are logged with this text too, so it names the shipping costs and
  // their price even where Surcharge1 is what failed.
  const QString failed = QStringLiteral("FEHLER: Versandkostenzuschlag (EUR 4.90) konnte nicht eingetragen werden (");
  QStringList lines;
  // A price that is no number.
  EXPECT_EQ(surcharges({{"DeliveryPrice", "4.90"},
                        {"Surcharge1", "Express%"},
                        {"SurchargePrice1", "zwei Euro"},
                        {"Surcharge2", "Nachnahme%"},
                        {"SurchargePrice2", "5"}},
                       lines),
            QStringList{QStringLiteral("1|2|Versandkosten|4,9|1|1|8400|1|0,93|4,9")});
  ASSERT_EQ(lines.size(), 1);
  // Only the error number is checked; the wording behind the slash is left open.
  EXPECT_TRUE(lines.at(0).startsWith(failed + QStringLiteral("13/"))) << lines.at(0).toStdString();

  // The document refusing the line.
  ol::injectFault(ol::FaultPoint::AddSurcharge, ol::Fault::raising(4711, QStringLiteral("Zuschlag abgelehnt")));
  EXPECT_EQ(surcharges({{"DeliveryPrice", "4.90"}, {"Surcharge1", "Express%"}, {"SurchargePrice1", "2"}}, lines),
            QStringList());
  EXPECT_EQ(lines, QStringList{failed + QStringLiteral("4711/Zuschlag abgelehnt)")});
}

}  // namespace
}  // namespace zamo::test
