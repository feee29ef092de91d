-- Company database, version 6: the payment entries and surcharge lines of documents, and the
-- surcharge types they are bound to.
--
-- Same conventions as version 1. Amounts are money (four decimals).

-- Surcharge types (shipping costs, cash on delivery, ...) of a Mandant. Artikelnummer names the
-- article whose tax class and revenue settings a surcharge line of the type takes. Obligatorisch
-- -1 marks a type the ERP adds to every document of its kind.
CREATE TABLE KHKZuschlagsarten (
  Mandant smallint NOT NULL,
  ZuschlagID int NOT NULL,
  Zuschlagsart varchar(50) COLLATE NOCASE NULL CHECK(length(Zuschlagsart) <= 50),
  Obligatorisch smallint NOT NULL DEFAULT 0,
  Artikelnummer varchar(20) COLLATE NOCASE NULL CHECK(length(Artikelnummer) <= 20),
  PRIMARY KEY (Mandant, ZuschlagID)
);
CREATE INDEX IX_KHKZuschlagsarten_Zuschlagsart ON KHKZuschlagsarten (Mandant, Zuschlagsart);

-- Payment entries of sales documents, in document order (Zeile from 1) within a document (BelID).
-- Nettotage and Skontotage hold the ERP's day texts ("1;" and the days); Valuta is the date the
-- days count from, FaelligNetto and FaelligSkonto the due dates computed from it. Aktiv 0 marks an
-- entry kept with the document that no longer counts for its payment. The KK... columns hold the
-- card data of a card payment.
CREATE TABLE KHKVKBelegeZKD (
  Mandant smallint NOT NULL,
  BelID int NOT NULL,
  Zeile int NOT NULL,
  Aktiv smallint NOT NULL DEFAULT -1,
  Zahlungskond varchar(10) COLLATE NOCASE NULL CHECK(length(Zahlungskond) <= 10),
  Nettotage varchar(20) COLLATE NOCASE NULL CHECK(length(Nettotage) <= 20),
  Skontotage varchar(20) COLLATE NOCASE NULL CHECK(length(Skontotage) <= 20),
  Skonto money NOT NULL DEFAULT 0,
  Valuta datetime NULL,
  FaelligNetto datetime NULL,
  FaelligSkonto datetime NULL,
  KKGesellschaft varchar(50) COLLATE NOCASE NULL CHECK(length(KKGesellschaft) <= 50),
  KKNummer varchar(20) COLLATE NOCASE NULL CHECK(length(KKNummer) <= 20),
  KKGueltigkeit smallint NOT NULL DEFAULT 0,
  KKInhaber varchar(50) COLLATE NOCASE NULL CHECK(length(KKInhaber) <= 50),
  KKGenehmigung varchar(20) COLLATE NOCASE NULL CHECK(length(KKGenehmigung) <= 20),
  PRIMARY KEY (Mandant, BelID, Zeile)
);

-- The same for purchase documents.
CREATE TABLE KHKEKBelegeZKD (
  Mandant smallint NOT NULL,
  BelID int NOT NULL,
  Zeile int NOT NULL,
  Aktiv smallint NOT NULL DEFAULT -1,
  Zahlungskond varchar(10) COLLATE NOCASE NULL CHECK(length(Zahlungskond) <= 10),
  Nettotage varchar(20) COLLATE NOCASE NULL CHECK(length(Nettotage) <= 20),
  Skontotage varchar(20) COLLATE NOCASE NULL CHECK(length(Skontotage) <= 20),
  Skonto money NOT NULL DEFAULT 0,
  Valuta datetime NULL,
  FaelligNetto datetime NULL,
  FaelligSkonto datetime NULL,
  KKGesellschaft varchar(50) COLLATE NOCASE NULL CHECK(length(KKGesellschaft) <= 50),
  KKNummer varchar(20) COLLATE NOCASE NULL CHECK(length(KKNummer) <= 20),
  KKGueltigkeit smallint NOT NULL DEFAULT 0,
  KKInhaber varchar(50) COLLATE NOCASE NULL CHECK(length(KKInhaber) <= 50),
  KKGenehmigung varchar(20) COLLATE NOCASE NULL CHECK(length(KKGenehmigung) <= 20),
  PRIMARY KEY (Mandant, BelID, Zeile)
);

-- Surcharge lines of sales documents, in document order (Zeile from 1) within a document (BelID).
-- Lfdnr is the sequence number the caller gave the line. Nettobetrag is the net amount,
-- Steuerbetrag the tax, Betrag the amount in the document's price mode (gross on a gross
-- document); Steuercode, Steuerklasse, Erloeskonto and Erloescode come from the type's article.
CREATE TABLE KHKVKBelegeZuschlaege (
  Mandant smallint NOT NULL,
  BelID int NOT NULL,
  Zeile int NOT NULL,
  Lfdnr int NOT NULL DEFAULT 0,
  ZuschlagID int NOT NULL DEFAULT 0,
  Zuschlagsart varchar(50) COLLATE NOCASE NULL CHECK(length(Zuschlagsart) <= 50),
  Nettobetrag money NOT NULL DEFAULT 0,
  Steuercode smallint NOT NULL DEFAULT 0,
  Steuerklasse smallint NOT NULL DEFAULT 0,
  Erloeskonto varchar(20) COLLATE NOCASE NULL CHECK(length(Erloeskonto) <= 20),
  Erloescode smallint NOT NULL DEFAULT 0,
  Steuerbetrag money NOT NULL DEFAULT 0,
  Betrag money NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, BelID, Zeile)
);

-- The same for purchase documents.
CREATE TABLE KHKEKBelegeZuschlaege (
  Mandant smallint NOT NULL,
  BelID int NOT NULL,
  Zeile int NOT NULL,
  Lfdnr int NOT NULL DEFAULT 0,
  ZuschlagID int NOT NULL DEFAULT 0,
  Zuschlagsart varchar(50) COLLATE NOCASE NULL CHECK(length(Zuschlagsart) <= 50),
  Nettobetrag money NOT NULL DEFAULT 0,
  Steuercode smallint NOT NULL DEFAULT 0,
  Steuerklasse smallint NOT NULL DEFAULT 0,
  Erloeskonto varchar(20) COLLATE NOCASE NULL CHECK(length(Erloeskonto) <= 20),
  Erloescode smallint NOT NULL DEFAULT 0,
  Steuerbetrag money NOT NULL DEFAULT 0,
  Betrag money NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, BelID, Zeile)
);
