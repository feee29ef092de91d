#include "statusfeedback/state_pass.h"

#include <gtest/gtest.h>

#include "foundation/run_state.h"
#include "platform/officeline/open_items.h"
#include "statusfeedback/order_confirmation.h"
#include "statusfeedback/purchase_status_sweep.h"
#include "statusfeedback/sales_status_sweep.h"
#include "status_feedback_test.h"

namespace zamo::test {
namespace {

const QString kStartEK = QStringLiteral("HTTP-XML Status Belegstatus-Aktualisierung(EK) wird geprüft...");
const QString kEndEK = QStringLiteral("HTTP-XML Status Belegstatus-Aktualisierung(EK) abgeschlossen");

class StatePassTest : public StatusFeedbackTest {
 protected:
  // Runs the sales (or purchase) sweep; the log lines it wrote.
  QStringList sweep(bool expected = true, bool purchase = false) {
    const qsizetype before = logLines().size();
    EXPECT_EQ(purchase ? gbSetBelegeStatusChangeEK() : gbSetBelegeStatusChange(), expected);
    EXPECT_FALSE(gbJobRunning);
    return logLines().mid(before);
  }
  QString line(std::int32_t document, const QString& state, const QString& order = QStringLiteral("SHOP17001")) {
    return QStringLiteral("Beleg '") + numberOf(document) + QStringLiteral("' aktualisiert auf ") + state +
           QStringLiteral(", Bestell-Nr: ") + order;
  }
  QString purchaseStored(std::int32_t document) {
    return valueOf(QStringLiteral("SELECT Zessionar FROM KHKEKBelege WHERE BelID = %1").arg(document));
  }
  QString purchaseNumber(std::int32_t document) {
    return valueOf(QStringLiteral("SELECT Belegjahr || '-' || Belegnummer FROM KHKEKBelege WHERE BelID = %1").arg(document));
  }
  static QDateTime paidOn() { return QDateTime(QDate(2026, 2, 10), QTime(0, 0)); }
  QList<QString> paths() const {
    QList<QString> list;
    for (const ShopRequest& request : shop.requests()) list << request.path;
    return list;
  }
};

// The main road: one order confirmed, delivered, invoiced and paid; each state goes to the shop
// once, in that order, and is recorded after its sweep; a sweep after the last sends nothing.
TEST_F(StatePassTest, AnOrderIsReportedThroughItsLifeOnceForEachState) {
  startShop({answer()});
  cfg.XMLHTTPStatusChange = shop.url(QStringLiteral("/confirmed?o=$ORDERNR$"));
  cfg.XMLHTTPStatusChangeDelivered = shop.url(QStringLiteral("/delivered?o=$ORDERNR$&s=$STATUSID$"));
  cfg.XMLHTTPStatusChangeInvoiced = shop.url(QStringLiteral("/invoiced?o=$ORDERNR$"));
  cfg.XMLHTTPStatusChangeOPBalanced = shop.url(QStringLiteral("/paid?o=$ORDERNR$&op=$OPBALANCED$"));

  const std::int32_t order = saveOrder(QStringLiteral("7001"));
  ASSERT_TRUE(SetShopOrderStatus(QStringLiteral("7001"), QStringLiteral("10000")));
  EXPECT_EQ(sweep(), (QStringList{kSweepStart, kSweepEnd}));
  EXPECT_EQ(stored(order), QStringLiteral("SHOP17001"));

  const std::int32_t note = deliver(order);
  sweep();
  EXPECT_EQ(stored(order), QStringLiteral("SHOP17001|0100000"));
  EXPECT_EQ(stored(note), QStringLiteral("SHOP17001|0100000"));

  const std::int32_t bill = invoice(order);
  // The shop's answer stays on the line: its line breaks are written as "?".
  const QString reply = QStringLiteral(" , Rückmeldung: <?xml version=\"1.0\"?>?<ok/>?");
  // The invoice has no flags yet and sorts first; the order and its delivery note follow.
  QStringList lines = sweep();
  EXPECT_EQ(
      lines.mid(0, 4),
      (QStringList{kSweepStart, "HTTP-XML Status aktualisiert auf Berechnet/Erledigt, Bestell-Nr: SHOP17001" + reply,
                   line(bill, "Berechnet"), line(bill, "Vorgang erfüllt")}));
  for (const std::int32_t document : {order, note}) {
    EXPECT_TRUE(lines.contains(line(document, "Berechnet")) && lines.contains(line(document, "Vorgang erfüllt")))
        << lines.join(u'\n').toStdString();
  }
  EXPECT_EQ(lines.size(), 9);
  EXPECT_EQ(stored(order), QStringLiteral("SHOP17001|0111000"));
  EXPECT_EQ(stored(bill), QStringLiteral("SHOP17001|0011000"));

  ol::payOpenItem(*oMandant, 4000, bill, paidOn());
  EXPECT_EQ(sweep(),
            (QStringList{kSweepStart, "HTTP-XML Status aktualisiert auf OP Ausgeglichen, Bestell-Nr: SHOP17001" + reply,
                         line(bill, "OP bezahlt"), kSweepEnd}));
  EXPECT_EQ(stored(bill), QStringLiteral("SHOP17001|0011010"));

  EXPECT_EQ(sweep(), (QStringList{kSweepStart, kSweepEnd}));
  EXPECT_EQ(paths(), (QList<QString>{"/confirmed?o=7001", "/delivered?o=7001&s=9&deliverycomplete=1&Versand=DHL",
                                     "/invoiced?o=7001", "/paid?o=7001&op=10%2E02%2E2026"}));
}

// A purchase order invoiced and paid: the purchase sweep reports each once, reading and writing
// Zessionar where "EKBeleg" has no user field; "{PLENTY}" has no meaning there.
TEST_F(StatePassTest, ThePurchaseSweepReportsAnInvoicedAndPaidPurchaseOrder) {
  startShop({answer()});
  cfg.XMLHTTPStatusChangeInvoiced = QStringLiteral("POST:") + shop.url(QStringLiteral("/invoiced?o=$ORDERNR$&s=$SALDO$"));
  cfg.XMLHTTPStatusChangeOPBalanced = QStringLiteral("{PLENTY}");
  const std::int32_t order = saveOrder(QStringLiteral("7001"), {{QStringLiteral("100001"), 2}}, QStringLiteral("EBE"));
  const std::int32_t bill = invoice(order, 4100);

  const QString documentLine = QStringLiteral("Beleg '%1' aktualisiert auf %2, Bestell-Nr: SHOP17001");
  QStringList lines = sweep(true, true);
  EXPECT_EQ(lines.mid(0, 2), (QStringList{kStartEK, "HTTP-XML-POST Status aktualisiert auf Berechnet/Erledigt, Bestell-Nr: "
                                                    "SHOP17001 , Rückmeldung: OK"}));
  for (const std::int32_t document : {order, bill}) {
    EXPECT_TRUE(lines.contains(documentLine.arg(purchaseNumber(document), QStringLiteral("Berechnet"))) &&
                lines.contains(documentLine.arg(purchaseNumber(document), QStringLiteral("Vorgang erfüllt"))))
        << lines.join(u'\n').toStdString();
  }
  EXPECT_EQ(lines.size(), 7);
  EXPECT_EQ(lines.last(), kEndEK);
  ASSERT_EQ(shop.requests().size(), 1);
  // No balance in the purchase sweep: the placeholder goes out as written.
  EXPECT_EQ(shop.requests()[0].body, QByteArray("o=7001&s=$SALDO$"));
  EXPECT_EQ(purchaseStored(order), QStringLiteral("SHOP17001|0011000"));
  EXPECT_EQ(purchaseStored(bill), QStringLiteral("SHOP17001|0011000"));

  ol::payOpenItem(*oMandant, 4100, bill, paidOn());
  lines = sweep(true, true);
  EXPECT_TRUE(lines.contains(QStringLiteral("FEHLER: HTTP-XML Status auf OP Ausgeglichen setzen fehlgeschlagen, Bestell-Nr: SHOP17001")))
      << lines.join(u'\n').toStdString();
  EXPECT_EQ(purchaseStored(bill), QStringLiteral("SHOP17001|0011000"));

  cfg.XMLHTTPStatusChangeOPBalanced = shop.url(QStringLiteral("/paid?o=$ORDERNR$&op=$OPBALANCED$"));
  lines = sweep(true, true);
  EXPECT_EQ(lines.at(2), documentLine.arg(purchaseNumber(bill), QStringLiteral("OP bezahlt")));
  EXPECT_EQ(purchaseStored(bill), QStringLiteral("SHOP17001|0011010"));
  EXPECT_EQ(sweep(true, true), (QStringList{kStartEK, kEndEK}));
  EXPECT_EQ(shop.requests().size(), 2);
  EXPECT_EQ(shop.requests()[1].path, QStringLiteral("/paid?o=7001&op=10%2E02%2E2026"));
}

// The open item flag follows each document's own state: 64 for an item written off, 32 for a paid
// one; the connector always hears "paid", so the document that reported to it takes 32.
TEST_F(StatePassTest, TheOpenItemFlagFollowsTheStateOfEachDocument) {
  const struct {
    const char* channel;
    bool writtenOff;
    const char* expectedOp;  // the decoded $OPBALANCED$; empty for the connector
    const char* stored;
    const char* lineEnd;
  } cases[] = {
      {"url", true, "ausgebucht", "SHOP17001|0011001", "OP ausgebucht"},
      {"url", false, "10.02.2026", "SHOP17001|0011010", "OP bezahlt"},
      {"", true, "", "SHOP17001|0011001", "OP ausgebucht (ohne HTTP-Link)"},
      {"connector", true, "", "SHOP17001|0011010", "OP bezahlt/ausgebucht"},
  };
  startShop({answer()});
  cfg.XMLHTTPStatusChangeInvoiced = QStringLiteral("{PLENTY}");
  cfg.PlentyOrderStatusPaid = QStringLiteral("P");
  FakeConnector connector;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.channel) + (c.writtenOff ? " written off" : " paid"));
    erp.execute(QStringLiteral("DELETE FROM KHKVKBelege"));
    connector.clearCalls();
    cfg.XMLHTTPStatusChangeOPBalanced = QString::fromLatin1(c.channel) == QLatin1String("url")
                                            ? shop.url(QStringLiteral("/paid?op=$OPBALANCED$"))
                                            : QString::fromLatin1(c.channel) == QLatin1String("connector") ? QStringLiteral("{PLENTY}")
                                                                                                          : QString();
    const std::int32_t bill = invoice(saveOrder(QStringLiteral("7001")));
    sweep();  // invoiced
    if (c.writtenOff) {
      ol::writeOffOpenItem(*oMandant, 4000, bill, paidOn());
    } else {
      ol::payOpenItem(*oMandant, 4000, bill, paidOn());
    }
    const qsizetype requests = shop.requests().size();
    const QStringList lines = sweep();
    EXPECT_EQ(stored(bill), QString::fromLatin1(c.stored));
    const QString expectedLine = QString::fromLatin1(c.channel) == QLatin1String("connector")
                                     ? QStringLiteral("PLENTY-Connector: ") + line(bill, QString::fromUtf8(c.lineEnd))
                                     : line(bill, QString::fromUtf8(c.lineEnd));
    EXPECT_TRUE(lines.contains(expectedLine)) << lines.join(u'\n').toStdString();
    if (QString::fromLatin1(c.channel) == QLatin1String("url")) {
      ASSERT_EQ(shop.requests().size(), requests + 1);
      EXPECT_EQ(parameter(shop.requests().last(), QStringLiteral("op")), QString::fromLatin1(c.expectedOp));
    } else {
      EXPECT_EQ(shop.requests().size(), requests);
    }
    EXPECT_EQ(connector.calls().filter(QStringLiteral("|P|")), QString::fromLatin1(c.channel) == QLatin1String("connector")
                                                                 ? QStringList{QStringLiteral("SetOrder(7001|P||)")}
                                                                 : QStringList());
  }
}

