-- Company database, version 6: indexes that keep the import of an order as fast in a company with
-- many documents as in an empty one.
--
-- An id counter never hands out an id below the highest one its table holds, so every new id
-- reads Max(id) of the table. The keys of these tables lead with Mandant, which cannot serve
-- that maximum: each read scanned the whole table, once per document, process and position.
CREATE INDEX IX_KHKVKBelege_BelID ON KHKVKBelege (BelID);
CREATE INDEX IX_KHKEKBelege_BelID ON KHKEKBelege (BelID);
CREATE INDEX IX_KHKVKVorgaenge_VorID ON KHKVKVorgaenge (VorID);
CREATE INDEX IX_KHKEKVorgaenge_VorID ON KHKEKVorgaenge (VorID);
CREATE INDEX IX_KHKVKBelegePositionen_BelPosID ON KHKVKBelegePositionen (BelPosID);
CREATE INDEX IX_KHKEKBelegePositionen_BelPosID ON KHKEKBelegePositionen (BelPosID);
CREATE INDEX IX_KHKVKVorgaengePositionen_VorPosID ON KHKVKVorgaengePositionen (VorPosID);
CREATE INDEX IX_KHKEKVorgaengePositionen_VorPosID ON KHKEKVorgaengePositionen (VorPosID);
CREATE INDEX IX_KHKAdressen_Adresse ON KHKAdressen (Adresse);
CREATE INDEX IX_KHKAnsprechpartner_Nummer ON KHKAnsprechpartner (Nummer);
CREATE INDEX IX_KHKSammelmappen_Id ON KHKSammelmappen (Id);

-- The next document number is one above the highest number of the Mandant, type and year; the
-- index of migration 002 leaves out the type and read every document of the year.
CREATE INDEX IX_KHKVKBelege_Nummernkreis ON KHKVKBelege (Mandant, Belegkennzeichen, Belegjahr, Belegnummer);
CREATE INDEX IX_KHKEKBelege_Nummernkreis ON KHKEKBelege (Mandant, Belegkennzeichen, Belegjahr, Belegnummer);
