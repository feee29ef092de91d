/*
 * Checks how a representative is created from an order: the number is derived or verified against
 * the stored format, the row is filled from the Rep elements, and an address is made and linked
 * when needed. The format must be stored and the order loaded before gsCreateRepresentative runs.
 * Its argument works both ways: empty asks for a new number, filled offers one to be checked. Rows
 * pile up within a test, so later cases build on the numbers that earlier ones used.
 */
#include "partners/representatives.h"

#include <gtest/gtest.h>

#include "erp/lookup_support.h"
#include "foundation/settings.h"
#include "partner_test.h"
#include "platform/values/date_text.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;
using test::with;

// The partner fixture holds the representatives V01 and V03 of Mandant 1 and V02 of Mandant 2,
// and no number format for them.
class RepresentativesTest : public test::PartnerTest {
 protected:
  RepresentativesTest() { useFixtureTemplates(); }

  // The old format is deleted first, so repeated calls in a loop leave exactly one row. The text
  // goes into the SQL literal unescaped and must not contain a single quote.
  void useFormat(const char* format) {
    erp.execute(QStringLiteral("DELETE FROM KHKMandanten WHERE Eigenschaft = 400"));
    erp.execute(QStringLiteral("INSERT INTO KHKMandanten (Mandant, Eigenschaft, Wert) VALUES (1, 400, '%1')")
                    .arg(text(format)));
  }

  // The representatives of Mandant 1, as number|matchcode.
  QStringList representatives() {
    return rowsOf(QStringLiteral(
        "SELECT Vertreternummer, Matchcode FROM KHKVertreter WHERE Mandant = 1 ORDER BY Vertreternummer"));
  }

  // The addresses linked to a representative, as address|Kategorie|Funktion|Eigentuemer|Verweis.
  QStringList links() {
    return rowsOf(QStringLiteral("SELECT Adresse, Kategorie, Funktion, Eigentuemer, Verweis FROM KHKAdressenVerweise "
                                 "WHERE Kategorie = 42 ORDER BY Verweis"));
  }

  // Counts the addresses of all Mandants, so compare it only with an earlier count.
  int addresses() { return rowsOf(QStringLiteral("SELECT count(*) FROM KHKAdressen")).first().toInt(); }
};

// The city must stay the last element: a test below removes it with removeLast().
const Elements kSchmidtKoeln{{text("RepMatchcode"), text("Schmidt")},
                             {text("RepName1"), text("Jan Schmidt")},
                             {text("RepStreet"), text("Domstraße 3")},
                             {text("RepZIPCode"), text("50667")},
                             {text("RepCity"), text("Köln")}};

