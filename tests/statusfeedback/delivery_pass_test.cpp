#include "statusfeedback/delivery_pass.h"

#include <gtest/gtest.h>

#include "foundation/run_state.h"
#include "statusfeedback/sales_status_sweep.h"
#include "status_feedback_test.h"

namespace zamo::test {
namespace {

class DeliveryPassTest : public StatusFeedbackTest {
 protected:
  // Runs the sweep; the log lines it wrote.
  QStringList sweep(bool expected = true) {
    const qsizetype before = logLines().size();
    EXPECT_EQ(gbSetBelegeStatusChange(), expected);
    EXPECT_FALSE(gbJobRunning);
    return logLines().mid(before);
  }
  QString parcel(std::int32_t document) { return column(document, QStringLiteral("USER_ParcelID")); }
  QString line(const QString& middle, std::int32_t document, const QString& state) {
    return middle + numberOf(document) + QStringLiteral("' aktualisiert auf ") + state + QStringLiteral(", Bestell-Nr: SHOP17001");
  }
  QString documentLine(std::int32_t document, const QString& state) { return line(QStringLiteral("Beleg '"), document, state); }
  std::int32_t processOf(std::int32_t document) {
    return valueOf(QStringLiteral("SELECT VorID FROM KHKVKBelegeVorgaenge WHERE BelID = %1").arg(document)).toInt();
  }
};

// The main road: a delivery note of a completely delivered order is reported once with its parcel
// number, the order's other documents take the same flag, and the next sweep has nothing to do.
TEST_F(DeliveryPassTest, ADeliveredDocumentIsReportedOnceWithItsParcelId) {
  addParcelField();
  startShop({answer("<danke/>")});
  cfg.LastOrderID = QStringLiteral("7005");
  cfg.XMLHTTPStatusChangeDelivered = shop.url(
      QStringLiteral("/d?o=$ORDERNR$&p=$PARCELID$&s=$STATUSID$&v=$VERSAND$&a=$A0EMPFAENGER$&l=$LastOrderID$"));
  const std::int32_t order = saveOrder(QStringLiteral("7001"));
  const std::int32_t note = deliver(order, QStringLiteral("4711"));

  EXPECT_EQ(sweep(),
            (QStringList{kSweepStart,
                         "HTTP-XML Status aktualisiert auf vollständig geliefert, Bestell-Nr: SHOP17001 , Rückmeldung: "
                         "<?xml version=\"1.0\"?>?<danke/>?",
                         documentLine(note, "vollständig geliefert"), documentLine(order, "vollständig geliefert"),
                         kSweepEnd}));
  ASSERT_EQ(shop.requests().size(), 1);
  EXPECT_EQ(shop.requests()[0].path,
            QStringLiteral("/d?o=7001&p=4711&s=9&v=DHL&a=10000&l=7005&deliverycomplete=1&Versand=DHL"));
  EXPECT_EQ(stored(note), QStringLiteral("SHOP17001|0100000"));
  EXPECT_EQ(stored(order), QStringLiteral("SHOP17001|0100000"));
  EXPECT_EQ(parcel(note), QStringLiteral("4711#"));
  EXPECT_TRUE(journal().filter(QStringLiteral("trace: Lieferrückmeldung SQL-Select: SELECT")).size() == 1);
  EXPECT_TRUE(journal().contains(QStringLiteral("trace:  - Paketnummer:4711")));

  EXPECT_EQ(sweep(), (QStringList{kSweepStart, kSweepEnd}));
  EXPECT_EQ(shop.requests().size(), 1);
}

// The report's URL carries the shop password in clear; its trace line, like every other line,
// shows it masked.
TEST_F(DeliveryPassTest, TheTracedReportShowsThePasswordMasked) {
  startShop({answer()});
  cfg.XMLHTTPStatusChangeDelivered = shop.url(QStringLiteral("/d?o=$ORDERNR$&u=$XMLHTTPUser$&pw=$XMLHTTPPassword$"));
  deliver(saveOrder(QStringLiteral("7001")));
  sweep();
  ASSERT_EQ(shop.requests().size(), 1);
  EXPECT_EQ(shop.requests()[0].path, QStringLiteral("/d?o=7001&u=shopuser&pw=Kenn&wort&deliverycomplete=1&Versand=DHL"));
  EXPECT_EQ(journal().filter(QStringLiteral("trace:  - Paketnummernrückmeldung: ")),
            QStringList{QStringLiteral("trace:  - Paketnummernrückmeldung: ") +
                        shop.url(QStringLiteral("/d?o=7001&u=shopuser&pw=********&deliverycomplete=1&Versand=DHL"))});
  EXPECT_FALSE(journal().join(u'\n').contains(QStringLiteral("Kenn&wort")));
}

// Partial deliveries: each delivery note reports its own parcel number once, with status 2 until
// the order is complete and 9 with "&deliverycomplete=1" then; a note without parcel number, or
// one already reported, makes no call and keeps the order's other documents as they are.
TEST_F(DeliveryPassTest, EachParcelIsReportedOnceAndTheOrderCompletesWithTheLast) {
  addParcelField();
  startShop({answer()});
  cfg.XMLHTTPStatusChangeDelivered = QStringLiteral("POST:") + shop.url(QStringLiteral("/d?o=$ORDERNR$&p=$PARCELID$&s=$STATUSID$"));
  const std::int32_t order = saveOrder(QStringLiteral("7001"), {{QStringLiteral("100001"), 3}});
  const std::int32_t empty = deliver(order, QString(), {{1, Currency::fromInt(1)}});

  // Delivered in part, but the note has no parcel number yet.
  EXPECT_EQ(sweep(), (QStringList{kSweepStart, kSweepEnd}));
  EXPECT_TRUE(journal().contains(QStringLiteral("trace:  - Paketnummer ist leer")));
  EXPECT_TRUE(shop.requests().isEmpty());

  erp.execute(QStringLiteral("UPDATE KHKVKBelege SET USER_ParcelID = 'A1' WHERE BelID = %1").arg(empty));
  EXPECT_EQ(
      sweep(),
      (QStringList{kSweepStart,
                   "HTTP-XML-POST Status aktualisiert auf teil-geliefert, Bestell-Nr: SHOP17001 , Rückmeldung: OK",
                   documentLine(empty, "teil-geliefert"), documentLine(order, "teil-geliefert"), kSweepEnd}));
  EXPECT_EQ(shop.requests().last().body, QByteArray("o=7001&p=A1&s=2&Versand=DHL"));
  EXPECT_EQ(stored(empty), QStringLiteral("SHOP17001|1000000"));

  // Still partly delivered: the reported parcel is not reported again.
  EXPECT_EQ(sweep(), (QStringList{kSweepStart, kSweepEnd}));
  EXPECT_TRUE(journal().contains(QStringLiteral("trace:  - Paketnummer bereits rückgemeldet")));
  EXPECT_EQ(shop.requests().size(), 1);

  const std::int32_t last = deliver(order, QStringLiteral("B2"), {{1, Currency::fromInt(2)}});
  const QStringList lines = sweep();
  EXPECT_EQ(lines.mid(1, 2), (QStringList{"HTTP-XML-POST Status aktualisiert auf vollständig geliefert, Bestell-Nr: "
                                           "SHOP17001 , Rückmeldung: OK",
                                           documentLine(last, "vollständig geliefert")}));
  EXPECT_EQ(shop.requests().last().body, QByteArray("o=7001&p=B2&s=9&deliverycomplete=1&Versand=DHL"));
  EXPECT_EQ(parcel(last), QStringLiteral("B2#"));
  EXPECT_EQ(stored(last), QStringLiteral("SHOP17001|0100000"));
  EXPECT_EQ(shop.requests().size(), 2);
}

// Without a delivery template the pass records what is delivered without calling the shop, on
// every document of the order whatever its type; an order with nothing delivered waits.
TEST_F(DeliveryPassTest, WithoutTemplateEveryDocumentTakesItsFlagWithoutALink) {
  cfg.XMLHTTPStatusChangeInvoiced = QStringLiteral("http://shop.invalid/invoiced");
  const std::int32_t order = saveOrder(QStringLiteral("7001"), {{QStringLiteral("100001"), 2}, {QStringLiteral("100002"), 1}});
  const std::int32_t note = deliver(order, QString(), {{2, Currency()}});
  const std::int32_t waiting = saveOrder(QStringLiteral("7002"));

  EXPECT_EQ(sweep(), (QStringList{kSweepStart, documentLine(note, "teil-geliefert (ohne HTTP-Link)"),
                                  documentLine(order, "teil-geliefert (ohne HTTP-Link)"), kSweepEnd}));
  EXPECT_EQ(stored(order), QStringLiteral("SHOP17001|1000000"));
  EXPECT_EQ(stored(waiting), QStringLiteral("SHOP17002"));
  EXPECT_EQ(sweep(), (QStringList{kSweepStart, kSweepEnd}));
}

// Under XMLHTTPWarningOnly an unreachable shop is a warning, but nothing is recorded: the order is
// reported by the sweep after the shop came back.
TEST_F(DeliveryPassTest, AnUnreachableShopUnderWarningOnlyIsReportedOnceItIsBack) {
  addParcelField();
  ShopStep reset;
  reset.close = ShopStep::Close::Abort;
  startShop({reset, answer()});
  cfg.XMLHTTPWarningOnly = true;
  cfg.XMLHTTPStatusChangeDelivered = shop.url(QStringLiteral("/d?o=$ORDERNR$&p=$PARCELID$"));
  const std::int32_t order = saveOrder(QStringLiteral("7001"));
  const std::int32_t note = deliver(order, QStringLiteral("4711"));

  QStringList lines = sweep();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("WARNUNG: XML-HTTP-Übertragung Daten abholen "))) << lines[1].toStdString();
  EXPECT_EQ(stored(note), QStringLiteral("SHOP17001"));
  EXPECT_EQ(stored(order), QStringLiteral("SHOP17001"));
  EXPECT_EQ(parcel(note), QStringLiteral("4711"));

