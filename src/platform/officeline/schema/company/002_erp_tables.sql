-- Company database, version 2: the ERP tables that the imports, exports and lookups read and write.
--
-- Same conventions as version 1: SQLite DDL with SQL Server's declared types, text columns
-- COLLATE NOCASE with CHECK(length(col) <= n), Booleans smallint -1/0, periods year * 1000 + month,
-- dates stored as 'yyyy-MM-dd HH:mm:ss'. Numbers default to 0 and optional texts to NULL, so a
-- writer that sets only some columns of a new row gets what a fresh ERP row holds. Activity flags
-- (Aktiv, IstVerkaufsartikel, IstBestellartikel) default to -1: a new master row is in use.
--
-- Tables that belong to one company carry Mandant and are keyed by it. Tables the ERP shares
-- between its companies (taxation kinds, payment conditions, collection kinds, exchange rates,
-- account turnover, document types, print processes, the user-field registry) have no Mandant.
--
-- User-defined fields (USER_...) are not part of this schema: the program adds the ones it owns at
-- start-up, and a test or a demo adds others with ALTER TABLE and a USysClassFields row.

-- ---------------------------------------------------------------------------------------------
-- Addresses and accounts

-- Addresses: customers, suppliers, delivery addresses, representatives and the Mandant itself.
-- Adresse comes from the Mandant object's id counter.
CREATE TABLE KHKAdressen (
  Mandant smallint NOT NULL,
  Adresse int NOT NULL,
  Matchcode varchar(50) COLLATE NOCASE NULL CHECK(length(Matchcode) <= 50),
  Anrede varchar(50) COLLATE NOCASE NULL CHECK(length(Anrede) <= 50),
  Name1 varchar(50) COLLATE NOCASE NULL CHECK(length(Name1) <= 50),
  Name2 varchar(50) COLLATE NOCASE NULL CHECK(length(Name2) <= 50),
  LieferZusatz varchar(64) COLLATE NOCASE NULL CHECK(length(LieferZusatz) <= 64),
  LieferStrasse varchar(64) COLLATE NOCASE NULL CHECK(length(LieferStrasse) <= 64),
  LieferPLZ varchar(24) COLLATE NOCASE NULL CHECK(length(LieferPLZ) <= 24),
  LieferOrt varchar(40) COLLATE NOCASE NULL CHECK(length(LieferOrt) <= 40),
  LieferLand varchar(3) COLLATE NOCASE NULL CHECK(length(LieferLand) <= 3),
  Land varchar(3) COLLATE NOCASE NULL CHECK(length(Land) <= 3),
  EMail varchar(50) COLLATE NOCASE NULL CHECK(length(EMail) <= 50),
  Kategorie smallint NOT NULL DEFAULT 0,
  Gruppe varchar(10) COLLATE NOCASE NULL CHECK(length(Gruppe) <= 10),
  Auswertungskennzeichen varchar(10) COLLATE NOCASE NULL CHECK(length(Auswertungskennzeichen) <= 10),
  Ansprache varchar(50) COLLATE NOCASE NULL CHECK(length(Ansprache) <= 50),
  Sprache varchar(3) COLLATE NOCASE NULL CHECK(length(Sprache) <= 3),
  Referenz varchar(20) COLLATE NOCASE NULL CHECK(length(Referenz) <= 20),
  Telefon varchar(25) COLLATE NOCASE NULL CHECK(length(Telefon) <= 25),
  Telefax varchar(25) COLLATE NOCASE NULL CHECK(length(Telefax) <= 25),
  Mobilfunk varchar(25) COLLATE NOCASE NULL CHECK(length(Mobilfunk) <= 25),
  Homepage varchar(130) COLLATE NOCASE NULL CHECK(length(Homepage) <= 130),
  Memo text COLLATE NOCASE NULL,
  Erstkontakt datetime NULL,
  Aktiv smallint NOT NULL DEFAULT -1,
  PRIMARY KEY (Mandant, Adresse)
);
CREATE INDEX IX_KHKAdressen_Name1 ON KHKAdressen (Mandant, Name1);
CREATE INDEX IX_KHKAdressen_LieferPLZ ON KHKAdressen (Mandant, LieferPLZ);
CREATE INDEX IX_KHKAdressen_EMail ON KHKAdressen (Mandant, EMail);

-- Links of an address to something that refers to it: Kategorie 1 with Verweis 'Mandant' marks the
-- Mandant's own address, 41 a delivery address of an account (Verweis account "." running number),
-- 42 a representative's address (Verweis the representative number).
CREATE TABLE KHKAdressenVerweise (
  Mandant smallint NOT NULL,
  Adresse int NOT NULL,
  Kategorie smallint NOT NULL,
  Verweis varchar(30) COLLATE NOCASE NOT NULL CHECK(length(Verweis) <= 30),
  Funktion varchar(10) COLLATE NOCASE NOT NULL DEFAULT '*' CHECK(length(Funktion) <= 10),
  Eigentuemer smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, Adresse, Kategorie, Verweis)
);
CREATE INDEX IX_KHKAdressenVerweise_Verweis ON KHKAdressenVerweise (Verweis);
CREATE INDEX IX_KHKAdressenVerweise_Kategorie ON KHKAdressenVerweise (Mandant, Kategorie, Verweis);

