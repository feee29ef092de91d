/*
 * Exercises batch printing against the fixture database: picking the print process for a document
 * kind, turning that process's forms into queue rows, and moving the rows' flags on until the
 * document's print status closes. The fixture fills the print tables, and its helpers render
 * queue, document and account rows as strings that the tests compare whole. Most checks centre on
 * document 500, a number that a sales document, a purchase document and a document of Mandant 2
 * share, so a query with too wide a filter shows up as a changed foreign row. Preparing writes the
 * rows that advancing then reads, though some tests write the queue directly.
 */
#include "erp/batch_printing.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <utility>

#include "erp/erp_state.h"
#include "erp/ol_login.h"
#include "foundation/settings.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"
#include "support/order_lookup_test.h"

namespace zamo {
namespace {

// Print processes of the extended print control:
//   1 variant, 2 without a batch form, 3 the standard and 4 another process for VPW;
//   5 the purchase process for EBE; 6 and 7 two processes for VSS, neither standard;
//   8 a process whose only form is already done (mode 6).
// Process 3 prints an order confirmation (mode 3), a delivery note that waits (mode 3) and an
// archive copy (mode 1).
const char* const kPrintSetup[] = {
    "INSERT INTO KHKDruckprozesse2 (TAN, Typ, Bezeichnung, Variante) VALUES (1, 4000, 'Auftrag Variante', 'V1'), "
    "(2, 4000, 'Auftrag Ohne Stapel', ''), (3, 4000, 'Auftrag Standard', ''), (4, 4000, 'Auftrag Express', ''), "
    "(5, 4100, 'Bestellung', ''), (6, 4000, 'Lieferschein B', ''), (7, 4000, 'Lieferschein A', ''), "
    "(8, 4000, 'Nur Archiv', '')",
    "INSERT INTO KHKDruckprozesseBelegarten2 (DruckprozessTAN, Belegkennzeichen, IstStandard) VALUES "
    "(1, 'VPW', -1), (2, 'VPW', -1), (3, 'VPW', -1), (4, 'VPW', 0), (5, 'EBE', -1), (6, 'VSS', 0), (7, 'VSS', 0), "
    "(8, 'VRE', 0)",
    "INSERT INTO KHKDruckprozesseDruckbelege2 (Tan, DruckprozessTAN, Berichtname, Druckindex, Druckmodus, Warten, "
    "Exemplare) VALUES (101, 1, 'Variante', 1, 3, 0, 1), (201, 2, 'Ohne', 1, 1, 0, 1), "
    "(301, 3, 'Auftragsbestätigung', 1, 3, 0, 2), (302, 3, 'Lieferschein', 2, 3, -1, 1), "
    "(303, 3, 'Archiv', 3, 1, 0, 1), (401, 4, 'Express', 1, 3, 0, 1), (501, 5, 'Bestellung', 1, 3, 0, 1), "
    "(601, 6, 'LS B', 1, 3, 0, 1), (701, 7, 'LS A', 1, 3, 0, 1), (801, 8, 'Fertig', 1, 6, 0, 1)",
    "INSERT INTO KHKVKBelegarten (Kennzeichen, Art) VALUES ('VPW', 1), ('VRE', 5)",
    "INSERT INTO KHKEKBelegarten (Kennzeichen, Art) VALUES ('EBE', 1), ('ERE', 3)",
    "INSERT INTO KHKVKBelege (Mandant, BelID, Belegkennzeichen, A0Empfaenger) VALUES (1, 500, 'VPW', '10000'), "
    "(2, 500, 'VPW', '10000')",
    "INSERT INTO KHKEKBelege (Mandant, BelID, Belegkennzeichen, A0Empfaenger) VALUES (1, 500, 'EBE', '70000')",
    // A database without the stand-in's account-number index, as a production database may be:
    // the same number as a debtor and a creditor.
    "DROP INDEX UX_KHKKontokorrent_MandantKto",
    "INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt) VALUES (1, '10000', 'D'), (1, '10000', 'K'), "
    "(2, '10000', 'D'), (1, '70000', 'K')",
    // Rows that belong to others: the purchase document 500 and Mandant 2's document 500.
    "INSERT INTO KHKDruckbelegeKennzeichen (Mandant, Typ, BelId, DruckbelegTAN, Druckindex, Druckkennzeichen) VALUES "
    "(1, 4100, 500, 501, 1, 1), (2, 4000, 500, 301, 1, 1)",
};

// The tests do not log in themselves; those that need the logged-out state call gbOLLogout first.
class BatchPrintingTest : public test::OrderLookupTest {
 protected:
  void SetUp() override {
    for (const char* sql : kPrintSetup) erp.execute(QString::fromUtf8(sql));
    OrderLookupTest::SetUp();
  }

