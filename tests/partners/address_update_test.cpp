/*
 * Checks how gbAddressChanged compares a loaded order with a stored address and how
 * gbUpdateAddress writes the differences. The tests start from an order equal to address 10 and
 * change single elements, so each result can be traced to one of them. An update reports through
 * its return value whether it went well and through its second argument whether the row was
 * written. The old data are filed as a note in KHKSammelmappen, or go to the log if that fails,
 * and the tests check both ways.
 */
#include "partners/address_update.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "partner_test.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;
using test::with;

// Customer 10 of the fixture exactly as stored (its other compared columns are NULL).
Elements stored10() {
  return {{text("Title"), text("Firma")},
          {text("Matchcode"), text("Müller & Co. KG, München")},
          {text("Name1"), text("Müller & Co. KG")},
          {text("Name2"), text("Großhandel")},
          {text("Name3"), text("Haus B")},
          {text("Street"), text("Bahnhofstr. 12")},
          {text("ZIPCode"), text("80335")},
          {text("City"), text("München")},
          {text("Country"), text("DE")},
          {text("EMail"), text("Einkauf@Mueller-Co.example")},
          {text("AddrGroup"), text("B2B")},
          {text("AddrLanguage"), text("D")},
          {text("AddrRefNo"), text("R-17")}};
}

class AddressUpdateTest : public test::PartnerTest {
 protected:
  AddressUpdateTest() {
    cfg.ShopID = QStringLiteral("SHOP1");
    erp.execute(QStringLiteral("ALTER TABLE KHKAdressen ADD COLUMN USER_Kundenkarte varchar(10) NULL"));
    // Added so that the update test can show this column is left out of the filed note.
    erp.execute(QStringLiteral("ALTER TABLE KHKAdressen ADD COLUMN TimeStamp timestamp NULL"));
    erp.execute(QStringLiteral(
        "INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('Adresse', 'USER_Kundenkarte', 10, 10)"));
  }

  QString address10() {
    return rowsOf(QStringLiteral("SELECT Matchcode, Name2, LieferPLZ, EMail, Telefon, Telefax, USER_Kundenkarte FROM "
                                 "KHKAdressen WHERE Mandant = 1 AND Adresse = 10"))
        .first();
  }
  QStringList notes() {
    return rowsOf(QStringLiteral("SELECT Schluessel, Titel, Dokument FROM KHKSammelmappen ORDER BY Id"));
  }
};

TEST_F(AddressUpdateTest, ChangeDetection) {
  // The comparison is exact, unlike the recognition of addresses, which ignores letter case. Empty
  // and missing elements count as no statement. The marker "#EMPTY#" is a change when there is
  // something to clear, so not against NULL; in small letters it is ordinary text and differs from
  // NULL. A different match code alone is no change. An address that can't be found under this
  // Mandant counts as unchanged.
  const struct {
    const char* what;
    Elements order;
    std::int32_t address;
    bool changed;
  } cases[] = {
      {"as stored", stored10(), 10, false},
      {"letter case", with(stored10(), "Name1", "müller & Co. KG"), 10, true},
      {"empty value", with(stored10(), "Name2", ""), 10, false},
      {"missing element", {{text("Name1"), text("Müller & Co. KG")}}, 10, false},
      {"clear marker against a value", with(stored10(), "Name2", "#EMPTY#"), 10, true},
      {"clear marker against NULL", with(stored10(), "AddrTelefon", "#EMPTY#"), 10, false},
      {"marker in small letters", with(stored10(), "AddrTelefon", "#empty#"), 10, true},
      {"only the matchcode", with(stored10(), "Matchcode", "Anders"), 10, false},
      {"only a user field", with(stored10(), "USER_Kundenkarte", "K-9"), 10, true},
      {"address id 0", with(stored10(), "Name1", "Anders"), 0, false},
      {"missing address", with(stored10(), "Name1", "Anders"), 999, false},
      {"address of Mandant 2", with(stored10(), "Name1", "Anders"), 9, false},
  };
  for (const auto& c : cases) {
    loadOrder(c.order);
    EXPECT_EQ(gbAddressChanged(c.address), c.changed) << c.what;
  }
}

