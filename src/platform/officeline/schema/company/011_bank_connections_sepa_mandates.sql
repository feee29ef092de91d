-- Company database, version 11: the bank connections of addresses and the SEPA direct-debit
-- mandates given for them.
--
-- A bank connection belongs to one address (Adresse). It holds the legacy account number and bank
-- code (Konto, BLZ) and the IBAN with its BIC (Swift); Attribut 1 marks a domestic, 2 a foreign
-- connection (Laenderschluessel, Entgeltregelung, Transaktionsart then apply). Lastschrift and
-- Zahlung (-1/0) say whether the connection serves debits or payments, the ...Standard flags whether
-- it is the address's standard one for them; Lastschriftkennzeichen is the kind of debit ("04",
-- "05", "99" for a SEPA debit).
CREATE TABLE KHKBankverbindungenD (
  Id int NOT NULL,
  Mandant smallint NOT NULL,
  Adresse int NOT NULL DEFAULT 0,
  Matchcode varchar(50) COLLATE NOCASE NULL CHECK(length(Matchcode) <= 50),
  MatchcodeIban varchar(60) COLLATE NOCASE NULL CHECK(length(MatchcodeIban) <= 60),
  Konto varchar(20) COLLATE NOCASE NULL CHECK(length(Konto) <= 20),
  BLZ varchar(20) COLLATE NOCASE NULL CHECK(length(BLZ) <= 20),
  IBAN varchar(34) COLLATE NOCASE NULL CHECK(length(IBAN) <= 34),
  Swift varchar(11) COLLATE NOCASE NULL CHECK(length(Swift) <= 11),
  Institut varchar(40) COLLATE NOCASE NULL CHECK(length(Institut) <= 40),
  Bemerkung text COLLATE NOCASE NULL,
  Attribut smallint NOT NULL DEFAULT 1,
  Laenderschluessel varchar(3) COLLATE NOCASE NULL CHECK(length(Laenderschluessel) <= 3),
  Entgeltregelung smallint NOT NULL DEFAULT 0,
  Transaktionsart smallint NOT NULL DEFAULT 0,
  Kontoinhaber varchar(27) COLLATE NOCASE NULL CHECK(length(Kontoinhaber) <= 27),
  Lastschrift smallint NOT NULL DEFAULT 0,
  LastschriftStandard smallint NOT NULL DEFAULT 0,
  Lastschriftkennzeichen varchar(2) COLLATE NOCASE NULL CHECK(length(Lastschriftkennzeichen) <= 2),
  Zahlung smallint NOT NULL DEFAULT 0,
  ZahlungStandard smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, Id)
);
CREATE INDEX IX_KHKBankverbindungenD_Adresse ON KHKBankverbindungenD (Mandant, Adresse);
CREATE INDEX IX_KHKBankverbindungenD_Id ON KHKBankverbindungenD (Id);

-- A SEPA direct-debit mandate of a bank connection. AktivierungsStatus 2 is an active mandate, any
-- other value an inactive one; Lastschrifttyp 0 is a core, 1 a business-to-business debit.
CREATE TABLE KHKSepaLsMandat (
  Id int NOT NULL,
  Mandant smallint NOT NULL,
  BankverbindungID int NOT NULL DEFAULT 0,
  Land smallint NOT NULL DEFAULT 1,
  SignierungsDatum datetime NULL,
  Mandatstyp smallint NOT NULL DEFAULT 2,
  Lastschrifttyp smallint NOT NULL DEFAULT 0,
  AktivierungsStatus smallint NOT NULL DEFAULT 0,
  Memo text COLLATE NOCASE NULL,
  PRIMARY KEY (Mandant, Id)
);
CREATE INDEX IX_KHKSepaLsMandat_Bankverbindung ON KHKSepaLsMandat (Mandant, BankverbindungID);
CREATE INDEX IX_KHKSepaLsMandat_Id ON KHKSepaLsMandat (Id);

-- The versions of a mandate (MandatId): the debtor's bank and address data and the creditor's as
-- they were when the version was made; Aktuell -1 marks the current one.
CREATE TABLE KHKSepaLsMandatVersion (
  Id int NOT NULL,
  Mandant smallint NOT NULL,
  MandatId int NOT NULL DEFAULT 0,
  DebitorIBAN varchar(34) COLLATE NOCASE NULL CHECK(length(DebitorIBAN) <= 34),
  DebitorBIC varchar(11) COLLATE NOCASE NULL CHECK(length(DebitorBIC) <= 11),
  UCI varchar(35) COLLATE NOCASE NULL CHECK(length(UCI) <= 35),
  MandatsNummer varchar(35) COLLATE NOCASE NULL CHECK(length(MandatsNummer) <= 35),
  Aktuell smallint NOT NULL DEFAULT 0,
  ErstelltAm datetime NULL,
  DebitorName varchar(50) COLLATE NOCASE NULL CHECK(length(DebitorName) <= 50),
  DebitorStrasse varchar(64) COLLATE NOCASE NULL CHECK(length(DebitorStrasse) <= 64),
  DebitorPlz varchar(24) COLLATE NOCASE NULL CHECK(length(DebitorPlz) <= 24),
  DebitorOrt varchar(40) COLLATE NOCASE NULL CHECK(length(DebitorOrt) <= 40),
  DebitorLand varchar(3) COLLATE NOCASE NULL CHECK(length(DebitorLand) <= 3),
  CreditorName varchar(50) COLLATE NOCASE NULL CHECK(length(CreditorName) <= 50),
  PRIMARY KEY (Mandant, Id)
);
CREATE INDEX IX_KHKSepaLsMandatVersion_Mandat ON KHKSepaLsMandatVersion (Mandant, MandatId);
CREATE INDEX IX_KHKSepaLsMandatVersion_Id ON KHKSepaLsMandatVersion (Id);
