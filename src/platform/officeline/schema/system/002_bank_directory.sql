-- System database, version 2: the bank directory that every company shares. Verzeichnis 1 lists
-- banks by their national bank code, 2 by their BIC; Land is the country of the code.
CREATE TABLE KHKLeitzahlen (
  Land varchar(3) COLLATE NOCASE NOT NULL CHECK(length(Land) <= 3),
  Verzeichnis smallint NOT NULL,
  Leitzahl varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Leitzahl) <= 20),
  Bezeichnung varchar(40) COLLATE NOCASE NULL CHECK(length(Bezeichnung) <= 40)
);
CREATE INDEX IX_KHKLeitzahlen_Leitzahl ON KHKLeitzahlen (Land, Verzeichnis, Leitzahl);
