// The HTTP requester against the demo company, asked by curl: stock figures, prices, SQL, runs,
// and every way a request is refused.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "foundation/convert_helper.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/db/recordset.h"
#include "requester_fixture.h"
#include "shell/export_commands.h"
#include "shell/import_commands.h"
#include "shell/own_ports.h"
#include "support/qt_printers.h"

namespace zamo::http {
namespace {

using test::RequesterTest;

struct Expected {
  const char* query;
  int status;
  const char* body;
};

class HttpRequesterTest : public RequesterTest {
 protected:
  void expect(const QList<Expected>& cases) {
    for (const Expected& c : cases) {
      const Reply reply = get(QString::fromUtf8(c.query));
      EXPECT_EQ(reply.status, c.status) << c.query;
      EXPECT_EQ(reply.body, QString::fromUtf8(c.body)) << c.query;
    }
  }
  std::int32_t count(const QString& table) {
    return erp.company().openRecordset(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt32();
  }
};

TEST_F(HttpRequesterTest, StockOfArticlesAndVariants) {
  // Due dispo quantities count for GETLBD, later ones do not.
  erp.execute(QStringLiteral(
      "INSERT INTO KHKDispoArtikel (Mandant, ID, Artikelnummer, AuspraegungID, Menge, Liefertermin) VALUES "
      "(1, 1, '100001', 0, 50, '2020-01-15'), (1, 2, '100001', 0, 1000, '2099-12-31'), (1, 3, '100010', 2, -4, '2020-01-15')"));
  expect({
      {"function=GETLB&Artikelnummer=100001", 200, "120"},
      {"function=getlb&Artikelnummer=100010&AuspraegungID=2", 200, "30"},
      {"function=GETLBV&Artikelnummer=100010&AuspraegungID=2", 200, "28"},
      {"function=GETLBD&Artikelnummer=100001", 200, "170"},
      {"function=GETLBD&Artikelnummer=100010&AuspraegungID=2", 200, "26"},
      // A variant that does not exist.
      {"function=GETLB&Artikelnummer=100010&AuspraegungID=9", 200, ""},
      {"function=GETLBD&Artikelnummer=100010&AuspraegungID=9", 200, "0"},
      // An apostrophe stays inside the article number's literal.
      {"function=GETLB&Artikelnummer=100001'%20OR%20'1'='1", 200, ""},
      {"function=GETLB", 405, "ERROR: ZAMO HTTP-Requester - GETLB-Parameter fehlt: Artikelnummer"},
      {"function=GETLBD", 405, "ERROR: ZAMO HTTP-Requester - GETLBD-Parameter fehlt: Artikelnummer"},
      {"function=GETLB&Artikelnummer=100010&AuspraegungID=zwei", 405,
       "ERROR: ZAMO HTTP-Requester - Unknown Error: 13/Typen unverträglich"},
      {"function=NOSUCH", 405, "ERROR: ZAMO HTTP-Requester - Function not supported"},
  });
  // Each request logged in before and out after its function.
  const QStringList logins = loginLines();
  EXPECT_EQ(logins.filter(QStringLiteral("Anmeldung: OK")).size(), 12) << logins.join(u'\n').toStdString();
  EXPECT_EQ(logins.filter(QStringLiteral("Logout: OK")).size(), 12);
  EXPECT_FALSE(gbJobRunning);
  // The request and the reply are log lines, the password masked.
  const QStringList lines = newLogLines();
  EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("S3cret")));
  EXPECT_TRUE(lines.contains(QStringLiteral("ZAMO HTTP-Requester, Response sent: '120'")));
  EXPECT_FALSE(lines.filter(QStringLiteral("ZAMO HTTP-Requester, Request from localhost(127.0.0.1): GET "
                                           "/?function=GETLB&Artikelnummer=100001&user=Shop&password=********"))
                   .isEmpty())
      << lines.join(u'\n').toStdString();

