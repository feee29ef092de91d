-- Company database, version 8: the process positions' quantities under the names the status
-- feedback reads, and the kind of each process position.
--
-- Same conventions as version 1. GGBestellt and GGGeliefert hold the quantity ordered and
-- delivered of a process line, as Bestellt and Geliefert do, which stay for the readers that use
-- them; saving a document writes both pairs alike. PosType 1 marks an article line (the only kind
-- of process line the document objects make).

ALTER TABLE KHKVKVorgaengePositionen ADD COLUMN GGBestellt money NOT NULL DEFAULT 0;
ALTER TABLE KHKVKVorgaengePositionen ADD COLUMN GGGeliefert money NOT NULL DEFAULT 0;
ALTER TABLE KHKVKVorgaengePositionen ADD COLUMN PosType smallint NOT NULL DEFAULT 1;
UPDATE KHKVKVorgaengePositionen SET GGBestellt = Bestellt, GGGeliefert = Geliefert;

ALTER TABLE KHKEKVorgaengePositionen ADD COLUMN GGBestellt money NOT NULL DEFAULT 0;
ALTER TABLE KHKEKVorgaengePositionen ADD COLUMN GGGeliefert money NOT NULL DEFAULT 0;
ALTER TABLE KHKEKVorgaengePositionen ADD COLUMN PosType smallint NOT NULL DEFAULT 1;
UPDATE KHKEKVorgaengePositionen SET GGBestellt = Bestellt, GGGeliefert = Geliefert;
