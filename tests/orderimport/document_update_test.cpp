// Update orders: the process of a document imported before closed, or text and date columns of
// its head written; references that must not reach a document, and columns that must not be
// written.
#include "orderimport/document_update.h"

#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "support/order_lookup_test.h"

namespace zamo::test {
namespace {

// Sales documents of this shop (100), of another shop (101) and one made in the ERP (102), a
// purchase document of this shop (300), each with its process; two more of this shop without one. WebCommerceID and Zessionar keep
// the shop order ids, as without the user field.
const char* const kDocuments[] = {
    "INSERT INTO KHKVKBelege (Mandant, BelID, Belegjahr, Belegnummer, Belegkennzeichen, A0Empfaenger, WebCommerceID, "
    "Referenztext, Memo, Liefertermin, Status) VALUES "
    "(1, 100, 2026, 1, 'VVA', '10000', 'SHOP1A-1|0100000', 'alt', 'Notiz', '2026-03-01 00:00:00', 0), "
    "(1, 101, 2026, 2, 'VVA', '10001', 'SHOP2A-1', 'fremd', NULL, NULL, 0), "
    "(1, 102, 2026, 3, 'VRE', '10000', NULL, 'erp', NULL, NULL, 0), "
    "(1, 103, 2026, 4, 'VVA', '10000', 'SHOP1A-3', NULL, NULL, NULL, 0), "
    "(1, 104, 2026, 5, 'VVA', '10000', 'SHOP1A-4', NULL, NULL, NULL, 0)",
    // 103 is linked to a process that is missing, 104 to none.
    "INSERT INTO KHKVKBelegeVorgaenge (Mandant, BelID, VorID) VALUES (1, 100, 10), (1, 101, 11), (1, 102, 12), "
    "(1, 103, 13), (1, 104, 0)",
    "INSERT INTO KHKVKVorgaenge (Mandant, VorID, Empfaenger, GGErfuellt) VALUES (1, 10, '10000', 0), "
    "(1, 11, '10001', 0), (1, 12, '10000', 0)",
    "INSERT INTO KHKEKBelege (Mandant, BelID, Belegjahr, Belegnummer, Belegkennzeichen, A0Empfaenger, Zessionar, "
    "Referenztext) VALUES (1, 300, 2026, 1, 'EBE', '70000', 'SHOP1E-1', 'alt')",
    "INSERT INTO KHKEKBelegeVorgaenge (Mandant, BelID, VorID) VALUES (1, 300, 30)",
    "INSERT INTO KHKEKVorgaenge (Mandant, VorID, Empfaenger, GGErfuellt) VALUES (1, 30, '70000', 0)",
};

// Seeds documents with their processes, feeds update orders through the same XML loading as an
// import, and reads results back from the tables and the log. A reference is the order id without
// the shop's prefix: with ShopID SHOP1, "A-1" leads to document 100, stored as SHOP1A-1|0100000,
// and "E-1" to purchase document 300.
class DocumentUpdateTest : public OrderLookupTest {
 protected:
  void SetUp() override {
    // The rows and the shop id are in place before the base SetUp runs, so whatever it reads
    // already sees them.
    for (const char* sql : kDocuments) erp.execute(QString::fromUtf8(sql));
    cfg.ShopID = QStringLiteral("SHOP1");
    OrderLookupTest::SetUp();
    // Taken last, so that the lines written during the login are not counted as those of a test.
    m_start = logLines().size();
  }

  // Loads an update order naming `reference`, with these head elements.
  void loadUpdate(const QString& reference, const Elements& head) {
    // The order has no items; an update needs only its head and the reference.
    QString xml = orderXml(QStringLiteral("U-1"), head, {});
    // The reference is placed directly behind the order's own id. It is escaped so that a
    // character such as & or < cannot break the XML.
    xml.replace(QStringLiteral("</TransactionID>"), QStringLiteral("</TransactionID><RefTransactionID>") +
                                                          reference.toHtmlEscaped() + QStringLiteral("</RefTransactionID>"));
    const QString file = path(QStringLiteral("update.xml"));
    writeBytes(file, text::toWin1252(xml));
    // ASSERT_TRUE needs a function returning void and leaves only this helper, not the test that
    // called it.
    ASSERT_TRUE(XMLInit(file, QStringLiteral("update.xml")));
  }

