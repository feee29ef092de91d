/*
 * Checks how user-defined fields get from an order into database rows, and when a value from the
 * order counts as a change. SetUp adds the columns, their registrations in USysClassFields and one
 * set of rows; a test then puts elements into the head or the position with loadOrder and calls
 * the code under test with a class, a table and a filter. Results are read back as text through
 * valueOf, and failures are looked for in the journal. The order has to be loaded before the call,
 * because the field values come from it and not from the arguments. The last test compares plain
 * strings and needs no database.
 */
#include "erp/user_fields.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/values/error.h"
#include "support/order_lookup_test.h"

namespace zamo {
namespace {

using test::Elements;

// A foreign address 1 of Mandant 2 (stored first), addresses 1 and 2 of Mandant 1, a contact, an account and an
// article with its German and English texts, each with user-defined fields of every kind.
const char* const kSchema[] = {
    "ALTER TABLE KHKAdressen ADD COLUMN USER_Newsletter smallint NOT NULL DEFAULT 0",
    "ALTER TABLE KHKAdressen ADD COLUMN USER_Kinder smallint NULL",
    "ALTER TABLE KHKAdressen ADD COLUMN USER_Punkte int NULL",
    "ALTER TABLE KHKAdressen ADD COLUMN USER_Umsatz money NULL",
    "ALTER TABLE KHKAdressen ADD COLUMN USER_Geburtstag datetime NULL",
    "ALTER TABLE KHKAdressen ADD COLUMN USER_Hinweis varchar(10) COLLATE NOCASE NULL CHECK(length(USER_Hinweis) <= 10)",
    "ALTER TABLE KHKAdressen ADD COLUMN USER_Alt varchar(20) NULL",
    "ALTER TABLE KHKAnsprechpartner ADD COLUMN USER_Funktion varchar(20) NULL",
    "ALTER TABLE KHKKontokorrent ADD COLUMN USER_Limit money NULL",
    "ALTER TABLE KHKKontokorrent ADD COLUMN USER_Seit datetime NULL",
    "ALTER TABLE KHKArtikel ADD COLUMN USER_Farbe varchar(10) NULL",
    "ALTER TABLE KHKArtikel ADD COLUMN USER_Gewicht money NULL",
    "ALTER TABLE KHKArtikelBezeichnung ADD COLUMN USER_Kurztext varchar(20) NULL",
    "INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES "
    "('Adresse', 'USER_Newsletter', 1, 0), ('Adresse', 'USER_Kinder', 3, 0), ('Adresse', 'USER_Punkte', 4, 0), "
    "('Adresse', 'USER_Umsatz', 5, 0), ('Adresse', 'USER_Geburtstag', 8, 0), ('Adresse', 'USER_Hinweis', 10, 10), "
    "('Adresse', 'USER_Alt', 7, 0), ('Ansprechpartner', 'USER_Funktion', 10, 20), "
    "('Kontokorrent', 'USER_Limit', 5, 0), ('Kontokorrent', 'USER_Seit', 8, 0), ('Artikel', 'USER_Farbe', 10, 10), "
    "('Artikel', 'USER_Gewicht', 5, 0), ('ArtikelBezeichnung', 'USER_Kurztext', 10, 20)",
    "INSERT INTO KHKAdressen (Mandant, Adresse, Name1, USER_Newsletter, USER_Kinder, USER_Punkte, USER_Umsatz, "
    "USER_Geburtstag, USER_Hinweis, USER_Alt) VALUES "
    "(2, 1, 'Fremd', -1, 1, 5, 1, '2000-01-01 00:00:00', 'fremd', 'fremd'), "
    "(1, 1, 'Erika', -1, 1, 5, 1, '2000-01-01 00:00:00', 'alt', 'alt'), "
    "(1, 2, 'Max', -1, 1, 5, 1, '2000-01-01 00:00:00', 'alt', 'alt')",
    "INSERT INTO KHKAnsprechpartner (Mandant, Nummer, Adresse, USER_Funktion) VALUES (1, 7, 1, 'alt')",
    "INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, Adresse, USER_Limit) VALUES (1, '10000', 'D', 1, 1)",
    "INSERT INTO KHKArtikel (Mandant, Artikelnummer, USER_Farbe, USER_Gewicht) VALUES (1, '100001', 'alt', 0)",
    ("INSERT INTO KHKArtikelBezeichnung (Mandant, Artikelnummer, Sprache, USER_Kurztext) VALUES "
     "(1, '100001', 'D', 'alt'), (1, '100001', 'E', 'old')"),
};

// SetUp runs again for each test, and a column cannot be added twice, so every test relies on a
// database that does not have these columns yet. That is also why a test may overwrite the rows
// without restoring them.
class UserFieldsTest : public test::OrderLookupTest {
 protected:
  // The base SetUp comes last, so whatever it reads from the database already finds the added
  // columns and rows.
  void SetUp() override {
    for (const char* sql : kSchema) erp.execute(QString::fromUtf8(sql));
    OrderLookupTest::SetUp();
  }

