#include "shell/import_run.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>
#include <QRegularExpression>
#include <sqlite3.h>

#include "erp/lookup_support.h"
#include "erp/ol_login.h"
#include "foundation/file_lock.h"
#include "foundation/ui_hooks.h"
#include "import_run_fixture.h"
#include "orderimport/orderimport_hooks.h"
#include "platform/values/error.h"
#include "shell/import_run_hooks.h"
#include "shell/import_sequence.h"
#include "support/scripted_shop.h"
#include "support/smtp_peer.h"
#include "support/outside_modules.h"
#include "support/persons_copies.h"
#include "transfer/plenty_connector.h"

namespace zamo {
namespace {

using test::salesOrder;
using test::SmtpPeer;
using test::TestOrder;
using test::writeBytes;

const QString kStartLine = QStringLiteral("Start Beleg-Import ---------------------------------------------");
const QString kEndLine = QStringLiteral("Ende Beleg-Import  ---------------------------------------------");
const QString kSummaryLine = QStringLiteral("Zusammenfassung    ---------------------------------------------");
const QString kStopLine = QStringLiteral("STOP Abbruch Beleg-Import --------------------------------");
const QString kNoFilesLine = QStringLiteral("Beleg-Import XML - Keine Dateien zur Verarbeitung vorhanden");

// The run on the demo company, with every hook of work it calls recording its calls. A sales
// confirmation through the connector (XMLHTTPStatusChange "{PLENTY}", with the fake connector of
// confirmThroughConnector) calls onConfirmation once the connector took it.
class ImportRunTest : public test::ImportRunTest {
 protected:
  void SetUp() override {
    test::ImportRunTest::SetUp();
    shellHooks().ShowNextImportTime = [](const QString&) {};
    orderImportHooks().ImportDummyOrder = [this](QString& account, bool) {
      return record(QStringLiteral("ImportDummyOrder(%1)").arg(account));
    };
  }
  void TearDown() override {
    resetOrderImportHooks();
    resetPlentyConnector();
  }

  // Dates the killed runs' working files `left` and a person's copies `persons` (relative to the
  // temp folder) two hours back, runs an import that finds no order file, and expects the working
  // files gone, each named in the log, and the person's copies as they were.
  void expectOnlyLeftoversGo(const QStringList& left, const QStringList& persons) {
    const QDateTime twoHoursAgo = QDateTime::currentDateTime().addSecs(-7200);
    for (const QString& name : left + persons) test::writeChangedAt(path(name), name.toUtf8(), twoHoursAgo);
    EXPECT_FALSE(gbImport());
    for (const QString& name : left) EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
    for (const QString& name : persons) EXPECT_EQ(test::readBytes(path(name)), name.toUtf8()) << name.toStdString();
    QStringList removed = journalWith({QStringLiteral("abgebrochenen Laufs gelöscht: '")});
    QStringList expected;
    for (const QString& name : left) expected << QStringLiteral("log: ") + test::sweptLine(path(name));
    removed.sort();
    expected.sort();
    EXPECT_EQ(removed, expected);
  }

  void confirmThroughConnector() {
    connector = std::make_unique<test::FakeConnector>();
    cfg.XMLHTTPStatusChange = QStringLiteral("{PLENTY}");
    test::whenLogged(QStringLiteral("PLENTY-Connector: Status aktualisiert"), [this] {
      if (onConfirmation) onConfirmation();
    });
  }

  // Confirmations go to the scripted shop, which takes each, with the order number and the
  // balance of the account the run passed (7 for customer 10000, 0 for a new one).
  void confirmToShop() {
    ASSERT_TRUE(shop.start({test::ShopStep{}})) << shop.error().toStdString();
    cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/c?o=$ORDERNR$&s=$SALDO$"));
    erp.execute(QStringLiteral("INSERT INTO KHKKontenumsatz (Kto, Periode, SollEW, HabenEW) VALUES ('10000', %1, 7, 0)")
                    .arg(todayDate().date().year() * 1000 + 1));
  }
  // What the shop was sent, in order.
  QStringList confirmations() const {
    QStringList paths;
    for (const test::ShopRequest& request : shop.requests()) paths << request.path;
    return paths;
  }
  // The recorded calls and the confirmation lines, in the order of the log.
  QStringList callsAndConfirmations() const {
    QStringList picked;
    for (const QString& line : logLines()) {
      if (line.startsWith(QLatin1String("TEST: ")) || line.contains(QLatin1String(" Status aktualisiert"))) {
        picked << line.section(QStringLiteral(" , Rückmeldung"), 0, 0).remove(QStringLiteral("TEST: "));
      }
    }
    return picked;
  }

  test::ScriptedShop shop;

  // The log lines from the line that begins with `first` on.
  QStringList logFrom(const QString& first) const {
    const QStringList lines = logLines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (lines[i].startsWith(first)) return lines.mid(i);
    }
    return {};
  }

  bool hasLine(const QString& line) const { return logLines().contains(line); }

