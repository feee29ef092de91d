#include "orderimport/dummy_orders.h"

#include <gtest/gtest.h>

#include "erp/lookup_support.h"
#include "orderimport/orderimport_hooks.h"
#include "orderimport/sales_document_import.h"
#include "sales_import_fixture.h"
#include "support/scripted_shop.h"

namespace zamo::test {
namespace {

const QString kUser = QStringLiteral("shopuser");
const QString kPassword = QStringLiteral("Geheim42");

ShopStep answer(const QByteArray& body, const QString& reason = QStringLiteral("OK"), int status = 200) {
  ShopStep step;
  step.status = status;
  step.reason = reason;
  step.body = body;
  step.authUser = kUser;
  step.authPassword = kPassword;
  return step;
}

// A DUMMY order of customer 10000 on the demo company, with the shop's credentials set and the
// article update recorded instead of done.
class DummyOrderTest : public SalesImportTest {
 protected:
  DummyOrderTest() {
    cfg.XMLHTTPUser = kUser;
    cfg.XMLHTTPPassword = kPassword;
    orderImportHooks().ImportUpdateArticles = [this] {
      ++articleUpdates;
      return articlesUpdate;
    };
  }
  ~DummyOrderTest() override { resetOrderImportHooks(); }

  void loadDummyOrder(const QString& transactionId = QStringLiteral("7001"), const QList<Elements>& positions = {}) {
    loadSalesOrder(transactionId, {{QStringLiteral("DocType"), QStringLiteral("DUMMY")}}, positions);
  }
  void startShop(const QList<ShopStep>& steps) { ASSERT_TRUE(shop.start(steps)) << shop.error().toStdString(); }
  // Through the sales document import, as the import run calls it.
  bool import(QString account = QStringLiteral("10000"), bool statusFeedback = true) {
    return CreateVKBelegFromOrder(account, false, false, statusFeedback);
  }
  // Turnover of the account in the first period of this year.
  void book(const QString& account, const QString& debit, const QString& credit) {
    erp.execute(QStringLiteral("INSERT INTO KHKKontenumsatz (Kto, Periode, SollEW, HabenEW) VALUES ('%1', %2, %3, %4)")
                    .arg(account)
                    .arg(todayDate().date().year() * 1000 + 1)
                    .arg(debit, credit));
  }
  // The one request that got through the shop's challenge.
  ShopRequest answered() const {
    const QList<ShopRequest> all = shop.requests();
    EXPECT_FALSE(all.isEmpty());
    return all.isEmpty() ? ShopRequest{} : all.last();
  }