  // Reads one column of an address of Mandant 1 as text. The column name goes into the SQL as it
  // stands, so pass a literal name and no value from a test case.
  QString address(int number, const char* column) {
    return valueOf(QStringLiteral("SELECT %1 FROM KHKAdressen WHERE Mandant = 1 AND Adresse = %2")
                       .arg(QLatin1String(column))
                       .arg(number));
  }
};

TEST_F(UserFieldsTest, WritesEachTypeIntoEachClass) {
  const struct {
    const char* className;
    const char* table;
    // Passed to UserFieldsClass without a Mandant condition; the test adds that condition just for
    // its own SQL.
    const char* filter;
    const char* field;
    bool inPosition;
    const char* value;
    const char* before;  // SQL value set first
    // Written the way valueOf returns it, so 12.50 from the order is expected as 12,5 and a date
    // as 24.12.1980. Order value 1 in USER_Newsletter is stored as -1. For 1.234,56 the dot is
    // taken as the decimal point and the rest from the comma on is dropped, which gives 1,234,
    // while 7,25 keeps its fraction. A text is cut to the registered size: the first 10 characters
    // of the long note are "Lieferung " with its trailing space.
    const char* expected;
  } cases[] = {
      {"Adresse", "KHKAdressen", "Adresse=1", "USER_Newsletter", false, "1", "0", "-1"},
      {"Adresse", "KHKAdressen", "Adresse=1", "USER_Newsletter", false, "0", "-1", "0"},
      {"Adresse", "KHKAdressen", "Adresse=1", "USER_Kinder", false, "3", "1", "3"},
      {"Adresse", "KHKAdressen", "Adresse=1", "USER_Punkte", false, "123456", "5", "123456"},
      {"Adresse", "KHKAdressen", "Adresse=1", "USER_Umsatz", false, "12.50", "1", "12,5"},
      {"Adresse", "KHKAdressen", "Adresse=1", "USER_Umsatz", false, "1.234,56", "1", "1,234"},
      {"Adresse", "KHKAdressen", "Adresse=1", "USER_Umsatz", false, "7,25", "1", "7,25"},
      {"Adresse", "KHKAdressen", "Adresse=1", "USER_Geburtstag", false, "24.12.1980", "NULL", "24.12.1980"},
      {"Adresse", "KHKAdressen", "Adresse=1", "USER_Hinweis", false, "Lieferung nur vormittags!", "'alt'", "Lieferung "},
      {"Adresse", "KHKAdressen", "Adresse=1", "USER_Hinweis", false, "#EMPTY#", "'alt'", "#EMPTY#"},
      {"Adresse", "KHKAdressen", "Adresse=1", "USER_Hinweis", false, "", "'alt'", "alt"},
      {"Adresse", "KHKAdressen", "Adresse=1", "USER_Alt", false, "neu", "'alt'", "alt"},
      {"Ansprechpartner", "KHKAnsprechpartner", "Adresse=1 AND Nummer=7", "USER_Funktion", false, "Einkauf", "'alt'",
       "Einkauf"},
      {"Kontokorrent", "KHKKontokorrent", "Adresse=1 AND Kto='10000'", "USER_Limit", false, "2500.00", "1", "2500"},
      {"Kontokorrent", "KHKKontokorrent", "Adresse=1 AND Kto='10000'", "USER_Seit", false, "01.03.2024", "NULL",
       "01.03.2024"},
      {"Artikel", "KHKArtikel", "Artikelnummer='100001'", "USER_Farbe", true, "Rot", "'alt'", "Rot"},
      {"Artikel", "KHKArtikel", "Artikelnummer='100001'", "USER_Gewicht", true, "0.75", "0", "0,75"},
      {"ArtikelBezeichnung", "KHKArtikelBezeichnung", "Artikelnummer='100001' AND Sprache='D'", "USER_Kurztext", true,
       "Kurz", "'alt'", "Kurz"},
  };
  // The cases share their rows, so each one first sets its column to a known value. Without that,
  // the second USER_Umsatz case would start from the 12.5 left by the first one, and a call that
  // wrote nothing could go unnoticed.
  for (const auto& c : cases) {
    const QString where = QStringLiteral("Mandant = 1 AND ") + QString::fromUtf8(c.filter);
    const QString field = QString::fromUtf8(c.field);
    const QString label = field + QStringLiteral(" <- '") + QString::fromUtf8(c.value) + u'\'';
    erp.execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4")
                    .arg(QString::fromUtf8(c.table), field, QString::fromUtf8(c.before), where));
    // The other side holds a decoy of the same name: head fields are not read from the position,
    // position fields not from the head.
    const Elements wanted{{field, QString::fromUtf8(c.value)}};
    // loadOrder takes the head elements first and the position elements second, so inPosition
    // decides which side gets the real value.
    const Elements decoy{{field, QStringLiteral("Blau")}};
    loadOrder(c.inPosition ? decoy : wanted, c.inPosition ? wanted : decoy);

    // The result is true even for the empty value and for USER_Alt, where the column keeps its
    // content. True therefore does not mean that a value was changed.
    EXPECT_TRUE(UserFieldsClass(QString::fromUtf8(c.className), QString::fromUtf8(c.table), QString::fromUtf8(c.filter)))
        << label.toStdString();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(field, QString::fromUtf8(c.table), where)),
              QString::fromUtf8(c.expected))
        << label.toStdString();
  }
  EXPECT_EQ(errorLines(), QStringList());
  // The trace line shows the filter as the caller passed it, without a Mandant condition.
  EXPECT_EQ(journal().filter(QStringLiteral("Benutzerdefinierte")).first(),
            QStringLiteral("trace: Benutzerdefinierte Felder verarbeiten: Klasse=Adresse / Tabelle=KHKAdressen / Filter=Adresse=1"));
  // Neither the other address of Mandant 1 nor Mandant 2's address 1 was touched.
  EXPECT_EQ(address(2, "USER_Punkte"), QStringLiteral("5"));
  // This row was inserted first and matches Adresse=1 as well, so its surviving text shows that
  // UserFieldsClass limits the filter to the current Mandant by itself.
  EXPECT_EQ(valueOf(QStringLiteral("SELECT USER_Hinweis FROM KHKAdressen WHERE Mandant = 2")), QStringLiteral("fremd"));
  EXPECT_EQ(valueOf(QStringLiteral("SELECT USER_Kurztext FROM KHKArtikelBezeichnung WHERE Sprache = 'E'")),
            QStringLiteral("old"));
}