  std::function<void()> onConfirmation;
  std::unique_ptr<test::FakeConnector> connector;
};

// One order list as a routing table: each file holds the orders of one route; the run's calls,
// counts and lines, and where each file goes.
TEST_F(ImportRunTest, OneRunRoutesEveryKindOfOrder) {
  // Imported before: a sales document with status flags behind its id and an open process, a
  // purchase document.
  erp.execute(QStringLiteral(
      "INSERT INTO KHKVKBelege (Mandant, BelID, USER_ZAMOWebCommerceID) VALUES (1, 900, 'SHOP11001|0100000')"));
  erp.execute(QStringLiteral("INSERT INTO KHKVKBelegeVorgaenge (Mandant, BelID, VorID) VALUES (1, 900, 9000)"));
  erp.execute(QStringLiteral("INSERT INTO KHKVKVorgaenge (Mandant, VorID, Empfaenger, GGErfuellt) VALUES (1, 9000, '10000', 0)"));
  erp.execute(
      QStringLiteral("INSERT INTO KHKEKBelege (Mandant, BelID, USER_ZAMOWebCommerceID) VALUES (1, 901, 'SHOP1E-2')"));
  erp.execute(QStringLiteral("INSERT INTO KHKEKBelegeVorgaenge (Mandant, BelID, VorID) VALUES (1, 901, 9010)"));
  const TestOrder newCustomer{QStringLiteral("1010"),
                              {{QStringLiteral("Name1"), QStringLiteral("Clara Neumann")},
                               {QStringLiteral("Street"), QStringLiteral("Am Hang 3")},
                               {QStringLiteral("ZIPCode"), QStringLiteral("53111")},
                               {QStringLiteral("City"), QStringLiteral("Bonn")},
                               {QStringLiteral("Country"), QStringLiteral("DE")}},
                              salesOrder(QString()).positions};
  const struct {
    QString file;
    QList<TestOrder> orders;
    QStringList lines;  // lines of the run that the file's orders write, in this order
    QString folder;     // where the file is afterwards
  } files[] = {
      {"01_no_id.xml",
       {{QString(), {{"DebNo", "10000"}}, {}}},
       {"FEHLER: Beleg fehlerhaft, TransactionID fehlt"},
       "archive/ERRORS"},
      {"02_update.xml",
       {{"U-1", {{"DocType", "update"}, {"RefTransactionID", "SHOP11001"}, {"SetProcessClosed", "1"}}, {}}},
       {"Beleg Update/Aktualisierung verarbeiten (DocType=update) , ID-Nr: SHOP1U-1 , ReferenzID: SHOP11001",
        "VK-Beleg Update/Vorgang '9000' wurde auf erfüllt gesetzt",
        "Beleg Update/Aktualisierung erfolgreich, ReferenzID: SHOP11001"},
       "archive"},
      {"03_ekupdate.xml",
       {{"U-2",
         {{"DocType", "EKUpdate"}, {"RefTransactionID", "E-2"}, {"UpdateField1", "Referenztext"},
          {"UpdateValue1", "Lieferung 2"}},
         {}}},
       {"Beleg Update/Aktualisierung verarbeiten (DocType=EKUpdate) , ID-Nr: SHOP1U-2 , ReferenzID: E-2",
        "Beleg Update/Aktualisierung OK, Feld Nr.1 'Referenztext' wurde mit dem Wert 'Lieferung 2' aktualisiert",
        "Beleg Update/Aktualisierung erfolgreich, ReferenzID: E-2"},
       "archive"},
      {"04_imported_sales.xml",
       {salesOrder("1001")},
       {"XML-Beleg übersprungen, wurde bereits verarbeitet, Bestell-Nr: SHOP11001"},
       "archive"},
      {"05_imported_purchase.xml",
       {{"E-2", {{"DocType", "EVL"}}, {}}},
       {"XML-Beleg (EK-Beleg) übersprungen, wurde bereits verarbeitet, ID-Nr: SHOP1E-2"},
       "archive"},
      {"06_purchase.xml",
       {{"E-3", {{"DocType", "ebe"}, {"KredNo", "70000"}}, salesOrder(QString()).positions}},
       {"XML-Beleg (EK-Beleg) verarbeiten, ID-Nr: SHOP1E-3",
        "XML-Beleg (EK-Beleg) verarbeitet OK, Bestell-Nr: SHOP1E-3"},
       "archive"},
      // Without NoDocImport a DUMMY order takes the road of every sales order.
      {"07_dummy.xml",
       {{"D-1", {{"DocType", "DUMMY"}, {"DebNo", "10000"}}, {}}},
       {"XML-Beleg verarbeiten, Bestell-Nr: SHOP1D-1", "XML-Beleg verarbeitet OK, Bestell-Nr: SHOP1D-1"},
       "archive"},
      // A failing order does not keep the next one of its file from being imported.
      {"08_failing.xml",
       {salesOrder("1008", "NO-SUCH-ARTICLE"), salesOrder("1009")},
       {"XML-Beleg verarbeiten, Bestell-Nr: SHOP11008", "FEHLER: Beleganlage Fehlgeschlagen, Bestell-Nr: SHOP11008",
        "XML-Beleg verarbeiten, Bestell-Nr: SHOP11009", "XML-Beleg verarbeitet OK, Bestell-Nr: SHOP11009"},
       "archive/ERRORS"},
      {"09_new_customer.xml",
       {newCustomer},
       {"XML-Beleg verarbeiten, Bestell-Nr: SHOP11010", "XML-Beleg verarbeitet OK, Bestell-Nr: SHOP11010"},
       "archive"},
      // "|" would begin the status flags behind the stored id.
      {"10_bar.xml",
       {salesOrder("10|11")},
       {"FEHLER: Beleg fehlerhaft, TransactionID enthält das Zeichen '|': 10|11"},
       "archive/ERRORS"},
  };
  for (const auto& f : files) writeOrderFile(f.file, f.orders);
  confirmToShop();

  EXPECT_TRUE(gbImport()) << journal().join(u'\n').toStdString();

  const QStringList log = logLines();
  qsizetype at = 0;
  for (const auto& f : files) {
    SCOPED_TRACE(f.file.toStdString());
    EXPECT_TRUE(filesIn(f.folder).contains(f.file)) << filesIn(f.folder).join(u' ').toStdString();
    for (const QString& line : f.lines) {
      const qsizetype found = log.indexOf(line, at);
      EXPECT_GE(found, 0) << line.toStdString();
      if (found >= 0) at = found;
    }
  }
  EXPECT_TRUE(filesIn(QStringLiteral("orders")).filter(QStringLiteral(".xml")).isEmpty());

  EXPECT_EQ(callsAndConfirmations(),
            (QStringList{"HTTP-XML Status aktualisiert, Bestell-Nr: SHOP11001",
                         "HTTP-XML Status aktualisiert, Bestell-Nr: E-2",
                         "HTTP-XML Status aktualisiert, Bestell-Nr: 1001",
                         "HTTP-XML Status aktualisiert EK-Beleg, Beleg-Nr: E-2",
                         "HTTP-XML Status aktualisiert EK-Beleg, Beleg-Nr: E-3",
                         "ImportDummyOrder(10000)", "HTTP-XML Status aktualisiert, Bestell-Nr: 1009",
                         "HTTP-XML Status aktualisiert, Bestell-Nr: 1010"}));
  // The updates pass no account, an order imported before the customer of its DebNo, a new
  // order its customer, a new one too; the purchase confirmation knows no balance.
  EXPECT_EQ(confirmations(), (QStringList{"/c?o=1001&s=$SALDO$", "/c?o=E%2D2&s=$SALDO$", "/c?o=1001&s=7",
                                          "/c?o=E%2D2&s=$SALDO$", "/c?o=E%2D3&s=$SALDO$", "/c?o=1009&s=7", "/c?o=1010&s=0"}));
  EXPECT_EQ(storedSalesOrders(), (QStringList{"SHOP11001|0100000", "SHOP11009", "SHOP11010"}));
  // What the two update orders changed.
  EXPECT_EQ(erp.company().openRecordset(QStringLiteral("SELECT GGErfuellt FROM KHKVKVorgaenge WHERE VorID = 9000")).value(0).toText(),
            QStringLiteral("-1"));
  EXPECT_EQ(erp.company().openRecordset(QStringLiteral("SELECT Referenztext FROM KHKEKBelege WHERE BelID = 901")).value(0).toText(),
            QStringLiteral("Lieferung 2"));
  EXPECT_EQ(logFrom(kSummaryLine),
            (QStringList{kSummaryLine, " - Fehler: " + QString::number(gnErrorCount),
                         " - Warnungen: " + QString::number(gnWarningCount), " - Anzahl Belege/Datensätze: 11",
                         " - Verarbeitete Belege/Datensätze: 4", " - Neue Kunden: 1", kSummaryLine, kEndLine}));
  EXPECT_FALSE(gbJobRunning);
}

// Under NoDocImport no sales document is made; a DUMMY order with KredNoCreate gets its supplier
// (sharing the customer's address) and its answer, and counts as read only.
TEST_F(ImportRunTest, NoDocImportAnswersDummyOrdersOnly) {
  configure({QStringLiteral("SellOrderImport|NoDocImport=1")});
  writeOrderFile(QStringLiteral("dummy.xml"), {{QStringLiteral("D-2"),
                                                {{QStringLiteral("DocType"), QStringLiteral("DUMMY")},
                                                 {QStringLiteral("DebNo"), QStringLiteral("10000")},
                                                 {QStringLiteral("KredNoCreate"), QStringLiteral("1")},
                                                 {QStringLiteral("KredNo"), QStringLiteral("70000")}},
                                                {}},
                                               salesOrder(QStringLiteral("1012"))});
  EXPECT_TRUE(gbImport());
  EXPECT_EQ(calls(), QStringList{QStringLiteral("ImportDummyOrder(10000)")});
  EXPECT_TRUE(journal().contains(
      QStringLiteral("trace: Kreditorenanlage/Update durch DocType=DUMMY und KredNoCreate=1 mit Angabe KredNo=70000")));
  EXPECT_TRUE(hasLine(QStringLiteral("XML-DUMMY-Beleg Rückmeldung OK, Transaction-ID: D-2")));
  EXPECT_TRUE(storedSalesOrders().isEmpty());
  EXPECT_TRUE(hasLine(QStringLiteral(" - Anzahl Belege/Datensätze: 2")));
  EXPECT_TRUE(hasLine(QStringLiteral(" - Verarbeitete Belege/Datensätze: 0")));
  EXPECT_EQ(filesIn(QStringLiteral("archive")), QStringList{QStringLiteral("dummy.xml")});
}

// With XMLHTTPAddress "{PLENTY}" the run fetches the orders the connector serves, imports them and
// confirms each one to the connector, which logs in again after the fetch released it.
TEST_F(ImportRunTest, OrdersFromTheConnectorAreImportedAndConfirmedToIt) {
  configure({QStringLiteral("SellOrderImport|XMLHTTPAddress={PLENTY}")});
  test::FakeConnector connector;
  cfg.PlentyOrderStatusOpen = QStringLiteral("2");
  cfg.PlentyOrderStatusInWork = QStringLiteral("3.5");
  cfg.XMLHTTPStatusChange = QStringLiteral("{PLENTY}");
  const QString served = writeOrderFile(QStringLiteral("served.xml"), {salesOrder("6001"), salesOrder("6002")});
  connector.serveOrders(QStringLiteral("2"), test::readBytes(served));
  ASSERT_TRUE(QFile::remove(served));

  EXPECT_TRUE(gbImport());
  EXPECT_EQ(storedSalesOrders(), (QStringList{"SHOP16001", "SHOP16002"}));
  const QString login = QStringLiteral("InitConnector(") + connector.folder() + u'|' + cfg.PlentyUser + u'|' +
                        cfg.PlentyPassword + u')';
  EXPECT_EQ(connector.calls(), (QStringList{login, "GetOrderString(2)", login, "SetOrder(6001|3,5||)",
                                            "SetOrder(6002|3,5||)"}));
  EXPECT_TRUE(hasLine(QStringLiteral("PLENTY-Connector: Status aktualisiert, Bestell-Nr: 6002 , Rückmeldung: OK")));
  EXPECT_EQ(filesIn(QStringLiteral("archive")).filter(QStringLiteral("PLENTY_")).size(), 1);
}

// A failing already-imported check is an error of its order: it is neither imported nor
// confirmed, and its file goes to "ERRORS"; the next order is imported.
TEST_F(ImportRunTest, FailingCheckNeitherImportsNorConfirms) {
  erp.execute(QStringLiteral("ALTER TABLE KHKEKBelege RENAME TO KHKEKBelegeWeg"));
  writeOrderFile(
      QStringLiteral("check.xml"),
      {{QStringLiteral("E-9"), {{QStringLiteral("DocType"), QStringLiteral("EVL")}}, {}}, salesOrder("1011")});
  confirmToShop();
  EXPECT_TRUE(gbImport());
  EXPECT_TRUE(calls().isEmpty());
  EXPECT_EQ(confirmations(), QStringList{QStringLiteral("/c?o=1011&s=7")});
  EXPECT_EQ(logLines().filter(QStringLiteral("gbBelegIDVorhanden")).size(), 1);
  EXPECT_FALSE(logLines().contains(QStringLiteral("XML-Beleg (EK-Beleg) verarbeiten, ID-Nr: SHOP1E-9")));
  EXPECT_EQ(storedSalesOrders(), QStringList{QStringLiteral("SHOP11011")});
  EXPECT_EQ(filesIn(QStringLiteral("archive/ERRORS")), QStringList{QStringLiteral("check.xml")});
}

// An order without customer is an error of its file, which goes to "ERRORS"; under NoNewCustomers
// the refusal, once its notice is mailed, is none and the file is archived.
TEST_F(ImportRunTest, AnOrderWithoutCustomerHasErrorsUnlessNewCustomersAreRefused) {
  SmtpPeer peer;
  ASSERT_TRUE(peer.start({SmtpPeer::Tls::None, QString(), QString(), {}})) << peer.error().toStdString();
  const QString notFound = QStringLiteral("FEHLER: Debitorennummer nicht gefunden oder Einmalkunde nicht definiert");
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse);
    configure({QStringLiteral("SellOrderImport|NoNewCustomers=") + (refuse ? u'1' : u'0'),
               QStringLiteral("Interface|LOGEMailAddressSender=zamo@shop.test"),
               QStringLiteral("Interface|LOGEMailAddressReceiver=admin@shop.test"),
               QStringLiteral("Interface|LOGEMailSMTPServer=") + peer.address()});
    const QString file = refuse ? QStringLiteral("refused.xml") : QStringLiteral("unknown.xml");
    // A customer nobody knows, with too little address data for a new address.
    writeOrderFile(file, {{refuse ? QStringLiteral("1021") : QStringLiteral("1020"),
                           {{QStringLiteral("EMail"), QStringLiteral("eva@unbekannt.example")}},
                           salesOrder(QString()).positions}});
    const qsizetype before = logLines().size();
    EXPECT_TRUE(gbImport());
    const QStringList lines = logLines().mid(before);
    EXPECT_EQ(lines.contains(notFound), !refuse) << lines.join(u'\n').toStdString();
    EXPECT_EQ(filesIn(QStringLiteral("archive/ERRORS")).contains(file), !refuse);
    EXPECT_EQ(filesIn(QStringLiteral("archive")).contains(file), refuse);
    EXPECT_TRUE(storedSalesOrders().isEmpty());
    EXPECT_EQ(calls(), QStringList());
  }
  EXPECT_EQ(peer.mails().size(), 1);
}