-- Accounts of customers (KtoArt 'D') and suppliers ('K'). KtoTyp 0 is a normal account, 1 the
-- one-time-customer account, 2 a template account that new accounts are copied from.
CREATE TABLE KHKKontokorrent (
  Mandant smallint NOT NULL,
  Kto varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Kto) <= 20),
  KtoArt char(1) COLLATE NOCASE NOT NULL CHECK(length(KtoArt) <= 1),
  KtoTyp smallint NOT NULL DEFAULT 0,
  Adresse int NOT NULL DEFAULT 0,
  Matchcode varchar(50) COLLATE NOCASE NULL CHECK(length(Matchcode) <= 50),
  Aktiv smallint NOT NULL DEFAULT -1,
  IstGesperrt smallint NOT NULL DEFAULT 0,
  Wkz varchar(3) COLLATE NOCASE NULL CHECK(length(Wkz) <= 3),
  Sammelkto smallint NOT NULL DEFAULT 0,
  Bebuchbarkeit smallint NOT NULL DEFAULT 0,
  EUDreiecksgeschaeft smallint NOT NULL DEFAULT 0,
  Kreditlimit money NOT NULL DEFAULT 0,
  Mahnwesen smallint NOT NULL DEFAULT 0,
  Zahlungsverkehr smallint NOT NULL DEFAULT 0,
  Zahlungsavis smallint NOT NULL DEFAULT 0,
  GegenKto varchar(20) COLLATE NOCASE NULL CHECK(length(GegenKto) <= 20),
  Geschaeftsart varchar(10) COLLATE NOCASE NULL CHECK(length(Geschaeftsart) <= 10),
  Verkehrszweig varchar(10) COLLATE NOCASE NULL CHECK(length(Verkehrszweig) <= 10),
  Kostenstelle varchar(20) COLLATE NOCASE NULL CHECK(length(Kostenstelle) <= 20),
  Kostentraeger varchar(20) COLLATE NOCASE NULL CHECK(length(Kostentraeger) <= 20),
  Tour varchar(10) COLLATE NOCASE NULL CHECK(length(Tour) <= 10),
  Rechnungskreis varchar(10) COLLATE NOCASE NULL CHECK(length(Rechnungskreis) <= 10),
  Formularvariante varchar(20) COLLATE NOCASE NULL CHECK(length(Formularvariante) <= 20),
  Auswertungskennzeichen varchar(10) COLLATE NOCASE NULL CHECK(length(Auswertungskennzeichen) <= 10),
  Referenznummer varchar(20) COLLATE NOCASE NULL CHECK(length(Referenznummer) <= 20),
  Preisliste int NOT NULL DEFAULT 0,
  Erloescode smallint NOT NULL DEFAULT 0,
  Preiskennzeichen smallint NOT NULL DEFAULT 0,
  Rabattliste int NOT NULL DEFAULT 0,
  Rabattsatz money NOT NULL DEFAULT 0,
  Rabattgruppe varchar(10) COLLATE NOCASE NULL CHECK(length(Rabattgruppe) <= 10),
  Teillieferungen smallint NOT NULL DEFAULT 0,
  Provisionsfaehig smallint NOT NULL DEFAULT 0,
  Besteuerung smallint NOT NULL DEFAULT 0,
  EULand varchar(3) COLLATE NOCASE NULL CHECK(length(EULand) <= 3),
  EUUStID varchar(15) COLLATE NOCASE NULL CHECK(length(EUUStID) <= 15),
  KundenSteuerNr varchar(20) COLLATE NOCASE NULL CHECK(length(KundenSteuerNr) <= 20),
  Zahlungskond varchar(10) COLLATE NOCASE NULL CHECK(length(Zahlungskond) <= 10),
  Versand varchar(10) COLLATE NOCASE NULL CHECK(length(Versand) <= 10),
  Lieferbedingung varchar(10) COLLATE NOCASE NULL CHECK(length(Lieferbedingung) <= 10),
  Vertreter varchar(10) COLLATE NOCASE NULL CHECK(length(Vertreter) <= 10),
  Gruppe varchar(10) COLLATE NOCASE NULL CHECK(length(Gruppe) <= 10),
  Rechnungsempfaenger varchar(20) COLLATE NOCASE NULL CHECK(length(Rechnungsempfaenger) <= 20),
  LetzterUmsatz datetime NULL,
  PRIMARY KEY (Mandant, Kto, KtoArt)
);
CREATE INDEX IX_KHKKontokorrent_Adresse ON KHKKontokorrent (Mandant, Adresse);
CREATE INDEX IX_KHKKontokorrent_KtoTyp ON KHKKontokorrent (Mandant, KtoArt, KtoTyp);

-- Contact persons of an address. Nummer comes from the Mandant object's id counter and is unique
-- within the Mandant.
CREATE TABLE KHKAnsprechpartner (
  Mandant smallint NOT NULL,
  Nummer int NOT NULL,
  Adresse int NOT NULL DEFAULT 0,
  Ansprechpartner varchar(50) COLLATE NOCASE NULL CHECK(length(Ansprechpartner) <= 50),
  EMail varchar(50) COLLATE NOCASE NULL CHECK(length(EMail) <= 50),
  Position varchar(50) COLLATE NOCASE NULL CHECK(length(Position) <= 50),
  Anrede varchar(50) COLLATE NOCASE NULL CHECK(length(Anrede) <= 50),
  Vorname varchar(50) COLLATE NOCASE NULL CHECK(length(Vorname) <= 50),
  Nachname varchar(50) COLLATE NOCASE NULL CHECK(length(Nachname) <= 50),
  Telefon varchar(25) COLLATE NOCASE NULL CHECK(length(Telefon) <= 25),
  Telefax varchar(25) COLLATE NOCASE NULL CHECK(length(Telefax) <= 25),
  Mobilfunk varchar(25) COLLATE NOCASE NULL CHECK(length(Mobilfunk) <= 25),
  Gruppe varchar(10) COLLATE NOCASE NULL CHECK(length(Gruppe) <= 10),
  Abteilung varchar(50) COLLATE NOCASE NULL CHECK(length(Abteilung) <= 50),
  Briefanrede varchar(50) COLLATE NOCASE NULL CHECK(length(Briefanrede) <= 50),
  ZuHaendenText varchar(50) COLLATE NOCASE NULL CHECK(length(ZuHaendenText) <= 50),
  Geburtsdatum datetime NULL,
  Memo text COLLATE NOCASE NULL,
  PRIMARY KEY (Mandant, Nummer)
);
CREATE INDEX IX_KHKAnsprechpartner_Adresse ON KHKAnsprechpartner (Mandant, Adresse);

-- Sales representatives. Vertreternummer follows the Mandant's number format (property 400).
CREATE TABLE KHKVertreter (
  Mandant smallint NOT NULL,
  Vertreternummer varchar(10) COLLATE NOCASE NOT NULL CHECK(length(Vertreternummer) <= 10),
  Matchcode varchar(50) COLLATE NOCASE NULL CHECK(length(Matchcode) <= 50),
  IstProvision smallint NOT NULL DEFAULT 0,
  Personalnummer varchar(20) COLLATE NOCASE NULL CHECK(length(Personalnummer) <= 20),
  Kostenstelle varchar(20) COLLATE NOCASE NULL CHECK(length(Kostenstelle) <= 20),
  Provisionsgruppe varchar(10) COLLATE NOCASE NULL CHECK(length(Provisionsgruppe) <= 10),
  IstHandelsvertreter smallint NOT NULL DEFAULT 0,
  Steuercode smallint NOT NULL DEFAULT 0,
  Aufnahme datetime NULL,
  Aktiv smallint NOT NULL DEFAULT -1,
  PRIMARY KEY (Mandant, Vertreternummer)
);
CREATE INDEX IX_KHKVertreter_Matchcode ON KHKVertreter (Mandant, Matchcode);

-- Groups of every kind, told apart by Typ (2 languages, 11 customer groups, 12 supplier groups,
-- 31 credit-card companies, 51 and 52 analysis flags, 10000 journals, 40008 carriers, 40011
-- delivery conditions, ...). Rows of Mandant 0 are shared by every Mandant.
CREATE TABLE KHKGruppen (
  Mandant smallint NOT NULL,
  Typ int NOT NULL,
  Gruppe varchar(10) COLLATE NOCASE NOT NULL CHECK(length(Gruppe) <= 10),
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  PRIMARY KEY (Mandant, Typ, Gruppe)
);
CREATE INDEX IX_KHKGruppen_Gruppe ON KHKGruppen (Mandant, Gruppe);

-- Notes filed with a record (Schluessel names it, as text). Id comes from the id counter.
CREATE TABLE KHKSammelmappen (
  Mandant smallint NOT NULL,
  Id int NOT NULL,
  Typ smallint NOT NULL DEFAULT 0,
  Schluessel varchar(50) COLLATE NOCASE NULL CHECK(length(Schluessel) <= 50),
  Mappe smallint NOT NULL DEFAULT 0,
  Applikation varchar(10) COLLATE NOCASE NULL CHECK(length(Applikation) <= 10),
  Datum datetime NULL,
  Benutzer varchar(50) COLLATE NOCASE NULL CHECK(length(Benutzer) <= 50),
  Titel varchar(100) COLLATE NOCASE NULL CHECK(length(Titel) <= 100),
  Dokument text COLLATE NOCASE NULL,
  Memo text COLLATE NOCASE NULL,
  PRIMARY KEY (Mandant, Id)
);
CREATE INDEX IX_KHKSammelmappen_Schluessel ON KHKSammelmappen (Mandant, Typ, Schluessel);