TEST_F(UserFieldsTest, MissingElementsKeepTheColumnUnlessTheHeadMappingSuppliesOne) {
  // The order constants supply a value for the missing text field.
  const QString constants = path(QStringLiteral("ReplaceOrderConstants.INI"));
  // The section is named after the field, and its EMPTY entry is the value used when the head has
  // no such element.
  test::writeBytes(constants, QByteArray("[USER_Hinweis]\r\nEMPTY=gemappt\r\n"));
  // USER_Hinweis is left out on purpose, so the text found afterwards can come from nothing but
  // the mapping.
  loadOrder({{QStringLiteral("USER_Newsletter"), QStringLiteral("1")}, {QStringLiteral("USER_Kinder"), QStringLiteral("1")},
             {QStringLiteral("USER_Punkte"), QStringLiteral("5")}, {QStringLiteral("USER_Umsatz"), QStringLiteral("1")},
             {QStringLiteral("USER_Geburtstag"), QStringLiteral("01.01.2000")}});
  EXPECT_TRUE(UserFieldsClass(QStringLiteral("Adresse"), QStringLiteral("KHKAdressen"), QStringLiteral("Adresse=1")));
  EXPECT_EQ(address(1, "USER_Hinweis"), QStringLiteral("gemappt"));
  // A missing position element is never mapped.
  EXPECT_TRUE(UserFieldsClass(QStringLiteral("Artikel"), QStringLiteral("KHKArtikel"), QStringLiteral("Artikelnummer='100001'")));
  // USER_Farbe has no entry in the constants file either, but the table has a single row, and it
  // still holds the inserted text.
  EXPECT_EQ(valueOf(QStringLiteral("SELECT USER_Farbe FROM KHKArtikel")), QStringLiteral("alt"));

  // With the mapping gone and an order without elements, no source is left for USER_Hinweis. The
  // column then keeps the text of the first call instead of being cleared.
  QFile::remove(constants);
  loadOrder({});
  EXPECT_TRUE(UserFieldsClass(QStringLiteral("Adresse"), QStringLiteral("KHKAdressen"), QStringLiteral("Adresse=1")));
  EXPECT_EQ(address(1, "USER_Hinweis"), QStringLiteral("gemappt"));
  EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(UserFieldsTest, AFailingFieldLeavesTheWholeRowAsItWas) {
  // USER_C is the field that fails. USER_A and USER_B are registered before it and USER_D and
  // USER_E after it, so a partial write on either side of the failure would show up.
  for (const char* sql : {
           "ALTER TABLE KHKAnsprechpartner ADD COLUMN USER_A varchar(20) NULL",
           "ALTER TABLE KHKAnsprechpartner ADD COLUMN USER_B smallint NULL",
           "ALTER TABLE KHKAnsprechpartner ADD COLUMN USER_C smallint NULL",
           "ALTER TABLE KHKAnsprechpartner ADD COLUMN USER_D varchar(20) NULL",
           "ALTER TABLE KHKAnsprechpartner ADD COLUMN USER_E datetime NULL",
           // USER_C is registered as Long but its column is a smallint.
           "INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('Ansprechpartner', 'USER_A', 10, 20), "
           "('Ansprechpartner', 'USER_B', 3, 0), ('Ansprechpartner', 'USER_C', 4, 0), "
           "('Ansprechpartner', 'USER_D', 10, 20), ('Ansprechpartner', 'USER_E', 8, 0)",
       }) {
    erp.execute(QString::fromUtf8(sql));
  }
  const struct {
    const char* value;
    const char* line;
  } cases[] = {
      // too large for the column
      {"70000", "FEHLER: Update Benutzerfelder (UserFieldsClass) 6/Überlauf: Der Wert 70000 passt nicht in das Feld "
                "'USER_C'(Tabelle:KHKAnsprechpartner,Filter:Adresse=1 AND Nummer=7,Feld:USER_C,XMLData:70000)"},
      // no number at all; the log shows a card number masked
      {"4111 1111 1111 1111", "FEHLER: Update Benutzerfelder (UserFieldsClass) 13/Typen unverträglich(Tabelle:"
                              "KHKAnsprechpartner,Filter:Adresse=1 AND Nummer=7,Feld:USER_C,XMLData:**** **** **** 1111)"},
  };
  // 70000 converts to a Long but exceeds the smallint limit of 32767, so it fails with error 6
  // when it meets the column. The second value already fails in the conversion, with error 13.
  // Both cases use the same contact, so the second one also depends on the first having left the
  // row alone.
  for (const auto& c : cases) {
    // The other values all suit their fields, so USER_C alone can cause the failure.
    loadOrder({{QStringLiteral("USER_A"), QStringLiteral("neu")},
               {QStringLiteral("USER_B"), QStringLiteral("2")},
               {QStringLiteral("USER_C"), QString::fromUtf8(c.value)},
               {QStringLiteral("USER_D"), QStringLiteral("neu")},
               {QStringLiteral("USER_E"), QStringLiteral("01.01.2026")},
               {QStringLiteral("USER_Funktion"), QStringLiteral("neu")}});
    // The journal keeps growing over the cases; from this position on it holds the lines of this
    // call. The comparison is with a list of one entry, so one failing field must give exactly one
    // error line.
    const qsizetype from = journal().size();
    EXPECT_FALSE(UserFieldsClass(QStringLiteral("Ansprechpartner"), QStringLiteral("KHKAnsprechpartner"),
                                 QStringLiteral("Adresse=1 AND Nummer=7")))
        << c.value;
    EXPECT_EQ(journal().mid(from).filter(QStringLiteral("FEHLER")), QStringList{QStringLiteral("log: ") + QString::fromUtf8(c.line)})
        << c.value;
    // Joining a NULL with || would make the whole text NULL, hence a dash for each empty column.
    // Five dashes and "alt" mean that USER_A to USER_E are still NULL and USER_Funktion has its
    // inserted text.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT IsNull(USER_A, '-') || IsNull(USER_B, '-') || IsNull(USER_C, '-') || "
                                     "IsNull(USER_D, '-') || IsNull(USER_E, '-') || USER_Funktion FROM KHKAnsprechpartner")),
              QStringLiteral("-----alt"))
        << c.value;
  }
}

