-- System database, version 1: the users who may log in and the Mandants of each company
-- database of the catalogue.

-- Passwords are stored as PBKDF2-HMAC-SHA256 (Iterations rounds over Salt), hex-encoded; never
-- in clear. Active -1/0: an inactive user cannot log in.
CREATE TABLE ZamoUsers (
  UserName varchar(50) COLLATE NOCASE NOT NULL PRIMARY KEY CHECK(length(UserName) <= 50),
  PasswordHash varchar(128) COLLATE NOCASE NOT NULL CHECK(length(PasswordHash) <= 128),
  Salt varchar(64) COLLATE NOCASE NOT NULL CHECK(length(Salt) <= 64),
  Iterations int NOT NULL,
  Active smallint NOT NULL DEFAULT -1
);

-- The Mandants a catalogue database holds, with their names.
CREATE TABLE ZamoMandants (
  DatabaseName varchar(50) COLLATE NOCASE NOT NULL CHECK(length(DatabaseName) <= 50),
  Mandant smallint NOT NULL,
  Name varchar(100) COLLATE NOCASE NOT NULL CHECK(length(Name) <= 100),
  PRIMARY KEY (DatabaseName, Mandant)
);
