/*
 * Checks gbAddNote by reading the KHKSammelmappen table back through SQL, past the function
 * itself. Successful calls are compared column by column, including texts too long for their
 * columns. A failing call must return false and leave no row, no journal line and no count in
 * gnErrorCount.
 */
#include "erp/erp_notes.h"

#include <gtest/gtest.h>

#include "erp/erp_state.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/values/date_text.h"
#include "support/erp_fixture.h"

namespace zamo {
namespace {

class ErpNotesTest : public test::ErpTest {
 protected:
  // COUNT(*) without GROUP BY gives one row even for an empty table, so value(0) can be read
  // without an isEOF check.
  int noteCount() {
    db::Recordset rs = erp.company().openRecordset(QStringLiteral("SELECT COUNT(*) FROM KHKSammelmappen"));
    return rs.value(0).toInt32();
  }
};

TEST_F(ErpNotesTest, AddsOneNoteWithTheFixedColumns) {
  login();
  ASSERT_TRUE(gbAddNote(QStringLiteral("4711"), QStringLiteral("Alte Adresse"), QStringLiteral("Musterweg 1"),
                        QStringLiteral("Vor dem Update")));
  // A null memo must end up as SQL NULL, not as empty text; the last check below reads it back.
  // Key 4712 sorts behind 4711, which makes this the second row.
  ASSERT_TRUE(gbAddNote(QStringLiteral("4712"), QStringLiteral("Ohne Memo"), QStringLiteral("Text"), QString()));

  db::Recordset rs = erp.company().openRecordset(QStringLiteral(
      "SELECT Id, Mandant, Typ, Schluessel, Mappe, Applikation, Datum, Benutzer, Titel, Dokument, Memo "
      "FROM KHKSammelmappen ORDER BY Schluessel"));
  ASSERT_EQ(rs.recordCount(), 2);
  const std::int32_t firstId = rs.value(QStringLiteral("Id")).toInt32();
  EXPECT_GT(firstId, 0);
  EXPECT_EQ(rs.value(QStringLiteral("Mandant")).toInt16(), 1);
  EXPECT_EQ(rs.value(QStringLiteral("Typ")).toInt16(), 1);
  EXPECT_EQ(rs.value(QStringLiteral("Schluessel")).toText(), QStringLiteral("4711"));
  EXPECT_EQ(rs.value(QStringLiteral("Mappe")).toInt16(), -1);
  EXPECT_EQ(rs.value(QStringLiteral("Applikation")).toText(), QStringLiteral("Abf"));
  EXPECT_EQ(rs.value(QStringLiteral("Datum")).toDateTime(), makeDateTime(QDate(2026, 2, 3)));  // no time
  EXPECT_EQ(rs.value(QStringLiteral("Benutzer")).toText(), cfg.OLUser);
  EXPECT_EQ(rs.value(QStringLiteral("Titel")).toText(), QStringLiteral("Alte Adresse"));
  EXPECT_EQ(rs.value(QStringLiteral("Dokument")).toText(), QStringLiteral("Musterweg 1"));
  EXPECT_EQ(rs.value(QStringLiteral("Memo")).toText(), QStringLiteral("Vor dem Update"));
  rs.moveNext();
  EXPECT_NE(rs.value(QStringLiteral("Id")).toInt32(), firstId);
  EXPECT_TRUE(rs.value(QStringLiteral("Memo")).isNull());
}

TEST_F(ErpNotesTest, CutsTextsToTheirColumns) {
  login();
  // 60 and 120 characters are cut to 50 and 100; the 5000 of the third text must come back whole.
  ASSERT_TRUE(gbAddNote(QString(60, u'k'), QString(120, u't'), QString(5000, u'd'), QString()));
  db::Recordset rs =
      erp.company().openRecordset(QStringLiteral("SELECT Schluessel, Titel, Dokument FROM KHKSammelmappen"));
  ASSERT_FALSE(rs.isEOF());
  EXPECT_EQ(rs.value(0).toText(), QString(50, u'k'));
  EXPECT_EQ(rs.value(1).toText(), QString(100, u't'));
  EXPECT_EQ(rs.value(2).toText(), QString(5000, u'd'));
}

TEST_F(ErpNotesTest, FailureIsFalseWithoutLineAndLeavesNoRow) {
  // Without a login the call answers false instead of raising.
  EXPECT_FALSE(gbAddNote(QStringLiteral("1"), QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("m")));
  login();
  // The trigger makes SQLite refuse the insert, so this time the failure comes from the database
  // after a working login.
  erp.execute(QStringLiteral(
      "CREATE TRIGGER RefuseNotes BEFORE INSERT ON KHKSammelmappen BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"));
  // Taken after login(), so that only lines written by gbAddNote can change the count.
  const qsizetype lines = journal().size();
  EXPECT_FALSE(gbAddNote(QStringLiteral("1"), QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("m")));
  EXPECT_EQ(noteCount(), 0);
  EXPECT_EQ(journal().size(), lines);
  EXPECT_EQ(gnErrorCount, 0);
}

}  // namespace
}  // namespace zamo