// A document whose open item is still open is not read by the pass at all; once it is paid its
// order is reported, as the first document of the order that counts.
TEST_F(StatePassTest, AnOpenItemWaitsUntilItIsSettled) {
  startShop({answer()});
  cfg.XMLHTTPStatusChangeOPBalanced = shop.url(QStringLiteral("/paid?o=$ORDERNR$"));
  const std::int32_t order = saveOrder(QStringLiteral("7001"));
  const std::int32_t first = invoice(order);
  const std::int32_t second = invoice(order);
  EXPECT_FALSE(ol::payOpenItem(*oMandant, 4000, second, paidOn(), Currency::fromInt(1)));
  sweep();
  EXPECT_EQ(shop.requests().size(), 0);
  const QString query = journal().filter(QStringLiteral("trace: Bezahlt Rückmeldung - SQL-Select: ")).value(0);
  EXPECT_TRUE(query.contains(QStringLiteral("IstAusgebucht"))) << query.toStdString();

  EXPECT_TRUE(ol::payOpenItem(*oMandant, 4000, second, paidOn()));
  const QStringList lines = sweep();
  EXPECT_TRUE(lines.contains(line(second, "OP bezahlt"))) << lines.join(u'\n').toStdString();
  EXPECT_EQ(stored(first), QStringLiteral("SHOP17001|0011000"));
  EXPECT_EQ(shop.requests().size(), 1);
}