  // The queue of sales document 500 of Mandant 1.
  QStringList queue() {
    // Druckindex is the print order, and without the ORDER BY the database could return the rows
    // in any order.
    return queryRows(QStringLiteral("SELECT DruckbelegTAN, Berichtname, Druckindex, Druckkennzeichen, Warten, Exemplare, "
                                 "Datum, Mitarbeiter FROM KHKDruckbelegeKennzeichen WHERE Mandant = 1 AND Typ = 4000 "
                                 "AND BelId = 500 ORDER BY Druckindex"));
  }
  QString flags() {
    return queryRows(QStringLiteral("SELECT Druckkennzeichen FROM KHKDruckbelegeKennzeichen WHERE Mandant = 1 AND Typ = 4000 "
                                 "AND BelId = 500 ORDER BY Druckindex"))
        .join(u',');
  }
  // An unset date or user shows as an empty field: "0|0||" is the untouched document, "1|3||" one
  // prepared for process 3, and "2|8|03.02.2026|tester" one whose printing is closed.
  QString salesDocument() {
    return queryRows(QStringLiteral("SELECT Status, Druckprozess, StatusDatum, StatusBearbeiter FROM KHKVKBelege "
                                 "WHERE Mandant = 1 AND BelID = 500"))
        .join(u';');
  }
  QStringList othersRows() {
    return queryRows(QStringLiteral("SELECT Mandant, Typ, DruckbelegTAN, Druckkennzeichen FROM KHKDruckbelegeKennzeichen "
                                 "WHERE NOT (Mandant = 1 AND Typ = 4000) ORDER BY Mandant, Typ"));
  }
  // KtoArt is part of each line because Mandant 1 has the number 10000 twice, once as D and once
  // as K.
  QStringList turnoverDates() {
    return queryRows(QStringLiteral("SELECT Mandant, Kto, KtoArt, LetzterUmsatz FROM KHKKontokorrent ORDER BY Mandant, Kto, KtoArt"));
  }
  // Replaces the sales queue of Mandant 1 with one row per pair, with Druckindex counting from 1.
  // The form numbers 901, 902 and so on exist in no print process, so advancing has to work from
  // the queue rows alone.
  void setQueue(const QList<std::pair<int, int>>& flagsAndWaits) {
    erp.execute(QStringLiteral("DELETE FROM KHKDruckbelegeKennzeichen WHERE Mandant = 1 AND Typ = 4000"));
    int index = 0;
    for (const auto& [flag, waits] : flagsAndWaits) {
      ++index;
      erp.execute(QStringLiteral("INSERT INTO KHKDruckbelegeKennzeichen (Mandant, Typ, BelId, DruckbelegTAN, Druckindex, "
                                 "Druckkennzeichen, Warten) VALUES (1, 4000, 500, ?, ?, ?, ?)"),
                  {Variant(900 + index), Variant(index), Variant(flag), Variant(waits)});
    }
  }

