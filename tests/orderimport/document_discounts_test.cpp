// The three document discounts from the order, on a document whose positions are in.
#include <gtest/gtest.h>

#include "document_fields_test.h"
#include "orderimport/document_discounts.h"

namespace zamo::test {
namespace {

class DocumentDiscountsTest : public DocumentFieldsTest {
 protected:
  // Each discount as "percent/amount/amount flag/text", joined by " ", after the discounts of
  // the head elements were set on a document of three mugs (25.20 net, or gross with `gross`); a
  // purchase document of the supplier (three mugs at the purchase price, 6.30) with `purchase`.
  QString discounts(const Elements& head, bool gross = false, bool purchase = false) {
    loadHead(head);
    auto document = purchase ? newDocument(QStringLiteral("70000"), ol::kPurchaseDocument) : newDocument();
    document->head().pricesIncludeTax = gross;
    addArticle(*document, QStringLiteral("100001"), "3");
    SetBelegDiscounts(*document);
    QStringList out;
    for (const ol::DocumentDiscount& d : document->head().discounts) {
      out << QStringLiteral("%1/%2/%3/%4").arg(d.percent.toText(), d.amount.toText()).arg(int(d.isAmount)).arg(d.text);
    }
    return out.join(u' ');
  }
};

TEST_F(DocumentDiscountsTest, PercentagesOrAmountsAsTheOrderAndThePriceModeChoose) {
  const QString none = QStringLiteral("0/0/0/");
  const struct {
    Elements head;
    bool gross;
    bool purchase;
    QString expected;
  } cases[] = {
      {{{"Discount1", "10.5"}}, false, false, "10,5/0/0/ " + none + u' ' + none},
      {{{"Discount1", "10,5"}}, false, false, "10,5/0/0/ " + none + u' ' + none},
      // A percentage wins over an amount, and brings its text.
      {{{"Discount1", "5"}, {"DiscountAbsolut1", "3"}, {"DiscountText1", "Treue"}}, false, false,
       "5/0/0/Treue " + none + u' ' + none},
      {{{"DiscountAbsolutGross2", "5"}, {"DiscountAbsolut2", "7"}}, true, false, none + " 0/5/1/ " + none},
      {{{"DiscountAbsolutGross2", "5"}, {"DiscountAbsolut2", "7"}}, false, false, none + " 0/7/1/ " + none},
      {{{"DiscountAbsolutNet2", "4"}, {"DiscountAbsolut2", "7"}}, false, false, none + " 0/4/1/ " + none},
      // A purchase document knows the plain amount only.
      {{{"DiscountAbsolutNet1", "4"}, {"DiscountAbsolut1", "2"}}, false, true, "0/2/1/ " + none + u' ' + none},
      {{{"DiscountAbsolutNet1", "4"}}, false, true, none + u' ' + none + u' ' + none},
      // Two decimals, a half to the even digit.
      {{{"DiscountAbsolut1", "12.345"}}, false, false, "0/12,34/1/ " + none + u' ' + none},
      {{{"DiscountAbsolut1", "12.355"}}, false, false, "0/12,36/1/ " + none + u' ' + none},
      // An amount equal to its base is accepted; each base is what the discounts before it left.
      {{{"DiscountAbsolut1", "20"}, {"DiscountAbsolut2", "5.20"}, {"DiscountText2", "Rest"}}, false, false,
       "0/20/1/ 0/5,2/1/Rest " + none},
      {{{"DiscountText2", QString(45, u'T')}, {"Discount2", "2"}}, false, false,
       none + " 2/0/0/" + QString(40, u'T') + u' ' + none},
      {{{"DiscountText1", "Treue"}}, false, false, none + u' ' + none + u' ' + none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    const qsizetype before = logLines().size();
    EXPECT_EQ(discounts(c.head, c.gross, c.purchase), c.expected);
    EXPECT_EQ(logLinesFrom(before), QStringList());
  }
}

TEST_F(DocumentDiscountsTest, AnAmountAboveItsBaseIsRefusedAndTheOthersStillCount) {
  const qsizetype before = logLines().size();
  EXPECT_EQ(discounts({{"DiscountAbsolut1", "20"},
                       {"DiscountAbsolut2", "5.21"},
                       {"DiscountText2", "zu viel"},
                       {"DiscountAbsolut3", "500"},
                       {"Discount3", ""}}),
            QStringLiteral("0/20/1/ 0/0/0/ 0/0/0/"));
  EXPECT_EQ(logLinesFrom(before),
            (QStringList{QStringLiteral("FEHLER: Belegrabatt2 (5,21) ist größer als die Rabattbasis2 (5,2), Rabatt kann "
                                        "nicht gesetzt werden"),
                         QStringLiteral("FEHLER: Belegrabatt3 (500) ist größer als die Rabattbasis3 (5,2), Rabatt kann "
                                        "nicht gesetzt werden")}));
}

TEST_F(DocumentDiscountsTest, AnAmountThatIsNoNumberReachesTheCaller) {
  EXPECT_THROW(discounts({{"DiscountAbsolut1", "viel"}}), Error);
}

}  // namespace
}  // namespace zamo::test