-- ---------------------------------------------------------------------------------------------
-- Taxation, payment and shared master data

-- Taxation kinds (an account's or document's Besteuerung). Kurzbezeichnung is the country key of
-- the tax class table that the kind stands for: '*' home, '*E' EU with VAT id, '*O' EU without,
-- '*X' other countries.
CREATE TABLE KHKBesteuerungsarten (
  Nummer smallint NOT NULL,
  Kurzbezeichnung varchar(10) COLLATE NOCASE NULL CHECK(length(Kurzbezeichnung) <= 10),
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  PRIMARY KEY (Nummer)
);

-- EU delivery thresholds per country of the Mandant. A country with a row is an EU country for the
-- Mandant; Ueberschreitung -1 means deliveries there are taxed with that country's own codes.
-- Greece is stored as 'EL'.
CREATE TABLE KHKLieferschwellen (
  Mandant smallint NOT NULL,
  Land varchar(3) COLLATE NOCASE NOT NULL CHECK(length(Land) <= 3),
  Lieferschwelle money NOT NULL DEFAULT 0,
  Ueberschreitung smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, Land)
);

-- Collection kinds of payment conditions; Kreditkarte -1 marks a card payment.
CREATE TABLE KHKInkassoarten (
  Inkassoart varchar(10) COLLATE NOCASE NOT NULL CHECK(length(Inkassoart) <= 10),
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  Kreditkarte smallint NOT NULL DEFAULT 0,
  Lastschrift smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Inkassoart)
);

-- Payment conditions. Inkassoart is NULL for a condition without a collection kind.
CREATE TABLE KHKZahlungskonditionen (
  Zahlungskond varchar(10) COLLATE NOCASE NOT NULL CHECK(length(Zahlungskond) <= 10),
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  Inkassoart varchar(10) COLLATE NOCASE NULL CHECK(length(Inkassoart) <= 10),
  Nettotage smallint NOT NULL DEFAULT 0,
  Skontotage smallint NOT NULL DEFAULT 0,
  Skonto decimal(7,4) NOT NULL DEFAULT 0,
  PRIMARY KEY (Zahlungskond)
);

-- Exchange rates of foreign currencies per period (units of the foreign currency per unit of the
-- Mandant's currency).
CREATE TABLE KHKWaehrungenKurse (
  WKz varchar(3) COLLATE NOCASE NOT NULL CHECK(length(WKz) <= 3),
  Periode int NOT NULL,
  Kurs float NOT NULL DEFAULT 0,
  PRIMARY KEY (WKz, Periode)
);

-- Cost centres; cost objectives are looked up here as well.
CREATE TABLE KHKKostenstellen (
  Mandant smallint NOT NULL,
  KstStelle varchar(20) COLLATE NOCASE NOT NULL CHECK(length(KstStelle) <= 20),
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  Aktiv smallint NOT NULL DEFAULT -1,
  PRIMARY KEY (Mandant, KstStelle)
);

-- General ledger accounts.
CREATE TABLE KHKSachkonten (
  Mandant smallint NOT NULL,
  SaKto varchar(20) COLLATE NOCASE NOT NULL CHECK(length(SaKto) <= 20),
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  PRIMARY KEY (Mandant, SaKto)
);

-- Stock places. Lagerkennung names the warehouse, Kurzbezeichnung the place within it.
CREATE TABLE KHKLagerplaetze (
  Mandant smallint NOT NULL,
  PlatzID int NOT NULL,
  Kurzbezeichnung varchar(20) COLLATE NOCASE NULL CHECK(length(Kurzbezeichnung) <= 20),
  Lagerkennung varchar(10) COLLATE NOCASE NULL CHECK(length(Lagerkennung) <= 10),
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  PRIMARY KEY (Mandant, PlatzID)
);
CREATE INDEX IX_KHKLagerplaetze_Kurzbezeichnung ON KHKLagerplaetze (Mandant, Kurzbezeichnung);
CREATE INDEX IX_KHKLagerplaetze_Lagerkennung ON KHKLagerplaetze (Mandant, Lagerkennung);

-- Registry of user-defined fields: one row per added column, by class ('Adresse', 'VKBeleg',
-- 'ArtikelVarianten', ...). Type 1 Boolean, 3 Integer, 4 Long, 5 Currency, 8 Date, 10 Text of Size
-- characters.
CREATE TABLE USysClassFields (
  Class varchar(50) COLLATE NOCASE NOT NULL CHECK(length(Class) <= 50),
  Field varchar(64) COLLATE NOCASE NOT NULL CHECK(length(Field) <= 64),
  Description varchar(100) COLLATE NOCASE NULL CHECK(length(Description) <= 100),
  Type smallint NOT NULL DEFAULT 0,
  Size int NOT NULL DEFAULT 0,
  Locked smallint NOT NULL DEFAULT 0,
  Readonly smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Class, Field)
);

-- ---------------------------------------------------------------------------------------------
-- Articles and prices

-- The three-level article group tree. A main group names itself as Hauptartikelgruppe and has
-- Vaterartikelgruppe 'EMPTY'.
CREATE TABLE KHKArtikelgruppen (
  Mandant smallint NOT NULL,
  Hauptartikelgruppe varchar(10) COLLATE NOCASE NOT NULL CHECK(length(Hauptartikelgruppe) <= 10),
  Artikelgruppe varchar(10) COLLATE NOCASE NOT NULL CHECK(length(Artikelgruppe) <= 10),
  Vaterartikelgruppe varchar(10) COLLATE NOCASE NOT NULL CHECK(length(Vaterartikelgruppe) <= 10),
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  Gruppenebene smallint NOT NULL DEFAULT 1,
  HatUntergruppen smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, Hauptartikelgruppe, Artikelgruppe, Vaterartikelgruppe)
);
CREATE INDEX IX_KHKArtikelgruppen_Artikelgruppe ON KHKArtikelgruppen (Mandant, Artikelgruppe);

