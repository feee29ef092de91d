// Payment terms and card data of the order in the payment entries of a new document.
#include <gtest/gtest.h>

#include "document_fields_test.h"
#include "erp/master_data_lookups.h"
#include "orderimport/payment_terms.h"

namespace zamo::test {
namespace {

class PaymentTermsTest : public DocumentFieldsTest {
 protected:
  // An entry as "flag|condition|net days|discount days|percent|value date|net due date".
  static QString terms(const ol::PaymentEntry& e) {
    return QStringList{QString::number(e.flag),
                       e.paymentCondition,
                       e.netDays,
                       e.discountDays,
                       e.discountPercent.toText(),
                       e.valueDate.toString(u"dd.MM.yyyy"),
                       e.netDueDate.toString(u"dd.MM.yyyy")}
        .join(u'|');
  }
  // An entry's card data as "company|number|validity|holder|approval".
  static QString card(const ol::PaymentEntry& e) {
    return QStringList{e.cardCompany, e.cardNumber, QString::number(e.cardValidity), e.cardHolder, e.approvalCode}
        .join(u'|');
  }
};

TEST_F(PaymentTermsTest, TheOrdersTermsReplaceTheConditionsWhereNetDaysAreGiven) {
  // Customer 10001 pays by RE30S: 30 days net, 10 days 2 %. The document is dated 03.02.2026.
  const struct {
    Elements head;
    QString expected;
  } cases[] = {
      {{{"NetDays", "14"}, {"SktoDays", "7"}, {"Skto", "2.5"}}, "1|RE30S|1;14|1;7|2,5|03.02.2026|17.02.2026"},
      {{{"NetDays", "14"}, {"SktoDays", "7"}, {"Skto", "1,5"}}, "1|RE30S|1;14|1;7|1,5|03.02.2026|17.02.2026"},
      // Without a percentage the discount days are dropped.
      {{{"NetDays", "30"}, {"SktoDays", "5"}}, "1|RE30S|1;30|1;0|0|03.02.2026|05.03.2026"},
      // Without net days the condition's terms stay; the value date is written all the same.
      {{{"SktoDays", "7"}, {"Skto", "3"}, {"ValDate", "15.02.2026 13:45:00"}},
       "1|RE30S|1;30|1;10|2|15.02.2026|17.03.2026"},
      {{{"ValDate", "Monatsende"}}, "1|RE30S|1;30|1;10|2|03.02.2026|05.03.2026"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    loadHead(c.head);
    auto document = newDocument(QStringLiteral("10001"));
    // A second entry without the flag keeps everything it holds.
    ol::PaymentEntry& kept = document->paymentEntries().add();
    kept.flag = false;
    kept.netDays = QStringLiteral("1;60");
    SetBelegPaymentTerms(*document);
    ASSERT_EQ(document->paymentEntries().count(), 2);
    EXPECT_EQ(terms(document->paymentEntries().item(1)), c.expected);
    EXPECT_EQ(terms(document->paymentEntries().item(2)), QStringLiteral("0||1;60||0||"));
  }

  // Days that are no days are refused by the document, and the import's error handler sees it.
  loadHead({{"NetDays", "vierzehn"}});
  auto document = newDocument(QStringLiteral("10001"));
  EXPECT_THROW(SetBelegPaymentTerms(*document), Error);
}

TEST_F(PaymentTermsTest, CardDataGoesIntoEveryCardEntryAndNeverIntoTheLog) {
  const struct {
    Elements head;
    QString expected;
    QStringList lines;
  } cases[] = {
      {{{"KKGesellschaft", "master"},
        {"KKNummer", " 5500 0000 0000 0004 999999"},
        {"KKGueltigkeit", "1227"},
        {"KKInhaber", "Anna Berger"},
        {"KKGenehmigung", "AUTH-4711"}},
       "MC|5500 0000 0000 0004|1227|Anna Berger|AUTH-4711",
       {}},
      // A company the ERP does not know is written as the order gives it, with a warning per entry.
      {{{"KKGesellschaft", "Diners Club"}, {"KKNummer", "36000000000008"}},
       "Diners Club|36000000000008|0||",
       {"WARNUNG: Kreditkarte 'Diners Club' in Office Line nicht gefunden",
        "WARNUNG: Kreditkarte 'Diners Club' in Office Line nicht gefunden"}},
      // Without a company the lookup's first company is taken; missing fields are written empty.
      {{}, gsFindCardCompany(Variant(QString())) + "||0||", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    loadHead(c.head);
    auto document = newDocument();
    document->head().paymentCondition = QStringLiteral("KK");
    ol::PaymentEntry& second = document->paymentEntries().add();
    second.paymentCondition = QStringLiteral("KK");
    ol::PaymentEntry& invoice = document->paymentEntries().add();
    invoice.paymentCondition = QStringLiteral("RE14");
    const qsizetype before = logLines().size();
    SetBelegCreditCard(*document);
    EXPECT_EQ(logLinesFrom(before), c.lines);
    EXPECT_EQ(card(document->paymentEntries().item(1)), c.expected);
    EXPECT_EQ(card(document->paymentEntries().item(2)), c.expected);
    EXPECT_EQ(card(document->paymentEntries().item(3)), QStringLiteral("||0||"));
  }
  EXPECT_FALSE(journal().join(u'\n').contains(QStringLiteral("0000 0000")));
  EXPECT_FALSE(journal().join(u'\n').contains(QStringLiteral("36000000000008")));

  // A validity that is no number reaches the caller.
  loadHead({{"KKGueltigkeit", "12/27"}});
  auto document = newDocument();
  document->head().paymentCondition = QStringLiteral("KK");
  EXPECT_THROW(SetBelegCreditCard(*document), Error);
}

}  // namespace
}  // namespace zamo::test
