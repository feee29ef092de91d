// Updatable record sets on both roads: insert with defaults, update by key or rowid, cancel,
// delete, and the checks on assignment.
#include "db_test_support.h"
#include "platform/db/db_errors.h"
#include "platform/values/date_text.h"

namespace zamo::db::test {
namespace {

// Kunde has a key of two columns, defaults on some columns and none on others, and types with
// different limits, so one table serves the tests on inserts, addressing and assignment checks.
class Updating : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    db.execute(
        QStringLiteral("CREATE TABLE Kunde (\n"
                       "  Mandant smallint NOT NULL,\n"
                       "  Kto varchar(10) COLLATE NOCASE NOT NULL,\n"
                       "  Name varchar(20) COLLATE NOCASE,\n"
                       "  Land char(2) DEFAULT 'DE',\n"
                       "  Umsatz money DEFAULT 0,\n"
                       "  Rabatt decimal(5, 2),\n"
                       "  Besuche int DEFAULT 0,\n"
                       "  Gesperrt smallint DEFAULT 0,\n"
                       "  Angelegt datetime,\n"
                       "  PRIMARY KEY (Mandant, Kto))"));
    // The same account number in two Mandants: only the key tells them apart.
    db.execute(
        QStringLiteral("INSERT INTO Kunde (Mandant, Kto, Name) VALUES (1, 'D100', 'Alt 1'), (2, 'D100', 'Alt 2'),"
                       " (1, 'D200', 'Zwei')"));
  }

  // The lock type is what asks for an updatable set; openRecordset without it gives a read-only
  // one that refuses setValue and addNew.
  Recordset updatable(const QString& sql) { return db.openRecordset(sql, {}, LockType::Optimistic); }
};

TEST_P(Updating, AnInsertWritesOnlyTheAssignedColumnsAndShowsTheDefaults) {
  // The condition is never true, so the set opens without rows but with all columns, ready for
  // addNew.
  Recordset rs = updatable(QStringLiteral("SELECT * FROM Kunde WHERE 1 = 2"));
  rs.addNew();
  rs[QStringLiteral("Mandant")] = 1;
  // Fields are found by name whatever the letter case, and by position: 2 in the next line is
  // Name, counted from 0.
  rs[QStringLiteral("kto")] = "D300";
  rs.setValue(2, QStringLiteral("Neu"));
  EXPECT_TRUE(rs.editPending());
  rs.update();
  EXPECT_FALSE(rs.editPending());
  EXPECT_EQ(rs.recordCount(), 1);
  // The row as the database stored it, defaults included.
  EXPECT_EQ(rs.value(QStringLiteral("Land")), Variant("DE"));
  // Umsatz was never assigned. An insert that named it with a null would have kept the default of
  // 0 from applying.
  EXPECT_EQ(rs.value(QStringLiteral("Umsatz")), Variant(Currency()));
  EXPECT_EQ(rs.value(QStringLiteral("Besuche")), Variant(0));

  // A second set reads the table anew, so this checks what was stored and not what rs holds in
  // memory.
  Recordset check = db.openRecordset(QStringLiteral("SELECT Name, Land, Gesperrt FROM Kunde WHERE Kto = 'D300'"));
  EXPECT_EQ(check.value(0), Variant("Neu"));
  EXPECT_EQ(check.value(1), Variant("DE"));
  EXPECT_EQ(check.value(2), Variant::fromInt16(0));
}