  ScriptedShop shop;
  int articleUpdates = 0;
  bool articlesUpdate = true;
};

TEST_F(DummyOrderTest, AGetAnswerCarriesTheFilledTemplateTheAccountAndItsFields) {
  startShop({answer("<Antwort>gelöscht</Antwort>")});
  book(QStringLiteral("10000"), QStringLiteral("1500.25"), QStringLiteral("265.75"));
  cfg.XMLHTTPStatusChange = shop.url(
      QStringLiteral("/dummy?user=$XMLHTTPUser$&pw=$XMLHTTPPassword$&order=$ORDERNR$&saldo=$SALDO$&again=$ORDERNR$"));
  cfg.XMLHTTPKontokorrentUserFields = QStringLiteral("Matchcode, Wkz");
  // The order number goes out as the order gives it, already holding the shop's id.
  loadDummyOrder(QStringLiteral("SHOP1-7001"));

  EXPECT_TRUE(import());
  EXPECT_EQ(articleUpdates, 1);
  const ShopRequest request = answered();
  EXPECT_EQ(request.method, QStringLiteral("GET"));
  EXPECT_EQ(request.path, QStringLiteral("/dummy?user=shopuser&pw=Geheim42&order=SHOP1-7001&saldo=1234%2C5&again=SHOP1-7001"
                                             "&delete=1&A0Empfaenger=10000&Matchcode=Berger%2C+K%F6ln&Wkz=EUR"));
  EXPECT_EQ(logLines().last(), QStringLiteral("HTTP-XML Status aktualisiert, Dummy-Beleg gelöscht, Bestell-Nr: "
                                              "SHOP1SHOP1-7001 , Rückmeldung: <?xml version=\"1.0\"?>\n"
                                              "<Antwort>gelöscht</Antwort>\n"));
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 0);
  EXPECT_EQ(lastOrderId(), QStringLiteral("4000"));
  // Neither the password nor its encoded forms reach a log or trace line.
  for (const QString& line : journal()) {
    EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
  }
}

TEST_F(DummyOrderTest, APostAnswerGoesToTheUrlWithoutItsPrefix) {
  startShop({answer("ignored")});
  cfg.XMLHTTPStatusChange = QStringLiteral("POST:") + shop.url(QStringLiteral("/dummy?order=$ORDERNR$&saldo=$SALDO$"));
  loadDummyOrder();

  EXPECT_TRUE(import());
  const ShopRequest request = answered();
  EXPECT_EQ(request.method, QStringLiteral("POST"));
  EXPECT_EQ(request.path, QStringLiteral("/dummy"));
  EXPECT_EQ(request.body, QByteArray("order=7001&saldo=0&delete=1&A0Empfaenger=10000"));
  EXPECT_EQ(logLines().last(),
            QStringLiteral("HTTP-XML-POST Status aktualisiert, Dummy-Beleg gelöscht, Bestell-Nr: SHOP17001 , Rückmeldung: "));
}

// A refused answer is logged, and the order still counts as handled: its articles are in.
TEST_F(DummyOrderTest, AFailedAnswerIsAnErrorLineButTheOrderCountsAsHandled) {
  startShop({answer("kaputt", QStringLiteral("Internal Server Error"), 500)});
  const struct {
    QString prefix;
    QString line;
  } cases[] = {
      {QString(), "FEHLER: HTTP-XML Status setzen fehlgeschlagen, Bestell-Nr: SHOP17001"},
      {QStringLiteral("POST:"), "FEHLER: HTTP-XML-POST Status setzen fehlgeschlagen, Bestell-Nr: SHOP17001"},
  };
  loadDummyOrder();
  for (const auto& c : cases) {
    // The POST client looks at the transport only; a closed port makes it fail.
    ScriptedShop gone;
    ASSERT_TRUE(gone.start({ShopStep{}}));
    const QString refused = gone.url(QStringLiteral("/dummy?pw=$XMLHTTPPassword$"));
    gone.stop();
    cfg.XMLHTTPStatusChange = c.prefix + (c.prefix.isEmpty() ? shop.url(QStringLiteral("/dummy?pw=$XMLHTTPPassword$")) : refused);
    EXPECT_TRUE(import());
    EXPECT_EQ(errorLines().last(), QStringLiteral("log: ") + c.line);
  }
  for (const QString& line : journal()) EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
}

TEST_F(DummyOrderTest, NothingIsSentWithoutFeedbackOrTemplateOrAfterAFailedArticleUpdate) {
  startShop({answer("OK")});
  loadDummyOrder();
  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/dummy"));
  EXPECT_TRUE(import(QStringLiteral("10000"), false));
  EXPECT_EQ(articleUpdates, 1);

  cfg.XMLHTTPStatusChange.clear();
  EXPECT_TRUE(import());
  EXPECT_EQ(articleUpdates, 2);

  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/dummy"));
  articlesUpdate = false;
  EXPECT_FALSE(import());
  EXPECT_EQ(articleUpdates, 3);

  EXPECT_TRUE(shop.requests().isEmpty());
  EXPECT_TRUE(errorLines().isEmpty());
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 0);
}