  lines = sweep();
  EXPECT_EQ(lines.at(2), documentLine(note, "vollständig geliefert"));
  EXPECT_EQ(stored(order), QStringLiteral("SHOP17001|0100000"));
  EXPECT_EQ(parcel(note), QStringLiteral("4711#"));
  ASSERT_EQ(shop.requests().size(), 2);
  EXPECT_EQ(shop.requests()[1].path, QStringLiteral("/d?o=7001&p=4711&deliverycomplete=1&Versand=DHL"));
}

// A failed report costs only its order: its line, no flag; the next order is reported in the
// same sweep.
TEST_F(DeliveryPassTest, AFailedReportLeavesItsOrderForTheNextSweep) {
  startShop({answer("kaputt", QStringLiteral("Internal Server Error"), 500), answer()});
  cfg.XMLHTTPStatusChangeDelivered = shop.url(QStringLiteral("/d?o=$ORDERNR$"));
  const std::int32_t first = deliver(saveOrder(QStringLiteral("7001")));
  // An id that would break a URL unencoded.
  const std::int32_t second = deliver(saveOrder(QStringLiteral("A&B#2")));

  const QStringList lines = sweep();
  EXPECT_EQ(lines[1], QStringLiteral("FEHLER: HTTP-XML Status auf Geliefert setzen fehlgeschlagen, Bestell-Nr: SHOP17001"));
  EXPECT_TRUE(lines.contains(QStringLiteral("Beleg '") + numberOf(second) +
                             QStringLiteral("' aktualisiert auf vollständig geliefert, Bestell-Nr: SHOP1A&B#2")));
  EXPECT_EQ(stored(first), QStringLiteral("SHOP17001"));
  EXPECT_EQ(stored(second), QStringLiteral("SHOP1A&B#2|0100000"));
  // Without the parcel field every delivering document reports.
  ASSERT_EQ(shop.requests().size(), 2);
  EXPECT_EQ(parameter(shop.requests()[1], QStringLiteral("o")), QStringLiteral("A&B#2"));
}