// The set to add rows to is known after its first opening, and on SQLite the insert hands the
// stored row back: adding a row is one statement, on a table with a key and on one named by rowid.
TEST_P(Updating, AddingARowIsOneStatementOnceTheEmptySetIsKnown) {
  db.execute(QStringLiteral("CREATE TABLE Notiz (Text varchar(10), Stand int DEFAULT 7)"));
  // The first round makes the empty sets known; the second expects to open both without a
  // statement.
  for (int round = 0; round < 2; ++round) {
    const std::uint64_t before = statementCount();
    Recordset kunde = updatable(QStringLiteral("SELECT * FROM Kunde WHERE 1 = 2"));
    Recordset notiz = updatable(QStringLiteral("SELECT Text, Stand FROM Notiz WHERE 1 = 2"));
    if (round == 1) {
      EXPECT_EQ(statementCount() - before, 0u) << "empty sets opened again";
    }
    kunde.addNew();
    kunde[QStringLiteral("Mandant")] = 1;
    // N0 and N1 keep the key unique over the two rounds.
    kunde[QStringLiteral("Kto")] = QStringLiteral("N%1").arg(round);
    notiz.addNew();
    notiz[QStringLiteral("Text")] = "neu";
    // Counted anew here, so that opening the sets does not mix with the cost of adding the rows.
    const std::uint64_t adding = statementCount();
    kunde.update();
    notiz.update();
    // Through ODBC each insert is read back by a query of its own.
    EXPECT_EQ(statementCount() - adding, db.returnsWrittenRows() ? 2u : 4u) << round;
    EXPECT_EQ(kunde.value(QStringLiteral("Land")), Variant("DE")) << round;
    EXPECT_EQ(notiz.value(QStringLiteral("Stand")), Variant(7)) << round;
  }
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Notiz WHERE Stand = 7")).toInt32(), 2);
}

// Only a set to add rows to that is empty whatever the rows are is known: a new column shows at
// once, a read-only look at the columns sees what another program changed, and a query that can
// find rows is asked every time.
TEST_P(Updating, AKnownEmptySetFollowsTheSchemaAndNothingElseIsKept) {
  const QString empty = QStringLiteral("SELECT * FROM Kunde WHERE 1 = 2");
  EXPECT_EQ(updatable(empty).fields().count(), 9);
  // The change goes through the same connection, after the nine columns of this very query became
  // known. A set still built from them would have no Zusatz to assign.
  db.execute(QStringLiteral("ALTER TABLE Kunde ADD Zusatz varchar(10)"));
  Recordset widened = updatable(empty);
  EXPECT_EQ(widened.fields().count(), 10);
  widened.addNew();
  widened[QStringLiteral("Mandant")] = 1;
  widened[QStringLiteral("Kto")] = "D900";
  widened[QStringLiteral("Zusatz")] = "z";
  widened.update();
  EXPECT_EQ(scalar(QStringLiteral("SELECT Zusatz FROM Kunde WHERE Kto = 'D900'")), Variant("z"));

  if (GetParam() == Road::Sqlite) {  // the SQLite ODBC driver keeps the columns it read first itself
    Connection other = Connection::open(target(path(QStringLiteral("test.db"))));
    // This change comes from a second connection, and the read-only opening on db has to show it:
    // nine columns, Zusatz and now Notiz make 11.
    other.execute(QStringLiteral("ALTER TABLE Kunde ADD Notiz varchar(10)"));
    EXPECT_EQ(db.openRecordset(empty).fields().count(), 11);
  }

  // The middle two contain 1 = 2 but still find the D100 of Mandant 2. The last is empty, yet has
  // a subquery among its columns, and the first is opened read-only; each has to be sent.
  const struct {
    const char* sql;
    bool updatable;
    int rows;
  } cases[] = {{"SELECT * FROM Kunde WHERE 1 = 2", false, 0},
               {"SELECT Kto FROM Kunde WHERE Mandant = 2 UNION SELECT Kto FROM Kunde WHERE 1 = 2", true, 1},
               {"SELECT Kto FROM Kunde WHERE Mandant = 2 OR 1 = 2", true, 1},
               {"SELECT (SELECT max(Kto) FROM Kunde) FROM Kunde WHERE 1 = 2", true, 0}};
  for (const auto& c : cases) {
    // The second round is the one that matters: a set kept from the first would count 0 statements
    // instead of 1.
    for (int round = 0; round < 2; ++round) {
      const std::uint64_t before = statementCount();
      Recordset rs = c.updatable ? updatable(QString::fromLatin1(c.sql)) : db.openRecordset(QString::fromLatin1(c.sql));
      EXPECT_EQ(statementCount() - before, 1u) << c.sql << " " << round;
      EXPECT_EQ(rs.recordCount(), c.rows) << c.sql;
    }
  }
}

