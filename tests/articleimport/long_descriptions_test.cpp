/*
 * Checks UpdateLongDescriptions, which stores ArticleText4 as the German text row of an article,
 * together with the user-defined fields of that row. The first test walks through creating,
 * keeping and changing the row and reads the trace to tell these apart; the second makes the
 * insert fail.
 */
#include <gtest/gtest.h>

#include "article_import_test.h"
#include "articleimport/long_descriptions.h"

namespace zamo::test {
namespace {

class LongDescriptionsTest : public ArticleImportTest {
 protected:
  // Adds a user field to the text table and registers it for its class, so the tests can see
  // whether the field is written independently of the text.
  LongDescriptionsTest() {
    erp.execute(QStringLiteral("ALTER TABLE KHKArtikelBezeichnung ADD USER_Hinweis varchar(20) NULL"));
    erp.execute(QStringLiteral(
        "INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('ArtikelBezeichnung', 'USER_Hinweis', 10, 20)"));
  }

  // The article's text rows as "language|long text|note".
  QStringList texts(const QString& articleNo) {
    // The apostrophe in O'NEIL-1 is doubled, or it would end the SQL literal early.
    return queryRows(QStringLiteral("SELECT Sprache, Langtext, USER_Hinweis FROM KHKArtikelBezeichnung WHERE "
                                    "Artikelnummer = '%1' ORDER BY Sprache")
                         .arg(QString(articleNo).replace(u'\'', QStringLiteral("''"))));
  }
};

// The steps build on each other: "Bestseller" from the second step stays through the next two,
// because an empty note does not clear it. The English row must come through unchanged each time.
TEST_F(LongDescriptionsTest, GermanTextFollowsTheOrder) {
  const QString english = u8("E|Dishwasher-safe stoneware mug.|");
  const QString longText(5000, u'x');
  struct Step {
    const char* name;
    const char* articleNo;
    QString text;
    const char* note;
    // Since an equal text leaves the same row as a rewritten one, only the absence of this line
    // shows that nothing was written.
    const char* trace;  // the text after the article number; nullptr: no line
    QStringList rows;
  } steps[] = {
      {"no German row beside the English one", "100001", u8("Spülmaschinenfest."), "", "' Langtext-Eintrag wird erstellt",
       {u8("D|Spülmaschinenfest.|"), english}},
      {"equal text: nothing written, the user field still is", "100001", u8("Spülmaschinenfest."), "Bestseller", nullptr,
       {u8("D|Spülmaschinenfest.|Bestseller"), english}},
      {"letter case counts", "100001", u8("SPÜLMASCHINENFEST."), "", "' Langtext-Eintrag wird aktualisiert",
       {u8("D|SPÜLMASCHINENFEST.|Bestseller"), english}},
      {"a long text whole", "100001", longText, "", "' Langtext-Eintrag wird aktualisiert",
       {u8("D|") + longText + u8("|Bestseller"), english}},
      {"number with an apostrophe, new", "O'NEIL-1", u8("Irisch."), "", "' Langtext-Eintrag wird erstellt", {u8("D|Irisch.|")}},
      {"number with an apostrophe, found", "O'NEIL-1", u8("Irisch."), "", nullptr, {u8("D|Irisch.|")}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    loadPosition({{u8("ArticleText4"), s.text}, {u8("USER_Hinweis"), u8(s.note)}});
    // Counts the lines so far, so that each step is judged by its own trace.
    const qsizetype traced = traceLines().size();
    EXPECT_TRUE(UpdateLongDescriptions(u8(s.articleNo)));
    const QStringList lines = traceLines().mid(traced).filter(u8("UpdateLongDescriptions"));
    EXPECT_EQ(lines, s.trace ? QStringList{u8("Artikelimport (UpdateLongDescriptions) '") + u8(s.articleNo) + u8(s.trace)}
                             : QStringList());
    EXPECT_EQ(texts(u8(s.articleNo)), s.rows);
  }
  EXPECT_EQ(problemLines(), QStringList());
}

// Article 100002 has no text row yet, so the function has to insert one and meets the refusal.
// Exactly one error is logged, and neither text nor note remains.
TEST_F(LongDescriptionsTest, RefusedRowIsAnError) {
  refuseInserts(QStringLiteral("KHKArtikelBezeichnung"));
  loadPosition({{u8("ArticleText4"), u8("Neu.")}, {u8("USER_Hinweis"), u8("Bestseller")}});
  EXPECT_FALSE(UpdateLongDescriptions(u8("100002")));
  ASSERT_EQ(logLines().size(), 1);
  EXPECT_TRUE(logLines().at(0).startsWith(u8("FEHLER: Artikelimport (UpdateLongDescriptions) "))) << logLines().at(0).toStdString();
  EXPECT_EQ(texts(u8("100002")), QStringList());
}

}  // namespace
}  // namespace zamo::test
