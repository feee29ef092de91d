-- Company database, version 18: the indexes on the folded text of the address columns that
-- recognition compares with LOWER(column) LIKE ... hold the column itself as well. The database
-- then tests the pattern on each entry of the index range before it reads the address row, and
-- reads only the rows that match: where many addresses share the literal beginning of a pattern
-- ("Abteilung", "Haus"), reading every row of the range cost more than reading the whole table.
DROP INDEX IX_KHKAdressen_Matchcode_Folded;
DROP INDEX IX_KHKAdressen_Name1_Folded;
DROP INDEX IX_KHKAdressen_Name2_Folded;
DROP INDEX IX_KHKAdressen_LieferZusatz_Folded;
DROP INDEX IX_KHKAdressen_LieferStrasse_Folded;
DROP INDEX IX_KHKAdressen_LieferOrt_Folded;
CREATE INDEX IX_KHKAdressen_Matchcode_Folded ON KHKAdressen (Mandant, lower(Matchcode), Matchcode);
CREATE INDEX IX_KHKAdressen_Name1_Folded ON KHKAdressen (Mandant, lower(Name1), Name1);
CREATE INDEX IX_KHKAdressen_Name2_Folded ON KHKAdressen (Mandant, lower(Name2), Name2);
CREATE INDEX IX_KHKAdressen_LieferZusatz_Folded ON KHKAdressen (Mandant, lower(LieferZusatz), LieferZusatz);
CREATE INDEX IX_KHKAdressen_LieferStrasse_Folded ON KHKAdressen (Mandant, lower(LieferStrasse), LieferStrasse);
CREATE INDEX IX_KHKAdressen_LieferOrt_Folded ON KHKAdressen (Mandant, lower(LieferOrt), LieferOrt);
