#include "orderimport/dummy_orders.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "erp/lookup_support.h"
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

// A DUMMY order of customer 10000 on the demo company, with the shop's credentials set. The
// article settings are off, so the article walk has nothing to do unless a test asks for it.
class DummyOrderTest : public SalesImportTest {
 protected:
  DummyOrderTest() {
    cfg.XMLHTTPUser = kUser;
    cfg.XMLHTTPPassword = kPassword;
  }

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
  const ShopRequest request = answered();
  EXPECT_EQ(request.method, QStringLiteral("GET"));
  EXPECT_EQ(request.path, QStringLiteral("/dummy?user=shopuser&pw=Geheim42&order=SHOP1-7001&saldo=1234%2C5&again=SHOP1-7001"
                                             "&delete=1&A0Empfaenger=10000&Matchcode=Berger%2C+K%F6ln&Wkz=EUR"));
  EXPECT_EQ(logLines().last(), QStringLiteral("HTTP-XML Status aktualisiert, Dummy-Beleg gelöscht, Bestell-Nr: "
                                              "SHOP1SHOP1-7001 , Rückmeldung: <?xml version=\"1.0\"?>?"
                                              "<Antwort>gelöscht</Antwort>?"));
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
  loadDummyOrder(QStringLiteral("7001"), {{{QStringLiteral("ArticleNo"), QStringLiteral("NEU-1")},
                                           {QStringLiteral("ArticleText1"), QStringLiteral("Neu")}}});
  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/dummy"));
  EXPECT_TRUE(import(QStringLiteral("10000"), false));

  cfg.XMLHTTPStatusChange.clear();
  EXPECT_TRUE(import());
  EXPECT_TRUE(shop.requests().isEmpty());
  EXPECT_TRUE(errorLines().isEmpty());

  // The article cannot be created without a template article: the order fails unanswered.
  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/dummy"));
  cfg.ProductImportXML = true;
  EXPECT_FALSE(import());
  EXPECT_TRUE(shop.requests().isEmpty());
  EXPECT_EQ(errorLines().last(), QStringLiteral("log: FEHLER: Artikelimport XML, Artikelanlage fehlgeschlagen: NEU-1"));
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

// The positions bring their articles into the ERP: one found by its number and updated, one found
// by its EAN and updated, one created from the template; then the shop gets its answer.
TEST_F(DummyOrderTest, TheOrdersArticlesAreUpdatedOrCreatedBeforeTheAnswer) {
  startShop({answer("OK")});
  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/dummy?x=1"));
  cfg.UpdateProductData = true;
  cfg.ProductImportXML = true;
  cfg.ProductSearchOption = 15;
  cfg.ProductImportXMLTemplateArtNo = QStringLiteral("999999");
  const auto element = [](const char* name, const char* value) {
    return std::pair(QString::fromUtf8(name), QString::fromUtf8(value));
  };
  loadDummyOrder(QStringLiteral("7001"),
                 {{element("ArticleNo", "100002"), element("ArticleText2", "500 g Dose"), element("Pricelist", "VK1"),
                   element("Price", "11.50")},
                  {element("ArticleNo", "KB-300"), element("EANNumber", "4012345000016"), element("Active", "False")},
                  {element("ArticleNo", "NEU-1"), element("ArticleText1", "Teebecher"), element("Pricelist", "VK1"),
                   element("Price", "6.90")}});

  EXPECT_TRUE(import());
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Artikelnummer, Bezeichnung1, Bezeichnung2, Aktiv FROM KHKArtikel WHERE "
                                     "Artikelnummer IN ('100001', '100002', 'NEU-1') ORDER BY Artikelnummer")),
            QStringList({QStringLiteral("100001|Kaffeebecher Steingut|300 ml, weiß|-1"),
                         QStringLiteral("100002|Tee Darjeeling|500 g Dose|-1"), QStringLiteral("NEU-1|Teebecher||-1")}));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Artikelnummer, Einzelpreis FROM KHKPreislistenArtikel WHERE ListeID = 1 AND "
                                     "AbMenge = 0 AND Artikelnummer IN ('100002', 'NEU-1') ORDER BY Artikelnummer")),
            QStringList({QStringLiteral("100002|11,5"), QStringLiteral("NEU-1|6,9")}));
  EXPECT_EQ(logLines().filter(QRegularExpression(QStringLiteral("^(Artikel|WARNUNG|HTTP)"))),
            QStringList({QStringLiteral("Artikelupdate XML, Artikelstammdaten wurden aktualisiert: 100002"),
                         QStringLiteral("Artikelimport/Update: Artikelnummer '100001' über EAN-Nummer '4012345000016' "
                                        "gefunden (Orginal-Angabe in XML-Datei war: 'KB-300')"),
                         QStringLiteral("WARNUNG: Artikelupdate XML, Artikel kann nicht inaktiv gesetzt werden, da noch "
                                        "Bestand oder Dispoeinträge vorhanden: 100001"),
                         QStringLiteral("Artikelupdate XML, Artikelstammdaten wurden aktualisiert: 100001"),
                         QStringLiteral("Artikelimport XML, Artikel wurde neu angelegt: NEU-1"),
                         QStringLiteral("HTTP-XML Status aktualisiert, Dummy-Beleg gelöscht, Bestell-Nr: SHOP17001 , "
                                        "Rückmeldung: OK")}));
  EXPECT_EQ(answered().path, QStringLiteral("/dummy?x=1&delete=1&A0Empfaenger=10000"));
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 0);
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// A search filter that ends in a line comment keeps the order working: its article is found
// under the filter and the shop gets its answer.
TEST_F(DummyOrderTest, AnArticleFilterEndingInALineCommentStillFilters) {
  startShop({answer("OK")});
  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/dummy?x=1"));
  cfg.UpdateProductData = true;
  cfg.ProductSearchFilter = QStringLiteral("KHKArtikel.Aktiv=-1 -- nur aktive");
  loadDummyOrder(QStringLiteral("7001"), {{{QStringLiteral("ArticleNo"), QStringLiteral("100002")},
                                           {QStringLiteral("ArticleText2"), QStringLiteral("500 g Dose")}}});

  EXPECT_TRUE(import());
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Bezeichnung2 FROM KHKArtikel WHERE Artikelnummer = '100002'")),
            QStringLiteral("500 g Dose"));
  EXPECT_EQ(answered().path, QStringLiteral("/dummy?x=1&delete=1&A0Empfaenger=10000"));
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace zamo::test
