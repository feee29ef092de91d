#include "statusfeedback/order_confirmation.h"

#include <gtest/gtest.h>

#include "erp/lookup_support.h"
#include "foundation/url_encode.h"
#include "platform/values/error.h"
#include "status_feedback_test.h"

namespace zamo::test {
namespace {

class OrderConfirmationTest : public StatusFeedbackTest {
 protected:
  void SetUp() override {
    StatusFeedbackTest::SetUp();
    m_loginLines = logLines().size();
  }
  // The log lines written since the login.
  QStringList lines() const { return logLines().mid(m_loginLines); }
  QStringList linesSince(qsizetype before) const { return logLines().mid(before); }

 private:
  qsizetype m_loginLines = 0;
};

// Sales confirmations by GET and POST against the shop: the filled template, and success only on
// the reason phrase "OK" exactly.
TEST_F(OrderConfirmationTest, SalesConfirmationGoesOutByGetOrPostAndSucceedsOnlyOnOk) {
  startShop({answer("<ok/>"), answer(), answer("<na/>", QStringLiteral("Ok")), answer("", QStringLiteral("OK"), 500)});
  cfg.LastOrderID = QStringLiteral("6999");
  const QString get = shop.url(QStringLiteral("/status?user=$XMLHTTPUser$&order=$ORDERNR$&last=$LastOrderID$&again=$ORDERNR$"));
  const struct {
    QString urlTemplate;
    bool result;
    QString line;
    QString method;
    QString pathOrBody;
  } cases[] = {
      {get, true, "HTTP-XML Status aktualisiert, Bestell-Nr: 7001 , Rückmeldung: <?xml version=\"1.0\"?>?<ok/>?", "GET",
       "/status?user=shopuser&order=7001&last=6999&again=7001"},
      {"POST:" + shop.url(QStringLiteral("/post?order=$ORDERNR$")), true,
       "HTTP-XML-POST Status aktualisiert, Bestell-Nr: 7001 , Rückmeldung: OK", "POST", "order=7001"},
      {get, false, "FEHLER: HTTP-XML Status setzen fehlgeschlagen, Bestell-Nr: 7001", "GET", ""},
      // The status code plays no part.
      {get, true, "HTTP-XML Status aktualisiert, Bestell-Nr: 7001 , Rückmeldung: ", "GET", ""},
      // "POST:" counts only in capital letters: the whole text goes out by GET and cannot be fetched.
      {"post:" + shop.url(QStringLiteral("/x")), false, "FEHLER: HTTP-XML Status setzen fehlgeschlagen, Bestell-Nr: 7001",
       "", ""},
  };
  int sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.urlTemplate.toStdString());
    cfg.XMLHTTPStatusChange = c.urlTemplate;
    const qsizetype before = logLines().size();
    EXPECT_EQ(SetShopOrderStatus(QStringLiteral("7001"), QString()), c.result);
    EXPECT_EQ(linesSince(before).last(), c.line);
    if (c.method.isEmpty()) continue;
    const QList<ShopRequest> requests = shop.requests();
    ASSERT_EQ(requests.size(), ++sent);
    EXPECT_EQ(requests.last().method, c.method);
    EXPECT_EQ(requests.last().headers.value(QStringLiteral("content-type")), QStringLiteral("text/xml"));
    if (c.pathOrBody.isEmpty()) continue;
    EXPECT_EQ(c.method == QLatin1String("POST") ? QString::fromUtf8(requests.last().body) : requests.last().path,
              c.pathOrBody);
  }
  EXPECT_EQ(shop.requests().size(), 4);
}

// What the sales and the purchase confirmation do without a template or an order number.
TEST_F(OrderConfirmationTest, EmptyTemplateOrOrderNumberSendsNothing) {
  startShop({answer()});
  cfg.XMLHTTPStatusChange.clear();
  EXPECT_TRUE(SetShopOrderStatus(QStringLiteral("7001"), QStringLiteral("10000")));
  EXPECT_FALSE(SetShopOrderStatusEK(QStringLiteral("E-1")));
  EXPECT_TRUE(lines().isEmpty());

  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/s?o=$ORDERNR$"));
  EXPECT_FALSE(SetShopOrderStatusEK(QString()));
  EXPECT_TRUE(lines().isEmpty());
  EXPECT_FALSE(SetShopOrderStatus(QString(), QStringLiteral("10000")));
  EXPECT_EQ(lines(),
            QStringList{QStringLiteral("FEHLER: HTTP-XML Status setzen - TransactionID oder RefTransactionID nicht angegeben")});
  EXPECT_TRUE(shop.requests().isEmpty());
}

