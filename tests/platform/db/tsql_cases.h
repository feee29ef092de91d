#pragma once

namespace zamo::db::test {

// T-SQL as the system writes it, with the SQLite text it must become. The translation test checks
// the text; the run test runs each statement on both roads against its fixture (KHKAdressen with
// rows (1,10,'MÜLLER','Köln'), (1,11,'müllerin',NULL), (1,12,'100%','Bonn'), (1,13,'1000','Bonn'),
// (2,10,'Straße','Ulm')), in this order, and compares the first value of a query.
struct TsqlCase {
  const char* tsql;
  const char* sqlite;
  const char* firstValue;  // nullptr: the statement returns no rows
};

inline const TsqlCase kSystemStatements[] = {
    {"SELECT TOP 1 Adresse FROM KHKAdressen WITH(ReadUncommitted) WHERE Mandant = 1 ORDER BY Adresse DESC",
     "SELECT Adresse FROM KHKAdressen WHERE Mandant = 1 ORDER BY Adresse DESC LIMIT 1", "13"},
    {"SELECT Name1 FROM [dbo].[KHKAdressen] With(NOLOCK) WHERE Adresse = (SELECT TOP 1 Adresse FROM "
     "dba.KHKAdressen (NOLOCK) WHERE Mandant = 2) ORDER BY Mandant",
     "SELECT Name1 FROM [KHKAdressen] WHERE Adresse = (SELECT Adresse FROM KHKAdressen WHERE Mandant = 2 LIMIT 1) "
     "ORDER BY Mandant",
     "MÜLLER"},
    {"SELECT IsNull(Ort, 'ohne'), Left(Name1, 3), Right(Name1, 2) FROM KHKAdressen WHERE Adresse = 11",
     "SELECT zamo_isnull(Ort, 'ohne'), zamo_left(Name1, 3), zamo_right(Name1, 2) FROM KHKAdressen WHERE Adresse = 11",
     "ohne"},
    {"SELECT Left(a.Name1, 3) FROM KHKAdressen a LEFT JOIN KHKAdressen b ON 1 = 0 WHERE a.Adresse = 10 ORDER BY 1",
     "SELECT zamo_left(a.Name1, 3) FROM KHKAdressen a LEFT JOIN KHKAdressen b ON 1 = 0 WHERE a.Adresse = 10 ORDER BY 1",
     "MÜL"},
    {"SELECT Name1 FROM KHKAdressen WHERE Name1 LIKE N'müller%' ORDER BY Adresse",
     "SELECT Name1 FROM KHKAdressen WHERE Name1 LIKE 'müller%' ORDER BY Adresse", "MÜLLER"},
    {"SELECT count(*) FROM KHKAdressen WHERE Name1 LIKE '100[%]'",
     "SELECT count(*) FROM KHKAdressen WHERE Name1 LIKE '100[%]'", "1"},
    {"DELETE [dbo].[KHKAdressen] WHERE Mandant = 2", "DELETE FROM [KHKAdressen] WHERE Mandant = 2", nullptr},
    {"SET QUOTED_IDENTIFIER ON", "", nullptr},
    {"CREATE TABLE [dbo].[Notiz] ([Nr] [int] NOT NULL, [Text] [varchar] (250) NULL, "
     "CONSTRAINT [PK_Notiz] PRIMARY KEY CLUSTERED ([Nr] ASC) ON [PRIMARY]) ON [PRIMARY]",
     "CREATE TABLE [Notiz] ([Nr] int NOT NULL, [Text] varchar(250) COLLATE NOCASE NULL "
     "CHECK(length([Text]) <= 250), CONSTRAINT [PK_Notiz] PRIMARY KEY ([Nr] ASC))",
     nullptr},
    {"CREATE NONCLUSTERED INDEX [IX_Name] ON [dbo].[KHKAdressen] ([Name1] ASC) WITH (PAD_INDEX = OFF, ONLINE = OFF) "
     "ON [PRIMARY]",
     "CREATE INDEX [IX_Name] ON [KHKAdressen] ([Name1] ASC)", nullptr},
    {"ALTER TABLE [dbo].[KHKAdressen] ADD [USER_Shop] [varchar] (20)",
     "ALTER TABLE [KHKAdressen] ADD [USER_Shop] varchar(20) COLLATE NOCASE CHECK(length([USER_Shop]) <= 20)", nullptr},
};

}  // namespace zamo::db::test