-- Articles. PreiseinheitVK is a code for the quantity a price refers to (1 = 1, 2 = 10, 3 = 100, ...);
-- Stuecklistentyp 0 is a plain article, 2 a trade part list. New articles are copied from a template
-- article column by column, all but Timestamp.
CREATE TABLE KHKArtikel (
  Mandant smallint NOT NULL,
  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Artikelnummer) <= 20),
  Matchcode varchar(50) COLLATE NOCASE NULL CHECK(length(Matchcode) <= 50),
  Bezeichnung1 varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung1) <= 50),
  Bezeichnung2 varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung2) <= 50),
  Dimensionstext text COLLATE NOCASE NULL,
  Langtext text COLLATE NOCASE NULL,
  Basismengeneinheit varchar(10) COLLATE NOCASE NULL CHECK(length(Basismengeneinheit) <= 10),
  Verkaufsmengeneinheit varchar(10) COLLATE NOCASE NULL CHECK(length(Verkaufsmengeneinheit) <= 10),
  Lagermengeneinheit varchar(10) COLLATE NOCASE NULL CHECK(length(Lagermengeneinheit) <= 10),
  UmrechnungsFaktorLME float NOT NULL DEFAULT 1,
  Lagerfuehrung smallint NOT NULL DEFAULT 0,
  PreiseinheitVK smallint NOT NULL DEFAULT 1,
  Nachweispflicht smallint NOT NULL DEFAULT 0,
  Artikelgruppe varchar(10) COLLATE NOCASE NULL CHECK(length(Artikelgruppe) <= 10),
  Vaterartikelgruppe varchar(10) COLLATE NOCASE NULL CHECK(length(Vaterartikelgruppe) <= 10),
  Hauptartikelgruppe varchar(10) COLLATE NOCASE NULL CHECK(length(Hauptartikelgruppe) <= 10),
  Kostenstelle varchar(20) COLLATE NOCASE NULL CHECK(length(Kostenstelle) <= 20),
  Kostentraeger varchar(20) COLLATE NOCASE NULL CHECK(length(Kostentraeger) <= 20),
  Steuerklasse smallint NOT NULL DEFAULT 1,
  Erloescode smallint NOT NULL DEFAULT 0,
  SachkontoVK varchar(20) COLLATE NOCASE NULL CHECK(length(SachkontoVK) <= 20),
  Laenge money NOT NULL DEFAULT 0,
  Breite money NOT NULL DEFAULT 0,
  Hoehe money NOT NULL DEFAULT 0,
  Hersteller varchar(20) COLLATE NOCASE NULL CHECK(length(Hersteller) <= 20),
  HArtikelnummer varchar(20) COLLATE NOCASE NULL CHECK(length(HArtikelnummer) <= 20),
  Hauptlieferant varchar(20) COLLATE NOCASE NULL CHECK(length(Hauptlieferant) <= 20),
  Stuecklistentyp smallint NOT NULL DEFAULT 0,
  Ersatzartikelnummer varchar(20) COLLATE NOCASE NULL CHECK(length(Ersatzartikelnummer) <= 20),
  IstVerkaufsartikel smallint NOT NULL DEFAULT -1,
  IstBestellartikel smallint NOT NULL DEFAULT -1,
  IstVorlage smallint NOT NULL DEFAULT 0,
  IstFavorit smallint NOT NULL DEFAULT 0,
  Aktiv smallint NOT NULL DEFAULT -1,
  Timestamp timestamp NULL DEFAULT x'0000000000000000',
  PRIMARY KEY (Mandant, Artikelnummer)
);
CREATE INDEX IX_KHKArtikel_HArtikelnummer ON KHKArtikel (Mandant, HArtikelnummer);
CREATE INDEX IX_KHKArtikel_Gruppen ON KHKArtikel (Mandant, Hauptartikelgruppe, Artikelgruppe, Vaterartikelgruppe);

-- One row per sellable variant of an article; an article without variants has the row
-- AuspraegungID 0. Stock figures are kept per variant.
CREATE TABLE KHKArtikelVarianten (
  Mandant smallint NOT NULL,
  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Artikelnummer) <= 20),
  AuspraegungID int NOT NULL,
  EANNummer varchar(13) COLLATE NOCASE NULL CHECK(length(EANNummer) <= 13),
  Gewicht decimal(18,4) NOT NULL DEFAULT 0,
  KalkulatorischerEK money NOT NULL DEFAULT 0,
  LetzterEK money NOT NULL DEFAULT 0,
  MittlererEK money NOT NULL DEFAULT 0,
  Lagerbestand float NOT NULL DEFAULT 0,
  LagerbestandOhneDispo float NOT NULL DEFAULT 0,
  LagerbestandVerfuegbar float NOT NULL DEFAULT 0,
  Hauptlieferant varchar(20) COLLATE NOCASE NULL CHECK(length(Hauptlieferant) <= 20),
  Dispoformel smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, Artikelnummer, AuspraegungID)
);
CREATE INDEX IX_KHKArtikelVarianten_EANNummer ON KHKArtikelVarianten (Mandant, EANNummer);

-- Article texts per language.
CREATE TABLE KHKArtikelBezeichnung (
  Mandant smallint NOT NULL,
  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Artikelnummer) <= 20),
  Sprache varchar(3) COLLATE NOCASE NOT NULL CHECK(length(Sprache) <= 3),
  Bezeichnung1 varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung1) <= 50),
  Bezeichnung2 varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung2) <= 50),
  Dimensionstext text COLLATE NOCASE NULL,
  Langtext text COLLATE NOCASE NULL,
  Timestamp timestamp NULL DEFAULT x'0000000000000000',
  PRIMARY KEY (Mandant, Artikelnummer, Sprache)
);

-- Price lists. DezimalstellenPreis 255 means the decimals of the Mandant's currency; Basisliste is
-- the list a missing price is taken from (0: none).
CREATE TABLE KHKPreislisten (
  Mandant smallint NOT NULL,
  ID int NOT NULL,
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  Aktiv smallint NOT NULL DEFAULT -1,
  IstBruttopreis smallint NOT NULL DEFAULT 0,
  Basisliste int NOT NULL DEFAULT 0,
  DezimalstellenPreis smallint NOT NULL DEFAULT 0,
  WKz varchar(3) COLLATE NOCASE NULL CHECK(length(WKz) <= 3),
  PRIMARY KEY (Mandant, ID)
);
CREATE INDEX IX_KHKPreislisten_Bezeichnung ON KHKPreislisten (Mandant, Bezeichnung);

-- Prices of article variants in a price list, from a quantity on (AbMenge 0: the base price).
CREATE TABLE KHKPreislistenArtikel (
  Mandant smallint NOT NULL,
  ListeID int NOT NULL,
  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Artikelnummer) <= 20),
  AuspraegungID int NOT NULL,
  AbMenge float NOT NULL,
  Einzelpreis money NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, ListeID, Artikelnummer, AuspraegungID, AbMenge)
);
CREATE INDEX IX_KHKPreislistenArtikel_Artikel ON KHKPreislistenArtikel (Mandant, Artikelnummer, AuspraegungID);

-- ---------------------------------------------------------------------------------------------
-- Documents and processes

