#include "transfer/export_marks.h"

#include <gtest/gtest.h>

#include "support/erp_fixture.h"
#include "support/qt_printers.h"

namespace zamo {
namespace {

using Placeholders = QList<TemplateText::Placeholder>;

// A table of the stand-in ERP that the marks below update, and the statements they trace.
class ExportMarksTest : public test::ErpTest {
 protected:
  ExportMarksTest() {
    erp.execute(QStringLiteral("CREATE TABLE Marks (Mandant smallint, Nr REAL, Note TEXT)"));
    login();
  }

  // The statements that the marks traced since the last call.
  QStringList statements() {
    const QString prefix = QStringLiteral("Update-Befehl wird ausgeführt: ");
    QStringList traced;
    const QStringList traces = journalMessages(QStringLiteral("trace: "));
    for (qsizetype i = m_tracesSeen; i < traces.size(); ++i) {
      if (traces[i].startsWith(prefix)) traced << traces[i].mid(prefix.size());
    }
    m_tracesSeen = traces.size();
    return traced;
  }

  // The notes of the table's rows in the order of their numbers.
  QStringList notes() {
    QStringList rows;
    for (db::Recordset rs = erp.company().openRecordset(QStringLiteral("SELECT Note FROM Marks ORDER BY Nr"));
         !rs.isEOF(); rs.moveNext()) {
      rows << rs.value(0).toText();
    }
    return rows;
  }

 private:
  qsizetype m_tracesSeen = 0;
};

// Each record's statement is the line filled with that record's own values, by where each
// placeholder stands: in quotes the quote doubled, in a quoted name the double quote, as a number
// only a number (a negative one in parentheses), in a comment not at all; a placeholder a record
// leaves out stays as written, and a value is never read for placeholders again. A record whose
// value is no number where one must stand is refused and keeps nothing; the others around it are
// kept as they came. A value longer than 65,535 characters comes back whole.
TEST_F(ExportMarksTest, EachRecordIsFilledWithItsOwnValuesOnceWritten) {
  erp.execute(QStringLiteral("INSERT INTO Marks (Mandant, Nr, Note) VALUES (1, -2, ''), (1, 3, ''), (1, 4.5, ''), "
                             "(1, 5, ''), (1, 6, ''), (1, 7, '')"));
  ExportMarks marks(QStringLiteral("UPDATE Marks SET Note='$Name' || (SELECT '' AS \"$Name\") WHERE Mandant=$1 AND "
                                   "Nr=$Nr AND $10>0 /* '$Nr */ -- $Name"),
                    QStringLiteral("Test-Update"));
  // The line as the records below fill it.
  const auto filled = [](const QString& note, const QString& name, const QString& nr) {
    return QStringLiteral("UPDATE Marks SET Note='%1' || (SELECT '' AS \"%2\") WHERE Mandant=1 AND Nr=%3 AND 10>0 "
                          "/* '$Nr */ -- $Name")
        .arg(note, name, nr);
  };
  const QString longName(70000, u'x');
  const struct {
    QString name;  // null: left out
    QString nr;
    QString statement;  // null: refused
  } records[] = {
      {QStringLiteral("O'Neill \"x\""), QStringLiteral(" -2 "),
       filled(QStringLiteral("O''Neill \"x\""), QStringLiteral("O'Neill \"\"x\"\""), QStringLiteral("(-2)"))},
      {QString(), QStringLiteral("3"), filled(QStringLiteral("$Name"), QStringLiteral("$Name"), QStringLiteral("3"))},
      {QStringLiteral("7"), QStringLiteral("7 OR 1=1"), QString()},
      {QStringLiteral("$Nr $1"), QStringLiteral("4,5"),
       filled(QStringLiteral("$Nr $1"), QStringLiteral("$Nr $1"), QStringLiteral("4.5"))},
      {longName, QStringLiteral("5"), filled(longName, longName, QStringLiteral("5"))},
      {QStringLiteral("zuletzt"), QStringLiteral("6"),
       filled(QStringLiteral("zuletzt"), QStringLiteral("zuletzt"), QStringLiteral("6"))},
  };
  QStringList expected;
  for (const auto& r : records) {
    Placeholders placeholders;
    if (!r.name.isNull()) placeholders << TemplateText::Placeholder(QStringLiteral("$Name"), r.name);
    placeholders << TemplateText::Placeholder(QStringLiteral("$Nr"), r.nr)
                 << TemplateText::Placeholder(QStringLiteral("$1"), QStringLiteral("1"));
    EXPECT_EQ(marks.keep(placeholders), !r.statement.isNull()) << r.nr.toStdString();
    if (!r.statement.isNull()) expected << r.statement;
  }
  EXPECT_EQ(statements(), QStringList()) << "nothing runs before write";

  EXPECT_TRUE(marks.write(QStringLiteral("Test-Export")));
  EXPECT_EQ(statements(), expected);
  EXPECT_EQ(notes(), (QStringList{"O'Neill \"x\"", "$Name", "$Nr $1", longName, "zuletzt", ""}));
}

// What write ran or discard dropped is not run again by a later write.
TEST_F(ExportMarksTest, KeptMarksRunOnce) {
  ExportMarks marks(QStringLiteral("UPDATE Marks SET Note='$Name' WHERE Mandant=$1"), QStringLiteral("Test-Update"));
  const Placeholders placeholders{{QStringLiteral("$Name"), QStringLiteral("a")}, {QStringLiteral("$1"), QStringLiteral("1")}};

  ASSERT_TRUE(marks.keep(placeholders));
  EXPECT_TRUE(marks.write(QStringLiteral("Test-Export")));
  EXPECT_EQ(statements().size(), 1);
  EXPECT_TRUE(marks.write(QStringLiteral("Test-Export")));
  EXPECT_EQ(statements(), QStringList());

  ASSERT_TRUE(marks.keep(placeholders));
  marks.discard();
  EXPECT_TRUE(marks.write(QStringLiteral("Test-Export")));
  EXPECT_EQ(statements(), QStringList());
}

}  // namespace
}  // namespace zamo