// Prepayment: the documents of an order whose prepayment is marked paid and whose process is open
// report once, with the paid fields and "&vorkasse=1"; a document whose open item was reported
// already is never reported as prepaid; without the field the pass does not run.
TEST_F(StatePassTest, APaidPrepaymentIsReportedOncePerOrder) {
  startShop({answer()});
  cfg.XMLHTTPStatusChangeOPBalanced =
      QStringLiteral("POST:") + shop.url(QStringLiteral("/paid?o=$ORDERNR$&b=$USER_VORKASSEBEZAHLT$&z=$USER_VORKASSEZAHLBETRAG$&x=$OPBALANCED$"));
  const std::int32_t first = saveOrder(QStringLiteral("7001"));
  const std::int32_t second = saveOrder(QStringLiteral("7001"));
  const std::int32_t reported = saveOrder(QStringLiteral("7002"));
  EXPECT_EQ(sweep(), (QStringList{kSweepStart, kSweepEnd}));
  EXPECT_FALSE(journal().join(u'\n').contains(QStringLiteral("Vorkasse Bezahlt Rückmeldung")));

  ol::addPrepaymentFields(oMandant->database());
  for (const std::int32_t document : {first, second, reported}) {
    ol::markPrepaymentPaid(*oMandant, document, QStringLiteral("03.02.2026"), Currency::fromDouble(99.55));
  }
  erp.execute(QStringLiteral("UPDATE KHKVKBelege SET USER_ZAMOWebCommerceID = 'SHOP17002|0000010' WHERE BelID = %1").arg(reported));
  const QStringList lines = sweep();
  EXPECT_EQ(
      lines.mid(0, 2),
      (QStringList{kSweepStart,
                   "HTTP-XML-POST Status aktualisiert auf Vorkasse bezahlt, Bestell-Nr: SHOP17001 , Rückmeldung: OK"}));
  EXPECT_TRUE(lines.contains(line(first, "Vorkasse bezahlt")) && lines.contains(line(second, "Vorkasse bezahlt")))
      << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines.size(), 5);
  ASSERT_EQ(shop.requests().size(), 1);
  EXPECT_EQ(shop.requests()[0].body, QByteArray("o=7001&b=03%2E02%2E2026&z=99%2C55&x=$OPBALANCED$&vorkasse=1"));
  EXPECT_EQ(stored(first), QStringLiteral("SHOP17001|0000100"));
  EXPECT_EQ(stored(second), QStringLiteral("SHOP17001|0000100"));
  EXPECT_EQ(stored(reported), QStringLiteral("SHOP17002|0000010"));
  EXPECT_EQ(sweep(), (QStringList{kSweepStart, kSweepEnd}));
}

