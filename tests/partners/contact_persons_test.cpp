/*
 * Checks how gbUpdateContact turns the contact and card holder elements of an order into contacts
 * of an address. Each step loads an order, calls the function with the address number, and
 * compares the contact table and the journal with what is expected. Settings in cfg choose the
 * path: with UpdateContactData on, a contact is looked up by ContactID or name and then updated or
 * created; otherwise, or when nothing names a contact, only the card holder may be added. Cases of
 * a loop share table and settings, so each one seeds the contacts again and sets the switches it
 * depends on before the call.
 */
#include "partners/contact_persons.h"

#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "partner_test.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;
using test::with;

// Two stored contacts: 7 of address 10 (Müller, München), 8 of address 11. New contacts take
// ids from 9 on, which the rows below show as "new".
class ContactPersonsTest : public test::PartnerTest {
 protected:
  // The shop id is part of the order number in error lines: SHOP15001 is SHOP1 followed by 5001.
  ContactPersonsTest() {
    cfg.ShopID = QStringLiteral("SHOP1");
    cfg.UpdateContactData = true;
    seedContacts();
  }

  // Deletes every contact first, so it also serves as the reset between cases. Contact 7 has
  // position, title, phone and birth date filled, which lets a test see whether an update wrongly
  // touches them; contact 8 belongs to another address and must stay as it is.
  void seedContacts() {
    erp.execute(QStringLiteral("DELETE FROM KHKAnsprechpartner"));
    erp.execute(QStringLiteral(
        "INSERT INTO KHKAnsprechpartner (Mandant, Nummer, Adresse, Ansprechpartner, EMail, Position, Anrede, Telefon, "
        "Geburtsdatum) VALUES (1, 7, 10, 'Petra Müller', 'p.mueller@example.com', 'Einkauf', 'Frau', '089 4711', "
        "'1970-05-01 00:00:00'), (1, 8, 11, 'Hans Berg', NULL, NULL, NULL, NULL, NULL)"));
  }

  // Number (or "new"), address, name and position of every contact.
  QStringList contacts() {
    // The number a new contact draws is hidden behind "new", so expected rows do not depend on how
    // many contacts earlier cases created.
    return rowsOf(QStringLiteral("SELECT CASE WHEN Nummer > 8 THEN 'new' ELSE Nummer END, Adresse, Ansprechpartner, "
                                 "Position FROM KHKAnsprechpartner ORDER BY Nummer"));
  }

  // Every column the contact path writes, of the contact with that number.
  QString contact(int number) {
    // The order of the columns matters to callers: one test cuts out fields 2 to 12, Position up
    // to ZuHaendenText, by counting the separators.
    const QStringList rows = rowsOf(
        QStringLiteral("SELECT Ansprechpartner, EMail, Position, Anrede, Vorname, Nachname, Telefon, Telefax, Mobilfunk, "
                       "Gruppe, Abteilung, Briefanrede, ZuHaendenText, Geburtsdatum, Memo FROM KHKAnsprechpartner "
                       "WHERE Nummer = %1")
            .arg(number));
    // A missing contact yields a text no stored row equals, so the comparison fails with a
    // readable difference.
    return rows.value(0, QStringLiteral("<none>"));
  }

  // This is the contact just created only as long as nothing else has been added since, so it is
  // read directly after the import.
  QString newestNumber() { return rowsOf(QStringLiteral("SELECT max(Nummer) FROM KHKAnsprechpartner")).first(); }
};

// Two pairs of elements compete here. ContactEMail goes into the contact before the customer's
// EMail, and ContactSurname before the spelling ContactSurename, so "Nojmann" must not reach the
// table.
const Elements kEvaNeumann{{text("Name2"), text("Eva Neumann")},
                           {text("EMail"), text("kunde@example.com")},
                           {text("ContactEMail"), text("eva@example.com")},
                           {text("ContactPosition"), text("Einkauf")},
                           {text("ContactTitle"), text("Frau")},
                           {text("ContactPrename"), text("Eva")},
                           {text("ContactSurname"), text("Neumann")},
                           {text("ContactSurename"), text("Nojmann")},
                           {text("ContactTelefon"), text("0421 123")},
                           {text("ContactFax"), text("0421 124")},
                           {text("ContactMobil"), text("0171 555")},
                           {text("ContactGroup"), text("EK")},
                           {text("ContactDepartment"), text("Beschaffung")},
                           {text("ContactBriefness"), text("Liebe Frau Neumann")},
                           {text("ContactTotext"), text("z. Hd. Frau Neumann")},
                           {text("ContactBirthdate"), text("12.3.1985")},
                           {text("ContactMemo"), text("ruft gern zurück")}};

