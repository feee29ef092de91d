-- Company database, version 14: the stock on hand per stock place with its serial numbers and
-- batches, the components of part lists, and the stock entries that document positions keep.
--
-- Same conventions as version 1. Quantities are money (four decimals).

-- Stock of an article variant at a stock place (PlatzID of KHKLagerplaetze). BestandsID keys the
-- row for its serial numbers and batches; Lagerkennung repeats the warehouse of the place. Bestand
-- is in the article's base unit.
CREATE TABLE KHKLagerplatzbestaende (
  Mandant smallint NOT NULL,
  BestandsID int NOT NULL,
  PlatzID int NOT NULL DEFAULT 0,
  Lagerkennung varchar(10) COLLATE NOCASE NULL CHECK(length(Lagerkennung) <= 10),
  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL DEFAULT '' CHECK(length(Artikelnummer) <= 20),
  AuspraegungID int NOT NULL DEFAULT 0,
  Bestand money NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, BestandsID)
);
CREATE INDEX IX_KHKLagerplatzbestaende_Artikel ON KHKLagerplatzbestaende (Mandant, Artikelnummer, AuspraegungID, PlatzID);
CREATE INDEX IX_KHKLagerplatzbestaende_PlatzID ON KHKLagerplatzbestaende (Mandant, PlatzID);

-- The serial numbers that a stock row holds, one row per piece.
CREATE TABLE KHKLagerplatzbestaendeSerienNr (
  Mandant smallint NOT NULL,
  BestandsID int NOT NULL,
  Seriennummer varchar(50) COLLATE NOCASE NOT NULL CHECK(length(Seriennummer) <= 50),
  PRIMARY KEY (Mandant, BestandsID, Seriennummer)
);
CREATE INDEX IX_KHKLagerplatzbestaendeSerienNr_Seriennummer ON KHKLagerplatzbestaendeSerienNr (Mandant, Seriennummer);

-- The batches (Charge) of a stock row and the quantity of each.
CREATE TABLE KHKLagerplatzbestaendeChargen (
  Mandant smallint NOT NULL,
  BestandsID int NOT NULL,
  Charge varchar(50) COLLATE NOCASE NOT NULL CHECK(length(Charge) <= 50),
  Menge money NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, BestandsID, Charge)
);
CREATE INDEX IX_KHKLagerplatzbestaendeChargen_Charge ON KHKLagerplatzbestaendeChargen (Mandant, Charge);

-- Part lists: one row per component (Element, an article number, of variant AuspraegungID) of the
-- part list Stueckliste (the article number of the part-list article), in the order of Position,
-- with its quantity per part list (Menge).
CREATE TABLE KHKArtikelStueckliste (
  Mandant smallint NOT NULL,
  Stueckliste varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Stueckliste) <= 20),
  Position int NOT NULL DEFAULT 0,
  Element varchar(20) COLLATE NOCASE NOT NULL DEFAULT '' CHECK(length(Element) <= 20),
  AuspraegungID int NOT NULL DEFAULT 0,
  Menge money NOT NULL DEFAULT 1,
  PRIMARY KEY (Mandant, Stueckliste, Position)
);
CREATE INDEX IX_KHKArtikelStueckliste_Element ON KHKArtikelStueckliste (Mandant, Element);

-- What a stored document position (Belegklasse 4000 sales, 4100 purchase; BelPosID of its
-- position table) keeps of stock. Komponente names what the rows belong to: '' the position
-- itself, '1' its first part-list component, '1.2' the second component of that one, and so on.
--
-- The part-list components of a position, as the position took them from its article's part list.
CREATE TABLE ZamoPositionKomponenten (
  Mandant smallint NOT NULL,
  Belegklasse smallint NOT NULL,
  BelPosID int NOT NULL,
  Komponente varchar(50) COLLATE NOCASE NOT NULL CHECK(length(Komponente) <= 50),
  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Artikelnummer) <= 20),
  AuspraegungID int NOT NULL DEFAULT 0,
  Menge money NOT NULL DEFAULT 0,
  Stuecklistentyp smallint NOT NULL DEFAULT 0,
  Lagerfuehrung smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, Belegklasse, BelPosID, Komponente)
);

-- The stock location entries of a position or component, in their order (Zeile from 1): the
-- stock place and its text, quantity and base quantity.
CREATE TABLE ZamoPositionLagerplaetze (
  Mandant smallint NOT NULL,
  Belegklasse smallint NOT NULL,
  BelPosID int NOT NULL,
  Komponente varchar(50) COLLATE NOCASE NOT NULL DEFAULT '' CHECK(length(Komponente) <= 50),
  Zeile int NOT NULL,
  PlatzID int NOT NULL DEFAULT 0,
  Lagerplatz varchar(50) COLLATE NOCASE NULL CHECK(length(Lagerplatz) <= 50),
  Menge money NOT NULL DEFAULT 0,
  Basismenge money NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, Belegklasse, BelPosID, Komponente, Zeile)
);

-- The serial numbers of a stock location entry, in their order (Nr from 1).
CREATE TABLE ZamoPositionSerienNr (
  Mandant smallint NOT NULL,
  Belegklasse smallint NOT NULL,
  BelPosID int NOT NULL,
  Komponente varchar(50) COLLATE NOCASE NOT NULL DEFAULT '' CHECK(length(Komponente) <= 50),
  Zeile int NOT NULL,
  Nr int NOT NULL,
  Seriennummer varchar(50) COLLATE NOCASE NOT NULL CHECK(length(Seriennummer) <= 50),
  PRIMARY KEY (Mandant, Belegklasse, BelPosID, Komponente, Zeile, Nr)
);
CREATE INDEX IX_ZamoPositionSerienNr_Seriennummer ON ZamoPositionSerienNr (Mandant, Seriennummer);

-- The batches of a stock location entry with their quantities, in their order (Nr from 1).
CREATE TABLE ZamoPositionChargen (
  Mandant smallint NOT NULL,
  Belegklasse smallint NOT NULL,
  BelPosID int NOT NULL,
  Komponente varchar(50) COLLATE NOCASE NOT NULL DEFAULT '' CHECK(length(Komponente) <= 50),
  Zeile int NOT NULL,
  Nr int NOT NULL,
  Charge varchar(50) COLLATE NOCASE NOT NULL CHECK(length(Charge) <= 50),
  Menge money NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, Belegklasse, BelPosID, Komponente, Zeile, Nr)
);
CREATE INDEX IX_ZamoPositionChargen_Charge ON ZamoPositionChargen (Mandant, Charge);
