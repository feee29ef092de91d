-- Company database, version 3: what the document objects need to store a document head: number
-- ranges, the details of document types, id counters of documents and processes, and the head
-- fields that the account and the process link fill.
--
-- Same conventions as version 1.

-- Stand-in: document number ranges per Mandant, document class (4000 sales, 4100 purchase),
-- document type and year. LastNumber is the number handed out last; the next one is one above
-- the highest of LastNumber, FirstNumber - 1 and the highest number stored for that type and
-- year. LimitNumber 0 leaves the range open; a range whose next number would pass it refuses.
-- A year without a row gets one when its first document is saved, copied (with LastNumber 0) from
-- the newest earlier year of the type, else starting at 1.
CREATE TABLE ZamoNumberRanges (
  Mandant smallint NOT NULL,
  DocumentClass int NOT NULL,
  TypeCode varchar(3) COLLATE NOCASE NOT NULL CHECK(length(TypeCode) <= 3),
  Year smallint NOT NULL,
  FirstNumber int NOT NULL DEFAULT 1,
  LastNumber int NOT NULL DEFAULT 0,
  LimitNumber int NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, DocumentClass, TypeCode, Year)
);

-- Stand-in: what the ERP keeps about a document type beyond its catalogue row, per Mandant.
-- StockAllocation -1: positions of the type reserve stock, and taken-over positions have their
-- reservations reset before an import changes them. HeadText and FootText are the automatic texts
-- a document of the type gets when it asks for them.
CREATE TABLE ZamoDocumentTypeDetails (
  Mandant smallint NOT NULL,
  DocumentClass int NOT NULL,
  TypeCode varchar(3) COLLATE NOCASE NOT NULL CHECK(length(TypeCode) <= 3),
  StockAllocation smallint NOT NULL DEFAULT 0,
  HeadText text COLLATE NOCASE NULL,
  FootText text COLLATE NOCASE NULL,
  PRIMARY KEY (Mandant, DocumentClass, TypeCode)
);

-- Ids of documents, processes and their positions: never below the highest id a table holds.
INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKVKBelege', 'BelID', 0);
INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKEKBelege', 'BelID', 0);
INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKVKVorgaenge', 'VorID', 0);
INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKEKVorgaenge', 'VorID', 0);
INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKVKBelegePositionen', 'BelPosID', 0);
INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKEKBelegePositionen', 'BelPosID', 0);
INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKVKVorgaengePositionen', 'VorPosID', 0);
INSERT INTO ZamoIdCounters (TableName, IdColumn, LastId) VALUES ('KHKEKVorgaengePositionen', 'VorPosID', 0);

-- Head fields of sales and purchase documents: the account's price list and discount rate, the
-- account a prospect document is booked on, and the document a follow-up document was made from
-- (VorgaengerBelID) with the ERP's link flag.
ALTER TABLE KHKVKBelege ADD COLUMN Preisliste int NOT NULL DEFAULT 0;
ALTER TABLE KHKVKBelege ADD COLUMN Rabattsatz money NOT NULL DEFAULT 0;
ALTER TABLE KHKVKBelege ADD COLUMN InteressentKto varchar(20) COLLATE NOCASE NULL CHECK(length(InteressentKto) <= 20);
ALTER TABLE KHKVKBelege ADD COLUMN VorgaengerBelID int NOT NULL DEFAULT 0;
ALTER TABLE KHKVKBelege ADD COLUMN Verknuepfung smallint NOT NULL DEFAULT 0;
ALTER TABLE KHKEKBelege ADD COLUMN Preisliste int NOT NULL DEFAULT 0;
ALTER TABLE KHKEKBelege ADD COLUMN Rabattsatz money NOT NULL DEFAULT 0;
ALTER TABLE KHKEKBelege ADD COLUMN InteressentKto varchar(20) COLLATE NOCASE NULL CHECK(length(InteressentKto) <= 20);
ALTER TABLE KHKEKBelege ADD COLUMN VorgaengerBelID int NOT NULL DEFAULT 0;
ALTER TABLE KHKEKBelege ADD COLUMN Verknuepfung smallint NOT NULL DEFAULT 0;

-- A purchase document keeps a reference text of 80 and a reference number of 50 characters (a
-- sales document 20 each). SQLite cannot widen a column, so each is moved aside, dropped, added
-- anew with its width and filled again.
ALTER TABLE KHKEKBelege ADD COLUMN ZamoMoved text NULL;
UPDATE KHKEKBelege SET ZamoMoved = Referenztext;
ALTER TABLE KHKEKBelege DROP COLUMN Referenztext;
ALTER TABLE KHKEKBelege ADD COLUMN Referenztext varchar(80) COLLATE NOCASE NULL CHECK(length(Referenztext) <= 80);
UPDATE KHKEKBelege SET Referenztext = ZamoMoved, ZamoMoved = Referenznummer;
ALTER TABLE KHKEKBelege DROP COLUMN Referenznummer;
ALTER TABLE KHKEKBelege ADD COLUMN Referenznummer varchar(50) COLLATE NOCASE NULL CHECK(length(Referenznummer) <= 50);
UPDATE KHKEKBelege SET Referenznummer = ZamoMoved;
ALTER TABLE KHKEKBelege DROP COLUMN ZamoMoved;