// A new contact from the order, then the same contact changed by a later order: empty elements
// keep their columns, "#EMPTY#" clears them.
TEST_F(ContactPersonsTest, AContactIsCreatedAndLaterUpdatedFromTheOrder) {
  loadOrder(kEvaNeumann);
  qsizetype before = journal().size();
  EXPECT_TRUE(gbUpdateContact(10));
  const int number = newestNumber().toInt();
  // Numbers up to 8 are the seeded contacts, so a higher one proves a new row rather than a
  // changed one.
  EXPECT_GT(number, 8);
  EXPECT_EQ(contact(number), text("Eva Neumann|eva@example.com|Einkauf|Frau|Eva|Neumann|0421 123|0421 124|0171 555|EK|"
                                  "Beschaffung|Liebe Frau Neumann|z. Hd. Frau Neumann|12.03.1985|ruft gern zurück"));
  // The complete journal of the call is compared, traces included, which also fixes the order:
  // search, creation, user-defined fields, then the result. The log line quotes the customer's
  // mail address, not the ContactEMail that was stored.
  EXPECT_EQ(journal().mid(before),
            (QStringList{text("trace: Ansprechpartnerupdate: Suche über ContactNode Name2=Eva Neumann"),
                         text("trace: Ansprechpartnerupdate: Kein Ansprechpartnber gefunden - Neuanlage Asp:Eva Neumann"),
                         text("trace: Benutzerdefinierte Felder verarbeiten: Klasse=Ansprechpartner / "
                              "Tabelle=KHKAnsprechpartner / Filter=Adresse=10 AND Nummer=") +
                             QString::number(number),
                         text("log: Ansprechpartnerupdate XML, Ansprechpartnerstammdaten wurden angelegt/aktualisiert: "
                              "Eva Neumann,kunde@example.com")}));

  // The empty ContactSurname does not end the matter: the other spelling is read next, and its
  // "#EMPTY#" clears the surname. Without a ContactEMail this order's EMail becomes the contact's
  // address.
  loadOrder({{text("Name2"), text("Eva Neumann")},
             {text("EMail"), text("neu@example.com")},
             {text("ContactPosition"), text("#EMPTY#")},
             {text("ContactTelefon"), text("0421 999")},
             {text("ContactSurname"), text("")},
             {text("ContactSurename"), text("#EMPTY#")},
             {text("ContactBirthdate"), text("#EMPTY#")},
             {text("ContactMemo"), text("#EMPTY#")}});
  before = journal().size();
  EXPECT_TRUE(gbUpdateContact(10));
  // Cleared text columns hold an empty string, whereas the cleared birth date is NULL. Elements
  // missing from the order, such as the title and first name, keep what the first order wrote.
  EXPECT_EQ(contact(number), text("Eva Neumann|neu@example.com||Frau|Eva||0421 999|0421 124|0171 555|EK|Beschaffung|"
                                  "Liebe Frau Neumann|z. Hd. Frau Neumann|NULL|"));
  EXPECT_EQ(logSince(before), QStringList{text("log: Ansprechpartnerupdate XML, Ansprechpartnerstammdaten wurden "
                                               "angelegt/aktualisiert: Eva Neumann,neu@example.com")});
  // Two seeded contacts and one new one: the second order found Eva Neumann by name and did not
  // create her twice.
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT count(*) FROM KHKAnsprechpartner")), QStringList{"3"});
}

// The mail address is always written; a birth date only when it reads as a date.
TEST_F(ContactPersonsTest, MailAddressAndBirthDate) {
  const struct {
    const char* what;
    Elements order;
    const char* row;
  } cases[] = {
      {"no mail address at all", {}, "|01.05.1970"},
      {"the customer's mail address", {{text("EMail"), text("kunde@example.com")}}, "kunde@example.com|01.05.1970"},
      {"a birth date that is no date", {{text("ContactBirthdate"), text("bald")}}, "|01.05.1970"},
      {"an ISO date", {{text("ContactBirthdate"), text("1969-12-31")}}, "|31.12.1969"},
      {"a date with a time", {{text("ContactBirthdate"), text("2.1.1971 13:45")}}, "|02.01.1971"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    seedContacts();
    loadOrder(with(c.order, "Name2", "Petra Müller"));
    EXPECT_TRUE(gbUpdateContact(10));
    // Only the two columns under test are read here; the check after it covers the remaining ones
    // except name and memo.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT EMail, Geburtsdatum FROM KHKAnsprechpartner WHERE Nummer = 7")),
              QStringList{text(c.row)});
    // The columns the order does not name are as they were.
    EXPECT_EQ(contact(7).section(u'|', 2, 12), text("Einkauf|Frau|NULL|NULL|089 4711|NULL|NULL|NULL|NULL|NULL|NULL"));
  }
}