// "{PLENTY}" in any letter case reports to the connector with the carrier and the parcel number;
// the parcel number is not marked, so a partial delivery goes to the connector again.
TEST_F(DeliveryPassTest, TheConnectorGetsEveryDeliveryUntilTheOrderIsComplete) {
  addParcelField();
  cfg.XMLHTTPStatusChangeDelivered = QStringLiteral("{Plenty}");
  cfg.PlentyOrderStatusDelivered = QStringLiteral("7");
  FakeConnector connector;
  connector.raise(QStringLiteral("SetOrder"), 5, QStringLiteral("Bestellung gesperrt"));
  const std::int32_t order = saveOrder(QStringLiteral("7001"));
  const std::int32_t note = deliver(order, QStringLiteral("4711"), {{1, Currency::fromInt(1)}});

  const QStringList refused = sweep();
  EXPECT_EQ(refused.at(1), QStringLiteral("FEHLER: PLENTY-Connector SetOrderStatus: 5/Bestellung gesperrt"));
  EXPECT_EQ(refused.at(2),
            QStringLiteral("FEHLER: PLENTY-Connector: Status auf Geliefert setzen fehlgeschlagen, Bestell-Nr: SHOP17001"));
  connector.raise(QStringLiteral("SetOrder"), 0, QString());
  EXPECT_EQ(sweep().at(1), line(QStringLiteral("PLENTY-Connector: Beleg '"), note, QStringLiteral("geliefert")));
  EXPECT_EQ(sweep().at(1), line(QStringLiteral("PLENTY-Connector: Beleg '"), note, QStringLiteral("geliefert")));
  // One login serves every sweep.
  EXPECT_EQ(connector.calls(), (QStringList{QStringLiteral("InitConnector(") + connector.folder() + QStringLiteral("||)"),
                                            "SetOrder(7001|7|DHL|4711)", "SetOrder(7001|7|DHL|4711)",
                                            "SetOrder(7001|7|DHL|4711)"}));
  EXPECT_EQ(parcel(note), QStringLiteral("4711"));
  EXPECT_EQ(stored(note), QStringLiteral("SHOP17001|1000000"));
}