// A value from the order constants keeps its leading blanks, which count as a change.
TEST_F(AddressUpdateTest, AnOuterBlankIsAChange) {
  // The byte fc is "ü" in Latin-1. The city becomes the stored name with two blanks in front, and
  // these are the single difference.
  test::writeBytes(path(QStringLiteral("ReplaceOrderConstants.INI")), QByteArray("[City]\r\n*=\"  M\xfc"
                                                                                 "nchen\"\r\n"));
  loadOrder(stored10());
  EXPECT_TRUE(gbAddressChanged(10));
}

TEST_F(AddressUpdateTest, UpdatesAChangedAddressAndFilesItsOldData) {
  // Each call of with() changes one element or adds it, as with AddrFax, which the stored address
  // lacks.
  const Elements order =
      with(with(with(with(with(stored10(), "Name2", "Einzelhandel"), "ZIPCode", ""), "AddrFax", "#EMPTY#"), "EMail",
                "#EMPTY#"),
           "Matchcode", "#EMPTY#");
  loadOrder(with(order, "USER_Kundenkarte", "K-9"));
  bool changed = false;
  EXPECT_TRUE(gbUpdateAddress(10, changed));
  EXPECT_TRUE(changed);
  // The postcode stays; the clear marker empties columns, but is the new match code.
  EXPECT_EQ(address10(), QStringLiteral("#EMPTY#|Einzelhandel|80335||NULL||K-9"));
  EXPECT_EQ(
      linesWith(QStringLiteral("Adressenupdate")),
      (QStringList{QStringLiteral("log: Adressenupdate XML, Adresssdaten wurden aktualisiert: #EMPTY#"),
                   QStringLiteral("log: Adressenupdate XML, alte Adressdaten in Sammelmappe (Notizen) eingetragen")}));

  const QStringList filed = notes();
  ASSERT_EQ(filed.size(), 1);
  EXPECT_TRUE(filed[0].startsWith(QStringLiteral("10|ZAMO:Adressenupdate|"))) << filed[0].toStdString();
  // Takes everything from the third field on, so a separator inside the document wouldn't cut it
  // short. The document begins with a line break, which is why the first line is empty.
  const QStringList lines = filed[0].section(u'|', 2).split(QStringLiteral("\r\n"));
  ASSERT_GT(lines.size(), 5);
  EXPECT_EQ(lines.mid(0, 6),
            (QStringList{QString(), QStringLiteral("ZAMO-Import/Adresse geändert/03.02.2026 09:05:07"),
                         QStringLiteral("Alte Adress-Daten:"), QStringLiteral("Adresse: 10"),
                         QStringLiteral("Matchcode: Müller & Co. KG, München"), QStringLiteral("Anrede: Firma")}));
  EXPECT_TRUE(lines.contains(QStringLiteral("Name2: Großhandel")));
  // A NULL column is still listed, with nothing after the colon.
  EXPECT_TRUE(lines.contains(QStringLiteral("Telefon: ")));
  EXPECT_EQ(lines.filter(QStringLiteral("Kontokorrent-Daten:")).size(), 1);
  // The creditor 70000 is filed too, although the search for an active creditor passes over it and
  // finds 70001.
  EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^Kto: "))),
            (QStringList{QStringLiteral("Kto: 10001"), QStringLiteral("Kto: 70000"), QStringLiteral("Kto: 70001")}));
  // Columns holding NULL do appear in the note, so these two are missing because they are left out
  // by name.
  EXPECT_EQ(lines.filter(
                QRegularExpression(QStringLiteral("^(Mandant|TimeStamp):"), QRegularExpression::CaseInsensitiveOption)),
            QStringList());
  EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(AddressUpdateTest, AnUnchangedAddressIsLeftAlone) {
  loadOrder(stored10());
  const QString before = address10();
  bool changed = false;
  // An unchanged address is a success: the result is true, and "changed" alone tells that nothing
  // was written.
  EXPECT_TRUE(gbUpdateAddress(10, changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(address10(), before);
  EXPECT_EQ(notes(), QStringList());
  EXPECT_EQ(linesWith(QStringLiteral("Adress")), QStringList());

  // Forced, the same order writes the row and files the note; an address without accounts has no
  // account part in it.
  loadOrder(with(stored10(), "ForceAddressUpdate", "1"));
  EXPECT_TRUE(gbUpdateAddress(22, changed));
  EXPECT_TRUE(changed);
  ASSERT_EQ(notes().size(), 1);
  EXPECT_FALSE(notes()[0].contains(QStringLiteral("Kontokorrent-Daten")));
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT Name1 FROM KHKAdressen WHERE Adresse = 22")),
            QStringList{text("Müller & Co. KG")});
}

TEST_F(AddressUpdateTest, RefusalsAndFailures) {
  const Elements order = with(stored10(), "Name2", "Einzelhandel");
  bool changed = false;

  loadOrder(order);
  // A missing address is an error here, while gbAddressChanged just returns false for it.
  EXPECT_FALSE(gbUpdateAddress(999, changed));
  EXPECT_EQ(
      errorLines(),
      QStringList{QStringLiteral("log: FEHLER: Adressdaten update, Adresse nicht gefunden, Bestell-Nr: SHOP15001")});

  // Range proofing 1 needs exactly one active debtor account of the address in the range:
  // address 14 has two in the range 1*, none in the range 3*.
  cfg.OLDebNoRangeProofing = 1;
  for (const char* first : {"*", "30000"}) {
    cfg.OLFirstDebNo = text(first);
    EXPECT_FALSE(gbUpdateAddress(14, changed)) << first;
  }
  EXPECT_EQ(linesWith(QStringLiteral("nicht ausgeführt")).size(), 2);
  EXPECT_EQ(linesWith(QStringLiteral("nicht ausgeführt")).first(),
            QStringLiteral("log: Adressdaten update nicht ausgeführt, mehr als 1 Debitoren-Konto gefunden und "
                           "Kontonummernprüfung aktiv (DebNoRangeProofing=1), Bestell-Nr: SHOP15001"));
  // Address 14 has one debtor in the range of 2, account 20010, so the same address is now
  // updated.
  cfg.OLFirstDebNo = QStringLiteral("20000");
  EXPECT_TRUE(gbUpdateAddress(14, changed));
  cfg.OLDebNoRangeProofing = 2;
  cfg.OLFirstDebNo = QStringLiteral("*");
  EXPECT_TRUE(gbUpdateAddress(15, changed));
  EXPECT_TRUE(changed);

  // A value too long for its column fails the update, which leaves the row as it was.
  const QString before = address10();
  // The text is one character longer than the 50 that the column takes. CreateAddress cuts such a
  // name, whereas the update fails. The pointer from constData() is valid until the end of this
  // statement, which is long enough for loading the order.
  loadOrder(with(order, "Name2", QString(51, u'x').toUtf8().constData()));
  // Reset because the updates before left it true; it must stay false when the update fails.
  changed = false;
  EXPECT_FALSE(gbUpdateAddress(10, changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(address10(), before);
  // The two notes belong to addresses 14 and 15; the failed update filed none.
  EXPECT_EQ(notes().size(), 2);
}

// When the note cannot be filed, the old data go into the log with a warning.
TEST_F(AddressUpdateTest, TheOldDataGoToTheLogWhenTheNoteFails) {
  // Without this table no note can be filed. The address is updated all the same and the call
  // still returns true, so a lost note doesn't undo the change.
  erp.execute(QStringLiteral("DROP TABLE KHKSammelmappen"));
  loadOrder(with(stored10(), "Name2", "Einzelhandel"));
  bool changed = false;
  EXPECT_TRUE(gbUpdateAddress(10, changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT Name2 FROM KHKAdressen WHERE Adresse = 10")),
            QStringList{QStringLiteral("Einzelhandel")});
  const QStringList warnings =
      linesWith(QStringLiteral("WARNUNG: Adressenupdate XML, Eintrag der alten Adressdaten in "
                               "Sammelmappe fehlgeschlagen: "));
  ASSERT_EQ(warnings.size(), 1);
  // The whole text follows the warning on its line, each of its line breaks written as "?".
  EXPECT_TRUE(warnings.first().contains(QStringLiteral("fehlgeschlagen: ?ZAMO-Import/Adresse geändert/")))
      << warnings.first().toStdString();
  EXPECT_TRUE(warnings.first().contains(QStringLiteral("?Name2: Großhandel?"))) << warnings.first().toStdString();
}

}  // namespace
}  // namespace zamo
