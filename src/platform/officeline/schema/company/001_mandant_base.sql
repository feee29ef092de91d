-- Company database, version 1: Mandant properties, currencies, tax codes and tax classes, and
-- the stand-in's own bookkeeping (id counters, the Mandant's currency per period).
--
-- Conventions of every company migration: SQLite DDL with SQL Server's declared types (the
-- database layer derives ADO type codes and widths from them); text columns COLLATE NOCASE with
-- their width enforced by CHECK(length(col) <= n); Booleans are smallint -1/0; periods are
-- year * 1000 + month (2024003 is March 2024).

-- Mandant properties, read by the Mandant object's property service. PartnerID is the second
-- key; a property without one is stored with PartnerID '*'. Wert is text; callers convert it.
CREATE TABLE KHKMandanten (
  Mandant smallint NOT NULL,
  Eigenschaft int NOT NULL,
  PartnerID varchar(20) COLLATE NOCASE NOT NULL DEFAULT '*' CHECK(length(PartnerID) <= 20),
  Wert varchar(1000) COLLATE NOCASE NULL CHECK(length(Wert) <= 1000),
  PRIMARY KEY (Mandant, Eigenschaft, PartnerID)
);

-- Currencies (system-wide, no Mandant column). DezimalstellenPreis: decimals of unit prices;
-- DezimalstellenBetrag: decimals that amounts (taxes, totals) are rounded to.
CREATE TABLE KHKWaehrungen (
  WKz varchar(3) COLLATE NOCASE NOT NULL PRIMARY KEY CHECK(length(WKz) <= 3),
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  DezimalstellenPreis smallint NOT NULL DEFAULT 2,
  DezimalstellenBetrag smallint NOT NULL DEFAULT 2
);

-- Tax codes (system-wide). GueltigAb: the code applies from this date; before it the code named
-- in AltBuchenAuf applies. ErneutVerwenden (-1/0) and ErneutGueltigAb belong to the 2021 VAT
-- update: an older code used again from that date. Those two columns carry no constraint and no
-- index, so a database without the update can be modelled with ALTER TABLE ... DROP COLUMN.
CREATE TABLE KHKSteuertabelle (
  Steuercode smallint NOT NULL PRIMARY KEY,
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  Steuersatz float NOT NULL DEFAULT 0,
  GueltigAb datetime NULL,
  AltBuchenAuf smallint NULL,
  ErneutVerwenden smallint NOT NULL DEFAULT 0,
  ErneutGueltigAb datetime NULL
);

-- Tax classes: the tax code of a delivery (Lieferung) per tax class and country key: a country code or one of the group keys '*', '*E', '*O', '*X' (system-wide).
CREATE TABLE KHKSteuerklassen (
  Steuerklasse smallint NOT NULL,
  Land varchar(3) COLLATE NOCASE NOT NULL CHECK(length(Land) <= 3),
  Lieferung smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Steuerklasse, Land)
);

-- Stand-in: the Mandant's own currency from a period on (the row with the highest FromPeriod
-- not after the period asked for applies).
CREATE TABLE ZamoMandantCurrency (
  Mandant smallint NOT NULL,
  FromPeriod int NOT NULL,
  CurrencyCode varchar(3) COLLATE NOCASE NOT NULL CHECK(length(CurrencyCode) <= 3),
  PRIMARY KEY (Mandant, FromPeriod)
);

-- Stand-in: the last id handed out per table (system-wide: ids are unique within a table across
-- Mandants). IdColumn names the table's id column, so a new id never falls below the highest one
-- present; without a row the column "Id" is assumed.
CREATE TABLE ZamoIdCounters (
  TableName varchar(128) COLLATE NOCASE NOT NULL PRIMARY KEY CHECK(length(TableName) <= 128),
  IdColumn varchar(128) COLLATE NOCASE NULL CHECK(length(IdColumn) <= 128),
  LastId int NOT NULL DEFAULT 0
);

INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKAdressen', 'Adresse', 0);
INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKSammelmappen', 'Id', 0);
INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKAnsprechpartner', 'Nummer', 0);
INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKBankverbindungenD', 'Id', 0);
INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKSepaLsMandat', 'Id', 0);
INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKSepaLsMandatVersion', 'Id', 0);