// A failed report costs only its order; under XMLHTTPWarningOnly an unreachable shop is a warning
// and nothing is recorded, so the order goes out again once the shop is back.
TEST_F(StatePassTest, OnlyAReportTheShopReceivedIsRecorded) {
  ShopStep reset;
  reset.close = ShopStep::Close::Abort;
  startShop({answer("kaputt", QStringLiteral("Internal Server Error"), 500), reset, answer()});
  cfg.XMLHTTPWarningOnly = true;
  cfg.XMLHTTPStatusChangeInvoiced = shop.url(QStringLiteral("/invoiced?o=$ORDERNR$"));
  const std::int32_t failed = invoice(saveOrder(QStringLiteral("7001")));
  // An id that would break a URL unencoded.
  const std::int32_t unreachable = invoice(saveOrder(QStringLiteral("A&B#2")));

  QStringList lines = sweep();
  EXPECT_TRUE(lines.contains(QStringLiteral("FEHLER: HTTP-XML Status auf Berechnet setzen fehlgeschlagen, Bestell-Nr: SHOP17001")))
      << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.filter(QStringLiteral("WARNUNG: XML-HTTP-Übertragung Daten abholen ")).size() == 1)
      << lines.join(u'\n').toStdString();
  EXPECT_EQ(stored(failed), QStringLiteral("SHOP17001"));
  EXPECT_EQ(stored(unreachable), QStringLiteral("SHOP1A&B#2"));

  lines = sweep();
  EXPECT_EQ(stored(failed), QStringLiteral("SHOP17001|0011000"));
  EXPECT_EQ(stored(unreachable), QStringLiteral("SHOP1A&B#2|0011000"));
  ASSERT_EQ(shop.requests().size(), 4);
  EXPECT_EQ(parameter(shop.requests()[3], QStringLiteral("o")), QStringLiteral("A&B#2"));
}