// A document that belongs to two processes comes back in a second row; that row sees what the
// first one recorded and reports nothing again.
TEST_F(DeliveryPassTest, ASecondRowOfADocumentSeesWhatTheFirstRecorded) {
  addParcelField();
  startShop({answer()});
  cfg.XMLHTTPStatusChangeDelivered = shop.url(QStringLiteral("/d?o=$ORDERNR$&p=$PARCELID$"));
  const std::int32_t order = saveOrder(QStringLiteral("7001"));
  const std::int32_t note = deliver(order, QStringLiteral("4711"));
  const std::int32_t other = saveOrder(QStringLiteral("7099"));
  erp.execute(QStringLiteral("INSERT INTO KHKVKBelegeVorgaenge (Mandant, BelID, VorID) VALUES (1, %1, %2)")
                  .arg(note)
                  .arg(processOf(other)));

  EXPECT_EQ(sweep(),
            (QStringList{kSweepStart,
                         "HTTP-XML Status aktualisiert auf vollständig geliefert, Bestell-Nr: SHOP17001 , Rückmeldung: "
                         "<?xml version=\"1.0\"?>?<ok/>?",
                         documentLine(note, "vollständig geliefert"), documentLine(order, "vollständig geliefert"),
                         kSweepEnd}));
  EXPECT_EQ(shop.requests().size(), 1);
  EXPECT_FALSE(journal().contains(QStringLiteral("trace:  - Paketnummer bereits rückgemeldet")));
}

// The mark keeps the parcel number within its field: the first 249 characters and "#", fewer
// where the ERP made the field narrower.
TEST_F(DeliveryPassTest, TheParcelMarkFitsTheField) {
  startShop({answer()});
  cfg.XMLHTTPStatusChangeDelivered = shop.url(QStringLiteral("/d"));
  for (const int width : {250, 20}) {
    SCOPED_TRACE(width);
    if (width != 250) {
      erp.execute(QStringLiteral("DELETE FROM USysClassFields WHERE Field = 'USER_ParcelID'"));
      erp.execute(QStringLiteral("ALTER TABLE KHKVKBelege DROP COLUMN USER_ParcelID"));
    }
    addParcelField(width);
    const QString number(width, u'7');
    const std::int32_t note = deliver(saveOrder(QStringLiteral("70") + QString::number(width)), number);
    sweep();
    EXPECT_EQ(parcel(note), number.left(width - 1) + u'#');
  }
}