-- Sales document heads. A0 is the recipient (account and main address), A1 the delivery address,
-- A2 the invoice recipient. Status, Druckprozess, StatusDatum and StatusBearbeiter follow the batch
-- print queue. WebCommerceID holds the shop order id with its status flags when the document
-- classes have no user field for it.
CREATE TABLE KHKVKBelege (
  Mandant smallint NOT NULL,
  BelID int NOT NULL,
  Belegjahr smallint NOT NULL DEFAULT 0,
  Belegnummer int NOT NULL DEFAULT 0,
  Belegkennzeichen varchar(3) COLLATE NOCASE NULL CHECK(length(Belegkennzeichen) <= 3),
  Belegdatum datetime NULL,
  Periode int NOT NULL DEFAULT 0,
  Benutzer varchar(50) COLLATE NOCASE NULL CHECK(length(Benutzer) <= 50),
  Belegstatus smallint NOT NULL DEFAULT 0,
  IstInteressent smallint NOT NULL DEFAULT 0,
  Matchcode varchar(50) COLLATE NOCASE NULL CHECK(length(Matchcode) <= 50),
  Referenztext varchar(20) COLLATE NOCASE NULL CHECK(length(Referenztext) <= 20),
  Referenznummer varchar(20) COLLATE NOCASE NULL CHECK(length(Referenznummer) <= 20),
  RefBelID int NOT NULL DEFAULT 0,
  Kopftext text COLLATE NOCASE NULL,
  Fusstext text COLLATE NOCASE NULL,
  Memo text COLLATE NOCASE NULL,
  A0Empfaenger varchar(20) COLLATE NOCASE NULL CHECK(length(A0Empfaenger) <= 20),
  A0AdressNr int NOT NULL DEFAULT 0,
  A0Ansprechpartner int NOT NULL DEFAULT 0,
  A0Anrede varchar(50) COLLATE NOCASE NULL CHECK(length(A0Anrede) <= 50),
  A0Name1 varchar(50) COLLATE NOCASE NULL CHECK(length(A0Name1) <= 50),
  A0Name2 varchar(50) COLLATE NOCASE NULL CHECK(length(A0Name2) <= 50),
  A0Zusatz varchar(64) COLLATE NOCASE NULL CHECK(length(A0Zusatz) <= 64),
  A0Strasse varchar(64) COLLATE NOCASE NULL CHECK(length(A0Strasse) <= 64),
  A0PLZ varchar(24) COLLATE NOCASE NULL CHECK(length(A0PLZ) <= 24),
  A0Ort varchar(40) COLLATE NOCASE NULL CHECK(length(A0Ort) <= 40),
  A0Land varchar(3) COLLATE NOCASE NULL CHECK(length(A0Land) <= 3),
  A1AdressNr int NOT NULL DEFAULT 0,
  A1Ansprechpartner int NOT NULL DEFAULT 0,
  A1Anrede varchar(50) COLLATE NOCASE NULL CHECK(length(A1Anrede) <= 50),
  A1Name1 varchar(50) COLLATE NOCASE NULL CHECK(length(A1Name1) <= 50),
  A1Name2 varchar(50) COLLATE NOCASE NULL CHECK(length(A1Name2) <= 50),
  A1Zusatz varchar(64) COLLATE NOCASE NULL CHECK(length(A1Zusatz) <= 64),
  A1Strasse varchar(64) COLLATE NOCASE NULL CHECK(length(A1Strasse) <= 64),
  A1PLZ varchar(24) COLLATE NOCASE NULL CHECK(length(A1PLZ) <= 24),
  A1Ort varchar(40) COLLATE NOCASE NULL CHECK(length(A1Ort) <= 40),
  A1Land varchar(3) COLLATE NOCASE NULL CHECK(length(A1Land) <= 3),
  A2Empfaenger varchar(20) COLLATE NOCASE NULL CHECK(length(A2Empfaenger) <= 20),
  A2Ansprechpartner int NOT NULL DEFAULT 0,
  A2Anrede varchar(50) COLLATE NOCASE NULL CHECK(length(A2Anrede) <= 50),
  A2Name1 varchar(50) COLLATE NOCASE NULL CHECK(length(A2Name1) <= 50),
  A2Name2 varchar(50) COLLATE NOCASE NULL CHECK(length(A2Name2) <= 50),
  A2Zusatz varchar(64) COLLATE NOCASE NULL CHECK(length(A2Zusatz) <= 64),
  A2Strasse varchar(64) COLLATE NOCASE NULL CHECK(length(A2Strasse) <= 64),
  A2PLZ varchar(24) COLLATE NOCASE NULL CHECK(length(A2PLZ) <= 24),
  A2Ort varchar(40) COLLATE NOCASE NULL CHECK(length(A2Ort) <= 40),
  A2Land varchar(3) COLLATE NOCASE NULL CHECK(length(A2Land) <= 3),
  WKz varchar(3) COLLATE NOCASE NULL CHECK(length(WKz) <= 3),
  Kurs float NOT NULL DEFAULT 1,
  Preiskennzeichen smallint NOT NULL DEFAULT 0,
  Besteuerung smallint NOT NULL DEFAULT 0,
  EULand varchar(3) COLLATE NOCASE NULL CHECK(length(EULand) <= 3),
  EUUStID varchar(15) COLLATE NOCASE NULL CHECK(length(EUUStID) <= 15),
  Versand varchar(10) COLLATE NOCASE NULL CHECK(length(Versand) <= 10),
  Lieferbedingung varchar(10) COLLATE NOCASE NULL CHECK(length(Lieferbedingung) <= 10),
  Liefertermin datetime NULL,
  LieferterminKz int NOT NULL DEFAULT 0,
  Sprache varchar(3) COLLATE NOCASE NULL CHECK(length(Sprache) <= 3),
  Formularvariante varchar(20) COLLATE NOCASE NULL CHECK(length(Formularvariante) <= 20),
  Vertreter varchar(10) COLLATE NOCASE NULL CHECK(length(Vertreter) <= 10),
  Auswertungskennzeichen varchar(10) COLLATE NOCASE NULL CHECK(length(Auswertungskennzeichen) <= 10),
  Kostenstelle varchar(20) COLLATE NOCASE NULL CHECK(length(Kostenstelle) <= 20),
  Kostentraeger varchar(20) COLLATE NOCASE NULL CHECK(length(Kostentraeger) <= 20),
  Buchungskreis int NOT NULL DEFAULT 0,
  Geschaeftsart varchar(10) COLLATE NOCASE NULL CHECK(length(Geschaeftsart) <= 10),
  Verkehrszweig varchar(10) COLLATE NOCASE NULL CHECK(length(Verkehrszweig) <= 10),
  Zahlungskond varchar(10) COLLATE NOCASE NULL CHECK(length(Zahlungskond) <= 10),
  Rabatt1 money NOT NULL DEFAULT 0,
  RabattBetrag1 money NOT NULL DEFAULT 0,
  RabattIstBetrag1 smallint NOT NULL DEFAULT 0,
  RabattText1 varchar(50) COLLATE NOCASE NULL CHECK(length(RabattText1) <= 50),
  Rabatt2 money NOT NULL DEFAULT 0,
  RabattBetrag2 money NOT NULL DEFAULT 0,
  RabattIstBetrag2 smallint NOT NULL DEFAULT 0,
  RabattText2 varchar(50) COLLATE NOCASE NULL CHECK(length(RabattText2) <= 50),
  Rabatt3 money NOT NULL DEFAULT 0,
  RabattBetrag3 money NOT NULL DEFAULT 0,
  RabattIstBetrag3 smallint NOT NULL DEFAULT 0,
  RabattText3 varchar(50) COLLATE NOCASE NULL CHECK(length(RabattText3) <= 50),
  Nettobetrag money NOT NULL DEFAULT 0,
  Steuerbetrag money NOT NULL DEFAULT 0,
  Bruttobetrag money NOT NULL DEFAULT 0,
  Status smallint NOT NULL DEFAULT 0,
  StatusDatum datetime NULL,
  StatusBearbeiter varchar(50) COLLATE NOCASE NULL CHECK(length(StatusBearbeiter) <= 50),
  Druckprozess int NOT NULL DEFAULT 0,
  FibuTAN int NOT NULL DEFAULT 0,
  WebCommerceID varchar(50) COLLATE NOCASE NULL CHECK(length(WebCommerceID) <= 50),
  PRIMARY KEY (Mandant, BelID)
);
CREATE INDEX IX_KHKVKBelege_A0Empfaenger ON KHKVKBelege (Mandant, A0Empfaenger);
CREATE INDEX IX_KHKVKBelege_Belegnummer ON KHKVKBelege (Mandant, Belegjahr, Belegnummer);
CREATE INDEX IX_KHKVKBelege_WebCommerceID ON KHKVKBelege (Mandant, WebCommerceID);