// A new number follows the numerically highest number of the preset, filled by the mask from its
// second character on; numbers of another shape and of other Mandants do not count.
TEST_F(RepresentativesTest, ANewNumberFollowsTheHighestOfItsPreset) {
  // With a preset the number is one letter plus the mask's digits: V00012 is followed by 13,
  // padded to five places behind the V. Of the preset VW only the V is used, so W500 is ignored
  // and V009 leads to V010. For V0099, V12, V12A, VX99999 and V only the first two count, which
  // gives 99 + 1 = V0100. 1E5 is not read as 100000, so 100 leads to 101.
  const struct {
    const char* format;
    const char* stored;  // rows of Mandant 1 besides those of Mandant 2
    const char* number;
  } cases[] = {
      {"Mask:=#####", "", "00001"},
      {"Mask:=#####;Presets:=V", "'V00012'", "V00013"},
      {"Mask:=##°", "'4'", "050"},
      {"Mask:=###;Presets:=VW", "'V009', 'W500'", "V010"},
      // Numbers without leading zeros: 10 follows 9, though 9 sorts first as text.
      {"Mask:=###;Presets:=V", "'V9', 'V10'", "V011"},
      {"Mask:=####;Presets:=V", "'V0099', 'V12', 'V12A', 'VX99999', 'V'", "V0100"},
      {"Mask:=###", "'100', '99', 'V500', '1E5'", "101"},
      // A number that outgrows the mask is not shortened.
      {"Mask:=##;Presets:=V", "'V99'", "V100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    useFormat(c.format);
    erp.execute(QStringLiteral("DELETE FROM KHKVertreter"));
    // Mandant 2 gets numbers higher than some expected results: if they counted, the first case
    // would not give 00001.
    erp.execute(QStringLiteral("INSERT INTO KHKVertreter (Mandant, Vertreternummer) VALUES (2, 'V00050'), (2, '5000')"));
    // Each part keeps its quotes and goes into the INSERT as an SQL literal. Skipping empty parts
    // makes an empty `stored` insert nothing.
    for (const QString& stored : text(c.stored).split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
      erp.execute(QStringLiteral("INSERT INTO KHKVertreter (Mandant, Vertreternummer) VALUES (1, %1)").arg(stored));
    }
    // Without RepMatchcode the new number also becomes the match code, which the check for
    // number|number relies on.
    loadOrder({});
    const qsizetype before = journal().size();
    QString number;
    EXPECT_EQ(gsCreateRepresentative(number), text(c.number));
    EXPECT_EQ(number, text(c.number));
    EXPECT_TRUE(representatives().contains(text(c.number) + u'|' + text(c.number)));
    EXPECT_EQ(logSince(before), QStringList{QStringLiteral("log: Neuer Vertreter angelegt: ") + text(c.number)});
  }
}

// The cases share one table and must keep their order: the fixture's highest number is V03, so
// they create V04, V05 and V06, and the second expects its own number V05 as match code.
TEST_F(RepresentativesTest, TheRowTakesTheRepElements) {
  useFormat("Mask:=##;Presets:=V");
  // Both rows share the class but differ in the code. The order names no country, and the expected
  // 3 comes from the '*' row, not the 1 of DE.
  erp.execute(QStringLiteral("INSERT INTO KHKSteuerklassen (Steuerklasse, Land, Lieferung) VALUES (1, '*', 3), (1, 'DE', 1)"));
  const QString columns = QStringLiteral(
      "Matchcode, IstProvision, Personalnummer, Kostenstelle, Provisionsgruppe, IstHandelsvertreter, Steuercode, Aktiv");
  // Long values are cut, not refused: the personnel number to 20 characters, the commission group
  // to 10. The match code loses its outer spaces, and the long one ends after its 49 Ms with no
  // space left behind. The tax code is set only for a commercial agent and is 0 otherwise.
  const struct {
    const char* what;
    Elements order;
    const char* row;
  } cases[] = {
      {"a commercial agent",
       {{text("RepMatchcode"), text("  Schmidt  ")},
        {text("RepPersNo"), text("P-0123456789-0123456789")},
        {text("RepCostCentre"), text("1000")},
        {text("RepComissionGrp"), text("PROVISION-A")},
        {text("RepIsCommercialAgent"), text("1")}},
       "Schmidt|0|P-0123456789-0123456|1000|PROVISION-|-1|3|-1"},
      {"no commercial agent", {{text("RepIsCommercialAgent"), text("0")}}, "V05|0||||0|0|-1"},
      {"a match code of 60 characters", {{text("RepMatchcode"), QString(49, u'M') + QStringLiteral(" ") + QString(10, u'x')}},
       "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM|0||||0|0|-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    loadOrder(c.order);
    QString number;
    const QString created = gsCreateRepresentative(number);
    // Stops here when nothing was created, since the queries below need the number.
    ASSERT_FALSE(created.isEmpty());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT %1 FROM KHKVertreter WHERE Mandant = 1 AND Vertreternummer = '%2'")
                         .arg(columns, created)),
              QStringList{text(c.row)});
    // The entry date changes from day to day, so it is compared apart from the fixed rows of the
    // table.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT Aufnahme FROM KHKVertreter WHERE Mandant = 1 AND Vertreternummer = '%1'")
                         .arg(created)),
              QStringList{formatDateText(todayDate())});
  }
}