  // The two foreign rows from the end of kPrintSetup, in the format of othersRows. They start with
  // flag 1, so a wrongly prepared or advanced row would show a different flag.
  const QStringList kOthers{QStringLiteral("1|4100|501|1"), QStringLiteral("2|4000|301|1")};
};

// A process qualifies if it has no variant, has at least one form with mode 3 and is assigned to
// the document kind. The standard process wins because IstStandard is -1 there and sorts before 0:
// for VPW, process 3 comes before 4. For VSS neither is standard, so the lower TAN decides and 6
// wins, although the name of 7 sorts first.
TEST_F(BatchPrintingTest, ChoosesTheBatchPrintProcess) {
  const struct {
    // AUTO, in upper or lower case, does not restrict the name; other values are LIKE patterns for
    // it. A PrintProcess element in the order takes precedence over this setting, and a quote in
    // it is matched as text.
    const char* configured;
    const char* element;  // nullptr: the order has no PrintProcess
    const char* docType;
    bool sales;
    // 0 means that no process fits, as for the sales kind VPW looked up as a purchase document.
    std::int32_t expected;
  } cases[] = {
      {"AUTO", nullptr, "VPW", true, 3},
      {"auto", nullptr, "VPW", true, 3},
      {"Auftrag%", nullptr, "VPW", true, 3},
      {"Auftrag Ex%", nullptr, "VPW", true, 4},
      {"AUTO", "Auftrag Ex%", "VPW", true, 4},
      {"Auftrag Standard", "Auftrag Ex%", "VPW", true, 4},
      {"Auftrag Var%", nullptr, "VPW", true, 0},
      {"Auftrag Ohne%", nullptr, "VPW", true, 0},
      {"AUTO", "Auftrag' OR ''='", "VPW", true, 0},
      {"AUTO", nullptr, "VSS", true, 6},
      {"AUTO", nullptr, "EBE", false, 5},
      {"AUTO", nullptr, "EBE", true, 0},
      {"AUTO", nullptr, "VPW", false, 0},
  };
  for (const auto& c : cases) {
    cfg.OLPrintProcess = QString::fromUtf8(c.configured);
    test::Elements head;
    if (c.element) head.append({QStringLiteral("PrintProcess"), QString::fromUtf8(c.element)});
    loadOrder(head);
    EXPECT_EQ(gnBatchPrintProcess(QString::fromUtf8(c.docType), c.sales, true), c.expected)
        << c.configured << " / " << (c.element ? c.element : "-") << " / " << c.docType << (c.sales ? "" : " (EK)");
  }
}

TEST_F(BatchPrintingTest, TracesTheQueryWhenNoProcessFits) {
  // This pattern matches only process 1, which drops out because its Variante is V1.
  cfg.OLPrintProcess = QStringLiteral("Auftrag Var%");
  loadOrder({});
  // The journal may already hold lines from the setup, so only those added after this point are
  // compared.
  const qsizetype from = journal().size();
  EXPECT_EQ(gnBatchPrintProcess(QStringLiteral("VPW"), true, true), 0);
  // The whole query is compared, so a change to its filters, its sort order or even its spacing
  // has to be repeated here.
  EXPECT_EQ(journal().mid(from),
            QStringList{QStringLiteral(
                "trace: Stapel-Druckprozess konnte nicht ermittelt werden (Erweiterte Drucksteuerung:True)SQL-Abfrage: "
                "SELECT DISTINCT p.TAN, b.IstStandard FROM KHKDruckprozesse2 p "
                "INNER JOIN KHKDruckprozesseDruckbelege2 d ON d.DruckprozessTAN = p.TAN "
                "INNER JOIN KHKDruckprozesseBelegarten2 b ON b.DruckprozessTAN = p.TAN "
                "WHERE p.Typ = 4000 AND IsNull(p.Variante, '') = '' AND d.Druckmodus = 3 AND b.Belegkennzeichen = 'VPW' "
                "AND p.Bezeichnung LIKE 'Auftrag Var%' ORDER BY b.IstStandard, p.TAN")});
}

TEST_F(BatchPrintingTest, PreparesAndAdvancesTheQueueOfADocument) {
  // A leftover row with a form number that process 3 does not have. It is missing from the
  // expected queue, so preparing must delete old rows before it inserts new ones.
  erp.execute(QStringLiteral("INSERT INTO KHKDruckbelegeKennzeichen (Mandant, Typ, BelId, DruckbelegTAN, Druckindex, "
                             "Druckkennzeichen) VALUES (1, 4000, 500, 999, 1, 1)"));
  // Each flag starts as the Druckmodus of its form, here 3, 3 and 1. Warten and Exemplare are
  // copied from the form too, while date and user come from the session.
  const QStringList prepared{QStringLiteral("301|Auftragsbestätigung|1|3|0|2|03.02.2026|tester"),
                             QStringLiteral("302|Lieferschein|2|3|-1|1|03.02.2026|tester"),
                             QStringLiteral("303|Archiv|3|1|0|1|03.02.2026|tester")};
  // Preparing twice leaves one set of rows.
  for (int round = 1; round <= 2; ++round) {
    EXPECT_TRUE(gbPrepareBatchPrint(500, 3, true, true)) << round;
    EXPECT_EQ(queue(), prepared) << round;
    EXPECT_EQ(salesDocument(), QStringLiteral("1|3||")) << round;
  }

  // The result is false even though a row moves, so the effect has to be read from the tables. Row
  // 1 goes from 3 to 6; row 2 waits and stops the run, which leaves row 3 at 1 as well.
  EXPECT_FALSE(gbAdvancePrintState(500, true));
  EXPECT_EQ(flags(), QStringLiteral("6,3,1"));
  EXPECT_EQ(salesDocument(), QStringLiteral("1|3||"));

  // A process whose forms are all done closes the print status at once.
  erp.execute(QStringLiteral("UPDATE KHKVKBelege SET Belegkennzeichen = 'VRE' WHERE Mandant = 1 AND BelID = 500"));
  // The only form of process 8 has mode 6, so its row enters the queue finished and nothing is
  // pending when the state is advanced.
  EXPECT_TRUE(gbPrepareBatchPrint(500, 8, true, true));
  EXPECT_FALSE(gbAdvancePrintState(500, true));
  EXPECT_EQ(salesDocument(), QStringLiteral("2|8|03.02.2026|tester"));
  // VRE is a turnover kind, so closing dates the recipient's account. Only the debtor 10000 of
  // Mandant 1 changes, not the creditor with the same number nor the account of Mandant 2.
  EXPECT_EQ(turnoverDates(), (QStringList{QStringLiteral("1|10000|D|03.02.2026"), QStringLiteral("1|10000|K|"),
                                          QStringLiteral("1|70000|K|"), QStringLiteral("2|10000|D|")}));

  EXPECT_EQ(othersRows(), kOthers);
  EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(BatchPrintingTest, AFailedPreparationLeavesQueueAndDocumentAsTheyWere) {
  erp.execute(QStringLiteral("INSERT INTO KHKDruckbelegeKennzeichen (Mandant, Typ, BelId, DruckbelegTAN, Druckindex, "
                             "Druckkennzeichen) VALUES (1, 4000, 500, 999, 1, 1)"));
  // Holds the old row 999, which preparing deletes before the failure strikes and which must be
  // back afterwards.
  const QStringList before = queue();
  const char* const failures[] = {
      // the second of three queue rows
      "CREATE TRIGGER fail_here BEFORE INSERT ON KHKDruckbelegeKennzeichen WHEN NEW.DruckbelegTAN = 302 "
      "BEGIN SELECT RAISE(ABORT, 'Warteschlange gesperrt'); END",
      // the document, after all rows
      "CREATE TRIGGER fail_here BEFORE UPDATE ON KHKVKBelege BEGIN SELECT RAISE(ABORT, 'Beleg gesperrt'); END",
  };
  for (const char* failure : failures) {
    erp.execute(QString::fromUtf8(failure));
    // The failure is reported as false, not thrown. Deleting the old rows, inserting the new ones
    // and updating the document succeed or fail as one unit.
    EXPECT_FALSE(gbPrepareBatchPrint(500, 3, true, true)) << failure;
    EXPECT_EQ(queue(), before) << failure;
    EXPECT_EQ(salesDocument(), QStringLiteral("0|0||")) << failure;
    // Both triggers use the same name, so the first must go before the second can be created.
    erp.execute(QStringLiteral("DROP TRIGGER fail_here"));
  }
  EXPECT_EQ(othersRows(), kOthers);

  // Without a login nothing is written either.
  gbOLLogout(false, true);
  EXPECT_FALSE(gbPrepareBatchPrint(500, 3, true, true));
  EXPECT_EQ(queue(), before);
  // None of the three failed calls logs an error line; the caller learns of them from the result
  // alone.
  EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(BatchPrintingTest, PreparingInsideTheCallersTransactionJoinsIt) {
  oMandant->database().beginTrans();
  EXPECT_TRUE(gbPrepareBatchPrint(500, 3, true, true));
  // Preparing must not commit a transaction it did not open, or the caller could no longer undo
  // the work.
  EXPECT_TRUE(oMandant->database().connection().inTransaction());
  oMandant->database().rollback();
  // The rollback takes back the queue rows and the document update together, back to the empty
  // queue the test started with.
  EXPECT_EQ(queue(), QStringList());
  EXPECT_EQ(salesDocument(), QStringLiteral("0|0||"));
}

TEST_F(BatchPrintingTest, APurchaseDocumentOrAMissingOneIsPrepared) {
  // With the sales flag off, the rows get Typ 4100 and the status goes to KHKEKBelege.
  EXPECT_TRUE(gbPrepareBatchPrint(500, 5, false, true));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Status, Druckprozess FROM KHKEKBelege WHERE BelID = 500")),
            QStringList{QStringLiteral("1|5")});
  // The seeded row for form 501 had flag 1; the single row with flag 3 shows that it was replaced,
  // not joined by a second one.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Mandant, Typ, DruckbelegTAN, Druckkennzeichen FROM KHKDruckbelegeKennzeichen "
                                  "WHERE Typ = 4100")),
            QStringList{QStringLiteral("1|4100|501|3")});
  EXPECT_EQ(salesDocument(), QStringLiteral("0|0||"));

