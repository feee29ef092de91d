/*
 * Imports shop orders as sales documents into the demo company and checks the result, the log
 * lines, the stored rows, LastOrderID and the document left in the global `oBeleg`. Apart from the
 * first two tests, the orders name an article the ERP lacks, so the positions step fails.
 * ParkOnError then decides the path: off, the import ends there and `oBeleg` can be inspected
 * unsaved; on, the document goes through check and save as a parked one and on to printing,
 * LastOrderID and the shop confirmation. Settings, the order must be in place before the import
 * call, and tests that import several times compare only the log lines added since a remembered
 * count.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "erp/erp_state.h"
#include "erp/lookup_support.h"
#include "orderimport/orderimport_hooks.h"
#include "orderimport/sales_document_import.h"
#include "orderimport/shop_order_id.h"
#include "platform/officeline/document.h"
#include "platform/officeline/test_hooks.h"
#include "platform/values/error.h"
#include "sales_import_fixture.h"
#include "support/outside_modules.h"
#include "support/scripted_shop.h"
#include "support/smtp_peer.h"
#include "transfer/order_document_view.h"
#include "transfer/plenty_connector.h"

namespace zamo::test {
namespace {

// A position whose article the ERP does not have: the positions step fails on it.
const Elements kUnknownArticle{{QStringLiteral("ArticleNo"), QStringLiteral("NO-SUCH-ARTICLE")},
                               {QStringLiteral("Quantity"), QStringLiteral("1")}};
// What the positions step reports for it.
const QString kPositionsError = QStringLiteral("Belegpositionen, Artikelnummer nicht vorhanden oder nicht Aktiv: NO-SUCH-ARTICLE");

// Keeps the helpers on the failing order, because it reaches either outcome, discarded or parked,
// through the single setting ParkOnError.
class SalesDocumentImportTest : public SalesImportTest {
 protected:
  // The connector is set outside this fixture's members. Resetting it in the destructor also
  // covers a test that an ASSERT ends early.
  ~SalesDocumentImportTest() override { resetPlentyConnector(); }

  // Imports the current order for the account with the status feedback on.
  bool import(QString account = QStringLiteral("10000"), bool newCustomer = false, bool addressChanged = false,
              bool statusFeedback = true) {
    // `account` is a copy here, and the import may rewrite it, so the rewritten value is lost.
    // Tests that check it call CreateVKBelegFromOrder with a variable of their own.
    return CreateVKBelegFromOrder(account, newCustomer, addressChanged, statusFeedback);
  }

  // An order of customer 10000 whose positions fail, so that it is stored only when parked.
  void loadFailingOrder(const QString& transactionId = QStringLiteral("7001"), Elements head = {}) {
    // The one unknown article is what makes the positions step fail; `head` only adds elements to
    // the order's head.
    loadSalesOrder(transactionId, head, {kUnknownArticle});
  }

  // The query has no WHERE, so it suits a table that holds a single document. A test that imports
  // twice has to delete the first row or ask for the newest one itself.
  QString stored(const QString& column) { return valueOf(QStringLiteral("SELECT %1 FROM KHKVKBelege").arg(column)); }
};

// The document type is checked before the account, and either failure ends the import with its own
// log lines, no rows and an unchanged LastOrderID.
TEST_F(SalesDocumentImportTest, UnknownTypesAndAccountsStopBeforeAnythingIsWritten) {
  const struct {
    // Decides the type only when the order brings none: the first case fails on XXX, while the
    // second has a valid setting and still fails on the order's own VXX.
    QString setting;  // OLDocType
    QString docType;  // the order's DocType
    QString account;
    QStringList lines;
    // The account is passed by reference. 'Interessent;14' comes back as 'Interessent', cut at the
    // semicolon, even though the import fails.
    QString accountAfter;
  } cases[] = {
      {"XXX", "", "10000", {"FEHLER: unbekannte Belegart, XXX"}, "10000"},
      {"VPW", "VXX", "10000", {"FEHLER: unbekannte Belegart aus XML-Datei, VXX"}, "10000"},
      // Only the exact word makes a DUMMY order.
      {"VPW", "dummy", "10000", {"FEHLER: unbekannte Belegart aus XML-Datei, dummy"}, "10000"},
      {"VPW", "", "99999", {"FEHLER: Konto '99999' nicht gefunden", "FEHLER: Beleginitialisierung, Kunde setzen"}, "99999"},
      {"VPW",
       "",
       "70000",
       {"FEHLER: Konto '70000' ist kein Debitorenkonto", "FEHLER: Beleginitialisierung, Kunde setzen"},
       "70000"},
      // A prospect needs a pre-sales type; otherwise the word reaches the account.
      {"VPW",
       "VVA",
       "Interessent;14",
       {"FEHLER: Konto 'Interessent' nicht gefunden", "FEHLER: Beleginitialisierung, Kunde setzen"},
       "Interessent"},
      {"VPW",
       "VPA",
       "Interessent;999",
       {"FEHLER: Adresse 999 nicht gefunden",
        "FEHLER: Beleginitialisierung (Vorverkaufsbeleg als Interessent), Adresse/Interessent setzen"},
       "Interessent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.setting + u'/' + c.docType + u'/' + c.account).toStdString());
    cfg.OLDocType = c.setting;
    // An empty docType leaves the element out altogether, so that the setting applies.
    loadSalesOrder(QStringLiteral("7001"),
                   c.docType.isEmpty() ? Elements{} : Elements{{QStringLiteral("DocType"), c.docType}});
    const qsizetype before = errorLines().size();
    QString account = c.account;
    EXPECT_FALSE(CreateVKBelegFromOrder(account, false, false, true));
    QStringList written = errorLines().mid(before);
    // Cuts off the five characters of the "log: " prefix that errorLines() puts before each line,
    // so the table can hold the bare texts.
    for (QString& line : written) line.remove(0, 5);
    EXPECT_EQ(written, c.lines);
    EXPECT_EQ(account, c.accountAfter);
  }
  // Checked once after the loop, so these counts cover every case: neither a document nor its
  // process row may remain, and LastOrderID still has its starting value 4000.
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 0);
  EXPECT_EQ(rows(QStringLiteral("KHKVKVorgaenge")), 0);
  EXPECT_EQ(lastOrderId(), QStringLiteral("4000"));
}

// The order type DUMMY leads to the ImportDummyOrder hook instead of the document code. The first
// import runs with the hook as it was set up, the second with one that records its arguments.
TEST_F(SalesDocumentImportTest, ADummyOrderMakesNoDocument) {
  loadSalesOrder(QStringLiteral("7001"), {{QStringLiteral("DocType"), QStringLiteral("DUMMY")}});
  // Without positions there are no articles to update, and without a reply template nothing to send.
  EXPECT_TRUE(import());
  EXPECT_TRUE(errorLines().isEmpty());

  QString seen;
  // Joins both arguments into one text, so a single comparison shows that the account and the
  // feedback flag arrive unchanged.
  orderImportHooks().ImportDummyOrder = [&](QString& account, bool statusFeedback) {
    seen = account + (statusFeedback ? QStringLiteral("/mit Rückmeldung") : QString());
    return true;
  };
  EXPECT_TRUE(import(QStringLiteral("10001")));
  EXPECT_EQ(seen, QStringLiteral("10001/mit Rückmeldung"));
  // The journal holds the calls of both imports, so this also proves that the first one started no
  // document.
  EXPECT_FALSE(ol::callJournal().join(u' ').contains(QStringLiteral("InitializeDocument")));
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 0);
}

// The same loaded order is imported twice, first without and then with ParkOnError, so the setting
// alone makes the difference.
TEST_F(SalesDocumentImportTest, FailedPositionsStoreNothingUnlessParkingIsAsked) {
  // Set before the first import as well, although only a stored document gets as far as printing.
  cfg.OLPrintProcess = QStringLiteral("AUTO");

  loadFailingOrder();
  EXPECT_FALSE(import());
  EXPECT_EQ(errorLines().last(), QStringLiteral("log: FEHLER: ") + kPositionsError);
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 0);
  // A discarded order must not move LastOrderID, which would mark it as imported.
  EXPECT_EQ(lastOrderId(), QStringLiteral("4000"));
  // The discarded document stays at hand until the next import.
  ASSERT_TRUE(oBeleg);
  EXPECT_FALSE(oBeleg->isStored());

  cfg.ParkOnError = true;
  EXPECT_TRUE(import());
  const QStringList lines = logLines();
  // The last four lines fix the order of the steps: the positions error, the warning that parks
  // the document, the save, and then the print.
  EXPECT_EQ(lines.mid(lines.size() - 4),
            (QStringList{QStringLiteral("FEHLER: ") + kPositionsError,
                         QStringLiteral("WARNUNG: Beleg-Positionen konnten nicht korrekt angefügt werden (") +
                             kPositionsError + QStringLiteral("), Beleg wird geparkt"),
                         QStringLiteral("Beleg wurde angelegt/gespeichert (geparkt), Belegart: Web-Shop Bestellung (VPW), "
                                        "Belegnummer: 2026-10001"),
                         QStringLiteral("Beleg wurde in den Stapel gedruckt, Belegnummer: 2026-10001")}));
  EXPECT_EQ(stored(QStringLiteral("Belegstatus")), QStringLiteral("1"));
  // 10001 is the first number of this type, so the discarded attempt before it used none up.
  EXPECT_EQ(stored(QStringLiteral("Belegnummer")), QStringLiteral("10001"));
  EXPECT_EQ(stored(QStringLiteral("Druckprozess")), QStringLiteral("1"));
  // A parked document counts as imported: the result is true and LastOrderID moves on to 7001.
  EXPECT_EQ(lastOrderId(), QStringLiteral("7001"));
  ASSERT_TRUE(oBeleg);
  EXPECT_TRUE(oBeleg->isStored());
}

// Three imports of the same failing order: the mail is accepted, then its receiver is refused,
// then no server is set. The import fails each time because of the positions, whatever becomes of
// the mail.
TEST_F(SalesDocumentImportTest, APositionsFailureIsMailedWhenMailIsConfigured) {
  SmtpPeer peer;
  // The last list names receivers the peer turns away; the second half of the test switches to
  // that address.
  ASSERT_TRUE(peer.start({SmtpPeer::Tls::None, QString(), QString(), {QStringLiteral("refused@shop.test")}}))
      << peer.error().toStdString();
  cfg.LOGEMailAddressSender = QStringLiteral("zamo@shop.test");
  cfg.LOGEMailAddressReceiver = QStringLiteral("admin@shop.test");
  cfg.LOGEMailSMTPServer = peer.address();
  // A customer name that holds an IBAN never leaves in readable form.
  erp.execute(QStringLiteral("UPDATE KHKAdressen SET Name1 = 'Berger DE89370400440532013000' WHERE Adresse = 7"));

  loadFailingOrder();
  EXPECT_FALSE(import());
  // ASSERT rather than EXPECT, because the next line reads the first mail and must not run on an
  // empty list.
  ASSERT_EQ(peer.mails().size(), 1);
  const ReceivedMail mail = peer.mails().at(0);
  EXPECT_EQ(mail.subject, QStringLiteral("ZAMO-Fehler: Bestellimport fehlerhaft - Shop-Bestellnummer: 7001"));
  ASSERT_FALSE(mail.parts.isEmpty());
  // The mail carries the same error text as the log. Of the IBAN in the customer's name only the
  // last four digits, 3000, stay readable.
  EXPECT_EQ(QString::fromLatin1(mail.parts.at(0).payload).trimmed(),
            QStringLiteral("Belegimport konnte nicht ausgeführt werden:\r\nShop-Bestellnummer: 7001\r\n"
                           "Kunde: 10000 - Berger ******************3000\r\nFehler:") +
                kPositionsError);
  EXPECT_TRUE(logLines().contains(QStringLiteral("EMail mit 'Bestellimport fehlerhaft' - Shop-Bestellnummer: 7001 wurde gesendet")));

  cfg.LOGEMailAddressReceiver = QStringLiteral("refused@shop.test");
  EXPECT_FALSE(import());
  // Still the one mail from before: the refused one did not get through.
  EXPECT_EQ(peer.mails().size(), 1);
  // Only the start of the line and the reply code are compared, since the status text between them
  // comes from the mail exchange.
  EXPECT_TRUE(errorLines().last().startsWith(
      QStringLiteral("log: FEHLER: EMail mit 'Bestellimport fehlerhaft' - Shop-Bestellnummer: 7001 konnte nicht gesendet "
                     "werden, Status:")));
  EXPECT_TRUE(errorLines().last().contains(QStringLiteral(", Fehler:Error 550")));

  // Without mail settings nothing is sent and no mail line is written.
  cfg.LOGEMailSMTPServer.clear();
  // The log already holds mail lines from the two imports above, so only what follows this point
  // may be searched.
  const qsizetype before = logLines().size();
  EXPECT_FALSE(import());
  EXPECT_EQ(logLines().mid(before).filter(QStringLiteral("EMail")), QStringList());
}

// An order number of the shape of a card number names the order in the failure mail and its line;
// the order's card number does not show.
TEST_F(SalesDocumentImportTest, TheFailureMailNamesTheOrder) {
  SmtpPeer peer;
  ASSERT_TRUE(peer.start({SmtpPeer::Tls::None, QString(), QString(), {}})) << peer.error().toStdString();
  cfg.LOGEMailAddressSender = QStringLiteral("zamo@shop.test");
  cfg.LOGEMailAddressReceiver = QStringLiteral("admin@shop.test");
  cfg.LOGEMailSMTPServer = peer.address();
  // 3 + 7 + 7 = 17 digits in groups, a length card numbers can have, so masking by shape alone
  // would hide the order number too.
  const QString id = QStringLiteral("302-1234567-1234567");
  // The customer's name carries the same card number as the order's KKNummer, which gives the mail
  // body something to mask beside the order number it must leave whole.
  erp.execute(QStringLiteral("UPDATE KHKAdressen SET Name1 = 'Berger 6011 0009 9013 9424' WHERE Adresse = 7"));

  loadFailingOrder(id, {{QStringLiteral("KKNummer"), QStringLiteral("6011 0009 9013 9424")}});
  EXPECT_FALSE(import());
  ASSERT_EQ(peer.mails().size(), 1);
  const ReceivedMail mail = peer.mails().at(0);
  EXPECT_EQ(mail.subject, QStringLiteral("ZAMO-Fehler: Bestellimport fehlerhaft - Shop-Bestellnummer: ") + id);
  ASSERT_FALSE(mail.parts.isEmpty());
  const QString body = QString::fromLatin1(mail.parts.at(0).payload);
  EXPECT_TRUE(body.contains(QStringLiteral("Shop-Bestellnummer: ") + id)) << body.toStdString();
  // Masking keeps the spaces between the groups and the last four digits.
  EXPECT_TRUE(body.contains(QStringLiteral("Kunde: 10000 - Berger **** **** **** 9424"))) << body.toStdString();
  EXPECT_TRUE(logLines().contains(QStringLiteral("EMail mit 'Bestellimport fehlerhaft' - Shop-Bestellnummer: ") + id +
                                  QStringLiteral(" wurde gesendet")));
}

// A refusal by the check or by the save ends the import even with ParkOnError: no rows,
// LastOrderID unchanged, and the document given up.
TEST_F(SalesDocumentImportTest, ARefusedCheckOrSaveLeavesNoRow) {
  // Without parking the failed positions would end the import before the check and the save are
  // reached.
  cfg.ParkOnError = true;
  // Seven errors, two more than get logged: the expected lines stop at E5, so E6 and E7 show the
  // limit.
  const QStringList seven{"E1", "E2", "E3", "E4", "E5", "E6", "E7"};
  const struct {
    ol::FaultPoint point;
    ol::Fault fault;
    QStringList lines;
  } cases[] = {
      {ol::FaultPoint::SaveDocument,
       ol::Fault::refusing(seven, {QStringLiteral("W1")}),
       {"FEHLER: E1", "FEHLER: E2", "FEHLER: E3", "FEHLER: E4", "FEHLER: E5", "FEHLER: Beleg parken fehlgeschlagen"}},
      // No error but other entries: those are logged instead.
      {ol::FaultPoint::SaveDocument,
       ol::Fault::refusing({}, {QStringLiteral("W1"), QStringLiteral("W2")}),
       {"FEHLER: W1", "FEHLER: W2", "FEHLER: Beleg parken fehlgeschlagen"}},
      {ol::FaultPoint::CheckDocument,
       ol::Fault::refusing(seven, {QStringLiteral("W1")}),
       {"FEHLER: E1", "FEHLER: E2", "FEHLER: E3", "FEHLER: E4", "FEHLER: E5",
        "FEHLER: Beleg prüfen/validieren fehlgeschlagen"}},
      // After a refused check the other entries are not logged.
      {ol::FaultPoint::CheckDocument,
       ol::Fault::refusing({}, {QStringLiteral("W1")}),
       {"FEHLER: Beleg prüfen/validieren fehlgeschlagen"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.last().toStdString());
    loadFailingOrder();
    ol::injectFault(c.point, c.fault);
    const qsizetype before = logLines().size();
    EXPECT_FALSE(import());
    const QStringList written = logLines().mid(before);
    // The lines about the failed positions and the parking come first, so only the end of the log
    // is compared.
    EXPECT_EQ(written.mid(written.size() - c.lines.size()), c.lines);
    EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 0);
    EXPECT_EQ(rows(QStringLiteral("KHKVKVorgaenge")), 0);
    EXPECT_EQ(lastOrderId(), QStringLiteral("4000"));
    // Unlike after failed positions, where the discarded document stays in `oBeleg`, a refused
    // check or save leaves it empty.
    EXPECT_FALSE(oBeleg);
  }
}

// An error raised inside the document code is caught by the import, logged as number and text, and
// turned into a false result.
TEST_F(SalesDocumentImportTest, AnErrorRaisedWhileBuildingEndsTheImport) {
  // Without this field the import logs an error line about it, and the comparison with a single
  // line below would fail.
  addShopOrderIdField();
  loadFailingOrder();
  // An older document is put in place first, so the end of the test can tell whether the import
  // replaced it. `previous` keeps it alive, so the new document cannot be given the same address.
  oBeleg = std::make_shared<ol::Document>();
  const auto previous = oBeleg;
  ol::injectFault(ol::FaultPoint::RecalculateDocument, ol::Fault::raising(4711, QStringLiteral("Kaputt")));
  EXPECT_FALSE(import());
  // The positions error is absent although the article is unknown, so the raised error ends the
  // import before that step reports anything.
  EXPECT_EQ(errorLines(), QStringList{QStringLiteral("log: FEHLER: Belegverarbeitung, 4711-Kaputt")});
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 0);
  // The error tail leaves the discarded document.
  EXPECT_TRUE(oBeleg);
  EXPECT_NE(oBeleg, previous);
}

// Once the document is saved, later steps may fail without undoing it. Taxation, LastOrderID and
// confirmation each fail here, yet each following step still runs and the result stays true.
TEST_F(SalesDocumentImportTest, FailuresAfterTheSaveKeepTheDocumentAndTheResult) {
  cfg.ParkOnError = true;
  cfg.OLPrintProcess = QStringLiteral("AUTO");
  // The order's country gives another taxation than the account's, and its name cannot be read.
  cfg.TaxationWarning = 2;
  erp.execute(QStringLiteral("DROP TABLE KHKBesteuerungsarten"));
  // The directory does not exist, so writing LastOrderID fails.
  gsINIFile = path(QStringLiteral("missing/ZAMO.INI"));
  // The confirmation's user-field query names a column the documents lack.
  cfg.XMLHTTPStatusChange = QStringLiteral("http://shop.invalid/status?order=$ORDERNR$");
  cfg.XMLHTTPVKBelegUserFields = QStringLiteral("USER_Fehlt");
  loadFailingOrder(QStringLiteral("7001"), {{QStringLiteral("Country"), QStringLiteral("CH")}});

  EXPECT_TRUE(import());
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 1);
  const QStringList lines = logLines();
  EXPECT_EQ(lines.filter(QStringLiteral("FEHLER: Belegverarbeitung nach dem Speichern (Besteuerung), ")).size(), 1);
  // Printing comes after the failed taxation step and still succeeds.
  EXPECT_TRUE(lines.contains(QStringLiteral("Beleg wurde in den Stapel gedruckt, Belegnummer: 2026-10001")));
  EXPECT_TRUE(lines.contains(QStringLiteral("FEHLER: LastOrderID '7001' konnte nicht in die Konfigurationsdatei '") +
                             gsINIFile + QStringLiteral("' geschrieben werden")));
  // As the last line of the log, this shows that the confirmation was attempted even though
  // LastOrderID could not be written.
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("FEHLER: Belegverarbeitung nach dem Speichern (Shop-Rückmeldung), ")))
      << lines.last().toStdString();
  EXPECT_TRUE(lines.last().contains(QStringLiteral("USER_Fehlt"))) << lines.last().toStdString();
}

// A stored document that could not be printed says so in a warning and stays; without batch
// printing configured nothing is said.
TEST_F(SalesDocumentImportTest, AFailedPrintIsAWarningAndKeepsTheDocument) {
  // The cases depend on their order: each stores one document and so takes the next number, the
  // first 10001 without a print line, the others 10002 and 10003.
  cfg.ParkOnError = true;
  const struct {
    const char* process;  // OLPrintProcess
    bool dropMarks;       // the print marks cannot be written
    QStringList lines;    // the print lines of the import
  } cases[] = {
      {"", false, {}},
      {"Kein Prozess",
       false,
       {"WARNUNG: Stapel-Druckprozess nicht gefunden Kein Prozess für Belegart VPW",
        "WARNUNG: Beleg wurde nicht gedruckt, Belegnummer: 2026-10002"}},
      {"AUTO",
       true,
       {"FEHLER: Stapeldruck konnte nicht initialisiert werden",
        "WARNUNG: Beleg wurde nicht gedruckt, Belegnummer: 2026-10003"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.process);
    cfg.OLPrintProcess = QString::fromUtf8(c.process);
    // The table is not restored afterwards, so this case has to be the last.
    if (c.dropMarks) erp.execute(QStringLiteral("DROP TABLE KHKDruckbelegeKennzeichen"));
    const int documents = rows(QStringLiteral("KHKVKBelege"));
    const qsizetype before = logLines().size();
    loadFailingOrder();
    EXPECT_TRUE(import());
    // All cases import order 7001 again, and each time one more document is stored.
    EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), documents + 1);
    // The pattern also finds "gedruckt" and "Stapeldruck", so an empty result means that printing
    // was not mentioned at all.
    EXPECT_EQ(logLines().mid(before).filter(QRegularExpression(QStringLiteral("[Dd]ruck"))), c.lines);
  }
}

TEST_F(SalesDocumentImportTest, TheStatusFeedbackFlagWritesLastOrderIdAndConfirms) {
  cfg.ParkOnError = true;
  ScriptedShop shop;
  ShopStep refused;
  refused.reason = QStringLiteral("Forbidden");
  refused.status = 403;
  // The answers are used in the order of the requests: accepted, refused with 403, accepted. The
  // first import sends none and so uses none up.
  ASSERT_TRUE(shop.start({ShopStep{}, refused, ShopStep{}})) << shop.error().toStdString();
  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/status?order=$ORDERNR$&saldo=$SALDO$"));
  // Periods are year * 1000 + month, so this is January of the current year, 2026001 for 2026.
  // 12.5 debit less 0 credit gives the balance expected in the request.
  erp.execute(QStringLiteral("INSERT INTO KHKKontenumsatz (Kto, Periode, SollEW, HabenEW) VALUES ('10001', %1, 12.5, 0)")
                  .arg(todayDate().date().year() * 1000 + 1));
  loadFailingOrder(QStringLiteral("7001"));
  // With the flag off the document is still imported, but LastOrderID stays at 4000 and the shop
  // hears nothing.
  EXPECT_TRUE(import(QStringLiteral("10000"), false, false, false));
  EXPECT_EQ(lastOrderId(), QStringLiteral("4000"));
  EXPECT_TRUE(shop.requests().isEmpty());

  // The confirmation goes out after LastOrderID was written, with the document's account.
  loadFailingOrder(QStringLiteral("7002"));
  EXPECT_TRUE(import(QStringLiteral("10001")));
  EXPECT_EQ(lastOrderId(), QStringLiteral("7002"));
  ASSERT_EQ(shop.requests().size(), 1);
  // %2C is an encoded comma: the balance goes out as 12,5. Only account 10001 was given a balance,
  // so the value also shows whose account was used.
  EXPECT_EQ(shop.requests()[0].path, QStringLiteral("/status?order=7002&saldo=12%2C5"));

  // A refused confirmation logs its line; the document stays imported as it was stored.
  loadFailingOrder(QStringLiteral("7003"));
  EXPECT_TRUE(import());
  EXPECT_EQ(errorLines().last(), QStringLiteral("log: FEHLER: HTTP-XML Status setzen fehlgeschlagen, Bestell-Nr: 7003"));
  EXPECT_EQ(lastOrderId(), QStringLiteral("7003"));
  // Several documents are stored by now, hence the sort for the newest. Its column holds ShopID
  // and order number, SHOP1 + 7003, with nothing appended.
  EXPECT_EQ(valueOf(QStringLiteral("SELECT WebCommerceID FROM KHKVKBelege ORDER BY BelID DESC")), QStringLiteral("SHOP17003"));

  // The prefix POST: changes the request method, and the part after the question mark then travels
  // as the body.
  cfg.XMLHTTPStatusChange = QStringLiteral("POST:") + shop.url(QStringLiteral("/post?order=$ORDERNR$"));
  loadFailingOrder(QStringLiteral("7004"));
  EXPECT_TRUE(import());
  EXPECT_EQ(logLines().last(), QStringLiteral("HTTP-XML-POST Status aktualisiert, Bestell-Nr: 7004 , Rückmeldung: OK"));
  ASSERT_EQ(shop.requests().size(), 3);
  EXPECT_EQ(shop.requests()[2].body, QByteArray("order=7004"));
}

// Elements that change nothing by themselves let the order through.
TEST_F(SalesDocumentImportTest, ElementsThatChangeNothingByThemselvesPass) {
  // The unknown article would fail the import by itself; with parking on, a true result shows that
  // the extra elements did not stop it.
  cfg.ParkOnError = true;
  loadFailingOrder(QStringLiteral("7001"), {{QStringLiteral("ForceDATaxationCheck"), QStringLiteral("1")},
                                            {QStringLiteral("DACountry"), QStringLiteral("AT")}});
  EXPECT_TRUE(import());
}

// ParkOnError stays off, so the import fails at the positions and leaves the unsaved document,
// whose head is already filled, in `oBeleg`.
TEST_F(SalesDocumentImportTest, TheHeadTakesDateUserAndMatchcodeFromTheOrder) {
  cfg.OLUser = QStringLiteral("Webshop-Import");
  // The matchcode holds at most 50 characters. In the second case the standard text with both
  // marks reaches 48 with the space before the bracket, so only "(S" of the shop part remains. An
  // own OrderMatchcode gets the shop order id for each $1 and no marks. An unreadable OrderDate
  // falls back to the current date.
  const struct {
    Elements head;
    bool newCustomer;
    bool addressChanged;
    QString date;
    QString matchcode;
  } cases[] = {
      {{{"OrderDate", "15.03.2026 14:30:00"}}, false, false, "15.03.2026 00:00", "Bestell-Nr: SHOP14711 (Shop:Webshop)"},
      {{{"OrderDate", "kein Datum"}}, true, true, "03.02.2026 00:00",
       "Bestell-Nr: SHOP14711 !NEUKUNDE! !ADR-ÄNDERUNG! (S"},
      {{{"OrderMatchcode", "Web $1 / $1"}}, true, true, "03.02.2026 00:00", "Web SHOP14711 / SHOP14711"},
      {{{"OrderMatchcode", QString(60, u'x')}}, false, false, "03.02.2026 00:00", QString(50, u'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.matchcode.toStdString());
    loadSalesOrder(QStringLiteral("4711"), c.head, {kUnknownArticle});
    EXPECT_FALSE(import(QStringLiteral("10000"), c.newCustomer, c.addressChanged));
    ASSERT_TRUE(oBeleg);
    const ol::DocumentHead& head = oBeleg->head();
    EXPECT_EQ(head.date.toString(QStringLiteral("dd.MM.yyyy hh:mm")), c.date);
    EXPECT_EQ(head.deliveryDate, head.date);
    // The period follows the order's date, not the day of the import: 15.03.2026 gives 2026 * 1000
    // + 3 = 2026003.
    EXPECT_EQ(head.period, head.date.date().year() * 1000 + head.date.date().month());
    EXPECT_EQ(head.documentYear, 2026);
    EXPECT_EQ(head.user, QStringLiteral("Webshop-Import"));
    EXPECT_EQ(head.matchcode, c.matchcode);
  }
}

TEST_F(SalesDocumentImportTest, TheShopOrderIdGoesIntoTheUserFieldOrItsFallBackColumn) {
  cfg.ParkOnError = true;
  loadFailingOrder(QStringLiteral("7001"), {{QStringLiteral("EMail"), QStringLiteral("anna@example.com")}});
  EXPECT_TRUE(import());
  // The missing user field is reported as an error but does not stop the import; the id goes into
  // WebCommerceID instead.
  EXPECT_TRUE(errorLines().contains(QStringLiteral(
      "log: FEHLER: USER_Feld ZAMOWebCommerceID nicht vorhanden, dies ist ab Version 6.2 (Evolution 2014) erforderlich")));
  EXPECT_EQ(stored(QStringLiteral("WebCommerceID")), QStringLiteral("SHOP17001"));

  // `stored` reads without a condition, so the first document has to go before the second import.
  erp.execute(QStringLiteral("DELETE FROM KHKVKBelege"));
  addShopOrderIdField();
  erp.execute(QStringLiteral("ALTER TABLE KHKVKBelege ADD USER_BestellEMail varchar(80)"));
  erp.execute(QStringLiteral("INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('VKBeleg', 'USER_BestellEMail', 10, 80)"));
  const qsizetype before = errorLines().size();
  EXPECT_TRUE(import());
  EXPECT_EQ(errorLines().mid(before).filter(QStringLiteral("USER_Feld")), QStringList());
  EXPECT_EQ(stored(QStringLiteral("USER_ZAMOWebCommerceID")), QStringLiteral("SHOP17001"));
  EXPECT_EQ(stored(QStringLiteral("USER_BestellEMail")), QStringLiteral("anna@example.com"));
  // With the user field present the other column stays unused. IsNull makes NULL and an empty text
  // compare alike.
  EXPECT_EQ(stored(QStringLiteral("IsNull(WebCommerceID, '')")), QString());
}

TEST_F(SalesDocumentImportTest, AnIdThatCannotKeepItsFlagsIsRefusedBeforeAnythingIsBuilt) {
  cfg.ParkOnError = true;
  cfg.ShopID = QString(37, u'S');  // 37 + 5 + "|" + 7 flags = 50 characters fit WebCommerceID
  // Five characters give exactly 50 and pass. The order below has one more, 37 + 6 + 1 + 7 = 51,
  // and is refused even with ParkOnError on.
  loadFailingOrder(QStringLiteral("70001"));
  EXPECT_TRUE(import());

  loadFailingOrder(QStringLiteral("700012"));
  EXPECT_FALSE(import());
  EXPECT_EQ(errorLines().last(),
            QStringLiteral("log: FEHLER: Shop-Bestellnummer '") + cfg.ShopID +
                QStringLiteral("700012' ist zu lang für KHKVKBelege.WebCommerceID (51 Zeichen mit Statuskennzeichen, "
                               "höchstens 50), Beleg wird nicht angelegt"));
  // The one entry belongs to the first import, so the refused order was turned down before a
  // document was begun.
  EXPECT_EQ(ol::callJournal().filter(QStringLiteral("InitializeDocument")).size(), 1);
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 1);

  // The user field holds it.
  addShopOrderIdField();
  // The same order with the same 43-character id passes now, because the length limit concerns
  // only WebCommerceID.
  EXPECT_TRUE(import());
  EXPECT_EQ(rows(QStringLiteral("KHKVKBelege")), 2);
}

// Checks the time span in which lookups can see the document: not yet while contacts are read,
// visible for the process matchcode and up to the confirmation, and gone once the import returns.
TEST_F(SalesDocumentImportTest, LookupsSeeTheDocumentOnlyWhileItsOrderIsImported) {
  cfg.ParkOnError = true;
  // A view left over from an earlier order.
  class Stale : public OrderDocumentView {
   public:
    QString account() const override { return QStringLiteral("ALT"); }
    std::int32_t addressId() const override { return 1; }
  };
  setOrderDocumentView(std::make_shared<Stale>());
  QStringList seen;
  // Notes the account visible at the moment of the call, or "-" when there is no view.
  const auto look = [&] {
    const auto view = orderDocumentView();
    seen << (view ? view->account() : QStringLiteral("-"));
  };
  // The contacts are read before the document is shown, so the contact's mapping runs without a
  // view and its placeholder stays as written: contact 1. The stale view (ALT), or this order's
  // document shown too early (10001), would turn it into none. The process matchcode is read
  // after the document is shown: its mapping sees this order's account.
  cfg.ReplaceOrderConstantsFile = path(QStringLiteral("Constants.INI"));
  // Both mappings use the recipient placeholder, so their results tell which view, if any, was set
  // when each ran.
  writeBytes(cfg.ReplaceOrderConstantsFile,
             QByteArray("[AspID]\r\n*=SELECT CASE '$A0Empfaenger' WHEN 'ALT' THEN 0 WHEN '10001' THEN 0 ELSE 1 END\r\n"
                        "[ProcessMatchcode]\r\n*=SELECT 'gesehen: ' || '$A0Empfaenger'\r\n"));
  // The confirmation through the connector is the document's last step.
  cfg.XMLHTTPStatusChange = QStringLiteral("{PLENTY}");
  FakeConnector connector;
  // Runs `look` at the moment the connector's success line is logged, which is still inside the
  // import.
  whenLogged(QStringLiteral("PLENTY-Connector: Status aktualisiert"), look);
  loadFailingOrder(QStringLiteral("7001"), {{QStringLiteral("AspID"), QStringLiteral("1")},
                                            {QStringLiteral("ProcessMatchcode"), QStringLiteral("Vorgang")}});
  EXPECT_TRUE(import(QStringLiteral("10001")));
  EXPECT_EQ(stored(QStringLiteral("A0Ansprechpartner")), QStringLiteral("1"));
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Matchcode FROM KHKVKVorgaenge")), QStringLiteral("gesehen: 10001"));
  // Exactly one entry: the confirmation was logged once, and the view then showed this order's
  // account.
  EXPECT_EQ(seen, QStringList{QStringLiteral("10001")});
  // The view is removed, and the older one does not come back, while the document itself stays in
  // `oBeleg`.
  EXPECT_FALSE(orderDocumentView());
  EXPECT_TRUE(oBeleg);
}

// With a pre-sales type such as VPA, 'Interessent;14' means address 14 without a customer account;
// the address number is taken from behind the semicolon.
TEST_F(SalesDocumentImportTest, AProspectGetsAPreSalesDocumentOfItsAddress) {
  cfg.ParkOnError = true;
  loadFailingOrder(QStringLiteral("7001"), {{QStringLiteral("DocType"), QStringLiteral("VPA")}});
  QString account = QStringLiteral("Interessent;14");
  // Called directly rather than through import(), because the shortened account is checked next.
  EXPECT_TRUE(CreateVKBelegFromOrder(account, false, false, true));
  EXPECT_EQ(account, QStringLiteral("Interessent"));
  EXPECT_EQ(logLines().filter(QStringLiteral("Belegnummer")).first(),
            QStringLiteral("Beleg (Vorverkaufsbeleg als Interessent) wurde angelegt/gespeichert (geparkt), Belegart: "
                           "Angebot (VPA), Belegnummer: 2026-1"));
  EXPECT_TRUE(journal().contains(QStringLiteral("trace: Beleganlage (Vorverkaufsbeleg als Interessent)")));
  // Recipient and address number are both 14, the prospect flag is -1 and the prospect account 0.
  // Joining the columns checks them in one query, and a NULL in one of them would spoil the whole
  // text.
  EXPECT_EQ(valueOf(QStringLiteral("SELECT A0Empfaenger || '/' || A0AdressNr || '/' || IstInteressent || '/' || "
                                   "InteressentKto || '/' || A0Name1 FROM KHKVKBelege")),
            QStringLiteral("14/14/-1/0/Jonas Schmidt"));
}

}  // namespace
}  // namespace zamo::test