// An error raised inside the run is logged in the export run's form and makes the file one with
// errors; the run goes on. Whether a file had errors does not depend on the log's counter, which
// stops at 32767.
TEST_F(ImportRunTest, RaisedErrorIsLoggedAndTheFileHasErrors) {
  // The confirmations raise: the user's select list of the document's fields names a column
  // that is not there.
  erp.execute(QStringLiteral(
      "INSERT INTO KHKVKBelege (Mandant, BelID, USER_ZAMOWebCommerceID) VALUES (1, 902, 'SHOP1U-9')"));
  erp.execute(QStringLiteral("INSERT INTO KHKVKBelegeVorgaenge (Mandant, BelID, VorID) VALUES (1, 902, 9020)"));
  erp.execute(QStringLiteral("INSERT INTO KHKVKVorgaenge (Mandant, VorID, Empfaenger, GGErfuellt) VALUES (1, 9020, '10000', 0)"));
  cfg.XMLHTTPStatusChange = QStringLiteral("http://127.0.0.1:1/s?o=$ORDERNR$");
  cfg.XMLHTTPVKBelegUserFields = QStringLiteral("KeineSolcheSpalte");
  gnErrorCount = 32767;
  writeOrderFile(
      QStringLiteral("raise.xml"),
      {{QStringLiteral("U-4"),
        {{QStringLiteral("DocType"), QStringLiteral("UPDATE")}, {QStringLiteral("RefTransactionID"), QStringLiteral("U-9")},
         {QStringLiteral("SetProcessClosed"), QStringLiteral("1")}},
        {}},
       salesOrder("1013")});
  EXPECT_TRUE(gbImport());
  const QStringList raised = logLines().filter(QStringLiteral("FEHLER: gbImport-Function-Error:"));
  ASSERT_FALSE(raised.isEmpty());
  EXPECT_TRUE(raised.first().contains(QStringLiteral("KeineSolcheSpalte"))) << raised.first().toStdString();
  EXPECT_TRUE(hasLine(QStringLiteral("FEHLER: Beleg HTTP-Update/Aktualisierung fehlgeschlagen, ReferenzID: U-9")));
  EXPECT_EQ(storedSalesOrders(), (QStringList{QStringLiteral("SHOP11013"), QStringLiteral("SHOP1U-9")}));
  EXPECT_EQ(filesIn(QStringLiteral("archive/ERRORS")), QStringList{QStringLiteral("raise.xml")});
}