  // There is no document 4711, so no status can be set, yet the form of process 4 is queued and
  // the call succeeds.
  EXPECT_TRUE(gbPrepareBatchPrint(4711, 4, true, true));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT DruckbelegTAN FROM KHKDruckbelegeKennzeichen WHERE BelId = 4711")),
            QStringList{QStringLiteral("401")});
}

// Releasing a row adds 3 to its flag: 1 becomes 4, 2 becomes 5 and 3 becomes 6. So the flags 1, 3,
// 2 without a waiting row end as 4, 6, 5, while a waiting second row stops the run after the
// first.
TEST_F(BatchPrintingTest, AdvancingReleasesRowsUpToTheNextWaitingOne) {
  const struct {
    QList<std::pair<int, int>> rows;  // flag, Warten (in Druckindex order)
    const char* flags;
  } cases[] = {
      {{{1, 0}, {2, -1}, {3, 0}}, "4,2,3"},
      {{{1, 0}, {3, 0}, {2, 0}}, "4,6,5"},
      {{{1, 0}, {4, 0}, {2, 0}, {1, -1}}, "4,4,5,1"},
      // a waiting first row behind an unfinished earlier one: nothing moves
      {{{0, 0}, {3, -1}, {1, 0}, {2, -1}}, "0,3,1,2"},
      // behind a finished one it is released, and so are the rows up to the next waiting one
      {{{6, 0}, {3, -1}, {1, 0}, {2, -1}}, "6,6,4,2"},
      // flags 4 and 5 count as pending but never change; the print status stays open
      {{{4, 0}, {5, 0}}, "4,5"},
  };
  for (const auto& c : cases) {
    setQueue(c.rows);
    EXPECT_FALSE(gbAdvancePrintState(500, true)) << c.flags;
    EXPECT_EQ(flags(), QString::fromUtf8(c.flags));
    // The status is 0 and not 1 because setQueue bypasses gbPrepareBatchPrint. It would be 2 if
    // the document had been closed.
    EXPECT_EQ(salesDocument(), QStringLiteral("0|0||")) << c.flags;
  }
  EXPECT_EQ(othersRows(), kOthers);
}

