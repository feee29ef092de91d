// The purchase document import: head, follow-up link, positions failing, check and save, and what
// follows a stored document.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "erp/erp_state.h"
#include "orderimport/process_link.h"
#include "platform/officeline/document.h"
#include "platform/officeline/test_hooks.h"
#include "purchase_import_fixture.h"
#include "support/scripted_shop.h"

namespace zamo::test {
namespace {

// Both articles exist in the ERP's test data, so orders built from these positions import unless a
// case adds a fault. The quantities matter in the follow-up test, where 10 mugs become 8 and the 4
// tea are taken over unchanged.
const Elements kMugs{{QStringLiteral("ArticleNo"), QStringLiteral("100001")}, {QStringLiteral("Quantity"), QStringLiteral("10")}};
const Elements kTea{{QStringLiteral("ArticleNo"), QStringLiteral("100002")}, {QStringLiteral("Quantity"), QStringLiteral("4")}};
// A position whose article the ERP does not have.
const Elements kUnknownPurchaseArticle{{QStringLiteral("ArticleNo"), QStringLiteral("NO-SUCH-ARTICLE")},
                                       {QStringLiteral("Quantity"), QStringLiteral("1")}};

class PurchaseDocumentImportTest : public PurchaseImportTest {
 protected:
  // Lines of the log since `before`, errors and warnings only, without "log: ".
  QStringList problemsSince(qsizetype before) const {
    // The pattern can be anchored because logLines() gives its lines without the "log: " prefix.
    // errorLines() keeps it, so tests that read that list either expect the prefix or cut it off.
    return logLines().mid(before).filter(QRegularExpression(QStringLiteral("^(FEHLER|WARNUNG):")));
  }
};

// Reads one order through to the stored columns. It covers values taken as they are, values cut to
// the column's length, line breaks turned into CR LF, and codes the ERP cannot resolve, which cost
// a warning but not the document.
TEST_F(PurchaseDocumentImportTest, TheHeadComesFromTheOrder) {
  cfg.OLUser = QStringLiteral("Einkauf");
  // RefText has 78 + 2 + 20 = 100 characters and is stored as the 78 r alone: the cut falls before
  // the first x, and the blanks left at the end go too. RefNo has 54 characters and keeps its
  // first 50.
  loadPurchaseOrder(QStringLiteral("E-100"),
                    {{QStringLiteral("OrderDate"), QStringLiteral("15.03.2026 10:30:00")},
                     {QStringLiteral("EMail"), QStringLiteral("einkauf@beispiel-handel.example")},
                     {QStringLiteral("OrderMemo"), QStringLiteral("Bitte bis Freitag\nan Tor 2")},
                     {QStringLiteral("RefText"), QString(78, u'r') + QStringLiteral("  ") + QString(20, u'x')},
                     {QStringLiteral("RefNo"), QString(50, u'n') + QStringLiteral("rest")},
                     {QStringLiteral("HeaderText"), QStringLiteral("Kopf\nZeile 2")},
                     {QStringLiteral("FooterText"), QStringLiteral("Fuss")},
                     {QStringLiteral("CarrierCode"), QStringLiteral("ZEPPELIN")},
                     {QStringLiteral("CostCentre"), QStringLiteral("2000")},
                     {QStringLiteral("CostObjective"), QStringLiteral("9999")}},
                    {kMugs});
  const qsizetype before = logLines().size();
  ASSERT_TRUE(importPurchase());

  // The list is compared whole and in order, so it also shows that the cost centre 2000 was
  // accepted without a line. Only the unknown carrier and cost objective are skipped.
  EXPECT_EQ(problemsSince(before),
            (QStringList{QStringLiteral("WARNUNG: Versandart 'ZEPPELIN' nicht gefunden, Angabe wurde übersprungen"),
                         QStringLiteral("WARNUNG: Beleg-Kostenträger '9999' nicht gefunden, Angabe wurde übersprungen")}));
  EXPECT_EQ(logLines().filter(QStringLiteral("EK-Beleg wurde")),
            QStringList{QStringLiteral("EK-Beleg wurde angelegt/gespeichert, Belegart: Bestellung (EBE), Belegnummer: 2026-70001")});
  const QString e100 = QStringLiteral("E-100");
  // The query needs no WHERE because this test stores a single document; a second one would add a
  // row and break the comparison. The shop order id is ShopID and TransactionID joined without a
  // separator, and it lands in Zessionar because this test does not add the user field.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Belegkennzeichen, Belegdatum, Benutzer, A0Empfaenger, Matchcode, Kostenstelle, "
                                     "Zessionar FROM KHKEKBelege")),
            QStringList{QStringLiteral("EBE|15.03.2026|Einkauf|70000|ID-Nr: SHOP1E-100 (Shop:Webshop)|2000|SHOP1E-100")});
  // The memo joins two elements: the e-mail address with its label comes first, then the order's
  // own memo on a new line.
  EXPECT_EQ(purchaseColumn(e100, QStringLiteral("Memo")),
            QStringLiteral("E-Mail: einkauf@beispiel-handel.example\r\nBitte bis Freitag\r\nan Tor 2"));
  EXPECT_EQ(purchaseColumn(e100, QStringLiteral("Referenztext")), QString(78, u'r'));
  EXPECT_EQ(purchaseColumn(e100, QStringLiteral("Referenznummer")), QString(50, u'n'));
  EXPECT_EQ(purchaseColumn(e100, QStringLiteral("Kopftext")), QStringLiteral("Kopf\r\nZeile 2"));
  EXPECT_EQ(purchaseColumn(e100, QStringLiteral("Fusstext")), QStringLiteral("Fuss"));
}