// The account goes into the statement as it stands and into the URL encoded.
TEST_F(DummyOrderTest, AnAccountWithBlanksQuotesAndUmlautsIsEncodedOnlyInTheUrl) {
  erp.execute(QStringLiteral("INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, KtoTyp, Adresse, Matchcode, Aktiv, Wkz) "
                             "VALUES (1, 'O''Kö 1', 'D', 0, 7, 'Kö-Kunde', -1, 'EUR')"));
  startShop({answer("OK")});
  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/dummy?x=1"));
  cfg.XMLHTTPKontokorrentUserFields = QStringLiteral("Matchcode");
  loadDummyOrder();

  QString account = QStringLiteral("O'Kö 1");
  EXPECT_TRUE(ImportDummyOrder(account, true));
  EXPECT_EQ(answered().path, QStringLiteral("/dummy?x=1&delete=1&A0Empfaenger=O%27K%F6+1&Matchcode=K%F6%2DKunde"));

  // Without a row of the account nothing is appended.
  account = QStringLiteral("Kö 2");
  EXPECT_TRUE(ImportDummyOrder(account, true));
  EXPECT_EQ(answered().path, QStringLiteral("/dummy?x=1&delete=1&A0Empfaenger=K%F6+2"));
}

// The column list is configuration that becomes SQL: anything but bare names is refused, and the
// shop gets no answer, so it keeps the order for a later run.
TEST_F(DummyOrderTest, AColumnListThatIsNoListOfNamesIsRefused) {
  startShop({answer("OK")});
  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/dummy"));
  loadDummyOrder();
  const QString lists[] = {
      QStringLiteral("Matchcode FROM KHKKontokorrent; DELETE FROM KHKArtikel --"),
      QStringLiteral("Matchcode,"),
      QStringLiteral("(SELECT Passwort FROM Benutzer) AS p"),
      QStringLiteral("Wkz, [Matchcode]"),
  };
  for (const QString& list : lists) {
    cfg.XMLHTTPKontokorrentUserFields = list;
    EXPECT_TRUE(import());
    EXPECT_TRUE(errorLines().last().startsWith(QStringLiteral("log: FEHLER: XMLHTTPKontokorrentUserFields enthält keinen "
                                                              "gültigen Spaltennamen: '")))
        << list.toStdString();
  }
  EXPECT_TRUE(shop.requests().isEmpty());
  EXPECT_NE(valueOf(QStringLiteral("SELECT COUNT(*) FROM KHKArtikel")), QStringLiteral("0"));

  // A plain name that is no column is an error of the order.
  cfg.XMLHTTPKontokorrentUserFields = QStringLiteral("KeineSpalte");
  EXPECT_FALSE(import());
  EXPECT_TRUE(errorLines().last().startsWith(QStringLiteral("log: FEHLER: Belegverarbeitung, "))) << errorLines().last().toStdString();
  EXPECT_TRUE(shop.requests().isEmpty());
}

// Until the article import is built, a DUMMY order with positions fails visibly instead of being
// answered as done; one without positions has nothing to update.
TEST_F(DummyOrderTest, WithoutTheArticleImportOnlyAnOrderWithoutPositionsGoesThrough) {
  resetOrderImportHooks();
  startShop({answer("OK")});
  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/dummy?x=1"));

  loadDummyOrder(QStringLiteral("7001"), {{{QStringLiteral("ArticleNo"), QStringLiteral("100001")}}});
  EXPECT_FALSE(import());
  EXPECT_EQ(errorLines(), QStringList{QStringLiteral("log: FEHLER: ImportUpdateArticles nicht verfügbar")});
  EXPECT_TRUE(shop.requests().isEmpty());

  loadDummyOrder(QStringLiteral("7002"));
  EXPECT_TRUE(import());
  EXPECT_EQ(answered().path, QStringLiteral("/dummy?x=1&delete=1&A0Empfaenger=10000"));
}

}  // namespace
}  // namespace zamo::test