// The ends before any order: each writes its line (and but for the accounting login the end line),
// clears the run flag and fetches nothing.
TEST_F(ImportRunTest, EarlyEnds) {
  const struct {
    const char* state;
    std::function<void()> arrange;
    QStringList lines;
    QStringList shown;  // in the next-run field; the refused accounting login leaves it as it was
  } cases[] = {
      {"accounting login",
       [] { cfg.UseReweClient = true; },
       {"FEHLER: Office Line Anmeldung über Rechnungswesen, Belegimport nicht möglich"},
       {}},
      {"template account",
       [] { cfg.OLTemplateDebNo = QStringLiteral("12345"); },
       {"FEHLER: Adressen/Kontokorrent-Vorlage nicht definiert", kEndLine},
       {QString()}},
      {"one-time customer",
       [this] {
         cfg.UseOneCustomer = true;
         erp.execute(QStringLiteral("DELETE FROM KHKKontokorrent WHERE KtoTyp = 1"));
       },
       {"FEHLER: Konto Einmalkunde nicht angelegt/definiert", kEndLine},
       {QString()}},
  };
  writeOrderFile(QStringLiteral("a.xml"), {salesOrder("1014")});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    configure({});
    c.arrange();
    const qsizetype before = logLines().size();
    QStringList shown;
    shellHooks().ShowNextImportTime = [&](const QString& text) { shown.append(text); };
    EXPECT_FALSE(gbImport());
    EXPECT_EQ(logLines().mid(before), c.lines);
    EXPECT_FALSE(gbJobRunning);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(filesIn(QStringLiteral("orders")).filter(QStringLiteral(".xml")), QStringList{QStringLiteral("a.xml")});
  }
  EXPECT_TRUE(storedSalesOrders().isEmpty());
}

