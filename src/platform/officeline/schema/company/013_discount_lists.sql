-- Company database, version 13: the discount lists that customer accounts name
-- (KHKKontokorrent.Rabattliste), read by the customer export.
CREATE TABLE KHKRabattlisten (
  Mandant smallint NOT NULL,
  ID int NOT NULL,
  Bezeichnung varchar(50) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 50),
  Aktiv smallint NOT NULL DEFAULT -1,
  PRIMARY KEY (Mandant, ID)
);