// VRE and ERE, with Art 5 and 3, move the turnover date; VPW and EBE, both with Art 1, do not, and
// neither does XXX, which has no entry in the tables of document kinds.
TEST_F(BatchPrintingTest, ClosingThePrintStatusBooksTheTurnoverDateForTurnoverKinds) {
  const struct {
    const char* docType;
    bool sales;
    const char* account;  // the account that gets today's date, or nullptr
  } cases[] = {
      {"VRE", true, "1|10000|D|03.02.2026"},
      {"VPW", true, nullptr},
      {"XXX", true, nullptr},
      {"ERE", false, "1|70000|K|03.02.2026"},
      {"EBE", false, nullptr},
  };
  const QStringList untouched = turnoverDates();
  for (const auto& c : cases) {
    // Clears the date set by the previous case, which would otherwise pass for a result of this
    // one.
    erp.execute(QStringLiteral("UPDATE KHKKontokorrent SET LetzterUmsatz = NULL"));
    erp.execute(QStringLiteral("UPDATE %1 SET Belegkennzeichen = ?, Status = 0 WHERE Mandant = 1 AND BelID = 500")
                    .arg(c.sales ? QStringLiteral("KHKVKBelege") : QStringLiteral("KHKEKBelege")),
                {Variant(QString::fromUtf8(c.docType))});
    // With no rows at all nothing is pending, so the next advance closes the document. This also
    // removes the foreign rows, so kOthers cannot be checked in this test.
    erp.execute(QStringLiteral("DELETE FROM KHKDruckbelegeKennzeichen"));
    EXPECT_FALSE(gbAdvancePrintState(500, c.sales)) << c.docType;
    EXPECT_EQ(queryRows(QStringLiteral("SELECT Status, StatusDatum, StatusBearbeiter FROM %1 WHERE Mandant = 1 AND BelID = 500")
                         .arg(c.sales ? QStringLiteral("KHKVKBelege") : QStringLiteral("KHKEKBelege"))),
              QStringList{QStringLiteral("2|03.02.2026|tester")})
        << c.docType;
    QStringList expected = untouched;
    if (c.account) {
      const QString account = QString::fromUtf8(c.account);
      // Cuts the date off to find the undated line: "1|10000|D|03.02.2026" gives "1|10000|D|",
      // which is then replaced by the full text. The other lines stay as they were, so a second
      // dated account would fail the comparison.
      expected.replace(expected.indexOf(account.left(account.lastIndexOf(u'|') + 1)), account);
    }
    EXPECT_EQ(turnoverDates(), expected) << c.docType;
  }
  // Mandant 2's document is never closed; a missing document changes nothing.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Status FROM KHKVKBelege WHERE Mandant = 2")), QStringList{QStringLiteral("0")});
  EXPECT_FALSE(gbAdvancePrintState(4711, true));
}

TEST_F(BatchPrintingTest, WithoutALoginTheStepsRaise) {
  gbOLLogout(false, true);
  loadOrder({});
  // The order and the process setting are in place, so the missing login is what makes the calls
  // raise.
  cfg.OLPrintProcess = QStringLiteral("AUTO");
  EXPECT_THROW(gnBatchPrintProcess(QStringLiteral("VPW"), true, true), Error);
  // Unlike gbPrepareBatchPrint, which answers false without a login, this call passes the error on
  // to its caller.
  EXPECT_THROW(gbAdvancePrintState(500, true), Error);
}

}  // namespace
}  // namespace zamo