// An empty order folder ends after the pre-command, the fetch, the pre-import command and the CSV
// stage, without post-command and summary.
TEST_F(ImportRunTest, EmptyOrderFolderEndsWithoutPostCommand) {
  QDir(dir.path()).mkpath(QStringLiteral("pickup"));
  configure({QStringLiteral("SellOrderImport|PreCommand=true"), QStringLiteral("SellOrderImport|PreImportCommand=true"),
             QStringLiteral("SellOrderImport|PostCommand=true"), QStringLiteral("SellOrderImport|FTPAddress=COPY"),
             QStringLiteral("SellOrderImport|FTPDir=") + path(QStringLiteral("pickup")),
             QStringLiteral("SellOrderImport|CSV2XMLConvert=2")});
  EXPECT_FALSE(gbImport());
  EXPECT_EQ(journalWith({QStringLiteral("Command"), QStringLiteral("Dummy-FTP"), QStringLiteral("Beleg-Import")}),
            (QStringList{"log: " + kStartLine, "trace: Pre-Command Import...", "trace: Beleg-Import...",
                         "log: Dateien (Dummy-FTP) per COPY abholen (" + path(QStringLiteral("pickup")) + "/*.XML)",
                         "trace: Pre-Import-Command...", "log: " + kNoFilesLine, "log: " + kEndLine}));
  EXPECT_FALSE(gbJobRunning);
}

// A run killed while it copied an order file into a folder leaves its working file there; a later
// run removes it even when no file of its own goes there any more (an ERRORS folder that no bad
// order file reaches for months), each named in the log, and takes nothing else: a person's copies
// of the files there stay.
TEST_F(ImportRunTest, EveryOrderFolderIsSweptOfWhatAKilledRunLeftEvenWhereTheRunWritesNothing) {
  QDir(dir.path()).mkpath(QStringLiteral("orders/ERRORS"));
  const QStringList left{"orders/.XMLHTTP_171226184807.XML.262dec83.tmp", "orders/ERRORS/.order-0073.xml.fe52a1c6.tmp",
                         "archive/.order-0072.xml.1f.tmp", "archive/ERRORS/.XMLHTTP_171226184807.XML.262dec83.tmp"};
  QStringList persons;
  for (const char* file : {"orders/ERRORS/order-0073.xml", "archive/order-0072.xml", "archive/ERRORS/order-0071.xml"}) {
    persons << test::personsCopiesOf(QString::fromLatin1(file));
  }
  expectOnlyLeftoversGo(left, persons);  // no order file: nothing is written anywhere
}

// A run killed while it renamed a diagnostic copy into the log folder, or saved the configuration
// (beside its name, or beside its target where the name is a link), or downloaded an order file
// leaves its working file there; the next run removes each at its start though it writes no
// diagnostic copy, saves nothing and downloads nothing (here: no order file, and an FTP server that
// cannot be reached), each named in the log, and a person's copies stay.
TEST_F(ImportRunTest, TheLogTheConfigurationAndTheDownloadFoldersAreSweptEvenWhereTheRunWritesNothing) {
  QDir(dir.path()).mkpath(QStringLiteral("download"));
  QDir(dir.path()).mkpath(QStringLiteral("etc"));
  ASSERT_TRUE(QFile::rename(iniFile, path(QStringLiteral("etc/ZAMO.INI"))));
  ASSERT_TRUE(QFile::link(path(QStringLiteral("etc/ZAMO.INI")), iniFile));
  configure({QStringLiteral("SellOrderImport|FTPAddress=127.0.0.1:1"),
             QStringLiteral("SellOrderImport|FTPDir=") + path(QStringLiteral("download"))});
  const QStringList left{"logs/.order-0073_Error.xml.262dec83.tmp", ".ZAMO.INI.1f.tmp", "etc/.ZAMO.INI.4b.tmp",
                         "download/.XML_0001.xml.3d.tmp"};
  QStringList persons;
  for (const char* file : {"logs/order-0073_Error.xml", "ZAMO.INI", "etc/ZAMO.INI", "download/XML_0001.xml"}) {
    persons << test::personsCopiesOf(QString::fromLatin1(file));
  }
  expectOnlyLeftoversGo(left, persons);
}