  // The log lines written since the last call (or the login).
  QStringList newLines() {
    const QStringList lines = logLines();
    const QStringList fresh = lines.mid(m_start);
    // Moving the mark makes each line appear once: a second call with nothing logged in between
    // returns an empty list, and a call whose result is ignored discards what has piled up.
    m_start = lines.size();
    return fresh;
  }

  // Referenztext, Memo and Liefertermin of a sales document and the GGErfuellt of its process.
  QString salesState(int document) {
    // The inner joins give no row for a document without an existing process, so 103 and 104 would
    // yield an empty string. NULL is spelled out to keep it apart from an empty text.
    return queryRows(QStringLiteral("SELECT b.Referenztext, b.Memo, b.Liefertermin, v.GGErfuellt FROM KHKVKBelege b "
                                    "JOIN KHKVKBelegeVorgaenge l ON l.BelID = b.BelID JOIN KHKVKVorgaenge v ON "
                                    "v.VorID = l.VorID WHERE b.BelID = %1")
                         .arg(document),
                     QStringLiteral("NULL"))
        .join(u'\n');
  }

 private:
  // Index of the first log line that newLines has not yet returned.
  qsizetype m_start = 0;
};

TEST_F(DocumentUpdateTest, SetProcessClosedMarksTheProcessAndIgnoresThePairs) {
  const struct {
    // Passed on to UpdateBelegFromOrder, where it decides between the sales and the purchase
    // tables.
    bool purchase;
    const char* reference;
    const char* table;
    int process;
    const char* line;
  } cases[] = {
      {false, "A-1", "KHKVKVorgaenge", 10, "VK-Beleg Update/Vorgang '10' wurde auf erfüllt gesetzt"},
      {true, "E-1", "KHKEKVorgaenge", 30, "EK-Beleg Update/Vorgang '30' wurde auf erfüllt gesetzt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    // The pair is complete and its column could be written, so only SetProcessClosed can be the
    // reason that it has no effect.
    loadUpdate(QString::fromUtf8(c.reference), {{QStringLiteral("SetProcessClosed"), QStringLiteral("1")},
                                                {QStringLiteral("UpdateField1"), QStringLiteral("Referenztext")},
                                                {QStringLiteral("UpdateValue1"), QStringLiteral("neu")}});
    EXPECT_TRUE(UpdateBelegFromOrder(c.purchase));
    // The whole list is compared, so a line about the ignored pair would fail here.
    EXPECT_EQ(newLines(), QStringList{QString::fromUtf8(c.line)});
    // A closed process holds -1, an open one 0.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT GGErfuellt FROM %1 WHERE VorID = %2").arg(QLatin1String(c.table)).arg(c.process)),
              QStringLiteral("-1"));
  }
  // Both documents still have the text they were seeded with, not "neu".
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Referenztext FROM KHKVKBelege WHERE BelID = 100")), QStringLiteral("alt"));
  EXPECT_EQ(valueOf(QStringLiteral("SELECT Referenztext FROM KHKEKBelege WHERE BelID = 300")), QStringLiteral("alt"));
  // The other processes stay open.
  EXPECT_EQ(valueOf(QStringLiteral("SELECT COUNT(*) FROM KHKVKVorgaenge WHERE GGErfuellt = 0")), QStringLiteral("2"));
}

TEST_F(DocumentUpdateTest, WritesTextAndDateColumnsAndRefusesTheOthersPairByPair) {
  // Pairs are judged one by one: 1, 3 and 4 are written, 5 to 8 refused for a column type, a
  // protected column or a bad date. Column names match regardless of case, as "referenztext"
  // shows, and the log repeats them as the order wrote them.
  loadUpdate(QStringLiteral("A-1"),
             {{QStringLiteral("UpdateField1"), QStringLiteral("Liefertermin")},
              {QStringLiteral("UpdateValue1"), QStringLiteral("31.12.2026")},
              // No pair 2; pair 3 alone counts.
              {QStringLiteral("UpdateField3"), QStringLiteral("referenztext")},
              {QStringLiteral("UpdateValue3"), QStringLiteral("Paket 4711")},
              {QStringLiteral("UpdateField4"), QStringLiteral("Memo")},
              {QStringLiteral("UpdateValue4"), QStringLiteral("#EMPTY#")},
              {QStringLiteral("UpdateField5"), QStringLiteral("Status")},
              {QStringLiteral("UpdateValue5"), QStringLiteral("2")},
              {QStringLiteral("UpdateField6"), QStringLiteral("A0Empfaenger")},
              {QStringLiteral("UpdateValue6"), QStringLiteral("10001")},
              {QStringLiteral("UpdateField7"), QStringLiteral("WebCommerceID")},
              {QStringLiteral("UpdateValue7"), QStringLiteral("SHOP2A-9")},
              {QStringLiteral("UpdateField8"), QStringLiteral("Belegdatum")},
              {QStringLiteral("UpdateValue8"), QStringLiteral("bald")},
              // Incomplete pairs and pairs above 30 are skipped without a line.
              {QStringLiteral("UpdateField9"), QStringLiteral("Kopftext")},
              {QStringLiteral("UpdateValue10"), QStringLiteral("ohne Feld")},
              {QStringLiteral("UpdateField31"), QStringLiteral("Fusstext")},
              {QStringLiteral("UpdateValue31"), QStringLiteral("zu weit")}});
  // Refused pairs do not make the update fail; it returns true and the accepted ones stay written.
  EXPECT_TRUE(UpdateBelegFromOrder(false));
  const QString refused = QStringLiteral(
      "' - Schlüssel-, Empfänger-, Benutzer- und Shop-Bestellnummer-Felder können nicht aktualisiert werden");
  // The numbers are those of the elements, not a running count, so the missing pair 2 leaves a gap
  // between 1 and 3.
  EXPECT_EQ(newLines(),
            (QStringList{
                "Beleg Update/Aktualisierung OK, Datums-Feld Nr.1 'Liefertermin' wurde mit dem Wert '31.12.2026' "
                "aktualisiert",
                "Beleg Update/Aktualisierung OK, Feld Nr.3 'referenztext' wurde mit dem Wert 'Paket 4711' aktualisiert",
                "Beleg Update/Aktualisierung OK, Feld Nr.4 'Memo' wurde mit dem Wert '' aktualisiert",
                "FEHLER: Beleg Update/Aktualisierung, Feld Nr.5 - nur Textfelder oder Datumsfelder können aktualisiert "
                "werden",
                "FEHLER: Beleg Update/Aktualisierung, Feld Nr.6 'A0Empfaenger" + refused,
                "FEHLER: Beleg Update/Aktualisierung, Feld Nr.7 'WebCommerceID" + refused,
                "FEHLER: Beleg Update/Aktualisierung, Datums-Feld Nr.8 - Feldinhalt ist kein gültiges Datum"}));
  // Memo was emptied to an empty text, not to NULL, hence the two bars in a row. The bar inside
  // SHOP1A-1|0100000 belongs to the value, so nine columns show ten parts. Kopftext and Fusstext
  // are still NULL, as their pairs were skipped.
  EXPECT_EQ(queryRows(QStringLiteral("SELECT Referenztext, Memo, Liefertermin, Status, A0Empfaenger, WebCommerceID, "
                                     "Belegdatum, Kopftext, Fusstext FROM KHKVKBelege WHERE BelID = 100"),
                      QStringLiteral("NULL")),
            QStringList{QStringLiteral("Paket 4711||31.12.2026|0|10000|SHOP1A-1|0100000|NULL|NULL|NULL")});

  // "#EMPTY#" empties a date column; without a complete pair nothing is read or written.
  loadUpdate(QStringLiteral("A-1"), {{QStringLiteral("UpdateField2"), QStringLiteral("Liefertermin")},
                                     {QStringLiteral("UpdateValue2"), QStringLiteral("#EMPTY#")}});
  EXPECT_TRUE(UpdateBelegFromOrder(false));
  // A date column is emptied to NULL, unlike the text column above; COALESCE turns that into a
  // text that can be compared.
  EXPECT_EQ(valueOf(QStringLiteral("SELECT COALESCE(Liefertermin, 'NULL') FROM KHKVKBelege WHERE BelID = 100")),
            QStringLiteral("NULL"));
  loadUpdate(QStringLiteral("A-1"), {{QStringLiteral("UpdateField1"), QStringLiteral("Memo")}});
  // Discards the line of the date update before, so that the check below sees only the update
  // without a complete pair.
  newLines();
  // Having nothing to update counts as success, noted in the trace but not in the log.
  EXPECT_TRUE(UpdateBelegFromOrder(false));
  EXPECT_TRUE(journal().contains(
      QStringLiteral("trace: Beleg Update/Aktualisierung - keine Felder oder Werte für Update vorhanden, True")));
  EXPECT_EQ(newLines(), QStringList());
}

// Each case: an update that fails as a whole with its one line (no "OK" line of a pair that was
// never written), and leaves every document and process as it was.
TEST_F(DocumentUpdateTest, RefusedUpdatesChangeNothing) {
  const QString prefix = QStringLiteral("FEHLER: Beleg Update/Aktualisierung, ");
  // References take several forms: an order id, "BelID:=" with a document id, or year and number,
  // where 2026-00003 is document 102. Finding a document is not enough, since its stored order id
  // must belong to SHOP1; 102 has none. Documents 103 and 104 pass that check and fail at their
  // process, one missing and one never linked.
  const struct {
    const char* what;
    const char* reference;
    const char* field;  // UpdateField2 (UpdateValue2 `value`, behind Memo "neu"); none: SetProcessClosed 1
    // Where only the prefix is given, the rest of the message is left open.
    QString line;       // the line, or the beginning of it
    // Replaced by one case only, whose text has 21 characters.
    const char* value = "neu";
  } cases[] = {
      {"no such document", "NIX", "Referenztext", prefix + "BelegID konnte aus ReferenzID (NIX) nicht ermittelt werden"},
      {"another shop's order id", "SHOP2A-1", nullptr,
       prefix + "Beleg zu ReferenzID (SHOP2A-1) ist kein Beleg dieses Shops (SHOP1), er wird nicht geändert"},
      {"another shop's document id", "BelID:=101", "Referenztext",
       prefix + "Beleg zu ReferenzID (BelID:=101) ist kein Beleg dieses Shops (SHOP1), er wird nicht geändert"},
      {"a document made in the ERP", "2026-00003", "Referenztext",
       prefix + "Beleg zu ReferenzID (2026-00003) ist kein Beleg dieses Shops (SHOP1), er wird nicht geändert"},
      {"a column that does not exist", "A-1", "Lieferdatum", prefix},
      {"a column name with a bracket, a quote and a statement", "A-1",
       "Referenztext]='x'; DELETE FROM KHKVKBelege; --", prefix},
      {"a text too long for its column", "A-1", "Referenztext", prefix, "einundzwanzig Zeichen"},
      {"a process that is missing", "A-3", nullptr, prefix + "Vorgang '13' nicht gefunden, ReferenzID: A-3"},
      {"no process", "A-4", nullptr, prefix + "VorgangsID konnte aus ReferenzID (A-4) nicht ermittelt werden"},
  };
  // Taken once before the loop, so each case is measured against the untouched state. 103 and 104
  // are left out because salesState finds no row for them.
  const QString before = salesState(100) + salesState(101) + salesState(102);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The Memo pair is valid on its own. If pairs were written one at a time it would already be
    // stored when the second one fails, and Memo would read "neu" instead of "Notiz".
    Elements head{{QStringLiteral("UpdateField1"), QStringLiteral("Memo")}, {QStringLiteral("UpdateValue1"), QStringLiteral("neu")}};
    if (c.field) {
      head << std::pair{QStringLiteral("UpdateField2"), QString::fromUtf8(c.field)}
           << std::pair{QStringLiteral("UpdateValue2"), QString::fromUtf8(c.value)};
    } else {
      // The Memo pair stays in the order here as well, so a failed closing must not fall back to
      // writing it.
      head << std::pair{QStringLiteral("SetProcessClosed"), QStringLiteral("1")};
    }
    loadUpdate(QString::fromUtf8(c.reference), head);
    EXPECT_FALSE(UpdateBelegFromOrder(false));
    const QStringList lines = newLines();
    // Exactly one line also rules out an OK line for the Memo pair, and the ASSERT protects the
    // access to lines[0] below.
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(c.line)) << lines[0].toStdString();
    // Covers the other shop's document and the one made in the ERP too, not just the one that was
    // referenced.
    EXPECT_EQ(salesState(100) + salesState(101) + salesState(102), before);
  }
}

}  // namespace
}  // namespace zamo::test