// The article is unknown on purpose. The head is built before the positions fail, so the import
// returns false but leaves the unsaved document in oBeleg, where its head can be read. As nothing
// is stored, each case can use the id E-101 again.
TEST_F(PurchaseDocumentImportTest, MatchcodeAndMemoTakeWhatTheOrderGives) {
  const struct {
    Elements head;
    QString matchcode;
    QString memo;
  } cases[] = {
      // No placeholder is replaced in a purchase matchcode.
      {{{"OrderMatchcode", "Lager $1"}}, "Lager $1", ""},
      {{{"OrderMatchcode", QString(60, u'm')}}, QString(50, u'm'), ""},
      {{{"OrderMemo", "nur Memo"}}, "ID-Nr: SHOP1E-101 (Shop:Webshop)", "nur Memo"},
      {{{"EMail", "a@b.example"}}, "ID-Nr: SHOP1E-101 (Shop:Webshop)", "E-Mail: a@b.example"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.matchcode.toStdString());
    loadPurchaseOrder(QStringLiteral("E-101"), c.head, {kUnknownPurchaseArticle});
    EXPECT_FALSE(importPurchase());
    ASSERT_TRUE(oBeleg);
    EXPECT_EQ(oBeleg->head().matchcode, c.matchcode);
    EXPECT_EQ(oBeleg->head().memo, c.memo);
  }
}

