-- Company database, version 5: document positions and process positions of both classes, the
-- suppliers' order numbers of articles, and the sales unit factors of articles.
--
-- Same conventions as version 1. Quantities and amounts are money (four decimals).

-- Sales document positions, in document order (Position) within a document (BelID). BelPosID
-- comes from the id counter. Positionsart: 0 group title, 1 article, 2 group sum, 3 text.
-- Texts 1 and 2 are Bezeichnung1 and 2, texts 3 to 5 Zusatztext1 to 3. Einheitenart 1: the
-- quantity is in the unit Mengeneinheit, Basismenge = Menge * Umrechnungsfaktor1 *
-- Umrechnungsfaktor2 (a factor of 0 counts as 1); 0: Basismenge was set as given. Einzelpreis is in
-- the document's price mode (gross or net) for Preiseinheit units (1 = 1, 2 = 10, 3 = 100, ...);
-- Gesamtpreis is the line after the position's discount, in that mode. SteuercodeVorgabe and
-- PreisVorgabe mark a tax code and a price that the caller set itself; Variantenkennzeichen marks
-- runs of variant positions of one article. Lagerfuehrung, Nachweispflicht (1 serial numbers,
-- 2 batches) and Stuecklistentyp come from the article. VorPosID names the process position.
CREATE TABLE KHKVKBelegePositionen (
  Mandant smallint NOT NULL,
  BelPosID int NOT NULL,
  BelID int NOT NULL DEFAULT 0,
  VorPosID int NOT NULL DEFAULT 0,
  Position int NOT NULL DEFAULT 0,
  Positionsnummer varchar(20) COLLATE NOCASE NULL CHECK(length(Positionsnummer) <= 20),
  Positionsart smallint NOT NULL DEFAULT 1,
  Artikelnummer varchar(20) COLLATE NOCASE NULL CHECK(length(Artikelnummer) <= 20),
  AuspraegungID int NOT NULL DEFAULT 0,
  Bezeichnung1 varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung1) <= 50),
  Bezeichnung2 varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung2) <= 50),
  Zusatztext1 text COLLATE NOCASE NULL,
  Zusatztext2 text COLLATE NOCASE NULL,
  Zusatztext3 text COLLATE NOCASE NULL,
  Langtext text COLLATE NOCASE NULL,
  Menge money NOT NULL DEFAULT 0,
  Mengenformel text COLLATE NOCASE NULL,
  Mengendimension text COLLATE NOCASE NULL,
  Mengeneinheit varchar(10) COLLATE NOCASE NULL CHECK(length(Mengeneinheit) <= 10),
  Basismengeneinheit varchar(10) COLLATE NOCASE NULL CHECK(length(Basismengeneinheit) <= 10),
  Basismenge money NOT NULL DEFAULT 0,
  Einheitenart smallint NOT NULL DEFAULT 0,
  Umrechnungsfaktor1 float NOT NULL DEFAULT 1,
  Umrechnungsfaktor2 float NOT NULL DEFAULT 1,
  Einzelpreis money NOT NULL DEFAULT 0,
  Preiseinheit smallint NOT NULL DEFAULT 1,
  PreisDezimalstellen smallint NOT NULL DEFAULT 2,
  Rabatt money NOT NULL DEFAULT 0,
  PreisVorgabe smallint NOT NULL DEFAULT 0,
  EKPreis money NOT NULL DEFAULT 0,
  Gesamtpreis money NOT NULL DEFAULT 0,
  Steuercode smallint NOT NULL DEFAULT 0,
  SteuercodeVorgabe smallint NOT NULL DEFAULT 0,
  Liefertermin datetime NULL,
  LieferterminKz int NOT NULL DEFAULT 0,
  Kostenstelle varchar(20) COLLATE NOCASE NULL CHECK(length(Kostenstelle) <= 20),
  Kostentraeger varchar(20) COLLATE NOCASE NULL CHECK(length(Kostentraeger) <= 20),
  Sachkonto varchar(20) COLLATE NOCASE NULL CHECK(length(Sachkonto) <= 20),
  UStCode int NOT NULL DEFAULT 0,
  Variantenkennzeichen smallint NOT NULL DEFAULT 0,
  Lagerfuehrung smallint NOT NULL DEFAULT 0,
  Nachweispflicht smallint NOT NULL DEFAULT 0,
  Stuecklistentyp smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, BelPosID)
);
CREATE INDEX IX_KHKVKBelegePositionen_BelID ON KHKVKBelegePositionen (Mandant, BelID, Position);
CREATE INDEX IX_KHKVKBelegePositionen_VorPosID ON KHKVKBelegePositionen (Mandant, VorPosID);