-- Purchase document heads, shaped like the sales ones; A0Empfaenger is the supplier's account.
-- Zessionar holds the shop order id when the document class has no user field for it.
CREATE TABLE KHKEKBelege (
  Mandant smallint NOT NULL,
  BelID int NOT NULL,
  Belegjahr smallint NOT NULL DEFAULT 0,
  Belegnummer int NOT NULL DEFAULT 0,
  Belegkennzeichen varchar(3) COLLATE NOCASE NULL CHECK(length(Belegkennzeichen) <= 3),
  Belegdatum datetime NULL,
  Periode int NOT NULL DEFAULT 0,
  Benutzer varchar(50) COLLATE NOCASE NULL CHECK(length(Benutzer) <= 50),
  Belegstatus smallint NOT NULL DEFAULT 0,
  IstInteressent smallint NOT NULL DEFAULT 0,
  Matchcode varchar(50) COLLATE NOCASE NULL CHECK(length(Matchcode) <= 50),
  Referenztext varchar(20) COLLATE NOCASE NULL CHECK(length(Referenztext) <= 20),
  Referenznummer varchar(20) COLLATE NOCASE NULL CHECK(length(Referenznummer) <= 20),
  RefBelID int NOT NULL DEFAULT 0,
  Kopftext text COLLATE NOCASE NULL,
  Fusstext text COLLATE NOCASE NULL,
  Memo text COLLATE NOCASE NULL,
  A0Empfaenger varchar(20) COLLATE NOCASE NULL CHECK(length(A0Empfaenger) <= 20),
  A0AdressNr int NOT NULL DEFAULT 0,
  A0Ansprechpartner int NOT NULL DEFAULT 0,
  A0Anrede varchar(50) COLLATE NOCASE NULL CHECK(length(A0Anrede) <= 50),
  A0Name1 varchar(50) COLLATE NOCASE NULL CHECK(length(A0Name1) <= 50),
  A0Name2 varchar(50) COLLATE NOCASE NULL CHECK(length(A0Name2) <= 50),
  A0Zusatz varchar(64) COLLATE NOCASE NULL CHECK(length(A0Zusatz) <= 64),
  A0Strasse varchar(64) COLLATE NOCASE NULL CHECK(length(A0Strasse) <= 64),
  A0PLZ varchar(24) COLLATE NOCASE NULL CHECK(length(A0PLZ) <= 24),
  A0Ort varchar(40) COLLATE NOCASE NULL CHECK(length(A0Ort) <= 40),
  A0Land varchar(3) COLLATE NOCASE NULL CHECK(length(A0Land) <= 3),
  A1AdressNr int NOT NULL DEFAULT 0,
  A1Ansprechpartner int NOT NULL DEFAULT 0,
  A1Anrede varchar(50) COLLATE NOCASE NULL CHECK(length(A1Anrede) <= 50),
  A1Name1 varchar(50) COLLATE NOCASE NULL CHECK(length(A1Name1) <= 50),
  A1Name2 varchar(50) COLLATE NOCASE NULL CHECK(length(A1Name2) <= 50),
  A1Zusatz varchar(64) COLLATE NOCASE NULL CHECK(length(A1Zusatz) <= 64),
  A1Strasse varchar(64) COLLATE NOCASE NULL CHECK(length(A1Strasse) <= 64),
  A1PLZ varchar(24) COLLATE NOCASE NULL CHECK(length(A1PLZ) <= 24),
  A1Ort varchar(40) COLLATE NOCASE NULL CHECK(length(A1Ort) <= 40),
  A1Land varchar(3) COLLATE NOCASE NULL CHECK(length(A1Land) <= 3),
  A2Empfaenger varchar(20) COLLATE NOCASE NULL CHECK(length(A2Empfaenger) <= 20),
  A2Ansprechpartner int NOT NULL DEFAULT 0,
  A2Anrede varchar(50) COLLATE NOCASE NULL CHECK(length(A2Anrede) <= 50),
  A2Name1 varchar(50) COLLATE NOCASE NULL CHECK(length(A2Name1) <= 50),
  A2Name2 varchar(50) COLLATE NOCASE NULL CHECK(length(A2Name2) <= 50),
  A2Zusatz varchar(64) COLLATE NOCASE NULL CHECK(length(A2Zusatz) <= 64),
  A2Strasse varchar(64) COLLATE NOCASE NULL CHECK(length(A2Strasse) <= 64),
  A2PLZ varchar(24) COLLATE NOCASE NULL CHECK(length(A2PLZ) <= 24),
  A2Ort varchar(40) COLLATE NOCASE NULL CHECK(length(A2Ort) <= 40),
  A2Land varchar(3) COLLATE NOCASE NULL CHECK(length(A2Land) <= 3),
  WKz varchar(3) COLLATE NOCASE NULL CHECK(length(WKz) <= 3),
  Kurs float NOT NULL DEFAULT 1,
  Preiskennzeichen smallint NOT NULL DEFAULT 0,
  Besteuerung smallint NOT NULL DEFAULT 0,
  EULand varchar(3) COLLATE NOCASE NULL CHECK(length(EULand) <= 3),
  EUUStID varchar(15) COLLATE NOCASE NULL CHECK(length(EUUStID) <= 15),
  Versand varchar(10) COLLATE NOCASE NULL CHECK(length(Versand) <= 10),
  Lieferbedingung varchar(10) COLLATE NOCASE NULL CHECK(length(Lieferbedingung) <= 10),
  Liefertermin datetime NULL,
  LieferterminKz int NOT NULL DEFAULT 0,
  Sprache varchar(3) COLLATE NOCASE NULL CHECK(length(Sprache) <= 3),
  Formularvariante varchar(20) COLLATE NOCASE NULL CHECK(length(Formularvariante) <= 20),
  Vertreter varchar(10) COLLATE NOCASE NULL CHECK(length(Vertreter) <= 10),
  Auswertungskennzeichen varchar(10) COLLATE NOCASE NULL CHECK(length(Auswertungskennzeichen) <= 10),
  Kostenstelle varchar(20) COLLATE NOCASE NULL CHECK(length(Kostenstelle) <= 20),
  Kostentraeger varchar(20) COLLATE NOCASE NULL CHECK(length(Kostentraeger) <= 20),
  Buchungskreis int NOT NULL DEFAULT 0,
  Geschaeftsart varchar(10) COLLATE NOCASE NULL CHECK(length(Geschaeftsart) <= 10),
  Verkehrszweig varchar(10) COLLATE NOCASE NULL CHECK(length(Verkehrszweig) <= 10),
  Zahlungskond varchar(10) COLLATE NOCASE NULL CHECK(length(Zahlungskond) <= 10),
  Rabatt1 money NOT NULL DEFAULT 0,
  RabattBetrag1 money NOT NULL DEFAULT 0,
  RabattIstBetrag1 smallint NOT NULL DEFAULT 0,
  RabattText1 varchar(50) COLLATE NOCASE NULL CHECK(length(RabattText1) <= 50),
  Rabatt2 money NOT NULL DEFAULT 0,
  RabattBetrag2 money NOT NULL DEFAULT 0,
  RabattIstBetrag2 smallint NOT NULL DEFAULT 0,
  RabattText2 varchar(50) COLLATE NOCASE NULL CHECK(length(RabattText2) <= 50),
  Rabatt3 money NOT NULL DEFAULT 0,
  RabattBetrag3 money NOT NULL DEFAULT 0,
  RabattIstBetrag3 smallint NOT NULL DEFAULT 0,
  RabattText3 varchar(50) COLLATE NOCASE NULL CHECK(length(RabattText3) <= 50),
  Nettobetrag money NOT NULL DEFAULT 0,
  Steuerbetrag money NOT NULL DEFAULT 0,
  Bruttobetrag money NOT NULL DEFAULT 0,
  Status smallint NOT NULL DEFAULT 0,
  StatusDatum datetime NULL,
  StatusBearbeiter varchar(50) COLLATE NOCASE NULL CHECK(length(StatusBearbeiter) <= 50),
  Druckprozess int NOT NULL DEFAULT 0,
  FibuTAN int NOT NULL DEFAULT 0,
  Zessionar varchar(50) COLLATE NOCASE NULL CHECK(length(Zessionar) <= 50),
  PRIMARY KEY (Mandant, BelID)
);
CREATE INDEX IX_KHKEKBelege_A0Empfaenger ON KHKEKBelege (Mandant, A0Empfaenger);
CREATE INDEX IX_KHKEKBelege_Belegnummer ON KHKEKBelege (Mandant, Belegjahr, Belegnummer);
CREATE INDEX IX_KHKEKBelege_Zessionar ON KHKEKBelege (Mandant, Zessionar);

