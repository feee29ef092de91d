#pragma once

#include "db_test_support.h"

namespace zamo::db::test {

// T-SQL as the system writes it. The run test runs each statement on both roads against its
// fixture (KHKAdressen with rows (1,10,'MÜLLER','Köln'), (1,11,'müllerin',NULL), (1,12,'100%','Bonn'),
// (1,13,'1000','Bonn'), (2,10,'Straße','Ulm')), in this order, and compares the first value of a query.
struct TsqlCase {
  const char* tsql;
  const char* firstValue;  // nullptr: the statement returns no rows
};

// A database on either road with the fixture rows of kSystemStatements, created through the
// translation (so the table has SQLite's forms of the T-SQL column types).
class AddressesOnSqlite : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    db.execute(QStringLiteral(
        "CREATE TABLE [dbo].[KHKAdressen] ([Mandant] [smallint] NOT NULL, [Adresse] [int] NOT NULL,\r\n"
        "[Name1] [varchar] (50) NULL, [Ort] [varchar] (40) NULL, [Angelegt] [datetime] NULL,\r\n"
        "CONSTRAINT [PK_KHKAdressen] PRIMARY KEY CLUSTERED ([Mandant] ASC, [Adresse] ASC) WITH (PAD_INDEX = OFF)"
        " ON [PRIMARY]) ON [PRIMARY]"));
    db.execute(
        QStringLiteral("INSERT INTO dba.KHKAdressen (Mandant, Adresse, Name1, Ort, Angelegt) VALUES\r\n"
                       "(1, 10, N'MÜLLER', 'Köln', '2024-01-31 13:45:00'), (1, 11, 'müllerin', NULL, NULL),\r\n"
                       "(1, 12, '100%', 'Bonn', NULL), (1, 13, '1000', 'Bonn', NULL), (2, 10, 'Straße', 'Ulm', NULL)"));
  }

  QString text(const QString& expression) { return scalar(QStringLiteral("SELECT ") + expression).toText(); }
};

inline const TsqlCase kSystemStatements[] = {
    {"SELECT TOP 1 Adresse FROM KHKAdressen WITH(ReadUncommitted) WHERE Mandant = 1 ORDER BY Adresse DESC", "13"},
    {"SELECT Name1 FROM [dbo].[KHKAdressen] With(NOLOCK) WHERE Adresse = (SELECT TOP 1 Adresse FROM "
     "dba.KHKAdressen (NOLOCK) WHERE Mandant = 2) ORDER BY Mandant",
     "MÜLLER"},
    {"SELECT IsNull(Ort, 'ohne'), Left(Name1, 3), Right(Name1, 2) FROM KHKAdressen WHERE Adresse = 11", "ohne"},
    {"SELECT Left(a.Name1, 3) FROM KHKAdressen a LEFT JOIN KHKAdressen b ON 1 = 0 WHERE a.Adresse = 10 ORDER BY 1",
     "MÜL"},
    {"SELECT Name1 FROM KHKAdressen WHERE Name1 LIKE N'müller%' ORDER BY Adresse", "MÜLLER"},
    {"SELECT count(*) FROM KHKAdressen WHERE Name1 LIKE '100[%]'", "1"},
    {"DELETE [dbo].[KHKAdressen] WHERE Mandant = 2", nullptr},
    {"SET QUOTED_IDENTIFIER ON", nullptr},
    {"CREATE TABLE [dbo].[Notiz] ([Nr] [int] NOT NULL, [Text] [varchar] (250) NULL, "
     "CONSTRAINT [PK_Notiz] PRIMARY KEY CLUSTERED ([Nr] ASC) ON [PRIMARY]) ON [PRIMARY]",
     nullptr},
    {"CREATE NONCLUSTERED INDEX [IX_Name] ON [dbo].[KHKAdressen] ([Name1] ASC) WITH (PAD_INDEX = OFF, ONLINE = OFF) "
     "ON [PRIMARY]",
     nullptr},
    {"ALTER TABLE [dbo].[KHKAdressen] ADD [USER_Shop] [varchar] (20)", nullptr},
};

}  // namespace zamo::db::test
