-- Company database, version 15: the accessories of articles, the sort keys of variant values, and
-- the article and price-list flags that adding accessories to a sales document reads.
--
-- An accessory entry belongs to an origin (Ursprungsnummer with UrsprungsAuspraegungID): an article
-- variant (UrsprungsArt 1) or an accessory group (UrsprungsArt 2, Ursprungsnummer is the group's
-- number). It names an article (ZubehoerArt 1: Zubehoernummer with ZubehoerAuspraegungID) or an
-- accessory group (ZubehoerArt 2: Zubehoernummer is the group's number, whose own entries are the
-- accessories). Automatisch -1 marks the entries that a sales document gets by itself.
-- Mengenberechnung is the quantity rule: 1 MengenFaktor pieces, 2 and 3 MengenFaktor per piece of
-- the main position (3 rounded up to whole pieces), 4 one piece per MengenFaktor pieces of the main
-- position, 5 one piece per MengenFaktor of the main position's value. Preisgrundlagen is the price
-- rule: 1 ManuellerPreis, 3 the price list PreislisteID, any other the article's own price.
CREATE TABLE KHKArtikelZubehoer (
  Mandant smallint NOT NULL,
  ZubehoerID int NOT NULL,
  UrsprungsArt smallint NOT NULL DEFAULT 1,
  Ursprungsnummer varchar(20) COLLATE NOCASE NOT NULL DEFAULT '' CHECK(length(Ursprungsnummer) <= 20),
  UrsprungsAuspraegungID int NOT NULL DEFAULT 0,
  ZubehoerArt smallint NOT NULL DEFAULT 1,
  Zubehoernummer varchar(20) COLLATE NOCASE NOT NULL DEFAULT '' CHECK(length(Zubehoernummer) <= 20),
  ZubehoerAuspraegungID int NOT NULL DEFAULT 0,
  Automatisch smallint NOT NULL DEFAULT 0,
  Mengenberechnung smallint NOT NULL DEFAULT 1,
  MengenFaktor decimal(18,4) NOT NULL DEFAULT 1,
  Preisgrundlagen smallint NOT NULL DEFAULT 0,
  ManuellerPreis money NOT NULL DEFAULT 0,
  PreislisteID int NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, ZubehoerID)
);
CREATE INDEX IX_KHKArtikelZubehoer_Ursprung ON KHKArtikelZubehoer (Mandant, Ursprungsnummer, UrsprungsAuspraegungID);

INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKArtikelZubehoer', 'ZubehoerID', 0);

-- The values of article variants (colour red, size M) by the variant id they stand for, with the
-- two keys that lists of variants are sorted by.
CREATE TABLE KHKVariantenAuspraegungen (
  Mandant smallint NOT NULL,
  AuspraegungID int NOT NULL,
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  Sortierung1 int NOT NULL DEFAULT 0,
  Sortierung2 int NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, AuspraegungID)
);

-- Which accessories of an article a sales document gets: 1 its own entries only, 2 those of its
-- accessory groups only, 0 (any other value) both.
ALTER TABLE KHKArtikel ADD COLUMN Zubehoerermittlung smallint NOT NULL DEFAULT 0;

-- Whether the customer's discount applies to the prices of a list (-1) or not (0).
ALTER TABLE KHKPreislisten ADD COLUMN IstRabattfaehig smallint NOT NULL DEFAULT -1;