// An order number holding "&", "#" and "?" arrives whole, by GET and in a POST body, for sales and
// purchase orders; it neither adds a parameter nor cuts the URL nor moves the POST split. A
// leading ShopID is left out of "$ORDERNR$" only.
TEST_F(OrderConfirmationTest, AnOrderNumberWithAmpersandAndHashArrivesIntact) {
  startShop({answer()});
  const QString order = QStringLiteral("A&B#1?x=1");
  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/s?order=$ORDERNR$&n=1"));
  EXPECT_TRUE(SetShopOrderStatus(order, QString()));
  EXPECT_TRUE(SetShopOrderStatusEK(QStringLiteral("SHOP1") + order));
  cfg.XMLHTTPStatusChange = QStringLiteral("POST:") + shop.url(QStringLiteral("/p?order=$ORDERNR$&n=1"));
  EXPECT_TRUE(SetShopOrderStatus(order, QString()));
  EXPECT_TRUE(SetShopOrderStatusEK(order));

  const QList<ShopRequest> requests = shop.requests();
  ASSERT_EQ(requests.size(), 4);
  for (const ShopRequest& request : requests) {
    SCOPED_TRACE(request.path.toStdString());
    EXPECT_EQ(parameter(request, QStringLiteral("order")), order);
    EXPECT_EQ(parameter(request, QStringLiteral("n")), QStringLiteral("1"));
  }
  EXPECT_EQ(requests[2].path, QStringLiteral("/p"));
  EXPECT_EQ(lines()[1], QStringLiteral("HTTP-XML Status aktualisiert EK-Beleg, Beleg-Nr: SHOP1") + order +
                               QStringLiteral(" , Rückmeldung: <?xml version=\"1.0\"?>?<ok/>?"));
}

// The sales confirmation adds the account's balance and the user fields of the order's document;
// the purchase confirmation fills only user, password and order number.
TEST_F(OrderConfirmationTest, SalesConfirmationAddsBalanceAndTheDocumentsUserFields) {
  startShop({answer()});
  erp.execute(QStringLiteral("INSERT INTO KHKKontenumsatz (Kto, Periode, SollEW, HabenEW) VALUES ('10000', %1, 1500.25, 265.75)")
                  .arg(todayDate().date().year() * 1000 + 1));
  const std::int32_t document = saveOrder(QStringLiteral("7001"));
  cfg.XMLHTTPVKBelegUserFields = QStringLiteral("A0Empfaenger, Versand AS Carrier");
  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/s?o=$ORDERNR$&saldo=$SALDO$"));

  EXPECT_TRUE(SetShopOrderStatus(QStringLiteral("7001"), QStringLiteral("10000")));
  EXPECT_TRUE(SetShopOrderStatus(QStringLiteral("7001"), QString()));
  EXPECT_TRUE(SetShopOrderStatusEK(QStringLiteral("7001")));
  // Once the sweeps added flags, the stored text no longer equals the id: no pairs.
  erp.execute(QStringLiteral("UPDATE KHKVKBelege SET USER_ZAMOWebCommerceID = 'SHOP17001|0100000' WHERE BelID = %1")
                  .arg(document));
  EXPECT_TRUE(SetShopOrderStatus(QStringLiteral("7001"), QStringLiteral("10000")));

  const QList<ShopRequest> requests = shop.requests();
  ASSERT_EQ(requests.size(), 4);
  EXPECT_EQ(requests[0].path, QStringLiteral("/s?o=7001&saldo=1234%2C5&A0Empfaenger=10000&Carrier=DHL"));
  EXPECT_EQ(requests[1].path, QStringLiteral("/s?o=7001&saldo=$SALDO$&A0Empfaenger=10000&Carrier=DHL"));
  EXPECT_EQ(requests[2].path, QStringLiteral("/s?o=7001&saldo=$SALDO$"));
  EXPECT_EQ(requests[3].path, QStringLiteral("/s?o=7001&saldo=1234%2C5"));

  // A list naming a column the table lacks fails before anything is sent; the caller handles it.
  cfg.XMLHTTPVKBelegUserFields = QStringLiteral("USER_Fehlt");
  EXPECT_THROW(SetShopOrderStatus(QStringLiteral("7001"), QString()), Error);
  EXPECT_EQ(shop.requests().size(), 4);

  // A list that carries a second statement is refused before anything runs.
  const auto documents = [this] {
    return erp.company().openRecordset(QStringLiteral("SELECT count(*) AS n FROM KHKVKBelege")).value(QStringLiteral("n")).toText();
  };
  const QString before = documents();
  ASSERT_NE(before, QStringLiteral("0"));
  cfg.XMLHTTPVKBelegUserFields = QStringLiteral("BelID FROM KHKVKBelege; DELETE FROM KHKVKBelege; SELECT BelID");
  EXPECT_THROW(SetShopOrderStatus(QStringLiteral("7001"), QString()), Error);
  EXPECT_EQ(documents(), before);
  EXPECT_EQ(shop.requests().size(), 4);
}