// The mark "order reported" belongs to one order: after order A reported, order B's report fails,
// and B's further documents take nothing on the strength of A's report.
TEST_F(StatePassTest, AFailedReportHoldsBackEveryDocumentOfItsOrder) {
  startShop({answer(), answer("kaputt", QStringLiteral("Internal Server Error"), 500), answer()});
  cfg.XMLHTTPStatusChangeInvoiced = shop.url(QStringLiteral("/invoiced?o=$ORDERNR$"));
  const std::int32_t orderA = saveOrder(QStringLiteral("7001"));
  const std::int32_t billA = invoice(orderA);
  const std::int32_t orderB = saveOrder(QStringLiteral("7002"));
  const std::int32_t billB = invoice(orderB);

  const QStringList lines = sweep();
  EXPECT_TRUE(lines.contains(QStringLiteral("FEHLER: HTTP-XML Status auf Berechnet setzen fehlgeschlagen, Bestell-Nr: SHOP17002")))
      << lines.join(u'\n').toStdString();
  EXPECT_EQ((QStringList{stored(orderA), stored(billA), stored(orderB), stored(billB)}),
            (QStringList{"SHOP17001|0011000", "SHOP17001|0011000", "SHOP17002", "SHOP17002"}));
  EXPECT_EQ(lines.filter(QStringLiteral("Bestell-Nr: SHOP17002")).size(), 1) << lines.join(u'\n').toStdString();

  // The next sweep reports B, once, and records both of its documents.
  sweep();
  EXPECT_EQ(stored(orderB), QStringLiteral("SHOP17002|0011000"));
  EXPECT_EQ(stored(billB), QStringLiteral("SHOP17002|0011000"));
  EXPECT_EQ(paths(), (QList<QString>{"/invoiced?o=7001", "/invoiced?o=7002", "/invoiced?o=7002"}));
}