// STOP: seen before an order it ends the run at once and leaves the file in the order folder; seen
// after the last order of the last file the file is archived first. Neither runs the post-command
// or writes the summary. The next run imports what is left, and nothing twice.
TEST_F(ImportRunTest, StopEndsTheRunAndTheNextRunGoesOn) {
  configure({QStringLiteral("SellOrderImport|PostCommand=true")});
  const struct {
    const char* when;
    QList<TestOrder> orders;
    QString folder;  // where the file is after the stop
  } cases[] = {
      {"during the first of two orders", {salesOrder("2001"), salesOrder("2002")}, "orders"},
      {"during the last order of the last file", {salesOrder("2003")}, "archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    writeOrderFile(QStringLiteral("stop.xml"), c.orders);
    confirmThroughConnector();
    onConfirmation = [] { gbStopRequested = true; };
    const qsizetype before = journal().size();
    EXPECT_FALSE(gbImport());
    const QStringList written = journal().mid(before);
    EXPECT_EQ(written.last(), "log: " + kStopLine);
    EXPECT_FALSE(written.contains("log: " + kSummaryLine));
    EXPECT_FALSE(written.contains("log: " + kEndLine));
    EXPECT_FALSE(written.contains(QStringLiteral("trace: Post-Command Import...")));
    EXPECT_FALSE(gbJobRunning);
    EXPECT_TRUE(filesIn(c.folder).contains(QStringLiteral("stop.xml")));

    onConfirmation = nullptr;
    EXPECT_EQ(gbImport(), c.folder == QLatin1String("orders"));
  }
  EXPECT_EQ(storedSalesOrders(), (QStringList{"SHOP12001", "SHOP12002", "SHOP12003"}));
  EXPECT_TRUE(hasLine(QStringLiteral("XML-Beleg übersprungen, wurde bereits verarbeitet, Bestell-Nr: SHOP12001")));
}

// Closing the main window during the first of two files: that file is finished with all its
// orders, the second waits for the next run; post-command and summary follow.
TEST_F(ImportRunTest, ClosingFinishesTheFileInHand) {
  configure({QStringLiteral("SellOrderImport|PostCommand=true")});
  writeOrderFile(QStringLiteral("a.xml"), {salesOrder("3001"), salesOrder("3002")});
  writeOrderFile(QStringLiteral("b.xml"), {salesOrder("3003")});
  confirmThroughConnector();
  onConfirmation = [] { gbAbortOnClose = true; };
  EXPECT_TRUE(gbImport());
  EXPECT_EQ(storedSalesOrders(), (QStringList{"SHOP13001", "SHOP13002"}));
  EXPECT_EQ(filesIn(QStringLiteral("archive")), QStringList{QStringLiteral("a.xml")});
  EXPECT_TRUE(filesIn(QStringLiteral("orders")).contains(QStringLiteral("b.xml")));
  EXPECT_TRUE(journal().contains(QStringLiteral("trace: Post-Command Import...")));
  EXPECT_TRUE(hasLine(QStringLiteral(" - Anzahl Belege/Datensätze: 2")));
}

// A second importer on the same order folder finds it locked and imports nothing; the lock file
// itself is never taken for an order file.
TEST_F(ImportRunTest, SecondRunFindsTheOrderFolderLocked) {
  configure({QStringLiteral("SellOrderImport|XMLFiles=*.*")});
  writeOrderFile(QStringLiteral("a.xml"), {salesOrder("4001")});
  {
    ExclusiveFileLock other(path(QStringLiteral("orders/.zamo-import.lock")));
    ASSERT_EQ(other.state(), ExclusiveFileLock::State::Held);
    const qsizetype before = logLines().size();
    EXPECT_FALSE(gbImport());
    EXPECT_EQ(logLines().mid(before),
              (QStringList{kStartLine,
                           "FEHLER: Import-Verzeichnis wird bereits von einem anderen Beleg-Import verwendet: " +
                               path(QStringLiteral("orders")),
                           kEndLine}));
    EXPECT_FALSE(gbJobRunning);
    EXPECT_TRUE(storedSalesOrders().isEmpty());
  }
  EXPECT_TRUE(gbImport());
  EXPECT_EQ(storedSalesOrders(), QStringList{QStringLiteral("SHOP14001")});
  EXPECT_EQ(filesIn(QStringLiteral("orders")), QStringList{QStringLiteral(".zamo-import.lock")});
}

// A missing order folder is told between the run's Start and Ende lines, like every other end of
// a run that has begun.
TEST_F(ImportRunTest, AMissingOrderFolderEndsInsideTheRunsFrame) {
  configure({QStringLiteral("SellOrderImport|XMLDir=") + path(QStringLiteral("gone"))});
  const qsizetype before = logLines().size();
  EXPECT_FALSE(gbImport());
  const QStringList lines = logLines().mid(before);
  ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines[0], kStartLine);
  EXPECT_TRUE(lines[1].startsWith("FEHLER: Import-Verzeichnis kann nicht gesperrt werden: " + path(QStringLiteral("gone"))))
      << lines[1].toStdString();
  EXPECT_EQ(lines[2], kEndLine);
  EXPECT_FALSE(gbJobRunning);
}

// An order file of junk (NUL and other control bytes, a bare CR, a bare LF, every byte from 0x80
// to 0x9F) is quoted in the log ("Inhalt: ") without breaking it: both logs stay lines of text
// that iconv reads whole as Windows-1252, as the documentation tells users to read them.
TEST_F(ImportRunTest, AJunkOrderFileLeavesTheLogReadableAsWindows1252) {
  QByteArray junk("<?xml version=\"1.0\"?>\r\n<OLOrders><OLWebOrder>");
  junk += QByteArray("\x00\x01\x07\x1b", 4) + "bare\rCR bare\nLF ";
  for (int byte = 0x80; byte <= 0x9f; ++byte) junk += static_cast<char>(byte);
  junk += "\t</OLWebOrd";
  writeBytes(path(QStringLiteral("orders/junk.xml")), junk);
  gbImport();
  EXPECT_EQ(filesIn(QStringLiteral("archive/ERRORS")), QStringList{QStringLiteral("junk.xml")});

  for (const QString& log : {gsLogFile, extendedLogFileName(gsLogFile)}) {
    SCOPED_TRACE(log.toStdString());
    const QByteArray bytes = test::readBytes(log);
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8"), log});
    ASSERT_TRUE(iconv.waitForFinished(30000));
    EXPECT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(iconv.readAllStandardOutput());
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), bytes.count("\r\n")) << "read whole";
    QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_TRUE(lines.takeLast().isEmpty());
    QStringList quoting;
    for (const QString& line : lines) {
      // Each line is one line of the log: it begins with its time stamp, and holds no control
      // character but TAB.
      EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("^(Standard: |Extended: )?(!! |!  )?\\d\\d\\.\\d\\d\\.\\d\\d "))))
          << line.toStdString();
      for (const QChar c : line) {
        EXPECT_FALSE((c < u' ' && c != u'\t') || c == u'\x7f') << line.toStdString();
      }
      if (line.contains(QStringLiteral(", Inhalt: "))) quoting.append(line);
    }
    ASSERT_FALSE(quoting.isEmpty());
    EXPECT_TRUE(quoting.first().contains(QStringLiteral("<OLWebOrder>????bare?CR bare?LF €?‚ƒ„…†‡ˆ‰Š‹Œ?Ž??‘’“”•–—˜™š›œ?žŸ\t</OLWebOrd")))
        << quoting.first().toStdString();
  }
}