TEST_P(Updating, AnUpdateAddressesTheRowByItsWholeKeyEvenWhenTheSetDoesNotSelectIt) {
  // D100 exists in both Mandants and neither key column is selected. An update by Kto alone would
  // also rename the row of Mandant 2, which has to stay Alt 2.
  Recordset rs = updatable(QStringLiteral("SELECT Name, Angelegt FROM Kunde WHERE Mandant = 1 AND Kto = 'D100'"));
  EXPECT_EQ(rs.fields().count(), 2);  // the key columns it reads for itself do not show
  rs[QStringLiteral("Name")] = "Neu 1";
  rs[QStringLiteral("Angelegt")] = Variant(makeDateTime(QDate(2024, 3, 1), QTime(8, 0)));
  EXPECT_EQ(rs.value(QStringLiteral("Name")), Variant("Neu 1"));  // the pending value shows
  rs.update();
  EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Kunde WHERE Mandant = 1 AND Kto = 'D100'")), Variant("Neu 1"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Kunde WHERE Mandant = 2 AND Kto = 'D100'")), Variant("Alt 2"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT Angelegt FROM Kunde WHERE Mandant = 1 AND Kto = 'D100'")),
            Variant(makeDateTime(QDate(2024, 3, 1), QTime(8, 0))));
}

TEST_P(Updating, ANewRowCopiesATemplateRowColumnByColumn) {
  // Timestamp gets its value from the default, in the template row and in the copy alike, as
  // neither insert names it.
  db.execute(QStringLiteral(
      "CREATE TABLE Vorlage (Nr varchar(10) PRIMARY KEY, Text nvarchar(20), Preis money, Datum datetime, Aktiv bit,"
      " Bild varbinary(8), Timestamp timestamp DEFAULT x'0102')"));
  db.execute(
      QStringLiteral("INSERT INTO Vorlage (Nr, Text, Preis, Datum, Aktiv, Bild) VALUES "
                     "('T', 'Vorlage', 1.25, '2024-05-01 00:00:00', 1, x'00FF10')"));
  Recordset source = db.openRecordset(QStringLiteral("SELECT * FROM Vorlage WHERE Nr = 'T'"));
  Recordset target = updatable(QStringLiteral("SELECT * FROM Vorlage WHERE 1=2"));
  target.addNew();
  for (int i = 0; i < source.fields().count(); ++i) {
    // Assigning only collects values for the new row; nothing is written before update().
    if (source.field(i).name() != QLatin1String("Timestamp")) target.field(i) = source.field(i).value();
  }
  // The loop has also copied the key 'T'. It has to be replaced before update(), or the insert
  // would collide with the template row.
  target[QStringLiteral("Nr")] = "N";
  target.update();
  Recordset copy = db.openRecordset(QStringLiteral("SELECT * FROM Vorlage WHERE Nr = 'N'"));
  // Starts at 1 because column 0 is Nr, the one that differs on purpose. Timestamp is compared too
  // and matches through the default.
  for (int i = 1; i < source.fields().count(); ++i) {
    EXPECT_EQ(copy.value(i), source.value(i)) << source.field(i).name().toStdString();
  }
  // Binary data is read as text: 0x followed by the bytes in hexadecimal.
  EXPECT_EQ(copy.value(QStringLiteral("Bild")), Variant("0x00FF10"));
  // Counts the template and its copy. A true written back as another number, such as -1, would be
  // missed by Aktiv = 1 and leave 1.
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Vorlage WHERE Aktiv = 1")).toInt32(),
            2);  // as SQL Server's bit
}

TEST_P(Updating, ATableWithoutKeyIsUpdatedByRowid) {
  db.execute(QStringLiteral("CREATE TABLE Notiz (Text varchar(10))"));
  // The two rows are equal in everything they show, so only the rowid can tell which one to
  // change. It is read along but does not count as a field.
  db.execute(QStringLiteral("INSERT INTO Notiz VALUES ('gleich'), ('gleich')"));
  Recordset rs = updatable(QStringLiteral("SELECT * FROM Notiz"));
  EXPECT_EQ(rs.fields().count(), 1);
  rs.moveNext();
  rs[0] = "zweite";
  rs.update();
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Notiz WHERE Text = 'gleich'")).toInt32(), 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Notiz WHERE Text = 'zweite'")).toInt32(), 1);
}