-- Archived sales document heads.
CREATE TABLE KHKArchivVKBelege (
  Mandant smallint NOT NULL,
  BelID int NOT NULL,
  Belegjahr smallint NOT NULL DEFAULT 0,
  Belegnummer int NOT NULL DEFAULT 0,
  Belegkennzeichen varchar(3) COLLATE NOCASE NULL CHECK(length(Belegkennzeichen) <= 3),
  Belegdatum datetime NULL,
  A0Empfaenger varchar(20) COLLATE NOCASE NULL CHECK(length(A0Empfaenger) <= 20),
  A0Name1 varchar(50) COLLATE NOCASE NULL CHECK(length(A0Name1) <= 50),
  Matchcode varchar(50) COLLATE NOCASE NULL CHECK(length(Matchcode) <= 50),
  Bruttobetrag money NOT NULL DEFAULT 0,
  WebCommerceID varchar(50) COLLATE NOCASE NULL CHECK(length(WebCommerceID) <= 50),
  PRIMARY KEY (Mandant, BelID)
);

-- Archived purchase document heads.
CREATE TABLE KHKArchivEKBelege (
  Mandant smallint NOT NULL,
  BelID int NOT NULL,
  Belegjahr smallint NOT NULL DEFAULT 0,
  Belegnummer int NOT NULL DEFAULT 0,
  Belegkennzeichen varchar(3) COLLATE NOCASE NULL CHECK(length(Belegkennzeichen) <= 3),
  Belegdatum datetime NULL,
  A0Empfaenger varchar(20) COLLATE NOCASE NULL CHECK(length(A0Empfaenger) <= 20),
  A0Name1 varchar(50) COLLATE NOCASE NULL CHECK(length(A0Name1) <= 50),
  Matchcode varchar(50) COLLATE NOCASE NULL CHECK(length(Matchcode) <= 50),
  Bruttobetrag money NOT NULL DEFAULT 0,
  Zessionar varchar(50) COLLATE NOCASE NULL CHECK(length(Zessionar) <= 50),
  PRIMARY KEY (Mandant, BelID)
);

-- Sales document heads as prepared for printing.
CREATE TABLE tKHKPrintBelegKopfVK (
  Mandant smallint NOT NULL,
  BelID int NOT NULL,
  Belegjahr smallint NOT NULL DEFAULT 0,
  Belegnummer int NOT NULL DEFAULT 0,
  Belegkennzeichen varchar(3) COLLATE NOCASE NULL CHECK(length(Belegkennzeichen) <= 3),
  Belegdatum datetime NULL,
  A0Empfaenger varchar(20) COLLATE NOCASE NULL CHECK(length(A0Empfaenger) <= 20),
  A0Name1 varchar(50) COLLATE NOCASE NULL CHECK(length(A0Name1) <= 50),
  Matchcode varchar(50) COLLATE NOCASE NULL CHECK(length(Matchcode) <= 50),
  Bruttobetrag money NOT NULL DEFAULT 0,
  WebCommerceID varchar(50) COLLATE NOCASE NULL CHECK(length(WebCommerceID) <= 50),
  PRIMARY KEY (Mandant, BelID)
);

-- Purchase document heads as prepared for printing.
CREATE TABLE tKHKPrintBelegKopfEK (
  Mandant smallint NOT NULL,
  BelID int NOT NULL,
  Belegjahr smallint NOT NULL DEFAULT 0,
  Belegnummer int NOT NULL DEFAULT 0,
  Belegkennzeichen varchar(3) COLLATE NOCASE NULL CHECK(length(Belegkennzeichen) <= 3),
  Belegdatum datetime NULL,
  A0Empfaenger varchar(20) COLLATE NOCASE NULL CHECK(length(A0Empfaenger) <= 20),
  A0Name1 varchar(50) COLLATE NOCASE NULL CHECK(length(A0Name1) <= 50),
  Matchcode varchar(50) COLLATE NOCASE NULL CHECK(length(Matchcode) <= 50),
  Bruttobetrag money NOT NULL DEFAULT 0,
  Zessionar varchar(50) COLLATE NOCASE NULL CHECK(length(Zessionar) <= 50),
  PRIMARY KEY (Mandant, BelID)
);

-- Sales processes: the documents of one business case. GGErfuellt -1 marks a fulfilled process.
CREATE TABLE KHKVKVorgaenge (
  Mandant smallint NOT NULL,
  VorID int NOT NULL,
  Empfaenger varchar(20) COLLATE NOCASE NULL CHECK(length(Empfaenger) <= 20),
  Matchcode varchar(50) COLLATE NOCASE NULL CHECK(length(Matchcode) <= 50),
  GGErfuellt smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, VorID)
);
CREATE INDEX IX_KHKVKVorgaenge_Empfaenger ON KHKVKVorgaenge (Mandant, Empfaenger);

-- Purchase processes.
CREATE TABLE KHKEKVorgaenge (
  Mandant smallint NOT NULL,
  VorID int NOT NULL,
  Empfaenger varchar(20) COLLATE NOCASE NULL CHECK(length(Empfaenger) <= 20),
  Matchcode varchar(50) COLLATE NOCASE NULL CHECK(length(Matchcode) <= 50),
  GGErfuellt smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, VorID)
);
CREATE INDEX IX_KHKEKVorgaenge_Empfaenger ON KHKEKVorgaenge (Mandant, Empfaenger);

-- Which sales process a sales document belongs to.
CREATE TABLE KHKVKBelegeVorgaenge (
  Mandant smallint NOT NULL,
  BelID int NOT NULL,
  VorID int NOT NULL,
  PRIMARY KEY (Mandant, BelID, VorID)
);
CREATE INDEX IX_KHKVKBelegeVorgaenge_VorID ON KHKVKBelegeVorgaenge (Mandant, VorID);