// An order without DocType takes OLDocType, as a sales order does; an unknown type or an account
// that is no supplier stops the import before anything is written.
TEST_F(PurchaseDocumentImportTest, TypeAndAccountDecideWhetherADocumentIsBuilt) {
  // The order's DocType wins over the setting, and lower case is accepted for both: "ebe" with
  // "ewe" is stored as EWE. The error line tells the two sources apart, since a bad type from the
  // order is reported with "aus XML-Datei".
  const struct {
    QString setting;  // OLDocType
    QString docType;  // the order's DocType
    QString account;
    QStringList lines;  // error lines; none: the document is stored with the type `stored`
    QString stored;
  } cases[] = {
      {"EBE", "", "70000", {}, "EBE"},
      {"ebe", "ewe", "70000", {}, "EWE"},
      {"XXX", "", "70000", {"FEHLER: unbekannte EK-Belegart, XXX"}, ""},
      {"EBE", "EXX", "70000", {"FEHLER: unbekannte EK-Belegart aus XML-Datei, EXX"}, ""},
      // The ERP's reason stays out of the log: the import's own line says which step refused.
      {"EBE", "", "10000", {"FEHLER: Beleginitialisierung, Kunde setzen"}, ""},
  };
  int transaction = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE((c.setting + u'/' + c.docType + u'/' + c.account).toStdString());
    cfg.OLDocType = c.setting;
    const QString id = QStringLiteral("E-%1").arg(++transaction);
    // An empty docType leaves the element out of the order altogether instead of passing an empty
    // one, because the fallback to OLDocType is what those cases test.
    loadPurchaseOrder(id, c.docType.isEmpty() ? Elements{} : Elements{{QStringLiteral("DocType"), c.docType}}, {kMugs});
    const qsizetype before = errorLines().size();
    EXPECT_EQ(importPurchase(c.account), c.lines.isEmpty());
    QStringList written = errorLines().mid(before);
    // Cuts the five characters of "log: " so that the table can hold the bare messages.
    for (QString& line : written) line.remove(0, 5);
    EXPECT_EQ(written, c.lines);
    EXPECT_EQ(purchaseColumn(id, QStringLiteral("Belegkennzeichen")), c.stored.isEmpty() ? QStringLiteral("<no row>") : c.stored);
  }
  // Two of the five cases expect a stored document. The count over the whole table also catches a
  // row that a refused case might write under some other id.
  EXPECT_EQ(rows(QStringLiteral("KHKEKBelege")), 2);
}

// Runs the same loaded order twice, first without parking and then with it, so the setting alone
// makes the difference. A failed position leaves the document in oBeleg, unsaved.
TEST_F(PurchaseDocumentImportTest, FailedPositionsStoreNothingUnlessParkingIsAsked) {
  loadPurchaseOrder(QStringLiteral("E-300"), {}, {kMugs, kUnknownPurchaseArticle});
  EXPECT_FALSE(importPurchase());
  EXPECT_EQ(errorLines().last(),
            QStringLiteral("log: FEHLER: EK-Belegpositionen Artikel setzen, evtl. Artikelnummer nicht vorhanden: NO-SUCH-ARTICLE"));
  EXPECT_EQ(rows(QStringLiteral("KHKEKBelege")), 0);
  ASSERT_TRUE(oBeleg);
  EXPECT_FALSE(oBeleg->isStored());

  cfg.ParkOnError = true;
  const qsizetype before = logLines().size();
  EXPECT_TRUE(importPurchase());
  // These are all the lines the second run adds: with parking on, the unknown article brings the
  // warning and no FEHLER line. The number is still 2026-70001, so the failed run before it used
  // none up.
  EXPECT_EQ(logLines().mid(before),
            (QStringList{QStringLiteral("WARNUNG: Beleg-Positionen konnten nicht korrekt angefügt werden, Beleg wird geparkt"),
                         QStringLiteral("EK-Beleg wurde angelegt/gespeichert, Belegart: Bestellung (EBE), Belegnummer: 2026-70001")}));
  EXPECT_EQ(purchaseColumn(QStringLiteral("E-300"), QStringLiteral("Belegstatus")), QStringLiteral("1"));
  // The good position survives parking. The second row has no article number, so the unknown one
  // does not get into that column.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Positionsart, Artikelnummer FROM KHKEKBelegePositionen ORDER BY Position")),
            (QStringList{QStringLiteral("1|100001"), QStringLiteral("3|")}));
}

