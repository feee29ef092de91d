-- Company database, version 16: the variant dimensions and their texts that the article export
-- joins to the variants of its articles, and the customer-specific prices of article variants.
--
-- A variant value (KHKVariantenAuspraegungen, "red", "M") belongs to a variant dimension
-- (KHKVarianten, "colour", "size") through Variante. Both carry texts in further languages
-- (Sprache, the language code of KHKArtikelBezeichnung).
ALTER TABLE KHKVariantenAuspraegungen ADD COLUMN Variante int NOT NULL DEFAULT 0;

CREATE TABLE KHKVarianten (
  Mandant smallint NOT NULL,
  Variante int NOT NULL,
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  Sortierung int NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, Variante)
);

CREATE TABLE KHKVariantenTexte (
  Mandant smallint NOT NULL,
  Variante int NOT NULL,
  Sprache varchar(3) COLLATE NOCASE NOT NULL CHECK(length(Sprache) <= 3),
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  PRIMARY KEY (Mandant, Variante, Sprache)
);

CREATE TABLE KHKVariantenAuspraegungenTexte (
  Mandant smallint NOT NULL,
  AuspraegungID int NOT NULL,
  Sprache varchar(3) COLLATE NOCASE NOT NULL CHECK(length(Sprache) <= 3),
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  PRIMARY KEY (Mandant, AuspraegungID, Sprache)
);

-- The price that one customer (Kunde, the debtor account) pays for an article variant, with the
-- customer's own article number and text for it.
CREATE TABLE KHKArtikelKunden (
  Mandant smallint NOT NULL,
  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Artikelnummer) <= 20),
  AuspraegungID int NOT NULL DEFAULT 0,
  Kunde varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Kunde) <= 20),
  Einzelpreis money NOT NULL DEFAULT 0,
  Rabatt money NOT NULL DEFAULT 0,
  Kundenartikelnummer varchar(20) COLLATE NOCASE NULL CHECK(length(Kundenartikelnummer) <= 20),
  Kundenbezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Kundenbezeichnung) <= 50),
  PRIMARY KEY (Mandant, Artikelnummer, AuspraegungID, Kunde)
);
CREATE INDEX IX_KHKArtikelKunden_Kunde ON KHKArtikelKunden (Mandant, Kunde);