// A given number is used as it is when it fits the format; nothing is written otherwise.
TEST_F(RepresentativesTest, AGivenNumberMustFitTheFormat) {
  const QString wrongFormat =
      QStringLiteral("log: WARNUNG: Vertreter-Neuanlage nicht möglich, Vertreternummern-Format falsch");
  // With a preset the length must be one letter plus the mask: V00077 has 1 + 5 characters and
  // fits, V0077 is one short and V000777 one too long. X00077 has the right length but the wrong
  // letter. Under VW only V is accepted, in line with how new numbers are formed.
  const struct {
    const char* format;
    const char* number;
    bool fits;
  } cases[] = {
      {"Mask:=#####;Presets:=V", "V00077", true},
      {"Mask:=#####;Presets:=V", "V77", false},
      {"Mask:=#####;Presets:=V", "V0077", false},
      {"Mask:=#####;Presets:=V", "V000777", false},
      {"Mask:=#####;Presets:=V", "X00077", false},
      {"Mask:=#####;Presets:=VW", "V00078", true},
      {"Mask:=#####;Presets:=VW", "W00078", false},
      // Without a preset a number as long as the mask fits.
      {"Mask:=#####", "00079", true},
      {"Mask:=#####", "0079", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    useFormat(c.format);
    loadOrder({{text("RepMatchcode"), text("Neu")}});
    // Taken anew for each case because accepted numbers stay in the table; that is also why the
    // fitting cases use different numbers.
    const QStringList before = representatives();
    const qsizetype lines = journal().size();
    QString number = text(c.number);
    EXPECT_EQ(gsCreateRepresentative(number), c.fits ? text(c.number) : QString());
    // The caller's number is left as given even when it is refused, so only the empty return value
    // shows the refusal.
    EXPECT_EQ(number, text(c.number));
    if (c.fits) {
      EXPECT_EQ(representatives().size(), before.size() + 1);
      EXPECT_TRUE(representatives().contains(text(c.number) + QStringLiteral("|Neu")));
      EXPECT_EQ(logSince(lines), QStringList{QStringLiteral("log: Neuer Vertreter angelegt: ") + text(c.number)});
    } else {
      EXPECT_EQ(representatives(), before);
      EXPECT_EQ(logSince(lines), QStringList{wrongFormat});
    }
  }
}

// A format without a filled mask is no format: a preset alone is not enough. Even a given number
// such as V00001 is then refused, because there is nothing to check it against.
TEST_F(RepresentativesTest, WithoutAFormatNothingIsCreated) {
  for (const char* format : {"", "Presets:=V", "Mask:=;Presets:=V"}) {
    SCOPED_TRACE(format);
    useFormat(format);
    loadOrder(kSchmidtKoeln);
    const qsizetype before = journal().size();
    for (const char* given : {"", "V00001"}) {
      QString number = text(given);
      EXPECT_EQ(gsCreateRepresentative(number), QString());
      EXPECT_EQ(number, text(given));
    }
    // One warning for each of the two calls, with an empty and with a given number.
    EXPECT_EQ(logSince(before),
              QStringList(2, QStringLiteral("log: WARNUNG: Vertreter-Neuanlage nicht möglich, Formatierung für "
                                            "Verterternummer nicht ermittelbar")));
  }
  EXPECT_EQ(representatives(), (QStringList{text("V01|Wagner, München"), text("V03|Schulz")}));
}

// The representative's address is created and linked when the order gives it whole and it is not
// stored yet.
TEST_F(RepresentativesTest, TheAddressIsCreatedAndLinked) {
  useFormat("Mask:=##;Presets:=V");
  loadOrder(kSchmidtKoeln);
  int before = addresses();
  qsizetype lines = journal().size();
  QString number;
  EXPECT_EQ(gsCreateRepresentative(number), QStringLiteral("V04"));
  EXPECT_EQ(addresses(), before + 1);
  // Ids rise, so the highest one is the address just created; the count above shows that there is
  // exactly one.
  const QString address = rowsOf(QStringLiteral("SELECT max(Adresse) FROM KHKAdressen")).first();
  // The link's owner is the representative's number, V04, held in Verweis.
  EXPECT_EQ(links(), QStringList{address + QStringLiteral("|42|*|-1|V04")});
  // The address takes its match code from the representative's match code and the city: Schmidt
  // and Köln give "Schmidt, Köln".
  EXPECT_EQ(rowsOf(QStringLiteral("SELECT Matchcode, Name1, LieferStrasse, LieferPLZ, LieferOrt FROM KHKAdressen WHERE "
                                  "Adresse = ") +
                   address),
            QStringList{text("Schmidt, Köln|Jan Schmidt|Domstraße 3|50667|Köln")});
  EXPECT_EQ(logSince(lines), (QStringList{QStringLiteral("log: Neuer Vertreter angelegt: V04"),
                                          text("log: Neue Vertreter-Adresse angelegt für: Schmidt")}));

  // The same address again is recognised: a new representative, no new address and no link.
  before = addresses();
  lines = journal().size();
  // Without clearing, V04 from the first call would be passed in as a given number instead of
  // asking for a new one.
  number.clear();
  EXPECT_EQ(gsCreateRepresentative(number), QStringLiteral("V05"));
  EXPECT_EQ(addresses(), before);
  EXPECT_EQ(links(), QStringList{address + QStringLiteral("|42|*|-1|V04")});
  EXPECT_EQ(logSince(lines), QStringList{QStringLiteral("log: Neuer Vertreter angelegt: V05")});

  // Without the city there is no address to create.
  Elements noCity = kSchmidtKoeln;
  noCity.removeLast();
  // The name changes as well, so that the missing address cannot be put down to recognising the
  // stored one. The representative itself is still created.
  loadOrder(with(noCity, "RepName1", "Ida Berg"));
  number.clear();
  EXPECT_EQ(gsCreateRepresentative(number), QStringLiteral("V06"));
  EXPECT_EQ(addresses(), before);
  EXPECT_EQ(links().size(), 1);
}

// A failure after the row was saved keeps the representative, without its link, and gives no
// number to the caller.
TEST_F(RepresentativesTest, AnErrorIsAWarningAndKeepsWhatWasSaved) {
  useFormat("Mask:=##;Presets:=V");
  // The trigger aborts only inserts of Kategorie 42, so the representative's row is saved before
  // the link fails.
  erp.execute(QStringLiteral("CREATE TRIGGER NoRepresentativeLinks BEFORE INSERT ON KHKAdressenVerweise WHEN "
                             "NEW.Kategorie = 42 BEGIN SELECT RAISE(ABORT, 'Verweis gesperrt'); END"));
  loadOrder(kSchmidtKoeln);
  const qsizetype before = journal().size();
  QString number;
  EXPECT_EQ(gsCreateRepresentative(number), QString());
  // The argument was filled before the failure and keeps V04. Callers must therefore go by the
  // empty return value.
  EXPECT_EQ(number, QStringLiteral("V04"));
  EXPECT_TRUE(representatives().contains(QStringLiteral("V04|Schmidt")));
  EXPECT_EQ(links(), QStringList());
  const QStringList log = logSince(before);
  // Only the creation and the warning are logged; the line about a new address is missing because
  // the link failed.
  ASSERT_EQ(log.size(), 2);
  EXPECT_EQ(log[0], QStringLiteral("log: Neuer Vertreter angelegt: V04"));
  // The middle of the warning is left open; the end must carry the database's own message, here
  // the text raised by the trigger.
  EXPECT_TRUE(log[1].startsWith(QStringLiteral("log: WARNUNG: Fehler bei Vertreter-Neuanlage, "))) << log[1].toStdString();
  EXPECT_TRUE(log[1].endsWith(QStringLiteral(" / Verweis gesperrt"))) << log[1].toStdString();
}

}  // namespace
}  // namespace zamo