-- Purchase document positions, shaped like the sales ones.
CREATE TABLE KHKEKBelegePositionen (
  Mandant smallint NOT NULL,
  BelPosID int NOT NULL,
  BelID int NOT NULL DEFAULT 0,
  VorPosID int NOT NULL DEFAULT 0,
  Position int NOT NULL DEFAULT 0,
  Positionsnummer varchar(20) COLLATE NOCASE NULL CHECK(length(Positionsnummer) <= 20),
  Positionsart smallint NOT NULL DEFAULT 1,
  Artikelnummer varchar(20) COLLATE NOCASE NULL CHECK(length(Artikelnummer) <= 20),
  AuspraegungID int NOT NULL DEFAULT 0,
  Bezeichnung1 varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung1) <= 50),
  Bezeichnung2 varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung2) <= 50),
  Zusatztext1 text COLLATE NOCASE NULL,
  Zusatztext2 text COLLATE NOCASE NULL,
  Zusatztext3 text COLLATE NOCASE NULL,
  Langtext text COLLATE NOCASE NULL,
  Menge money NOT NULL DEFAULT 0,
  Mengenformel text COLLATE NOCASE NULL,
  Mengendimension text COLLATE NOCASE NULL,
  Mengeneinheit varchar(10) COLLATE NOCASE NULL CHECK(length(Mengeneinheit) <= 10),
  Basismengeneinheit varchar(10) COLLATE NOCASE NULL CHECK(length(Basismengeneinheit) <= 10),
  Basismenge money NOT NULL DEFAULT 0,
  Einheitenart smallint NOT NULL DEFAULT 0,
  Umrechnungsfaktor1 float NOT NULL DEFAULT 1,
  Umrechnungsfaktor2 float NOT NULL DEFAULT 1,
  Einzelpreis money NOT NULL DEFAULT 0,
  Preiseinheit smallint NOT NULL DEFAULT 1,
  PreisDezimalstellen smallint NOT NULL DEFAULT 2,
  Rabatt money NOT NULL DEFAULT 0,
  PreisVorgabe smallint NOT NULL DEFAULT 0,
  EKPreis money NOT NULL DEFAULT 0,
  Gesamtpreis money NOT NULL DEFAULT 0,
  Steuercode smallint NOT NULL DEFAULT 0,
  SteuercodeVorgabe smallint NOT NULL DEFAULT 0,
  Liefertermin datetime NULL,
  LieferterminKz int NOT NULL DEFAULT 0,
  Kostenstelle varchar(20) COLLATE NOCASE NULL CHECK(length(Kostenstelle) <= 20),
  Kostentraeger varchar(20) COLLATE NOCASE NULL CHECK(length(Kostentraeger) <= 20),
  Sachkonto varchar(20) COLLATE NOCASE NULL CHECK(length(Sachkonto) <= 20),
  UStCode int NOT NULL DEFAULT 0,
  Variantenkennzeichen smallint NOT NULL DEFAULT 0,
  Lagerfuehrung smallint NOT NULL DEFAULT 0,
  Nachweispflicht smallint NOT NULL DEFAULT 0,
  Stuecklistentyp smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, BelPosID)
);
CREATE INDEX IX_KHKEKBelegePositionen_BelID ON KHKEKBelegePositionen (Mandant, BelID, Position);
CREATE INDEX IX_KHKEKBelegePositionen_VorPosID ON KHKEKBelegePositionen (Mandant, VorPosID);

-- Sales process positions: one per article line of a process, with the quantity ordered (the
-- quantity of the document that opened the line) and the quantity delivered (added by every
-- document of a delivering type, GGGeliefertWirkung 1, that carries the line), in the unit of the
-- line. VorPosID comes from the id counter.
CREATE TABLE KHKVKVorgaengePositionen (
  Mandant smallint NOT NULL,
  VorPosID int NOT NULL,
  VorID int NOT NULL DEFAULT 0,
  Artikelnummer varchar(20) COLLATE NOCASE NULL CHECK(length(Artikelnummer) <= 20),
  AuspraegungID int NOT NULL DEFAULT 0,
  Mengeneinheit varchar(10) COLLATE NOCASE NULL CHECK(length(Mengeneinheit) <= 10),
  Bestellt money NOT NULL DEFAULT 0,
  Geliefert money NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, VorPosID)
);
CREATE INDEX IX_KHKVKVorgaengePositionen_VorID ON KHKVKVorgaengePositionen (Mandant, VorID);

-- Purchase process positions, shaped like the sales ones.
CREATE TABLE KHKEKVorgaengePositionen (
  Mandant smallint NOT NULL,
  VorPosID int NOT NULL,
  VorID int NOT NULL DEFAULT 0,
  Artikelnummer varchar(20) COLLATE NOCASE NULL CHECK(length(Artikelnummer) <= 20),
  AuspraegungID int NOT NULL DEFAULT 0,
  Mengeneinheit varchar(10) COLLATE NOCASE NULL CHECK(length(Mengeneinheit) <= 10),
  Bestellt money NOT NULL DEFAULT 0,
  Geliefert money NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, VorPosID)
);
CREATE INDEX IX_KHKEKVorgaengePositionen_VorID ON KHKEKVorgaengePositionen (Mandant, VorID);

-- The suppliers of an article variant (AuspraegungID 0 for the article as a whole) with the
-- supplier's own order number of it.
CREATE TABLE KHKArtikelLieferant (
  Mandant smallint NOT NULL,
  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Artikelnummer) <= 20),
  AuspraegungID int NOT NULL DEFAULT 0,
  Lieferant varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Lieferant) <= 20),
  Bestellnummer varchar(30) COLLATE NOCASE NULL CHECK(length(Bestellnummer) <= 30),
  Hauptlieferant smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, Artikelnummer, AuspraegungID, Lieferant)
);
CREATE INDEX IX_KHKArtikelLieferant_Bestellnummer ON KHKArtikelLieferant (Mandant, Lieferant, Bestellnummer);

-- Sales units of articles: UmrechnungsfaktorVK base units per sales unit, and a packing unit
-- (VerpackungseinheitVK) of UmrechnungsfaktorVPVK sales units; a factor of 0 counts as 1.
ALTER TABLE KHKArtikel ADD COLUMN UmrechnungsfaktorVK float NOT NULL DEFAULT 1;
ALTER TABLE KHKArtikel ADD COLUMN VerpackungseinheitVK varchar(10) COLLATE NOCASE NULL CHECK(length(VerpackungseinheitVK) <= 10);
ALTER TABLE KHKArtikel ADD COLUMN UmrechnungsfaktorVPVK float NOT NULL DEFAULT 1;