// Which contact an order reaches: by a ContactID of the address, else by name; without either
// (or without UpdateContactData) only a card holder is recorded.
TEST_F(ContactPersonsTest, TheContactIsFoundByNumberOrName) {
  // Expected rows are built from these two, so a case spells out just the contact it changes or
  // adds.
  const QStringList seeded{text("7|10|Petra Müller|Einkauf"), text("8|11|Hans Berg|NULL")};
  const struct {
    const char* what;
    bool updateContacts;
    // Names the element that holds the contact's name. Empty means Name2; with "Name3" the order's
    // Name2 "Uwe Ost" is ignored and Petra Müller is found.
    const char* contactNode;
    Elements order;
    // ContactID 8 exists but belongs to address 11, so it counts no more than the unknown 99: the
    // name search runs within address 10 and ends in a new contact there, while contact 8 stays
    // untouched. A lone ContactPosition finds nobody and changes nothing.
    QStringList rows;
  } cases[] = {
      {"a ContactID of the address wins over the name",
       true, "", {{text("ContactID"), text("7")}, {text("Name2"), text("Petra Schulze")}},
       {text("7|10|Petra Schulze|Einkauf"), seeded[1]}},
      {"without a name the stored one stays", true, "", {{text("ContactID"), text("7")}}, seeded},
      {"a ContactID of another address is searched by name",
       true, "", {{text("ContactID"), text("8")}, {text("Name2"), text("Hans Berg")}},
       {seeded[0], seeded[1], text("new|10|Hans Berg|NULL")}},
      {"a ContactID that names no contact", true, "", {{text("ContactID"), text("99")}, {text("Name2"), text("Uwe Ost")}},
       {seeded[0], seeded[1], text("new|10|Uwe Ost|NULL")}},
      {"the name in another letter case takes the order's",
       true, "", {{text("Name2"), text("PETRA Müller")}}, {text("7|10|PETRA Müller|Einkauf"), seeded[1]}},
      {"the configured element", true, "Name3", {{text("Name2"), text("Uwe Ost")}, {text("Name3"), text("Petra Müller")}},
       seeded},
      {"nothing names a contact", true, "", {{text("ContactPosition"), text("Chef")}}, seeded},
      {"UpdateContactData off", false, "", {{text("Name2"), text("Uwe Ost")}, {text("ContactID"), text("7")}}, seeded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both settings are assigned in every case, because a value from the case before would
    // otherwise choose the path.
    cfg.UpdateContactData = c.updateContacts;
    cfg.ContactXMLNode = text(c.contactNode);
    seedContacts();
    loadOrder(c.order);
    EXPECT_TRUE(gbUpdateContact(10));
    EXPECT_EQ(contacts(), c.rows);
  }
}

// The payment card's holder becomes a contact of the address once; on the contact path the card
// holder text goes into the contact's position instead.
TEST_F(ContactPersonsTest, TheCardHolderIsRecordedOnce) {
  const QStringList seeded{text("7|10|Petra Müller|Einkauf"), text("8|11|Hans Berg|NULL")};
  // The position keeps at most the last four digits: 4111111111111111 gives "XX1111", and the
  // short number 1111 adds nothing. "Petra-Müller" matches the stored "Petra Müller" because
  // separators are ignored, so no second contact is made. On the contact path no contact is
  // created for the holder; contact 7 gets the text as its position, replacing "Einkauf".
  const struct {
    const char* what;
    bool updateContacts;
    Elements order;
    QStringList rows;
    // Each word of the holder's name is masked apart from the last four letters of the whole, so
    // "Eva Neumann" reads "*** ***mann". The part after the comma is the order's EMail and stays
    // empty without one.
    QStringList log;
  } cases[] = {
      {"a short card number",
       false,
       {{text("KKInhaber"), text("Eva Neumann")}, {text("KKNummer"), text("1111")}, {text("Name2"), text("Uwe Ost")}},
       {seeded[0], seeded[1], text("new|10|Eva Neumann|Karteninhaber")},
       {text("log: Ansprechpartnerupdate XML, Kontoinhaber wurde eingetragen: *** ***mann,")}},
      {"a card number of 16 digits",
       false,
       {{text("KKInhaber"), text("Eva Neumann")},
        {text("KKNummer"), text("4111111111111111")},
        {text("EMail"), text("kunde@example.com")}},
       {seeded[0], seeded[1], text("new|10|Eva Neumann|Karteninhaber XX1111")},
       {text("log: Ansprechpartnerupdate XML, Kontoinhaber wurde eingetragen: *** ***mann,kunde@example.com")}},
      {"stored with other separators", false, {{text("KKInhaber"), text("Petra-Müller")}}, seeded, {}},
      {"on the contact path",
       true,
       {{text("KKInhaber"), text("Eva Neumann")}, {text("KKNummer"), text("4111111111111111")},
        {text("ContactID"), text("7")}},
       {text("7|10|Petra Müller|Karteninhaber XX1111"), seeded[1]},
       {text("log: Ansprechpartnerupdate XML, Ansprechpartnerstammdaten wurden angelegt/aktualisiert: ,")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cfg.UpdateContactData = c.updateContacts;
    seedContacts();
    loadOrder(c.order);
    const qsizetype before = journal().size();
    EXPECT_TRUE(gbUpdateContact(10));
    EXPECT_EQ(contacts(), c.rows);
    EXPECT_EQ(logSince(before), c.log);
  }
  // Searches the journal of all cases together: only the "Petra-Müller" order may report a holder
  // already on file, and it does so masked, with the hyphen kept.
  EXPECT_EQ(linesWith(QStringLiteral("bereits vorhanden")),
            QStringList{text("trace: Ansprechpartner KKInhaber=*****-**ller bereits vorhanden, keine Neuanlage erfolgt")});
}

// Each failure is an error line and writes nothing; neither the card holder nor the birth date
// shows in any line.
TEST_F(ContactPersonsTest, FailuresAreErrorLines) {
  const QString failed = text("log: FEHLER: Ansprechpartner anlegen/update (gbUpdateContact), ");
  // The markers are filled in ascending order by the chained arg() calls: column, its width, then
  // the length of the value.
  const QString tooLong =
      text("-2147217833-Zeichenfolgen- oder Binärdaten würden abgeschnitten: Feld '%1' fasst %2 Zeichen, der Wert hat %3");
  const QString order = QStringLiteral(", Bestell-Nr: SHOP15001");
  // Naming the card holder like the contact makes the name itself confidential in this test. In
  // the first test, without a holder, the same name appears in clear in the traces.
  const Elements cardHolder = with(kEvaNeumann, "KKInhaber", "Eva Neumann");
  const struct {
    const char* what;
    std::int32_t address;
    Elements order;
    // Lengths count characters, not bytes: the phone number has 4+1+10+1+10 = 26 for a column of
    // 25, and the company name has 68, each umlaut counted once. "sieben" is an error, unlike the
    // unknown number 99, which falls back to the name search.
    QString line;
  } cases[] = {
      {"no such address", 12, cardHolder,
       text("log: FEHLER: Ansprechpartner anlegen/update, Adresse nicht gefunden, Bestell-Nr: SHOP15001")},
      {"a value too long for its column", 10, with(cardHolder, "ContactTelefon", "0421 1234567890 1234567890"),
       failed + tooLong.arg(QStringLiteral("Telefon")).arg(25).arg(26) + order},
      {"a ContactID that is no number", 10, with(cardHolder, "ContactID", "sieben"),
       failed + text("13-Typen unverträglich") + order},
      {"a card holder too long for a name", 10,
       {{text("KKInhaber"), text("Eva Neumann, Großhandel für Küchen- und Haushaltswaren GmbH & Co. KG")}},
       failed + tooLong.arg(QStringLiteral("Ansprechpartner")).arg(50).arg(68) + order},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    seedContacts();
    loadOrder(c.order);
    const qsizetype before = journal().size();
    EXPECT_FALSE(gbUpdateContact(c.address));
    // The log must hold this single line, so a failed call cannot also report a contact as created
    // or updated.
    EXPECT_EQ(logSince(before), QStringList{c.line});
    EXPECT_EQ(contacts(), (QStringList{text("7|10|Petra Müller|Einkauf"), text("8|11|Hans Berg|NULL")}));
  }
  // The contact's name is the card holder's here, so the search traces mask it too.
  EXPECT_EQ(linesWith(QStringLiteral("Eva Neumann")), QStringList());
  // The birth date is in the order in this written form, and no failure message may repeat it.
  EXPECT_EQ(linesWith(QStringLiteral("12.3.1985")), QStringList());
  // The element name stays readable while its value is masked, which keeps the trace useful for
  // following the search.
  EXPECT_EQ(linesWith(QStringLiteral("Suche über ContactNode")).value(0),
            text("trace: Ansprechpartnerupdate: Suche über ContactNode Name2=*** ***mann"));
}

}  // namespace
}  // namespace zamo