// A refused initialisation or account writes its one line; a refused check or save writes the
// first five entries of the document's list, errors and warnings alike, before its own.
TEST_F(PurchaseDocumentImportTest, ARefusedStepLeavesNoRow) {
  const QStringList seven{"E1", "E2", "E3", "E4", "E5", "E6", "E7"};
  // The document's list is its errors followed by its warnings, cut after five entries, and each
  // entry is written as FEHLER. With two errors and four warnings that gives E1, E2, W1, W2, W3,
  // and W4 is dropped. The step's own line comes on top of the five. The initialisation and
  // account cases carry entries as well, but none of them reach the log.
  const struct {
    bool park;
    ol::FaultPoint point;
    ol::Fault fault;
    QStringList lines;  // every error line of the import
  } cases[] = {
      {false,
       ol::FaultPoint::InitializeDocument,
       ol::Fault::refusing({QStringLiteral("Mandant gesperrt")}),
       {"FEHLER: Beleginitialisierung (EK-Beleg)"}},
      {false,
       ol::FaultPoint::SetDocumentAccount,
       ol::Fault::refusing({QStringLiteral("Konto gesperrt")}, {QStringLiteral("Konto ohne Bankverbindung")}),
       {"FEHLER: Beleginitialisierung, Kunde setzen"}},
      {false,
       ol::FaultPoint::CheckDocument,
       ol::Fault::refusing(seven),
       {"FEHLER: E1", "FEHLER: E2", "FEHLER: E3", "FEHLER: E4", "FEHLER: E5", "FEHLER: Beleg prüfen fehlgeschlagen"}},
      {false,
       ol::FaultPoint::CheckDocument,
       ol::Fault::refusing({"E1", "E2"}, {"W1", "W2", "W3", "W4"}),
       {"FEHLER: E1", "FEHLER: E2", "FEHLER: W1", "FEHLER: W2", "FEHLER: W3", "FEHLER: Beleg prüfen fehlgeschlagen"}},
      {false,
       ol::FaultPoint::SaveDocument,
       ol::Fault::refusing({QStringLiteral("Gesperrt")}),
       {"FEHLER: Gesperrt", "FEHLER: Beleg speichern fehlgeschlagen"}},
      {false,
       ol::FaultPoint::SaveDocument,
       ol::Fault::refusing({QStringLiteral("Gesperrt")}, {QStringLiteral("W1")}),
       {"FEHLER: Gesperrt", "FEHLER: W1", "FEHLER: Beleg speichern fehlgeschlagen"}},
      // A refused park says the same.
      {true,
       ol::FaultPoint::SaveDocument,
       ol::Fault::refusing({}, {QStringLiteral("W1")}),
       {"FEHLER: W1", "FEHLER: Beleg speichern fehlgeschlagen"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.join(u'/').toStdString());
    cfg.ParkOnError = c.park;
    // Parking is reached through failed positions, so the parking case needs the unknown article;
    // with the mugs the save would be an ordinary one.
    loadPurchaseOrder(QStringLiteral("E-400"), {}, {c.park ? kUnknownPurchaseArticle : kMugs});
    // A fault has to be set again for each case and does not outlast its import: if the refused
    // initialisation lingered, the account case would log the wrong line.
    ol::injectFault(c.point, c.fault);
    const qsizetype before = logLines().size();
    EXPECT_FALSE(importPurchase());
    // Keeps the errors alone, because the parking case also writes its warning about the
    // positions.
    EXPECT_EQ(problemsSince(before).filter(QRegularExpression(QStringLiteral("^FEHLER:"))), c.lines);
    EXPECT_EQ(rows(QStringLiteral("KHKEKBelege")), 0);
    EXPECT_EQ(rows(QStringLiteral("KHKEKVorgaenge")), 0);
    // A refused step drops the document, unlike failed positions, which leave it in oBeleg. Code
    // that runs after a failed import must therefore test the pointer before using it.
    EXPECT_FALSE(oBeleg);
  }
}

// A raised error differs from a refusal: it carries a number and a text, logged as "4711-Kaputt"
// behind the name of the whole processing instead of a single step. Exactly one line is expected,
// so no step adds its own.
TEST_F(PurchaseDocumentImportTest, AnErrorRaisedBeforeTheSaveEndsTheImport) {
  loadPurchaseOrder(QStringLiteral("E-500"), {}, {kMugs});
  ol::injectFault(ol::FaultPoint::RecalculateDocument, ol::Fault::raising(4711, QStringLiteral("Kaputt")));
  EXPECT_FALSE(importPurchase());
  EXPECT_EQ(errorLines(), QStringList{QStringLiteral("log: FEHLER: Belegverarbeitung (EK-Beleg), 4711-Kaputt")});
  EXPECT_EQ(rows(QStringLiteral("KHKEKBelege")), 0);
}

// Once the document is stored the order counts as imported: printing and the confirmation only
// add their own lines.
TEST_F(PurchaseDocumentImportTest, WhatFollowsTheSaveNeverUndoesIt) {
  ScriptedShop shop;
  ShopStep refused;
  refused.status = 403;
  refused.reason = QStringLiteral("Forbidden");
  // The shop answers in the order of these steps. The second case sends no confirmation, so the
  // refusal with status 403 meets the third one.
  ASSERT_TRUE(shop.start({ShopStep{}, refused})) << shop.error().toStdString();
  // The "POST:" prefix selects the method, and the part after the question mark then travels as
  // the request body. Without the prefix the same address is fetched by GET and keeps its query.
  cfg.XMLHTTPStatusChange = QStringLiteral("POST:") + shop.url(QStringLiteral("/ek?o=$ORDERNR$"));
  const struct {
    const char* process;  // OLPrintProcess
    bool statusFeedback;
    bool post;            // the confirmation goes out by POST, else by GET
    QStringList lines;    // the lines after "EK-Beleg wurde angelegt/gespeichert"
  } cases[] = {
      {"", true, true, {"HTTP-XML-POST Status aktualisiert EK-Beleg, Beleg-Nr: E-601 , Rückmeldung: OK"}},
      {"AUTO", false, true, {"EK-Beleg wurde in den Stapel gedruckt, Belegnummer: 2026-70002"}},
      // The shop refuses the confirmation.
      {"Kein Prozess",
       true,
       false,
       {"WARNUNG: Stapel-Druckprozess nicht gefunden Kein Prozess für Belegart EBE",
        "WARNUNG: EK-Beleg wurde nicht gedruckt, Belegnummer: 2026-70003",
        "FEHLER: HTTP-XML Status setzen fehlgeschlagen EK-Beleg, Beleg-Nr: E-603"}},
  };
  int transaction = 600;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.process);
    cfg.OLPrintProcess = QString::fromUtf8(c.process);
    // The changed setting stays in cfg for any case that follows, so a POST case placed after a
    // GET one would have to set the prefix again.
    if (!c.post) cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/ek?o=$ORDERNR$"));
    loadPurchaseOrder(QStringLiteral("E-%1").arg(++transaction), {}, {kMugs});
    const qsizetype before = logLines().size();
    // True is expected even in the third case, where both the printing and the confirmation fail:
    // the return value speaks for the stored document alone.
    EXPECT_TRUE(importPurchase(QStringLiteral("70000"), c.statusFeedback));
    const QStringList written = logLines().mid(before);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(written.first().startsWith(QStringLiteral("EK-Beleg wurde angelegt/gespeichert"))) << written.first().toStdString();
    EXPECT_EQ(written.mid(1), c.lines);
  }
  // Only the orders confirmed reached the shop, each by its TransactionID.
  const QList<ShopRequest> requests = shop.requests();
  ASSERT_EQ(requests.size(), 2);
  // The placeholder takes the TransactionID without the ShopID, percent-encoded down to the
  // hyphen: E-601 becomes E%2D601.
  EXPECT_EQ(requests[0].body, QByteArray("o=E%2D601"));
  EXPECT_EQ(requests[1].path, QStringLiteral("/ek?o=E%2D603"));
  EXPECT_EQ(rows(QStringLiteral("KHKEKBelege")), 3);
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Druckprozess FROM KHKEKBelege WHERE Belegnummer = 70002")), QStringLiteral("4"));
}

