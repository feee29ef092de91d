-- Company database, version 9: the purchase data that the article import keeps per supplier of an
-- article variant. The price the supplier charges (Einzelpreis, in the Mandant's currency), the
-- supplier's discount in percent (Rabattsatz) and the unit the supplier sells in
-- (Einkaufsmengeneinheit). The supplier's order number is written with up to 31 characters, more
-- than its 30 so far: it is widened to 50. SQLite cannot widen a column, and an indexed one cannot
-- be dropped, so the index goes first, the column is moved aside, added anew and filled again.
ALTER TABLE KHKArtikelLieferant ADD COLUMN Einzelpreis money NOT NULL DEFAULT 0;
ALTER TABLE KHKArtikelLieferant ADD COLUMN Rabattsatz money NOT NULL DEFAULT 0;
ALTER TABLE KHKArtikelLieferant ADD COLUMN Einkaufsmengeneinheit varchar(10) COLLATE NOCASE NULL CHECK(length(Einkaufsmengeneinheit) <= 10);

DROP INDEX IX_KHKArtikelLieferant_Bestellnummer;
ALTER TABLE KHKArtikelLieferant ADD COLUMN ZamoMoved text NULL;
UPDATE KHKArtikelLieferant SET ZamoMoved = Bestellnummer;
ALTER TABLE KHKArtikelLieferant DROP COLUMN Bestellnummer;
ALTER TABLE KHKArtikelLieferant ADD COLUMN Bestellnummer varchar(50) COLLATE NOCASE NULL CHECK(length(Bestellnummer) <= 50);
UPDATE KHKArtikelLieferant SET Bestellnummer = ZamoMoved;
ALTER TABLE KHKArtikelLieferant DROP COLUMN ZamoMoved;
CREATE INDEX IX_KHKArtikelLieferant_Bestellnummer ON KHKArtikelLieferant (Mandant, Lieferant, Bestellnummer);
