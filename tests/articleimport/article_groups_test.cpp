/*
 * Checks how group codes are looked up in the tree of KHKArtikelgruppen and how missing groups are
 * created there. The helper check() runs CheckArticleGroup and keeps two results for the test: the
 * codes handed back and the rows that the call added or changed. The creation switch in cfg is set
 * before the call and decides whether a missing group is written or just answered with false.
 * EMPTY as a father code marks a group without a father.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "article_import_test.h"
#include "articleimport/article_groups.h"

namespace zamo::test {
namespace {

// The demo tree: HAUSHALT (main, with subgroups) > KUECHE, and the main groups LEBENSM and TEXTIL.
class ArticleGroupsTest : public ArticleImportTest {
 protected:
  // Every row of the tree as "main|group|father|description|level|has subgroups".
  QStringList tree() {
    // The sort by main group, group and father also fixes the order of the rows in `written`,
    // which the expected lists rely on.
    return queryRows(QStringLiteral("SELECT Hauptartikelgruppe, Artikelgruppe, Vaterartikelgruppe, Bezeichnung, "
                                    "Gruppenebene, HatUntergruppen FROM KHKArtikelgruppen ORDER BY 1, 2, 3"));
  }

  // Runs CheckArticleGroup on the codes and descriptions; `codes` receives "group|father|main" as
  // handed back, `written` the rows that are new or changed afterwards.
  bool check(const char* group, const char* father, const char* main, const char* groupDescription = "",
             const char* mainDescription = "", const char* fatherDescription = "") {
    const QStringList before = tree();
    // Copies, because the function changes the codes it is given. The codes run group, father,
    // main but the descriptions group, main, father; swapping two of them compiles and stores the
    // wrong text.
    QString g = u8(group), f = u8(father), m = u8(main);
    QString gd = u8(groupDescription), md = u8(mainDescription), fd = u8(fatherDescription);
    const bool result = CheckArticleGroup(g, f, m, gd, md, fd);
    codes = g + u'|' + f + u'|' + m;
    written.clear();
    // Whole rows are compared, so an existing row counts as written once a single field differs,
    // such as its subgroup flag.
    const QSet<QString> old(before.begin(), before.end());
    for (const QString& row : tree()) {
      if (!old.contains(row)) written << row;
    }
    return result;
  }

  QString codes;
  QStringList written;
};

// A code alone takes its father and main group from the tree. One that is not found comes back
// shaped like a main group, NEU with father EMPTY and main NEU, although the result is false. A
// given father must match: KUECHE below TEXTIL is not the KUECHE below HAUSHALT.
TEST_F(ArticleGroupsTest, KnownGroupsAreResolvedWithoutWriting) {
  struct Case {
    const char* name;
    const char* group;
    const char* father;
    const char* main;
    bool creation;
    bool result;
    const char* codes;
  } cases[] = {
      {"code alone finds its place in the tree", "KUECHE", "", "", false, true, "KUECHE|HAUSHALT|HAUSHALT"},
      {"code alone, letter case aside", "kueche", "", "", false, true, "kueche|HAUSHALT|HAUSHALT"},
      {"exact triple", "KUECHE", "HAUSHALT", "HAUSHALT", true, true, "KUECHE|HAUSHALT|HAUSHALT"},
      {"main group named as its own main", "LEBENSM", "", "LEBENSM", true, true, "LEBENSM|EMPTY|LEBENSM"},
      {"missing, creation off", "NEU", "", "", false, false, "NEU|EMPTY|NEU"},
      {"known code under another father, creation off", "KUECHE", "TEXTIL", "HAUSHALT", false, false,
       "KUECHE|TEXTIL|HAUSHALT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Where creation is on, a failed lookup would add a row and show up in `written`.
    cfg.ProductGroupImportXML = c.creation;
    EXPECT_EQ(check(c.group, c.father, c.main), c.result);
    EXPECT_EQ(codes, u8(c.codes));
    EXPECT_EQ(written, QStringList());
  }
  EXPECT_EQ(logLines(), QStringList());
}

// A code that stands under two main groups, looked up alone: the first row by main group, then
// father, gives the codes. The rows are stored out of that order, in a table without the primary
// key, whose index would hand them back sorted whatever the query asks for.
TEST_F(ArticleGroupsTest, ACodeUnderTwoMainGroupsTakesTheFirstByMainThenFather) {
  // Read before the DROP, after which the table's definition is gone.
  const QString create = valueOf(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'KHKArtikelgruppen'"));
  erp.execute(QStringLiteral("DROP TABLE KHKArtikelgruppen"));
  erp.execute(QString(create).remove(QRegularExpression(QStringLiteral(",\\s*PRIMARY KEY \\([^)]*\\)"))));
  // This index holds neither main group nor father, so rows with the same code can come back in
  // stored order unless the query sorts them.
  erp.execute(QStringLiteral("CREATE INDEX IX_KHKArtikelgruppen_Artikelgruppe ON KHKArtikelgruppen (Mandant, Artikelgruppe)"));
  // The wanted row is stored last: BUERO sorts before WOHNEN, and within BUERO the father MOEBEL
  // sorts before PAPIER.
  erp.execute(QStringLiteral("INSERT INTO KHKArtikelgruppen (Mandant, Hauptartikelgruppe, Artikelgruppe, Vaterartikelgruppe, "
                             "Bezeichnung, Gruppenebene) VALUES (1, 'WOHNEN', 'ZUBEHOER', 'DEKO', 'Zubehör', 3), (1, 'BUERO', "
                             "'ZUBEHOER', 'PAPIER', 'Zubehör', 3), (1, 'BUERO', 'ZUBEHOER', 'MOEBEL', 'Zubehör', 3)"));
  // Found, so nothing is created although creation is on.
  cfg.ProductGroupImportXML = true;
  EXPECT_TRUE(check("ZUBEHOER", "", ""));
  EXPECT_EQ(codes, u8("ZUBEHOER|MOEBEL|BUERO"));
  EXPECT_EQ(written, QStringList());
  EXPECT_EQ(logLines(), QStringList());
}

// The level follows from the codes: 1 without a father, 2 when the father is the main group, 3
// otherwise. Missing father and main groups are created along with the group, and the row that a
// new group names as its father gets the subgroup flag 1.
TEST_F(ArticleGroupsTest, MissingGroupsAreCreatedWithTheTreeAboveThem) {
  cfg.ProductGroupImportXML = true;
  struct Case {
    const char* name;
    const char* group;
    const char* father;
    const char* main;
    const char* groupDescription;
    const char* mainDescription;
    const char* fatherDescription;
    const char* codes;
    // Holds changed rows too: BESTECK also lists the demo's HAUSHALT row, which keeps its
    // description Haushaltswaren although the log line shows the code.
    QStringList written;
    // The log shows a description before it is cut to 50 characters. A missing one is filled from
    // the father's code before that code becomes EMPTY, which is why DEKO logs XYZ.
    const char* line;
  } cases[] = {
      {"code alone: a main group, descriptions from the codes", "NEU", "", "", "", "", "", "NEU|EMPTY|NEU",
       {u8("NEU|NEU|EMPTY|NEU|1|0")}, "NEU/EMPTY/NEU (NEU/EMPTY/NEU)"},
      {"three new levels", "TASSEN", "GESCHIRR", "WOHNEN", "Tassen", "Wohnen", "Geschirr", "TASSEN|GESCHIRR|WOHNEN",
       {u8("WOHNEN|GESCHIRR|WOHNEN|Geschirr|2|1"), u8("WOHNEN|TASSEN|GESCHIRR|Tassen|3|0"),
        u8("WOHNEN|WOHNEN|EMPTY|Wohnen|1|1")},
       "TASSEN/GESCHIRR/WOHNEN (Tassen/Geschirr/Wohnen)"},
      {"father is the main group: level 2, main group marked", "BESTECK", "HAUSHALT", "HAUSHALT", "Besteck", "", "",
       "BESTECK|HAUSHALT|HAUSHALT", {u8("HAUSHALT|BESTECK|HAUSHALT|Besteck|2|0"), u8("HAUSHALT|HAUSHALT|EMPTY|Haushaltswaren|1|1")},
       "BESTECK/HAUSHALT/HAUSHALT (Besteck/HAUSHALT/HAUSHALT)"},
      {"main equals group: a main group whatever the father", "DEKO", "XYZ", "DEKO", "Deko", "", "", "DEKO|EMPTY|DEKO",
       {u8("DEKO|DEKO|EMPTY|Deko|1|0")}, "DEKO/EMPTY/DEKO (Deko/XYZ/DEKO)"},
      {"main without father: level 1 below it, nothing marked", "TEE", "", "LEBENSM", "Tee", "", "", "TEE|EMPTY|LEBENSM",
       {u8("LEBENSM|TEE|EMPTY|Tee|1|0")}, "TEE/EMPTY/LEBENSM (Tee/EMPTY/LEBENSM)"},
      {"codes cut to 10, descriptions to 50", "GRUPPE1234567", "VATER1234567", "HAUPT1234567",
       "Eine Beschreibung, die länger ist als fünfzig Zeichen, bis hier", "", "", "GRUPPE1234|VATER12345|HAUPT12345",
       {u8("HAUPT12345|GRUPPE1234|VATER12345|Eine Beschreibung, die länger ist als fünfzig Zeic|3|0"),
        u8("HAUPT12345|HAUPT12345|EMPTY|HAUPT12345|1|1"), u8("HAUPT12345|VATER12345|HAUPT12345|VATER12345|2|1")},
       "GRUPPE1234/VATER12345/HAUPT12345 (Eine Beschreibung, die länger ist als fünfzig Zeichen, bis hier/"
       "VATER12345/HAUPT12345)"},
      // KUECHE names HAUSHALT as its father already.
      {"a new row that others name as father has subgroups", "HAUSHALT", "", "WOHNEN2", "Haushalt", "", "",
       "HAUSHALT|EMPTY|WOHNEN2", {u8("WOHNEN2|HAUSHALT|EMPTY|Haushalt|1|-1"), u8("WOHNEN2|WOHNEN2|EMPTY|WOHNEN2|1|0")},
       "HAUSHALT/EMPTY/WOHNEN2 (Haushalt/EMPTY/WOHNEN2)"},
  };
  // The cases share one database, so a case that expects new rows needs codes that no earlier case
  // has created.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qsizetype logged = logLines().size();
    EXPECT_TRUE(check(c.group, c.father, c.main, c.groupDescription, c.mainDescription, c.fatherDescription));
    EXPECT_EQ(codes, u8(c.codes));
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(logLines().mid(logged), QStringList{u8("Neue Artikelgruppe wurde angelegt: ") + u8(c.line)});
  }
}

TEST_F(ArticleGroupsTest, RefusedCreationIsAnErrorAndNoGroup) {
  cfg.ProductGroupImportXML = true;
  refuseInserts(QStringLiteral("KHKArtikelgruppen"));
  // Both NEU and its main group WOHNEN are missing, yet one error is logged and neither row
  // remains.
  EXPECT_FALSE(check("NEU", "", "WOHNEN"));
  EXPECT_EQ(written, QStringList());
  ASSERT_EQ(logLines().size(), 1);
  EXPECT_TRUE(logLines().at(0).startsWith(u8("FEHLER: Artikelimport (CreateArticleGroups) "))) << logLines().at(0).toStdString();
  EXPECT_TRUE(logLines().at(0).contains(u8("Einfügen abgelehnt"))) << logLines().at(0).toStdString();
}

TEST_F(ArticleGroupsTest, EmptyGroupCodeCreatesNothing) {
  QString group, main = u8("HAUPT"), father, gd, md, fd;
  const QStringList before = queryRows(QStringLiteral("SELECT COUNT(*) FROM KHKArtikelgruppen"));
  // The parameters run group, main, father here, unlike those of CheckArticleGroup; as they are
  // all QString, a mix-up would compile.
  EXPECT_FALSE(CreateArticleGroups(group, main, father, gd, md, fd));
  EXPECT_EQ(queryRows(QStringLiteral("SELECT COUNT(*) FROM KHKArtikelgruppen")), before);
}

}  // namespace
}  // namespace zamo::test
