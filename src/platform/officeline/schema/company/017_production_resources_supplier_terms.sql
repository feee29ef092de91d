-- Company database, version 17: production resources, and the replenishment terms of suppliers.
--
-- Same conventions as version 1.
--
-- A production resource describes how the ERP's production makes an article: one header per
-- produced article variant and resource variant (Variante; 1 is the standard one), and one
-- position per resource it takes. A position of Ressourcetyp 'MA' is material: an article
-- (Ressourcenummer, of variant AuspraegungID) consumed at Menge per produced piece, in a unit that
-- Umrechnungsfaktor turns into the material's stock unit. Other types (work steps, machines) name
-- no article. An article with a header counts as assembled from its material, whatever its part-list
-- type.
CREATE TABLE KHKPpsRessourcenkopf (
  Mandant smallint NOT NULL,
  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Artikelnummer) <= 20),
  AuspraegungID int NOT NULL DEFAULT 0,
  Variante smallint NOT NULL DEFAULT 1,
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  PRIMARY KEY (Mandant, Artikelnummer, AuspraegungID, Variante)
);

CREATE TABLE KHKPpsRessourcenPositionen (
  Mandant smallint NOT NULL,
  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Artikelnummer) <= 20),
  AuspraegungIDKopf int NOT NULL DEFAULT 0,
  Variante smallint NOT NULL DEFAULT 1,
  Position int NOT NULL,
  Ressourcetyp varchar(2) COLLATE NOCASE NOT NULL DEFAULT 'MA' CHECK(length(Ressourcetyp) <= 2),
  Ressourcenummer varchar(20) COLLATE NOCASE NOT NULL DEFAULT '' CHECK(length(Ressourcenummer) <= 20),
  AuspraegungID int NOT NULL DEFAULT 0,
  Menge float NOT NULL DEFAULT 1,
  Umrechnungsfaktor float NOT NULL DEFAULT 1,
  PRIMARY KEY (Mandant, Artikelnummer, AuspraegungIDKopf, Variante, Position)
);

-- The replenishment terms a supplier gives for an article variant: the days from order to
-- delivery and the smallest quantity it takes in an order (purchase unit).
ALTER TABLE KHKArtikelLieferant ADD COLUMN Wiederbeschaffungszeit smallint NOT NULL DEFAULT 0;
ALTER TABLE KHKArtikelLieferant ADD COLUMN Mindestbestellmenge money NOT NULL DEFAULT 0;