TEST_F(UserFieldsTest, NothingToWriteIsNoFailure) {
  loadOrder({{QStringLiteral("USER_Hinweis"), QStringLiteral("neu")}});
  // A class without fields does not even read its table.
  const qsizetype from = journal().size();
  // False is returned here and also after a failure. A caller can tell the two apart by the error
  // line, which is absent when there was nothing to write.
  EXPECT_FALSE(UserFieldsClass(QStringLiteral("Lieferant"), QStringLiteral("KHKGibtEsNicht"), QStringLiteral("Kto='1'")));
  EXPECT_EQ(journal().mid(from), QStringList{QStringLiteral(
                           "trace: Benutzerdefinierte Felder verarbeiten: Klasse=Lieferant / Tabelle=KHKGibtEsNicht / "
                           "Filter=Kto='1'")});
  // Here the class has fields, but no address 999 exists, so there is no row to write to.
  EXPECT_FALSE(UserFieldsClass(QStringLiteral("Adresse"), QStringLiteral("KHKAdressen"), QStringLiteral("Adresse=999")));
  EXPECT_FALSE(gbUserFieldsChanged(QStringLiteral("Lieferant"), QStringLiteral("KHKGibtEsNicht"), QStringLiteral("Kto='1'")));
  EXPECT_FALSE(gbUserFieldsChanged(QStringLiteral("Adresse"), QStringLiteral("KHKAdressen"), QStringLiteral("Adresse=999")));
  EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(UserFieldsTest, OnlyTheFirstMatchingRowIsWritten) {
  loadOrder({{QStringLiteral("USER_Hinweis"), QStringLiteral("neu")}});
  // The filter matches both addresses of Mandant 1, yet one call writes one row. A filter
  // therefore has to identify its row uniquely if a particular one is meant.
  EXPECT_TRUE(UserFieldsClass(QStringLiteral("Adresse"), QStringLiteral("KHKAdressen"), QStringLiteral("Adresse IN (1, 2)")));
  EXPECT_EQ(address(1, "USER_Hinweis"), QStringLiteral("neu"));
  EXPECT_EQ(address(2, "USER_Hinweis"), QStringLiteral("alt"));
}

TEST_F(UserFieldsTest, ATableNameThatIsNoPlainNameIsRefused) {
  loadOrder({{QStringLiteral("USER_Hinweis"), QStringLiteral("neu")}});
  // The table name becomes part of the SQL text, so anything beyond a plain name is refused before
  // it can act as SQL. UserFieldsClass reports this as false plus one error line.
  EXPECT_FALSE(UserFieldsClass(QStringLiteral("Adresse"), QStringLiteral("KHKAdressen; DELETE FROM KHKAdressen"),
                               QStringLiteral("Adresse=1")));
  EXPECT_EQ(errorLines().size(), 1);
  // Three is the number of addresses SetUp inserted: one of Mandant 2 and two of Mandant 1.
  EXPECT_EQ(valueOf(QStringLiteral("SELECT COUNT(*) FROM KHKAdressen")), QStringLiteral("3"));
  // Unlike UserFieldsClass, gbUserFieldsChanged passes the failure on as an Error, so its callers
  // must be ready to catch it. A list of two tables is refused too, even without a semicolon.
  EXPECT_THROW(gbUserFieldsChanged(QStringLiteral("Adresse"), QStringLiteral("KHKAdressen a, KHKArtikel"),
                                   QStringLiteral("Adresse=1")),
               Error);
}

TEST_F(UserFieldsTest, ChangedComparesEachTypeAfterConversion) {
  const struct {
    const char* field;
    const char* value;
    const char* stored;  // SQL value
    // The order value is converted as for writing and then compared. The long note is cut to
    // "Lieferung " and equals the stored text, 1 equals a stored -1, and 1.234,56 equals 1.234.
    // "Alt" differs from "alt" although the column is declared NOCASE, so upper and lower case
    // count. The marker #EMPTY# equals a NULL, an empty value is no change, and USER_Alt is not
    // reported even when its text differs.
    bool changed;
  } cases[] = {
      {"USER_Hinweis", "alt", "'alt'", false},
      {"USER_Hinweis", "Alt", "'alt'", true},
      {"USER_Hinweis", "Lieferung nur vormittags", "'Lieferung '", false},
      {"USER_Hinweis", "#EMPTY#", "'alt'", true},
      {"USER_Hinweis", "#EMPTY#", "NULL", false},
      {"USER_Hinweis", "", "'alt'", false},
      {"USER_Newsletter", "1", "-1", false},
      {"USER_Newsletter", "0", "-1", true},
      {"USER_Kinder", "3", "3", false},
      {"USER_Kinder", "4", "3", true},
      {"USER_Punkte", "123456", "123456", false},
      {"USER_Punkte", "123457", "123456", true},
      {"USER_Umsatz", "12.50", "12.5", false},
      {"USER_Umsatz", "1.234,56", "1.234", false},
      {"USER_Umsatz", "12.51", "12.5", true},
      {"USER_Geburtstag", "24.12.1980", "'1980-12-24 00:00:00'", false},
      {"USER_Geburtstag", "25.12.1980", "'1980-12-24 00:00:00'", true},
      {"USER_Geburtstag", "24.12.1980", "NULL", true},
      {"USER_Alt", "neu", "'alt'", false},
  };
  for (const auto& c : cases) {
    const QString field = QString::fromUtf8(c.field);
    erp.execute(QStringLiteral("UPDATE KHKAdressen SET %1 = %2 WHERE Mandant = 1 AND Adresse = 1")
                    .arg(field, QString::fromUtf8(c.stored)));
    // The order holds just the field of this case. The other registered fields are missing from it
    // and must not count as changed, whatever earlier cases left in the row.
    loadOrder({{field, QString::fromUtf8(c.value)}});
    EXPECT_EQ(gbUserFieldsChanged(QStringLiteral("Adresse"), QStringLiteral("KHKAdressen"), QStringLiteral("Adresse=1")),
              c.changed)
        << c.field << " '" << c.value << "' against " << c.stored;
  }
}

TEST_F(UserFieldsTest, FieldExistsLooksAtClassAndField) {
  EXPECT_TRUE(gbUserFieldExists(QStringLiteral("Adresse"), QStringLiteral("USER_Hinweis")));
  // USER_Hinweis is registered for Adresse alone, so the same field name under another class does
  // not count.
  EXPECT_FALSE(gbUserFieldExists(QStringLiteral("Ansprechpartner"), QStringLiteral("USER_Hinweis")));
  EXPECT_FALSE(gbUserFieldExists(QStringLiteral("Adresse"), QStringLiteral("USER_Fehlt")));
  // The quotes belong to the class name that is searched for. If they ended the SQL literal, the
  // OR would make the condition true for USER_Hinweis.
  EXPECT_FALSE(gbUserFieldExists(QStringLiteral("Adresse' OR '1'='1"), QStringLiteral("USER_Hinweis")));
}

// Upper and lower case and leading spaces count as differences, and an empty order value asks for
// nothing. #EMPTY# asks for an empty field: it is a change against "Bonn" but none against an
// empty stored value. With a space in front it is ordinary text and differs from the empty value.
// Two identical texts are no change, even if both read #empty#.
TEST(FieldChanged, AsksForAChangeOnlyWhereTheOrderSaysSo) {
  const struct {
    const char* order;
    const char* stored;
    bool changed;
  } cases[] = {
      {"Müller", "müller", true},  {" Bonn", "Bonn", true},  {"Bonn", "Bonn", false},   {"", "Bonn", false},
      {"", "", false},             {"#EMPTY#", "Bonn", true}, {"#EMPTY#", "", false}, {"#empty#", "Bonn", true},
      {"#empty#", "#empty#", false}, {" #EMPTY#", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gbFieldChanged(QString::fromUtf8(c.order), QString::fromUtf8(c.stored)), c.changed)
        << "'" << c.order << "' against '" << c.stored << "'";
  }
  EXPECT_TRUE(gbIsEmptyMarker(QStringLiteral("#EMPTY#")));
  // Mixed case is not accepted as the marker, and neither is a trailing space, since the text is
  // not trimmed first.
  EXPECT_FALSE(gbIsEmptyMarker(QStringLiteral("#Empty#")));
  EXPECT_FALSE(gbIsEmptyMarker(QStringLiteral("#EMPTY# ")));
}

}  // namespace
}  // namespace zamo