// The id goes into the user field, or into Zessionar where the field is missing; either way it must
// keep room for the status flags.
TEST_F(PurchaseDocumentImportTest, TheShopOrderIdNeedsRoomForItsFlags) {
  cfg.ShopID = QString(37, u'S');  // 37 + 5 + "|" + 7 flags = 50 characters fit Zessionar
  loadPurchaseOrder(QStringLiteral("70001"), {}, {kMugs});
  EXPECT_TRUE(importPurchase());
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Zessionar FROM KHKEKBelege")), cfg.ShopID + QStringLiteral("70001"));
  EXPECT_TRUE(logLines().filter(QStringLiteral("ID-Nr")).isEmpty());

  // One more digit makes 37 + 6 + 1 + 7 = 51 characters, one above the limit. The id is refused
  // rather than cut, since a shortened one could no longer be matched to its order.
  loadPurchaseOrder(QStringLiteral("700012"), {}, {kMugs});
  EXPECT_FALSE(importPurchase());
  EXPECT_EQ(errorLines().last(),
            QStringLiteral("log: FEHLER: Shop-Bestellnummer '") + cfg.ShopID +
                QStringLiteral("700012' ist zu lang für KHKEKBelege.Zessionar (51 Zeichen mit Statuskennzeichen, "
                               "höchstens 50), Beleg wird nicht angelegt"));
  // The single entry belongs to the first import, which shows that the length is checked before
  // the ERP is asked to initialise a document.
  EXPECT_EQ(ol::callJournal().filter(QStringLiteral("InitializeDocument")).size(), 1);

  // Adding the user field is the only change before the same loaded order is imported again. The
  // new document keeps its id there and leaves Zessionar null, while the earlier one stays as it
  // was.
  ASSERT_TRUE(gbAddWebCommerceIDField(true));
  EXPECT_TRUE(importPurchase());
  EXPECT_EQ(queryRows(QStringLiteral("SELECT IsNull(Zessionar, '-'), IsNull(USER_ZAMOWebCommerceID, '-') FROM KHKEKBelege "
                                     "ORDER BY BelID")),
            (QStringList{cfg.ShopID + QStringLiteral("70001|-"), QStringLiteral("-|") + cfg.ShopID + QStringLiteral("700012")}));
}