  // The product number names the variant once the variants have that user field.
  erp.execute(QStringLiteral("ALTER TABLE KHKArtikelVarianten ADD USER_Produktnummer varchar(50) NULL"));
  expect({{"function=GETLB&Artikelnummer=100001&Produktnummer=TS-M", 200, "120"}});
  erp.execute(QStringLiteral(
      "INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('ArtikelVarianten', 'USER_Produktnummer', 10, 50)"));
  erp.execute(QStringLiteral(
      "UPDATE KHKArtikelVarianten SET USER_Produktnummer = 'TS-M' WHERE Artikelnummer = '100010' AND AuspraegungID = 2"));
  expect({
      {"function=GETLB&Artikelnummer=falsch&Produktnummer=TS-M", 200, "30"},
      {"function=GETLB&Artikelnummer=100001&Produktnummer=TS-XXL", 405,
       "ERROR: ZAMO HTTP-Requester - GETLB-Parameter fehlt: Artikelnummer"},
  });
}

// GETPREIS determines the price as the import of an order does: the same customer, article and
// quantity give the unit price of the stored position less its discount.
TEST_F(HttpRequesterTest, PriceForACustomerIsTheDocumentImportsPrice) {
  erp.execute(QStringLiteral("UPDATE KHKKontokorrent SET Rabattsatz = 10 WHERE Kto = '10001'"));
  test::TestOrder order{QStringLiteral("P-1"),
                        {{QStringLiteral("DebNo"), QStringLiteral("10001")}},
                        {{{QStringLiteral("ArticleNo"), QStringLiteral("100001")}, {QStringLiteral("Quantity"), QStringLiteral("10")}}}};
  writeOrderFile(QStringLiteral("price.xml"), {order});
  const Reply run = get(QStringLiteral("function=IMPORT"));
  ASSERT_EQ(storedSalesOrders(), QStringList{QStringLiteral("SHOP1P-1")}) << run.body.toStdString();
  db::Recordset position = erp.company().openRecordset(
      QStringLiteral("SELECT Einzelpreis, Rabatt FROM KHKVKBelegePositionen WHERE Artikelnummer = '100001'"));
  ASSERT_FALSE(position.isEOF());
  const Currency price = position.value(0).toCurrency();
  const Currency discount = position.value(1).toCurrency();
  ASSERT_EQ(discount, Currency::fromInt(10));
  const Currency unitPrice = price - (price * discount / Currency::fromInt(100)).rounded(2);

  const Reply reply = get(QStringLiteral("function=GETPREIS&Konto=10001&Artikelnummer=100001&Menge=10"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, oConvertHelper.toText(Variant(unitPrice)));
  // Nothing was saved for the price.
  EXPECT_EQ(count(QStringLiteral("KHKVKBelege")), 1);

  expect({
      // 7.90 from the quantity scale, less 10 %.
      {"function=GETPREIS&Konto=10001&Artikelnummer=100001&Menge=10", 200, "7,11"},
      // Gross: 7.90 with 19 % tax is 9.40, less 10 %.
      {"function=GETPREIS&Konto=10001&Artikelnummer=100001&Menge=10&Brutto=1", 200, "8,46"},
      // Quantity 0 prices one piece; without Konto the template customer's list applies.
      {"function=GETPREIS&Artikelnummer=100001&Menge=0", 200, "8,4"},
      {"function=GETPREIS&Konto=10000&Artikelnummer=100010&AuspraegungID=2", 200, "14,95"},
      {"function=GETPREIS&Konto=70000&Artikelnummer=100001", 405,
       "ERROR: ZAMO HTTP-Requester - GETPREIS: Preisermittlung fehlgeschlagen (2)"},
      {"function=GETPREIS&Konto=55555&Artikelnummer=100001", 405,
       "ERROR: ZAMO HTTP-Requester - GETPREIS: Preisermittlung fehlgeschlagen (2)"},
      {"function=GETPREIS&Konto=10000&Artikelnummer=424242", 405,
       "ERROR: ZAMO HTTP-Requester - GETPREIS: Preisermittlung fehlgeschlagen (3)"},
  });
  EXPECT_EQ(count(QStringLiteral("KHKVKBelege")), 1);
}

TEST_F(HttpRequesterTest, SqlIsOffUnlessSetAndRunsExactlyOneStatement) {
  expect({{"function=SQL&Statement=SELECT%201", 405, "ERROR: ZAMO HTTP-Requester - SQL-Function not enabled"}});
  cfg.HTTPRequesterSQL = true;
  const std::int32_t articles = count(QStringLiteral("KHKArtikel"));
  expect({
      {"function=SQL&Statement=SELECT%20Kto,Matchcode%20FROM%20KHKKontokorrent%20WHERE%20Mandant=$1%20AND%20Kto%20IN%20('"
       "10000','99900')%20ORDER%20BY%20Kto",
       200, "10000;Berger, Köln\n99900;Einmalkunde Webshop"},
      {"function=SQL&Statement=select%20NULL,Kto%20FROM%20KHKKontokorrent%20WHERE%20Kto='10000'", 200, ";10000"},
      {"function=SQL&Statement=SELECT%20Kto%20FROM%20KHKKontokorrent%20WHERE%20Kto='nobody'", 200, ""},
      {"function=SQL&Statement=DELETE%20FROM%20KHKArtikel", 405,
       "ERROR: ZAMO HTTP-Requester - SQL-Statement not allowed / unknown"},
      {"function=SQL&Statement=SELECT%201;DELETE%20FROM%20KHKArtikel", 405,
       "ERROR: ZAMO HTTP-Requester - SQL-Statement not allowed / unknown: Der SQL-Text enthält mehr als eine Anweisung (die zweite beginnt mit 'DELETE')"},
      {"function=SQL&Statement=SELECT%201%20DELETE%20FROM%20KHKArtikel", 405,
       "ERROR: ZAMO HTTP-Requester - SQL-Statement not allowed / unknown: Der SQL-Text enthält mehr als eine Anweisung (die zweite beginnt mit 'DELETE')"},
      {"function=SQL&Statement=UPDATE%20KHKArtikel%20SET%20Aktiv=0%20WHERE%20Mandant=$1;DELETE%20FROM%20KHKArtikel", 405,
       "ERROR: ZAMO HTTP-Requester - SQL-Statement not allowed / unknown: Der SQL-Text enthält mehr als eine Anweisung (die zweite beginnt mit 'DELETE')"},
      {"function=SQL&Statement=SELECT%20*%20INTO%20Kopie%20FROM%20KHKArtikel", 405,
       "ERROR: ZAMO HTTP-Requester - SQL-Statement not allowed / unknown: SELECT ... INTO writes a table"},
      {"function=SQL&Statement=UPDATE%20KHKArtikel%20SET%20Matchcode='Becher'%20WHERE%20Mandant=$1%20AND%20Artikelnummer="
       "'100001'",
       200, "ZAMO HTTP-Requester, SQL-UPDATE OK"},
  });
  EXPECT_EQ(count(QStringLiteral("KHKArtikel")), articles);
  EXPECT_EQ(erp.company()
                .openRecordset(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Kopie'"))
                .value(0)
                .toInt32(),
            0);
  EXPECT_EQ(erp.company()
                .openRecordset(QStringLiteral("SELECT Matchcode FROM KHKArtikel WHERE Artikelnummer = '100001'"))
                .value(0)
                .toText(),
            QStringLiteral("Becher"));
  const QStringList lines = newLogLines();
  EXPECT_TRUE(lines.contains(QStringLiteral("ZAMO HTTP-Requester, Executing SQL-Statement: 'select NULL,Kto FROM "
                                            "KHKKontokorrent WHERE Kto='10000''")))
      << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("ZAMO HTTP-Requester, Executing SQL-Statement:UPDATE KHKArtikel SET "
                                            "Matchcode='Becher' WHERE Mandant=1 AND Artikelnummer='100001'")));

  // A statement the database refuses is answered with its error; the request still logs out.
  const Reply failed = get(QStringLiteral("function=SQL&Statement=SELECT%20x%20FROM%20Nirgends"));
  EXPECT_EQ(failed.status, 405);
  EXPECT_TRUE(failed.body.startsWith(QStringLiteral("ERROR: ZAMO HTTP-Requester - Unknown Error: "))) << failed.body.toStdString();
  EXPECT_EQ(loginLines().last(), QStringLiteral("Office Line Logout: OK"));
}

TEST_F(HttpRequesterTest, RunsGoThroughTheImportSequenceUnderTheRequestsLogin) {
  writeOrderFile(QStringLiteral("order-1.xml"), {test::salesOrder(QStringLiteral("R-1"))});
  const Reply reply = get(QStringLiteral("function=import"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.body.startsWith(QStringLiteral("\r\n"))) << reply.body.toStdString();
  EXPECT_TRUE(reply.body.contains(QStringLiteral(" - Anzahl Belege/Datensätze: 1"))) << reply.body.toStdString();
  EXPECT_EQ(storedSalesOrders(), QStringList{QStringLiteral("SHOP1R-1")});
  // One login, the request's own, and one logout after the reply.
  EXPECT_EQ(loginLines(), (QStringList{QStringLiteral("Office Line Anmeldung: OK"), QStringLiteral("Office Line Logout: OK")}));
  EXPECT_FALSE(gbJobRunning);

  const Reply stock = get(QStringLiteral("function=STARTEXPORTSTOCK"));
  EXPECT_EQ(stock.status, 200);
  EXPECT_EQ(calls(), (QStringList{QStringLiteral("gbImport"), QStringLiteral("gbExport(stock)")}));
  EXPECT_FALSE(gbJobRunning);
}

TEST_F(HttpRequesterTest, RefusedRequestsNeitherLogInNorOut) {
  // A wrong password, a wrong user, no credentials: 401 after the delay.
  for (const char* query : {"function=GETLB&Artikelnummer=100001&user=Shop&password=s3cret",
                            "function=GETLB&Artikelnummer=100001&user=Shopper&password=S3cret",
                            "function=GETLB&Artikelnummer=100001"}) {
    QElapsedTimer answered;
    answered.start();
    const Reply reply = get(QString::fromLatin1(query), false);
    EXPECT_EQ(reply.status, 401) << query;
    EXPECT_EQ(reply.body, QStringLiteral("ERROR: ZAMO HTTP-Requester - access denied")) << query;
    // The answer is held back on a timer, in real time.
    EXPECT_GE(answered.elapsed(), kFailedLoginDelayMs) << query;
  }
  EXPECT_FALSE(newLogLines().join(u'\n').contains(QStringLiteral("s3cret")));

  gbJobRunning = true;
  Reply reply = get(QStringLiteral("function=GETLB&Artikelnummer=100001"));
  gbJobRunning = false;
  EXPECT_EQ(reply.status, 405);
  EXPECT_EQ(reply.body, QStringLiteral("ERROR: ZAMO HTTP-Requester - an import or export is running, request refused"));
  gbConfigOpen = true;
  reply = get(QStringLiteral("function=STARTIMPORT"));
  gbConfigOpen = false;
  EXPECT_EQ(reply.status, 405);
  EXPECT_TRUE(calls().isEmpty());
  EXPECT_TRUE(loginLines().isEmpty()) << loginLines().join(u'\n').toStdString();

  // A failed ERP login: no function, no logout.
  cfg.OLPassword = QStringLiteral("falsch");
  reply = get(QStringLiteral("function=GETLB&Artikelnummer=100001"));
  EXPECT_EQ(reply.status, 405);
  EXPECT_EQ(reply.body, QStringLiteral("ERROR: ZAMO HTTP-Requester - OL Login failed"));
  EXPECT_TRUE(loginLines().filter(QStringLiteral("Logout")).isEmpty());
}

// The shop calls through a name of the machine that the program cannot know: the credentials
// decide, not the Host. Without them a foreign Host gets the same refusal, after the same delay.
TEST_F(HttpRequesterTest, AForeignHostIsAnsweredOnlyWithTheCredentials) {
  const QString query = QStringLiteral("http://127.0.0.1:%1/?function=GETLB&Artikelnummer=100001").arg(port);
  const struct {
    const char* credentials;
    const char* status;
    const char* body;
  } cases[] = {
      {"&user=Shop&password=S3cret", "HTTP/1.1 200 OK\n", "120"},
      {"&user=Shop&password=wrong", "HTTP/1.1 401 unauthorized\n", "ERROR: ZAMO HTTP-Requester - access denied"},
      {"", "HTTP/1.1 401 unauthorized\n", "ERROR: ZAMO HTTP-Requester - access denied"},
  };
  for (const auto& c : cases) {
    QElapsedTimer answered;
    answered.start();
    const test::CurlResult result = test::runCurl({QStringLiteral("-i"), QStringLiteral("-H"),
                                                   QStringLiteral("Host: erp.shop-hosting.example:8080"),
                                                   query + QString::fromLatin1(c.credentials)});
    EXPECT_TRUE(result.out.startsWith(c.status)) << c.credentials << ": " << result.out.constData();
    EXPECT_EQ(test::replyBody(result.out), QByteArray(c.body)) << c.credentials;
    if (result.out.startsWith("HTTP/1.1 401")) {
      EXPECT_GE(answered.elapsed(), kFailedLoginDelayMs) << c.credentials;
    }
  }
  // Only the request with the credentials logged in (and out).
  EXPECT_EQ(loginLines(), (QStringList{QStringLiteral("Office Line Anmeldung: OK"), QStringLiteral("Office Line Logout: OK")}));
}

// Who gets an answer: hash mode's digest, the allow-list, and a start that refuses to run without
// credentials or with an allow-list it cannot read.
TEST_F(HttpRequesterTest, HashModeAllowListAndStartDecideWhoGetsAnAnswer) {
  // Hash mode: the digest is not a password, and it is masked in the log.
  cfg.HTTPRequesterUser = QStringLiteral("MD5Hash");
  restart();
  // MD5 of "function=GETLB&Artikelnummer=100001&password=S3cret".
  const QString digest = QStringLiteral("71ae02f26603831e696e9900a488b571");
  Reply reply = get(QStringLiteral("function=GETLB&Artikelnummer=100001&hash=") + digest, false);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, QStringLiteral("120"));
  reply = get(QStringLiteral("function=GETLB&Artikelnummer=100002&hash=") + digest, false);
  EXPECT_EQ(reply.status, 401);
  EXPECT_FALSE(newLogLines().join(u'\n').contains(digest));

  // A caller outside the allow-list gets nothing else, whatever it knows.
  cfg.HTTPRequesterUser = QStringLiteral("Shop");
  cfg.HTTPRequesterAllowedAddresses = QStringLiteral("10.1.2.3, 192.168.0.0/16");
  restart();
  reply = get(QStringLiteral("function=GETLB&Artikelnummer=100001"));
  EXPECT_EQ(reply.status, 403);
  EXPECT_EQ(reply.body, QStringLiteral("ERROR: ZAMO HTTP-Requester - Address not allowed"));
  EXPECT_TRUE(loginLines().isEmpty());

  cfg.HTTPRequesterAllowedAddresses = QStringLiteral("10.1.2.3 127.0.0.0/8");
  restart();
  reply = get(QStringLiteral("function=GETLB&Artikelnummer=100001"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, QStringLiteral("120"));

  // A start without user or password, or with an entry of the allow-list that is no address,
  // leaves the requester stopped.
  const struct {
    const char* user;
    const char* password;
    const char* allowed;
    const char* line;
  } cases[] = {
      {"Shop", "", "", "FEHLER: ZAMO HTTP-Requester kann nur mit Angabe von Benutzer und Passwort gestartet werden"},
      {"", "S3cret", "", "FEHLER: ZAMO HTTP-Requester kann nur mit Angabe von Benutzer und Passwort gestartet werden"},
      {"Shop", "S3cret", "10.0.0.1;shop.example.com",
       "FEHLER: ZAMO HTTP-Requester nicht gestartet, HTTPRequesterAllowedAddresses enthält ungültige Adressen: "
       "shop.example.com"},
  };
  for (const auto& c : cases) {
    oHTTPRequester().bStop();
    cfg.HTTPRequesterUser = QString::fromUtf8(c.user);
    cfg.HTTPRequesterPassword = QString::fromUtf8(c.password);
    cfg.HTTPRequesterAllowedAddresses = QString::fromUtf8(c.allowed);
    oHTTPRequester().bStart();
    EXPECT_FALSE(oHTTPRequester().bRunning()) << c.line;
    EXPECT_EQ(oHTTPRequester().port(), 0) << c.line;
    EXPECT_EQ(logLines().mid(logLines().size() - 2), (QStringList{QString::fromUtf8(c.line), gsDashLine()}));
  }
}

// A command sent to the requester itself would wait for an answer that the requester can only give
// once the command has returned: such a command is not sent.
TEST_F(HttpRequesterTest, CommandsNamingItsOwnPortAreNotSent) {
  const QString url = QStringLiteral("http://localhost:%1/?function=IMPORT&user=Shop&password=S3cret").arg(port);
  cfg.SellOrderImport.PreCommand = url;
  cfg.DataUpload.PreCommand = QStringLiteral("POST:") + url;
  RunImportCommand(ImportCommand::Pre);
  EXPECT_EQ(RunExportCommand(ExportCommand::Pre, 0, true), ExportCommandOutcome::HttpFailed);
  const QStringList lines = newLogLines();
  EXPECT_TRUE(lines.contains(QStringLiteral(
      "FEHLER: Pre-Command Import nicht ausgeführt, die Adresse ist ein eigener Port von ZAMO: http://localhost:%1")
                                 .arg(port)))
      << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral(
      "FEHLER: Export-HTTP-Pre-Command Export nicht ausgeführt, die Adresse ist ein eigener Port von ZAMO: "
      "http://localhost:%1")
                                 .arg(port)));
  EXPECT_TRUE(lines.filter(QStringLiteral("Request from")).isEmpty());
  EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("S3cret")));

  // Once the requester is stopped the port is no longer the program's.
  oHTTPRequester().bStop();
  EXPECT_FALSE(urlNamesOwnPort(url));
}

}  // namespace
}  // namespace zamo::http