TEST_P(Updating, MovingOnSavesAnEditAndTheSetStaysAsRead) {
  // The update changes the sort column, yet every row is visited once.
  Recordset rs = updatable(QStringLiteral("SELECT Kto, Besuche FROM Kunde ORDER BY Besuche, Kto"));
  int visited = 0;
  // There is no update() in the loop: moveNext() writes the pending edit before it leaves the row.
  // All three rows start at 0 and get 10 each, hence the sum of 30. A set that followed its sort
  // order would meet a changed row again behind the others.
  for (; !rs.isEOF(); rs.moveNext()) {
    rs[QStringLiteral("Besuche")] = rs.value(QStringLiteral("Besuche")).toInt32() + 10;
    ++visited;
  }
  EXPECT_EQ(visited, 3);
  EXPECT_EQ(scalar(QStringLiteral("SELECT sum(Besuche) FROM Kunde")).toInt32(), 30);
}

TEST_P(Updating, CancelUpdateDropsPendingEditsAndTheNewRow) {
  Recordset rs = updatable(QStringLiteral("SELECT Kto, Name FROM Kunde WHERE Mandant = 1 ORDER BY Kto"));
  rs[QStringLiteral("Name")] = "verworfen";
  rs.cancelUpdate();
  EXPECT_EQ(rs.value(QStringLiteral("Name")), Variant("Alt 1"));
  rs.addNew();
  rs[QStringLiteral("Kto")] = "D999";
  // The new row counts while it is still pending: the two rows of Mandant 1 and this one.
  EXPECT_EQ(rs.recordCount(), 3);
  rs.cancelUpdate();
  EXPECT_EQ(rs.recordCount(), 2);
  // Cancelling the new row also leads back to the row that was current before addNew().
  EXPECT_EQ(rs.value(QStringLiteral("Kto")), Variant("D100"));
  rs.moveNext();  // nothing pending: nothing written
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Kunde WHERE Name = 'verworfen' OR Kto = 'D999'")).toInt32(), 0);
}