TEST_F(PurchaseDocumentImportTest, AReferenceMakesAFollowUpOfTheEarlierPurchaseOrder) {
  ASSERT_TRUE(gbAddWebCommerceIDField(true));
  loadPurchaseOrder(QStringLiteral("E-700"), {}, {kMugs, kTea});
  ASSERT_TRUE(importPurchase());
  // Read while E-700 is the only document, so the query needs no condition. The follow-up must
  // later show this same process.
  const QString process = valueOf(QStringLiteral("SELECT VorID FROM KHKEKBelegeVorgaenge"));
  // A document of a process of its own that has no process row behind it.
  erp.execute(QStringLiteral("INSERT INTO KHKEKBelege (Mandant, BelID, USER_ZAMOWebCommerceID) VALUES (1, 900, 'SHOP1OHNE')"));
  erp.execute(QStringLiteral("INSERT INTO KHKEKBelegeVorgaenge (Mandant, BelID, VorID) VALUES (1, 900, 0)"));

  // A found process brings over the earlier lines: the order's 8 mugs replace the 10, and the tea
  // it does not name stays at 4. Without a link the document holds just its own position.
  // SHOP1OHNE finds a document but no process behind it, which gives neither the found line nor
  // the warning.
  const struct {
    QString reference;
    QStringList lines;     // log lines of the link
    QString positions;     // the document's positions: article and quantity
    QString link;          // process, referenced document
  } cases[] = {
      {"SHOP1E-700",
       {"EK-Vorgang gefunden zu angegebener Referenz-Bestellnummer: (SHOP1)SHOP1E-700, Vorgang: " + process},
       "100001/8 100002/4",
       process + "|1"},
      {"SHOP1E-999", {"WARNUNG: kein EK-Vorgang zu angegebener Referenz-Bestellnummer gefunden: SHOP1E-999"}, "100001/8", ""},
      {"SHOP1OHNE", {}, "100001/8", ""},
  };
  int transaction = 700;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference.toStdString());
    const QString id = QStringLiteral("E-%1").arg(++transaction);
    loadPurchaseOrder(id,
                      {{QStringLiteral("DocType"), QStringLiteral("EWE")}, {QStringLiteral("RefTransactionID"), c.reference}},
                      {{{QStringLiteral("ArticleNo"), QStringLiteral("100001")}, {QStringLiteral("Quantity"), QStringLiteral("8")}}});
    const qsizetype before = logLines().size();
    ASSERT_TRUE(importPurchase());
    // The word "Vorgang" occurs in the link lines but not in the line about the stored document,
    // so the filter leaves the link's messages alone.
    EXPECT_EQ(logLines().mid(before).filter(QStringLiteral("Vorgang")), c.lines);
    const QString belId = purchaseColumn(id, QStringLiteral("BelID"));
    EXPECT_EQ(queryRows(QStringLiteral("SELECT Artikelnummer, Menge FROM KHKEKBelegePositionen WHERE BelID = %1 "
                                       "ORDER BY Position")
                            .arg(belId))
                  .join(u' ')
                  .replace(u'|', u'/'),
              c.positions);
    if (!c.link.isEmpty()) {
      EXPECT_EQ(queryRows(QStringLiteral("SELECT v.VorID, b.RefBelID FROM KHKEKBelege b JOIN KHKEKBelegeVorgaenge v "
                                         "ON v.BelID = b.BelID WHERE b.BelID = %1")
                              .arg(belId)),
                QStringList{c.link});
    } else {
      // A document without a link still gets a process entry, so the test checks that it differs
      // from that of E-700 rather than that there is none.
      EXPECT_NE(valueOf(QStringLiteral("SELECT VorID FROM KHKEKBelegeVorgaenge WHERE BelID = %1").arg(belId)), process);
    }
  }
}