-- Which purchase process a purchase document belongs to.
CREATE TABLE KHKEKBelegeVorgaenge (
  Mandant smallint NOT NULL,
  BelID int NOT NULL,
  VorID int NOT NULL,
  PRIMARY KEY (Mandant, BelID, VorID)
);
CREATE INDEX IX_KHKEKBelegeVorgaenge_VorID ON KHKEKBelegeVorgaenge (Mandant, VorID);

-- Sales document types. Basiskennzeichen is the standard type a type derives from (a base code
-- beginning 'VP' is a pre-sales type without process); Art is the type's kind (4 to 7 book a
-- turnover); Lagerbuchung -1 moves stock; GGGeliefertWirkung 1 marks a delivering type.
CREATE TABLE KHKVKBelegarten (
  Kennzeichen varchar(3) COLLATE NOCASE NOT NULL CHECK(length(Kennzeichen) <= 3),
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  Basiskennzeichen varchar(3) COLLATE NOCASE NULL CHECK(length(Basiskennzeichen) <= 3),
  Art smallint NOT NULL DEFAULT 0,
  Lagerbuchung smallint NOT NULL DEFAULT 0,
  GGGeliefertWirkung smallint NOT NULL DEFAULT 0,
  AnzeigeIndex smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Kennzeichen)
);

-- Purchase document types, with the same columns (kinds 2, 3, 10 and 11 book a turnover).
CREATE TABLE KHKEKBelegarten (
  Kennzeichen varchar(3) COLLATE NOCASE NOT NULL CHECK(length(Kennzeichen) <= 3),
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  Basiskennzeichen varchar(3) COLLATE NOCASE NULL CHECK(length(Basiskennzeichen) <= 3),
  Art smallint NOT NULL DEFAULT 0,
  Lagerbuchung smallint NOT NULL DEFAULT 0,
  GGGeliefertWirkung smallint NOT NULL DEFAULT 0,
  AnzeigeIndex smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Kennzeichen)
);

-- ---------------------------------------------------------------------------------------------
-- Open items and account turnover

-- Open items per account (KtoKo) and item number.
CREATE TABLE KHKOPHauptsatz (
  Mandant smallint NOT NULL,
  KtoKo varchar(20) COLLATE NOCASE NOT NULL CHECK(length(KtoKo) <= 20),
  OPNr int NOT NULL,
  IstAusgebucht smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, KtoKo, OPNr)
);

-- Postings on open items; Tan is the posting number a document's FibuTAN refers to, IstZahlung -1
-- marks a payment.
CREATE TABLE KHKOPNebensatz (
  Mandant smallint NOT NULL,
  Tan int NOT NULL,
  KtoKo varchar(20) COLLATE NOCASE NOT NULL CHECK(length(KtoKo) <= 20),
  OPNr int NOT NULL,
  IstZahlung smallint NOT NULL DEFAULT 0,
  Buchungsdatum datetime NULL,
  Betrag money NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, Tan, KtoKo, OPNr)
);
CREATE INDEX IX_KHKOPNebensatz_OP ON KHKOPNebensatz (Mandant, KtoKo, OPNr);

-- Turnover of an account per period, in the Mandant's currency.
CREATE TABLE KHKKontenumsatz (
  Kto varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Kto) <= 20),
  Periode int NOT NULL,
  SollEW money NOT NULL DEFAULT 0,
  HabenEW money NOT NULL DEFAULT 0,
  SaldovortragEW money NOT NULL DEFAULT 0,
  PRIMARY KEY (Kto, Periode)
);

-- ---------------------------------------------------------------------------------------------
-- Batch printing

-- Print processes (Typ 4000 sales, 4100 purchase); only processes with an empty Variante serve
-- batch printing.
CREATE TABLE KHKDruckprozesse2 (
  TAN int NOT NULL,
  Typ int NOT NULL DEFAULT 0,
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  Variante varchar(50) COLLATE NOCASE NOT NULL DEFAULT '' CHECK(length(Variante) <= 50),
  PRIMARY KEY (TAN)
);

-- The document types a print process serves; IstStandard -1 marks the type's standard process.
CREATE TABLE KHKDruckprozesseBelegarten2 (
  DruckprozessTAN int NOT NULL,
  Belegkennzeichen varchar(3) COLLATE NOCASE NOT NULL CHECK(length(Belegkennzeichen) <= 3),
  IstStandard smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (DruckprozessTAN, Belegkennzeichen)
);
CREATE INDEX IX_KHKDruckprozesseBelegarten2_Beleg ON KHKDruckprozesseBelegarten2 (Belegkennzeichen);

-- The print forms of a print process, in Druckindex order. Druckmodus 3 is the batch mode; Warten -1
-- stops the queue before the form.
CREATE TABLE KHKDruckprozesseDruckbelege2 (
  Tan int NOT NULL,
  DruckprozessTAN int NOT NULL DEFAULT 0,
  Berichtname varchar(100) COLLATE NOCASE NULL CHECK(length(Berichtname) <= 100),
  Druckindex smallint NOT NULL DEFAULT 0,
  Druckmodus smallint NOT NULL DEFAULT 0,
  Warten smallint NOT NULL DEFAULT 0,
  Exemplare smallint NOT NULL DEFAULT 1,
  PRIMARY KEY (Tan)
);
CREATE INDEX IX_KHKDruckprozesseDruckbelege2_Prozess ON KHKDruckprozesseDruckbelege2 (DruckprozessTAN);

-- Print processes of the simple print control (the configuration window lists them by name).
CREATE TABLE KHKDruckprozesse (
  Druckprozess int NOT NULL,
  Typ int NOT NULL DEFAULT 0,
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  PRIMARY KEY (Druckprozess)
);

-- The document types a simple print process serves.
CREATE TABLE KHKDruckprozesseBelegarten (
  Druckprozess int NOT NULL,
  Belegkennzeichen varchar(3) COLLATE NOCASE NOT NULL CHECK(length(Belegkennzeichen) <= 3),
  PRIMARY KEY (Druckprozess, Belegkennzeichen)
);

-- The print forms of a simple print process.
CREATE TABLE KHKDruckprozesseDruckbelege (
  Druckprozess int NOT NULL,
  Druckbeleg int NOT NULL,
  Berichtname varchar(100) COLLATE NOCASE NULL CHECK(length(Berichtname) <= 100),
  Druckindex smallint NOT NULL DEFAULT 0,
  Druckmodus smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Druckprozess, Druckbeleg)
);

-- The batch print queue: one row per print form of a document (Typ 4000 sales, 4100 purchase).
-- Druckkennzeichen 1 to 3 are pending and become 4 to 6 when their form is released.
CREATE TABLE KHKDruckbelegeKennzeichen (
  Mandant smallint NOT NULL,
  Typ int NOT NULL,
  BelId int NOT NULL,
  DruckbelegTAN int NOT NULL,
  Berichtname varchar(100) COLLATE NOCASE NULL CHECK(length(Berichtname) <= 100),
  Druckindex smallint NOT NULL DEFAULT 0,
  Druckkennzeichen smallint NOT NULL DEFAULT 0,
  Warten smallint NOT NULL DEFAULT 0,
  Exemplare smallint NOT NULL DEFAULT 1,
  Datum datetime NULL,
  Mitarbeiter varchar(50) COLLATE NOCASE NULL CHECK(length(Mitarbeiter) <= 50),
  PRIMARY KEY (Mandant, Typ, BelId, DruckbelegTAN)
);