TEST_P(Updating, DeleteRemovesTheRowAndMovingOnReachesTheNextOne) {
  Recordset rs = updatable(QStringLiteral("SELECT Kto FROM Kunde WHERE Mandant = 1 ORDER BY Kto"));
  // The set stays on the place of the deleted row: it is not at its end, but reading a value fails
  // until moveNext() leads to D200. A loop that deletes and then moves on therefore skips no row.
  rs.deleteCurrent();
  EXPECT_EQ(rs.recordCount(), 1);
  EXPECT_FALSE(rs.isEOF());
  EXPECT_EQ(errorOf([&] { rs.value(0); }), errors::kNoCurrentRecord);
  rs.moveNext();
  EXPECT_EQ(rs.value(0), Variant("D200"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Kunde WHERE Kto = 'D100'")).toInt32(), 1);  // Mandant 2
}

TEST_P(Updating, AssignmentsAreCheckedAgainstTheColumn) {
  Recordset rs = updatable(QStringLiteral("SELECT * FROM Kunde WHERE Mandant = 1 AND Kto = 'D100'"));
  // Most cases sit at a limit of the column: 20 characters fit varchar(20) and 21 do not, 32767 is
  // the largest smallint, and decimal(5, 2) ends at 999.99. An int ends at 2147483647, below the
  // 3000000000 tried here.
  struct Case {
    const char* field;
    Variant value;
    int error;
  } cases[] = {
      {"Nope", Variant("x"), errors::kItemNotFound},
      {"Name", Variant(QString(20, u'x')), 0},
      {"Name", Variant(QString(21, u'x')), errors::kTruncated},
      {"Land", Variant("DEU"), errors::kTruncated},
      {"Mandant", Variant(32767), 0},
      {"Mandant", Variant(40000), zamo::errors::kOverflow},
      {"Besuche", Variant(3000000000LL), zamo::errors::kOverflow},
      {"Rabatt", Variant(999.99), 0},
      {"Rabatt", Variant(1000.0), zamo::errors::kOverflow},
      {"Umsatz", Variant(1e20), zamo::errors::kOverflow},
      {"Besuche", Variant("viele"), zamo::errors::kTypeMismatch},
      {"Angelegt", Variant("kein Datum"), zamo::errors::kTypeMismatch},
  };
  for (const Case& c : cases) {
    QString message;
    // The error comes from the assignment itself, before any update(), and its text has to name
    // the field.
    EXPECT_EQ(errorOf([&] { rs.setValue(QString::fromLatin1(c.field), c.value); }, &message), c.error)
        << c.field << " = " << c.value.toText().toStdString();
    if (c.error != 0) {
      EXPECT_TRUE(message.contains(QLatin1String(c.field))) << message.toStdString();
    }
  }
  // The accepted values are still pending, among them a Name of 20 x. Cancelling drops them, so
  // the table keeps Alt 1.
  rs.cancelUpdate();
  EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM Kunde WHERE Mandant = 1 AND Kto = 'D100'")), Variant("Alt 1"));
}

TEST_P(Updating, SetsThatCannotNameTheirRowsRefuseEdits) {
  db.execute(QStringLiteral("CREATE TABLE Auftrag (Nr int PRIMARY KEY, Kto varchar(10))"));
  // A row of these results comes from two tables or may stand for several rows, so no single key
  // names what an edit should change.
  const QString cases[] = {
      QStringLiteral("SELECT k.Name FROM Kunde k JOIN Auftrag a ON a.Kto = k.Kto"),
      QStringLiteral("SELECT DISTINCT Name FROM Kunde"),
      QStringLiteral("SELECT Mandant, count(*) AS n FROM Kunde GROUP BY Mandant"),
  };
  for (const QString& sql : cases) {
    // Opening such a set for update is no error; it merely reports that it is not updatable and
    // refuses the first assignment.
    Recordset rs = updatable(sql);
    EXPECT_FALSE(rs.isUpdatable()) << sql.toStdString();
    EXPECT_EQ(errorOf([&] { rs.setValue(0, Variant("x")); }), errors::kNotUpdatable) << sql.toStdString();
  }
  Recordset readOnly = db.openRecordset(QStringLiteral("SELECT Name FROM Kunde"));
  EXPECT_EQ(errorOf([&] { readOnly.setValue(0, Variant("x")); }), errors::kNotUpdatable);
  EXPECT_EQ(errorOf([&] { readOnly.addNew(); }), errors::kNotUpdatable);
  // Here the refusal is per column: Mehr is computed and has no column to be written to, while
  // Name in the same row can be edited.
  Recordset expression = updatable(QStringLiteral("SELECT Name, Besuche + 1 AS Mehr FROM Kunde"));
  EXPECT_TRUE(expression.isUpdatable());
  EXPECT_EQ(errorOf([&] { expression.setValue(QStringLiteral("Mehr"), 5); }), errors::kNotUpdatable);
  EXPECT_EQ(errorOf([&] { expression.setValue(QStringLiteral("Name"), "ok"); }), 0);
}

TEST_P(Updating, ARowThatWentMeanwhileFailsTheUpdate) {
  Recordset rs = updatable(QStringLiteral("SELECT Name FROM Kunde WHERE Kto = 'D200'"));
  // rs has already read the row and does not notice the delete, so the assignment below still
  // works. Only update() finds that its key matches nothing, and deleteCurrent() fails in the same
  // way.
  db.execute(QStringLiteral("DELETE FROM Kunde WHERE Kto = 'D200'"));
  rs[0] = "weg";
  EXPECT_EQ(errorOf([&] { rs.update(); }), errors::kRowNotFound);
  EXPECT_EQ(errorOf([&] { rs.deleteCurrent(); }), errors::kRowNotFound);
}

TEST_P(Updating, ADuplicateKeyFailsWithTheBackendsError) {
  Recordset rs = updatable(QStringLiteral("SELECT * FROM Kunde WHERE 1 = 2"));
  rs.addNew();
  rs[QStringLiteral("Mandant")] = 1;
  rs[QStringLiteral("Kto")] = "d100";  // NOCASE: the same key as D100
  QString message;
  // Both roads have to report the same number, also where the error comes through ODBC.
  EXPECT_EQ(errorOf([&] { rs.update(); }, &message), 19);  // SQLITE_CONSTRAINT
  EXPECT_TRUE(message.contains(QLatin1String("UNIQUE constraint failed"))) << message.toStdString();
  // A failed update() keeps the new row and its values pending, so a caller can correct them or
  // cancel. Cancelling takes the row out of the set again, which leaves 0.
  EXPECT_TRUE(rs.editPending());
  rs.cancelUpdate();
  EXPECT_EQ(rs.recordCount(), 0);
}

// Runs each test once per road. Where the roads differ, a test asks GetParam() or
// db.returnsWrittenRows() for what to expect.
INSTANTIATE_TEST_SUITE_P(Backends, Updating, ::testing::Values(Road::Sqlite, Road::Odbc), roadName);

}  // namespace
}  // namespace zamo::db::test