// The follow-up is linked with the year of its document date, which need not be its document year
// (a fiscal year that began in the year before).
TEST_F(PurchaseDocumentImportTest, TheFollowUpLinkTakesTheYearOfTheDocumentDate) {
  ASSERT_TRUE(gbAddWebCommerceIDField(true));
  loadPurchaseOrder(QStringLiteral("E-800"), {}, {kMugs});
  ASSERT_TRUE(importPurchase());
  const std::int32_t source = purchaseColumn(QStringLiteral("E-800"), QStringLiteral("BelID")).toInt();
  // This order is loaded but not imported: SetEKBelegProcessLink takes the reference from the
  // loaded order, while the document it links is built by hand below.
  loadPurchaseOrder(QStringLiteral("E-801"),
                    {{QStringLiteral("DocType"), QStringLiteral("EWE")}, {QStringLiteral("RefTransactionID"), QStringLiteral("SHOP1E-800")}},
                    {kMugs});

  ol::Document document;
  ASSERT_TRUE(document.initialize(oMandant, ol::kPurchaseDocument));
  // The 5th of January 2027 in document year 2026 keeps the two years apart; with equal years the
  // test could not tell which one the link uses. Type, head and account are set before the link is
  // made.
  const QDateTime date(QDate(2027, 1, 5), QTime(0, 0), Qt::UTC);
  ASSERT_TRUE(document.setDocumentType(QStringLiteral("EWE"), date, 2026));
  document.head().date = date;
  document.head().documentYear = 2026;
  ASSERT_TRUE(document.setAccount(QStringLiteral("70000")));
  ProcessLink link;
  SetEKBelegProcessLink(document, link);
  EXPECT_TRUE(link.linked);
  // The first argument is the BelID of E-800 and the second the year of the date. One entry is
  // expected in all, so importing E-800, which names no reference, made no link call.
  EXPECT_EQ(ol::callJournal().filter(QStringLiteral("LinkToProcess")),
            QStringList{QStringLiteral("LinkToProcess(%1, 2027)").arg(source)});
}

}  // namespace
}  // namespace zamo::test