// The pairs of XMLHTTPVKBelegUserFields follow each pass's own columns and reach the shop exactly,
// in the URL of a GET or the body of a POST.
TEST_F(StatePassTest, TheUserFieldPairsReachTheShopInEveryPass) {
  const struct {
    const char* pass;
    bool purchase;
    bool post;
    const char* fields;
    const char* sent;  // path of a GET, body of a POST
  } cases[] = {
      {"invoiced", false, false, "KHKVKBelege.A0Empfaenger AS Konto, KHKVKBelege.Versand AS Carrier",
       "/s?o=7001&Konto=10000&Carrier=DHL"},
      {"open item", false, true, "KHKVKBelege.A0Empfaenger AS Konto, KHKVKBelege.Versand AS Carrier",
       "o=7001&op=10%2E02%2E2026&Konto=10000&Carrier=DHL"},
      {"prepayment", false, false, "KHKVKBelege.A0Empfaenger AS Konto, KHKVKBelege.Versand AS Carrier",
       "/s?o=7001&vorkasse=1&Konto=10000&Carrier=DHL"},
      {"invoiced", true, true, "KHKEKBelege.A0Empfaenger AS Konto, KHKEKBelege.Mandant AS Firma",
       "o=7001&Konto=70000&Firma=1"},
      {"open item", true, false, "KHKEKBelege.A0Empfaenger AS Konto, KHKEKBelege.Mandant AS Firma",
       "/s?o=7001&op=10%2E02%2E2026&Konto=70000&Firma=1"},
  };
  startShop({answer()});
  for (const auto& c : cases) {
    const QString pass = QString::fromLatin1(c.pass);
    SCOPED_TRACE((pass + (c.purchase ? QStringLiteral(", purchase") : QString())).toStdString());
    erp.execute(QStringLiteral("DELETE FROM KHKVKBelege"));
    erp.execute(QStringLiteral("DELETE FROM KHKEKBelege"));
    cfg.XMLHTTPVKBelegUserFields = QString::fromLatin1(c.fields);
    const QString url = (c.post ? QStringLiteral("POST:") : QString()) +
                        shop.url(pass == QLatin1String("open item") ? QStringLiteral("/s?o=$ORDERNR$&op=$OPBALANCED$")
                                                                     : QStringLiteral("/s?o=$ORDERNR$"));
    cfg.XMLHTTPStatusChangeInvoiced = pass == QLatin1String("invoiced") ? url : QString();
    cfg.XMLHTTPStatusChangeOPBalanced = pass == QLatin1String("invoiced") ? QString() : url;

    const int documentClass = c.purchase ? 4100 : 4000;
    const std::int32_t order = saveOrder(QStringLiteral("7001"), {{QStringLiteral("100001"), 2}},
                                         c.purchase ? QStringLiteral("EBE") : QStringLiteral("VVA"));
    if (pass == QLatin1String("open item")) {
      // Invoiced (without a link: no template), then paid.
      const std::int32_t bill = invoice(order, documentClass);
      sweep(true, c.purchase);
      ASSERT_TRUE(ol::payOpenItem(*oMandant, documentClass, bill, paidOn()));
    } else if (pass == QLatin1String("prepayment")) {
      ol::addPrepaymentFields(oMandant->database());
      ol::markPrepaymentPaid(*oMandant, order, QStringLiteral("03.02.2026"), Currency::fromDouble(10));
    } else {
      invoice(order, documentClass);
    }
    const qsizetype before = shop.requests().size();
    sweep(true, c.purchase);
    ASSERT_EQ(shop.requests().size(), before + 1);
    const ShopRequest request = shop.requests().last();
    EXPECT_EQ(c.post ? QString::fromUtf8(request.body) : request.path, QString::fromLatin1(c.sent));
  }
}

