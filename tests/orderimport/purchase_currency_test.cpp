// The currency of a purchase document: the order may name it, but never its rate; a foreign
// currency always takes the rate the ERP keeps for the document's period.
#include <gtest/gtest.h>

#include "purchase_import_fixture.h"

namespace zamo::test {
namespace {

using PurchaseCurrencyTest = PurchaseImportTest;

TEST_F(PurchaseCurrencyTest, AForeignCurrencyTakesTheStoredRateWhateverTheOrderSays) {
  const QString oldRate = QStringLiteral(
      "WARNUNG: Fremdwährungs-Umrechnungskurs nicht aktuell, alter Kurs '1,06382978723404' aus Periode '2026001' "
      "wurde herangezogen");
  const struct {
    Elements head;
    QString stored;  // WKz|Kurs
    QStringList lines;
  } cases[] = {
      {{{"Currency", "USD"}, {"ExchangeRate", "2.5"}}, "USD|1,05", {}},
      // A rate that is no number is not read at all.
      {{{"Currency", "USD"}, {"ExchangeRate", "hoch"}}, "USD|1,05", {}},
      // The francs have no rate of February: the January one, with its warning.
      {{{"Currency", "CHF"}, {"ExchangeRate", "0.9"}}, "CHF|0,94", {oldRate}},
      // The Mandant's own currency never takes a rate.
      {{{"Currency", "EUR"}, {"ExchangeRate", "2"}}, "EUR|1", {}},
  };
  int transaction = 970;
  for (const auto& c : cases) {
    const QString id = QStringLiteral("E-%1").arg(++transaction);
    SCOPED_TRACE(id.toStdString());
    Elements head = c.head;
    head.prepend({QStringLiteral("OrderDate"), QStringLiteral("10.02.2026")});
    loadPurchaseOrder(id, head, {{{QStringLiteral("ArticleNo"), QStringLiteral("100001")}, {QStringLiteral("Quantity"), QStringLiteral("1")}}});
    const qsizetype before = logLines().size();
    ASSERT_TRUE(importPurchase());
    EXPECT_EQ(logLines().mid(before).filter(QStringLiteral("WARNUNG:")), c.lines);
    EXPECT_EQ(queryRows(QStringLiteral("SELECT WKz, Kurs FROM KHKEKBelege WHERE %1 = '%2'")
                            .arg(shopOrderIdColumn(true).column, cfg.ShopID + id)),
              QStringList{c.stored});
  }
}

}  // namespace
}  // namespace zamo::test