// A file that its archive copy could not take stays in the order folder, and the run, which
// lists the folder once, does not take it up again.
TEST_F(ImportRunTest, FileKeptAfterAFailedArchiveIsTakenOnce) {
  configure({QStringLiteral("SellOrderImport|XMLArchiveDir=") + path(QStringLiteral("missing"))});
  writeOrderFile(QStringLiteral("a.xml"), {salesOrder("4101")});
  EXPECT_TRUE(gbImport());
  EXPECT_EQ(logLines().filter(QStringLiteral("XML-Datei Start")).size(), 1);
  EXPECT_EQ(logLines().filter(QStringLiteral("FEHLER: Datei konnte nicht archiviert werden")).size(), 1);
  EXPECT_EQ(storedSalesOrders(), QStringList{QStringLiteral("SHOP14101")});
  EXPECT_TRUE(filesIn(QStringLiteral("orders")).contains(QStringLiteral("a.xml")));
}

// The CSV stage by mode: conversion of "*.csv" files (".txt" only when there is none), the CSV SQL
// import over the sections' masks (a file whose line cannot fill its template goes to "ERRORS"),
// and modes that take no file.
TEST_F(ImportRunTest, CsvStageByMode) {
  const QString constants = path(QStringLiteral("constants.ini"));
  writeBytes(constants,
             "[ImportUpdateCSV1]\r\nCSVImportFileMask=upd_*.csv\r\n"
             "UPD1=UPDATE KHKArtikel SET PreiseinheitVK = %COL2% WHERE Mandant = $1 AND Artikelnummer = '$COL1$'\r\n"
             "[ImportUpdateCSV2]\r\n[ImportUpdateCSV3]\r\nCSVImportFileMask=*.dat\r\n");
  const struct {
    int mode;
    QStringList files;    // written into the order folder
    QStringList sqlFiles;  // taken up by the CSV SQL import
    QStringList archived;  // in the archive
    QStringList errors;    // in "ERRORS"
    QStringList left;      // in the order folder
    QString line;          // a line the stage writes
  } cases[] = {
      {2,
       {"a.csv", "b.txt"},
       {},
       {"a.csv"},
       {"a_001.xml"},
       {"b.txt"},
       "CSV-Datei wird in XML-Datei(en) konvertiert: a.csv"},
      {2, {"b.txt"}, {}, {"b.txt"}, {"b_001.xml"}, {}, "CSV-Datei archiviert: " + path(QStringLiteral("orders/b.txt"))},
      // A header line without data fails the conversion.
      {1,
       {"head.csv"},
       {},
       {},
       {"head.csv"},
       {},
       "CSV-Datei mit Fehlern archiviert unter '" + path(QStringLiteral("archive/ERRORS/")) + "' : " +
           path(QStringLiteral("orders/head.csv"))},
      {11,
       {"upd_1.csv", "upd_bad.csv", "x.dat", "other.csv"},
       {"upd_1.csv", "upd_bad.csv", "x.dat"},
       {"upd_1.csv", "x.dat"},
       {"upd_bad.csv"},
       {"other.csv"},
       "CSV-Datei Verarbeitung Import/Update SQL: upd_1.csv"},
      {10, {"a.csv"}, {}, {}, {}, {"a.csv"}, kNoFilesLine},
      {15,
       {"a.csv"},
       {},
       {},
       {},
       {"a.csv"},
       "FEHLER: CSV2XMLConvert=15 ist kein gültiger Modus für den CSV-Import (1 bis 9, 11 bis 14), CSV-Dateien werden "
       "nicht "
       "verarbeitet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    for (const char* folder : {"orders", "archive"}) QDir(path(QString::fromLatin1(folder))).removeRecursively();
    QDir(dir.path()).mkpath(QStringLiteral("orders"));
    QDir(dir.path()).mkpath(QStringLiteral("archive/ERRORS"));
    configure({QStringLiteral("SellOrderImport|CSV2XMLConvert=%1").arg(c.mode),
               QStringLiteral("SellOrderImport|ReplaceOrderConstantsFile=") + constants});
    for (const QString& file : c.files) {
      QByteArray content = "7001;x\r\n";
      if (file == QLatin1String("head.csv")) content = "Nr;Name\r\n";
      // The CSV SQL import's files: a header line, then article 100001 with its price unit.
      if (c.mode == 11) content = file.contains(QLatin1String("bad")) ? "Nr;PE\r\n100001;x\r\n" : "Nr;PE\r\n100001;2\r\n";
      writeBytes(path(QStringLiteral("orders/") + file), content);
    }
    const qsizetype before = logLines().size();
    gbImport();
    QStringList sqlFiles;
    for (const QString& line : logLines().mid(before)) {
      if (line.startsWith(QLatin1String("CSV-Datei Verarbeitung Import/Update SQL: "))) sqlFiles << line.section(u' ', -1);
    }
    EXPECT_EQ(sqlFiles, c.sqlFiles);
    EXPECT_EQ(filesIn(QStringLiteral("archive")), c.archived);
    EXPECT_EQ(filesIn(QStringLiteral("archive/ERRORS")), c.errors);
    EXPECT_EQ(filesIn(QStringLiteral("orders")).filter(QRegularExpression(QStringLiteral("^[^.]"))), c.left);
    EXPECT_TRUE(logLines().contains(c.line));
    EXPECT_EQ(logLines().filter(QStringLiteral("CSV2XMLConvert=")).size(), c.mode == 15 ? 1 : 0);
  }
}

// STOP in the CSV stage: before a file of the conversion, and after a CSV SQL import that the
// stop ended; the file in hand stays in the order folder.
TEST_F(ImportRunTest, StopInTheCsvStage) {
  const QString constants = path(QStringLiteral("constants.ini"));
  writeBytes(constants, "[ImportUpdateCSV1]\r\nCSVImportFileMask=*.csv\r\n");
  writeBytes(path(QStringLiteral("orders/a.csv")), "7001;x\r\n");
  const struct {
    int mode;
    QString line;
  } cases[] = {
      {2, QStringLiteral("STOP Abbruch Beleg-Import CSV2XML -------------------------")},
      {11, QStringLiteral("STOP Abbruch Import/Update SQL -------------------------")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    configure({QStringLiteral("SellOrderImport|CSV2XMLConvert=%1").arg(c.mode),
               QStringLiteral("SellOrderImport|ReplaceOrderConstantsFile=") + constants});
    if (c.mode == 2) {
      // STOP pressed while the run starts: seen at the first chance to let events run.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [] { gbStopRequested = true; }, Qt::QueuedConnection);
    } else {
      // STOP pressed once the file is taken up: the import sees it before reading the file.
      gbProgramRunning = true;
      uiHooks().addLogRow = [](const QString&, const QString& message) {
        if (message.startsWith(QLatin1String("CSV-Datei Verarbeitung Import/Update SQL: "))) gbStopRequested = true;
      };
    }
    EXPECT_FALSE(gbImport());
    EXPECT_EQ(logLines().last(), c.line);
    EXPECT_FALSE(gbJobRunning);
    EXPECT_TRUE(filesIn(QStringLiteral("orders")).contains(QStringLiteral("a.csv")));
  }
  resetUiHooks();
  gbProgramRunning = false;
}

// Prices and tax rates are read once per order: what the ERP's users change while the run goes
// on (here through a connection of another program) is seen by the next order, not held over.
TEST_F(ImportRunTest, EachOrderSeesPricesAndTaxRatesAsTheyAreWhenItBegins) {
  const auto outsideWrite = [this](const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(erp.companyFile().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  bool changed = false;
  // The log list is shown while the program runs.
  gbProgramRunning = true;
  uiHooks().addLogRow = [&](const QString&, const QString& message) {
    if (message == QLatin1String("XML-Beleg verarbeitet OK, Bestell-Nr: SHOP12001")) {
      changed = true;
      outsideWrite("UPDATE KHKPreislistenArtikel SET Einzelpreis = 8.9 WHERE ListeID = 1 AND Artikelnummer = '100001' "
                   "AND AbMenge = 0; UPDATE KHKSteuertabelle SET Steuersatz = 20 WHERE Steuercode = 1");
    }
  };
  TestOrder twoArticles = salesOrder(QStringLiteral("2001"));
  twoArticles.positions.append(twoArticles.positions.front());
  TestOrder next = twoArticles;
  next.transactionId = QStringLiteral("2002");
  writeOrderFile(QStringLiteral("prices.xml"), {twoArticles, next});
  EXPECT_TRUE(gbImport());
  resetUiHooks();
  gbProgramRunning = false;
  EXPECT_TRUE(changed);

  db::Recordset rs = erp.company().openRecordset(QStringLiteral(
      "SELECT b.USER_ZAMOWebCommerceID, p.Einzelpreis, b.Steuerbetrag FROM KHKVKBelege b JOIN KHKVKBelegePositionen p "
      "ON p.Mandant = b.Mandant AND p.BelID = b.BelID ORDER BY b.USER_ZAMOWebCommerceID, p.Position"));
  QStringList rows;
  for (; !rs.isEOF(); rs.moveNext()) {
    rows << QStringLiteral("%1 %2 %3").arg(rs.value(0).toText().section(u'|', 0, 0), rs.value(1).toText(), rs.value(2).toText());
  }
  EXPECT_EQ(rows, (QStringList{"SHOP12001 8,4 6,38", "SHOP12001 8,4 6,38", "SHOP12002 8,9 7,12",
                               "SHOP12002 8,9 7,12"}));
}

class ImportSequenceTest : public test::ShellTest {};

// The sequence holds gbJobRunning from the login to the logout, also where the import and the
// status pass have cleared it, so that no run starts from the events inside it.
TEST_F(ImportSequenceTest, HoldsTheBusyFlagFromLoginToLogout) {
  cfg.XMLDir = path(QStringLiteral("orders"));
  cfg.XMLHTTPStatusChangeDelivered = QStringLiteral("http://shop.invalid/status");
  cfg.ShopID = QStringLiteral("SHOP1");
  gbProgramRunning = true;
  QStringList seen;
  // The status pass clears the flag after its last line.
  const QString passEnd = QStringLiteral("HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung abgeschlossen");
  uiHooks().addLogRow = [&](const QString&, const QString& message) {
    if (message.contains(QLatin1String("Anmeldung: OK")) || message.contains(QLatin1String("Logout: OK")) ||
        message == kNoFilesLine || message == passEnd) {
      seen.append(message + (gbJobRunning ? " (busy)" : " (idle)"));
    }
  };
  EXPECT_TRUE(runImportSequence());
  EXPECT_EQ(seen, (QStringList{"Office Line Anmeldung: OK (busy)", kNoFilesLine + " (busy)", passEnd + " (busy)",
                               "Office Line Logout: OK (busy)"}));
  EXPECT_FALSE(gbJobRunning);
}

}  // namespace
}  // namespace zamo
