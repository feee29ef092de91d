-- Company database, version 12: indexes on the folded text of the address columns that address
-- recognition compares ignoring letter case (LOWER(column) LIKE ..., LOWER(EMail) = ...,
-- UPPER(LieferLand) = ...), with the database's own LOWER and UPPER, so that "Müller" finds
-- "MÜLLER" through an index at any size of the address table; and one on the reference number,
-- compared as it is.
CREATE INDEX IX_KHKAdressen_Matchcode_Folded ON KHKAdressen (Mandant, lower(Matchcode));
CREATE INDEX IX_KHKAdressen_Name1_Folded ON KHKAdressen (Mandant, lower(Name1));
CREATE INDEX IX_KHKAdressen_Name2_Folded ON KHKAdressen (Mandant, lower(Name2));
CREATE INDEX IX_KHKAdressen_LieferZusatz_Folded ON KHKAdressen (Mandant, lower(LieferZusatz));
CREATE INDEX IX_KHKAdressen_LieferStrasse_Folded ON KHKAdressen (Mandant, lower(LieferStrasse));
CREATE INDEX IX_KHKAdressen_LieferOrt_Folded ON KHKAdressen (Mandant, lower(LieferOrt));
CREATE INDEX IX_KHKAdressen_EMail_Folded ON KHKAdressen (Mandant, lower(EMail));
CREATE INDEX IX_KHKAdressen_LieferLand_Folded ON KHKAdressen (Mandant, upper(LieferLand));
CREATE INDEX IX_KHKAdressen_Referenz ON KHKAdressen (Mandant, Referenz);

-- The account of a recognised address (Mandant, Adresse and kind) and the Mandant's own address
-- (Kategorie 1, Verweis 'Mandant'): indexes that hold every column these lookups compare, so that
-- no index that walks all accounts of a kind, or all links of the Mandant, looks cheaper.
CREATE INDEX IX_KHKKontokorrent_Adresse_KtoArt ON KHKKontokorrent (Mandant, Adresse, KtoArt);
CREATE INDEX IX_KHKAdressenVerweise_Kategorie_Adresse ON KHKAdressenVerweise (Mandant, Kategorie, Verweis, Adresse);
