-- Demo data of the stand-in ERP's system database: a few entries of the bank directory, by bank
-- code (Verzeichnis 1) and by BIC (Verzeichnis 2).
INSERT INTO KHKLeitzahlen (Land, Verzeichnis, Leitzahl, Bezeichnung) VALUES
  ('DE', 1, '37040044', 'Commerzbank Köln'),
  ('DE', 1, '12030000', 'Deutsche Kreditbank Berlin'),
  ('DE', 1, '20050550', 'Hamburger Sparkasse'),
  ('DE', 1, '70150000', 'Stadtsparkasse München'),
  ('AT', 1, '19043', 'Bank Austria'),
  ('DE', 2, 'COBADEFFXXX', 'Commerzbank'),
  ('DE', 2, 'BYLADEM1001', 'Deutsche Kreditbank Berlin'),
  ('DE', 2, 'HASPDEHHXXX', 'Hamburger Sparkasse'),
  ('AT', 2, 'BKAUATWWXXX', 'Bank Austria');
