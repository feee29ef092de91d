-- Company database, version 10: the planned stock movements of article variants (disposition).
-- Each row is one movement that the ERP expects for a variant on its delivery date
-- (Liefertermin): Menge is signed, a receipt above 0 and an issue below 0, in the article's stock
-- unit. Type tells the kind of movement: stock figures count type 0 (the sales side) alone, or
-- types 0 and 1 (purchases and production too). The figures add the movements due by a date to
-- the variant's stock; an article variant that has a movement is not set inactive.
CREATE TABLE KHKDispoArtikel (
  Mandant smallint NOT NULL,
  ID int NOT NULL,
  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL DEFAULT '' CHECK(length(Artikelnummer) <= 20),
  AuspraegungID int NOT NULL DEFAULT 0,
  Menge float NOT NULL DEFAULT 0,
  Liefertermin datetime NULL,
  Type smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, ID)
);
CREATE INDEX IX_KHKDispoArtikel_Variante ON KHKDispoArtikel (Mandant, Artikelnummer, AuspraegungID, Liefertermin);