// "{PLENTY}" in any letter case hands the sales confirmation to the connector; for the purchase
// confirmation it is a URL that cannot be fetched.
TEST_F(OrderConfirmationTest, PlentyTemplateUsesTheConnectorForSalesOnly) {
  cfg.XMLHTTPStatusChange = QStringLiteral("{plenty}");
  cfg.PlentyOrderStatusInWork = QStringLiteral("3.1");
  FakeConnector connector;
  EXPECT_TRUE(SetShopOrderStatus(QStringLiteral("7001"), QStringLiteral("10000")));
  EXPECT_TRUE(SetShopOrderStatus(QString(), QString()));  // the connector route does not test the number
  connector.raise(QStringLiteral("SetOrder"), 9, QStringLiteral("unbekannte Bestellung"));
  EXPECT_FALSE(SetShopOrderStatus(QStringLiteral("7002"), QString()));
  // The status value reaches the connector with a decimal comma.
  EXPECT_EQ(connector.calls().filter(QStringLiteral("SetOrder")),
            (QStringList{"SetOrder(7001|3,1||)", "SetOrder(|3,1||)", "SetOrder(7002|3,1||)"}));

  EXPECT_FALSE(SetShopOrderStatusEK(QStringLiteral("E-1")));
  const QStringList written = lines();
  ASSERT_EQ(written.size(), 6);
  EXPECT_EQ(written[0], QStringLiteral("PLENTY-Connector: Status aktualisiert, Bestell-Nr: 7001 , Rückmeldung: OK"));
  EXPECT_EQ(written[2], QStringLiteral("FEHLER: PLENTY-Connector SetOrderStatus: 9/unbekannte Bestellung"));
  EXPECT_EQ(written[3], QStringLiteral("FEHLER: PLENTY-Connector Status setzen fehlgeschlagen, Bestell-Nr: 7002"));
  EXPECT_TRUE(written[4].startsWith(QStringLiteral("FEHLER: XML-HTTP-Übertragung Daten abholen "))) << written[4].toStdString();
  EXPECT_EQ(written[5], QStringLiteral("FEHLER: HTTP-XML Status setzen fehlgeschlagen EK-Beleg, Beleg-Nr: E-1"));
}

// The shop password is masked wherever a line would show it: in the traced URL, as written and
// encoded, and in an answer that quotes it in XML.
TEST_F(OrderConfirmationTest, ThePasswordIsMaskedAlsoInQuotedAnswers) {
  startShop({answer("<Antwort pw=\"Kenn&amp;wort\">Kenn&amp;wort / Kenn%26wort</Antwort>")});
  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/s?o=$ORDERNR$&pw=$XMLHTTPPassword$"));
  EXPECT_TRUE(SetShopOrderStatus(QStringLiteral("7001"), QString()));
  EXPECT_TRUE(SetShopOrderStatusEK(QStringLiteral("7001")));
  const QString everything = journal().join(u'\n');
  for (const QString& form : {QStringLiteral("Kenn&wort"), QStringLiteral("Kenn&amp;wort"), QStringLiteral("Kenn%26wort")}) {
    EXPECT_FALSE(everything.contains(form, Qt::CaseInsensitive)) << form.toStdString();
  }
  EXPECT_TRUE(lines()[0].endsWith(QStringLiteral("<Antwort pw=\"********\">******** / ********</Antwort>?")))
      << lines()[0].toStdString();
}

}  // namespace
}  // namespace zamo::test