// The balance is a query of its own: a template without "$SALDO$" never asks for it (here the
// turnover table is gone, and only the template that names it fails).
TEST_F(StatePassTest, TheBalanceIsAskedOnlyWhereTheTemplateNamesIt) {
  startShop({answer()});
  erp.execute(QStringLiteral("ALTER TABLE KHKKontenumsatz RENAME TO KHKKontenumsatzWeg"));
  cfg.XMLHTTPStatusChangeInvoiced = shop.url(QStringLiteral("/invoiced?o=$ORDERNR$"));
  const std::int32_t bill = invoice(saveOrder(QStringLiteral("7001")));
  EXPECT_EQ(sweep().last(), kSweepEnd);
  EXPECT_EQ(stored(bill), QStringLiteral("SHOP17001|0011000"));

  cfg.XMLHTTPStatusChangeInvoiced = shop.url(QStringLiteral("/invoiced?o=$ORDERNR$&saldo=$SALDO$"));
  const std::int32_t other = invoice(saveOrder(QStringLiteral("7002")));
  const QStringList lines = sweep(false);
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("FEHLER: gbSetBelegeStatusChange "))) << lines.last().toStdString();
  EXPECT_EQ(stored(other), QStringLiteral("SHOP17002"));
  EXPECT_EQ(shop.requests().size(), 1);
}

// Without a template every selected document takes its flags with its "(ohne HTTP-Link)" lines;
// a shop order id that begins with ShopID in another letter case is not the shop's.
TEST_F(StatePassTest, WithoutTemplateTheFlagsAreRecordedWithoutALink) {
  cfg.XMLHTTPStatusChangeDelivered = QStringLiteral("http://shop.invalid/delivered");
  const std::int32_t bill = invoice(saveOrder(QStringLiteral("7001")));
  const std::int32_t foreign = invoice(saveOrder(QStringLiteral("7002")));
  erp.execute(QStringLiteral("UPDATE KHKVKBelege SET USER_ZAMOWebCommerceID = 'shop17002' WHERE BelID = %1").arg(foreign));
  const QStringList lines = sweep();
  EXPECT_TRUE(lines.contains(line(bill, "Berechnet (ohne HTTP-Link)"))) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines.contains(line(bill, "Vorgang erfüllt")));
  EXPECT_EQ(stored(bill), QStringLiteral("SHOP17001|0011000"));
  EXPECT_EQ(stored(foreign), QStringLiteral("shop17002"));
}

// STOP in the invoiced pass: what was recorded stays, the open item pass does not run.
TEST_F(StatePassTest, StopInTheInvoicedPassEndsTheSweep) {
  cfg.XMLHTTPStatusChangeInvoiced = QStringLiteral("{PLENTY}");
  cfg.XMLHTTPStatusChangeOPBalanced = QStringLiteral("{PLENTY}");
  FakeConnector connector;
  whenLogged(QStringLiteral("PLENTY-Connector: "), [] { gbStopRequested = true; });
  const std::int32_t order = saveOrder(QStringLiteral("7001"));
  const std::int32_t first = invoice(order);
  const std::int32_t second = invoice(saveOrder(QStringLiteral("7002")));
  ol::payOpenItem(*oMandant, 4000, first, paidOn());
  EXPECT_EQ(sweep(false).last(),
            QStringLiteral("STOP Abbruch HTTP-XML Status Belegstatus-Aktualisierung --------------------------------"));
  EXPECT_EQ(connector.calls().filter(QStringLiteral("SetOrder(")).size(), 1);
  EXPECT_TRUE(connector.calls().last().startsWith(QStringLiteral("SetOrder(7001|"))) << connector.calls().last().toStdString();
  // The document that reported is recorded; the next row found STOP.
  EXPECT_EQ((QStringList{stored(order), stored(first)}).filter(QStringLiteral("|0011000")).size(), 1);
  EXPECT_EQ(stored(second), QStringLiteral("SHOP17002"));
}

}  // namespace
}  // namespace zamo::test