// A save the database refuses ends the sweep: what was saved before stays, the refused row and the
// rows after it wait for the next sweep.
TEST_F(DeliveryPassTest, ARowThatCannotBeSavedEndsTheSweep) {
  cfg.XMLHTTPStatusChangeOPBalanced = QStringLiteral("http://shop.invalid/paid");
  const std::int32_t first = deliver(saveOrder(QStringLiteral("7001")));
  const std::int32_t refused = deliver(saveOrder(QStringLiteral("7002")));
  const std::int32_t after = deliver(saveOrder(QStringLiteral("7003")));
  erp.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON KHKVKBelege WHEN OLD.BelID = %1 "
                             "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END")
                  .arg(refused));
  const QStringList lines = sweep(false);
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("FEHLER: gbSetBelegeStatusChange "))) << lines.last().toStdString();
  EXPECT_TRUE(lines.last().contains(QStringLiteral("gesperrt"))) << lines.last().toStdString();
  EXPECT_EQ(stored(first), QStringLiteral("SHOP17001|0100000"));
  EXPECT_EQ(stored(refused), QStringLiteral("SHOP17002"));
  EXPECT_EQ(stored(after), QStringLiteral("SHOP17003"));

  erp.execute(QStringLiteral("DROP TRIGGER refuse"));
  EXPECT_EQ(sweep().last(), kSweepEnd);
  EXPECT_EQ(stored(refused), QStringLiteral("SHOP17002|0100000"));
  EXPECT_EQ(stored(after), QStringLiteral("SHOP17003|0100000"));
}

// STOP between two rows: what was recorded stays, the rest waits; the later passes do not run.
TEST_F(DeliveryPassTest, StopKeepsWhatWasRecordedAndEndsTheSweep) {
  cfg.XMLHTTPStatusChangeDelivered = QStringLiteral("{PLENTY}");
  cfg.XMLHTTPStatusChangeInvoiced = QStringLiteral("{PLENTY}");
  FakeConnector connector;
  whenLogged(QStringLiteral("PLENTY-Connector: Beleg"), [] { gbStopRequested = true; });
  cfg.PlentyOrderStatusDelivered = QStringLiteral("7");
  const std::int32_t first = deliver(saveOrder(QStringLiteral("7001")));
  const std::int32_t second = deliver(saveOrder(QStringLiteral("7002")));
  invoice(first);
  const QStringList lines = sweep(false);
  EXPECT_EQ(lines.last(),
            QStringLiteral("STOP Abbruch HTTP-XML Status Belegstatus-Aktualisierung --------------------------------"));
  EXPECT_EQ(stored(first), QStringLiteral("SHOP17001|0100000"));
  EXPECT_EQ(stored(second), QStringLiteral("SHOP17002"));
  EXPECT_EQ(connector.calls().filter(QStringLiteral("SetOrder")), QStringList{QStringLiteral("SetOrder(7001|7|DHL|)")});
  EXPECT_TRUE(gbStopRequested);
}

// When the sweep runs at all, and what it says when it refuses.
TEST_F(DeliveryPassTest, TheSweepRunsOnlyWithATemplateAndWithoutTheAccountingLogin) {
  const std::int32_t order = saveOrder(QStringLiteral("7001"));
  const std::int32_t note = deliver(order);
  EXPECT_EQ(sweep(), QStringList());

  cfg.XMLHTTPStatusChangeInvoiced = QStringLiteral("http://shop.invalid/invoiced");
  cfg.UseReweClient = true;
  EXPECT_EQ(sweep(false), QStringList{QStringLiteral(
                              "FEHLER: Office Line Anmeldung über Rechnungswesen, Belegstatus-Aktualisierung nicht möglich")});
  cfg.UseReweClient = false;
  EXPECT_EQ(stored(note), QStringLiteral("SHOP17001"));

  // Without a ShopID every document with a shop order id is the shop's.
  cfg.ShopID.clear();
  EXPECT_EQ(sweep(), (QStringList{kSweepStart, documentLine(note, "vollständig geliefert (ohne HTTP-Link)"),
                                  documentLine(order, "vollständig geliefert (ohne HTTP-Link)"), kSweepEnd}));
  EXPECT_EQ(stored(note), QStringLiteral("SHOP17001|0100000"));
}

}  // namespace
}  // namespace zamo::test
