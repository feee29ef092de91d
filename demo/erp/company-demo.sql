-- Demo company for the embedded demo and for tests: Mandant 1, a German trading company with a few
-- customers, a supplier, articles with variants, prices, document types and print processes.
-- INSERTs only; runs on a company database that has every schema migration applied.
--
-- Settings that fit this data ([SellOrderImport]): OLDocType VPW, OLTemplateDebNo 99990,
-- OLTemplateDebNoEU 99991, OLTemplateDebNoOther 99992, OLFirstDebNo 10000, OLTemplateKredNo 89990,
-- OLFirstKredNo 70000, ProductImportXMLTemplateArtNo 999999.

-- Mandant properties: name, home language of article texts (key 'D'), last period of the fiscal
-- year (key 13), account and representative number formats, article number mask, delivery
-- threshold handling of surcharges, prospect account option, variant matrix marks, creditor id.
INSERT INTO KHKMandanten (Mandant, Eigenschaft, PartnerID, Wert) VALUES
  (1, 1, '*', 'Beispiel Handels GmbH'),
  (1, 22, 'D', 'D'),
  (1, 31, '13', '12'),
  (1, 101, '*', 'Mask:=#####;Presets:=D'),
  (1, 102, '*', 'Mask:=#####;Presets:=K'),
  (1, 121, '*', '0'),
  (1, 400, '*', 'Mask:=#####;Presets:=V'),
  (1, 401, '*', 'Mask:=######;Presets:='),
  (1, 404, '*', '0'),
  (1, 411, '*', '0'),
  (1, 10014, '*', 'DE98ZZZ09999999999');

-- Currencies and rates (periods are year * 1000 + month).
INSERT INTO KHKWaehrungen (WKz, Bezeichnung, DezimalstellenPreis, DezimalstellenBetrag) VALUES
  ('EUR', 'Euro', 2, 2),
  ('USD', 'US-Dollar', 2, 2),
  ('CHF', 'Schweizer Franken', 2, 2);
INSERT INTO ZamoMandantCurrency (Mandant, FromPeriod, CurrencyCode) VALUES (1, 2000001, 'EUR');
INSERT INTO KHKWaehrungenKurse (WKz, Periode, Kurs) VALUES
  ('USD', 2026001, 1.04),
  ('USD', 2026002, 1.05),
  ('CHF', 2026001, 0.94);

-- Tax codes and tax classes: class 1 normal rate, class 2 reduced rate. Austria's threshold is
-- exceeded, so deliveries there without VAT id take the Austrian codes 20 and 21.
INSERT INTO KHKSteuertabelle (Steuercode, Bezeichnung, Steuersatz, GueltigAb, AltBuchenAuf, ErneutVerwenden, ErneutGueltigAb) VALUES
  (0, 'steuerfrei', 0, NULL, NULL, 0, NULL),
  (1, 'Umsatzsteuer 19 %', 19, NULL, NULL, 0, NULL),
  (2, 'Umsatzsteuer 7 %', 7, NULL, NULL, 0, NULL),
  (10, 'Innergemeinschaftliche Lieferung', 0, NULL, NULL, 0, NULL),
  (11, 'Ausfuhrlieferung', 0, NULL, NULL, 0, NULL),
  (20, 'Umsatzsteuer AT 20 %', 20, NULL, NULL, 0, NULL),
  (21, 'Umsatzsteuer AT 10 %', 10, NULL, NULL, 0, NULL);
INSERT INTO KHKSteuerklassen (Steuerklasse, Land, Lieferung) VALUES
  (1, '*', 1), (1, '*E', 10), (1, '*O', 1), (1, '*X', 11), (1, 'AT', 20),
  (2, '*', 2), (2, '*E', 10), (2, '*O', 2), (2, '*X', 11), (2, 'AT', 21);

INSERT INTO KHKBesteuerungsarten (Nummer, Kurzbezeichnung, Bezeichnung) VALUES
  (0, '*X', 'Steuerfrei'),
  (1, '*', 'Inland'),
  (2, '*E', 'EU mit USt-IdNr.'),
  (3, '*O', 'EU ohne USt-IdNr.'),
  (4, '*X', 'Ausfuhr'),
  (5, '*X', 'Drittland');

INSERT INTO KHKLieferschwellen (Mandant, Land, Lieferschwelle, Ueberschreitung) VALUES
  (1, 'AT', 10000, -1),
  (1, 'BE', 10000, 0),
  (1, 'EL', 10000, 0),
  (1, 'ES', 10000, 0),
  (1, 'FR', 10000, 0),
  (1, 'IT', 10000, 0),
  (1, 'NL', 10000, 0),
  (1, 'PL', 10000, 0);

-- Payment.
INSERT INTO KHKInkassoarten (Inkassoart, Bezeichnung, Kreditkarte, Lastschrift) VALUES
  ('KK', 'Kreditkarte', -1, 0),
  ('LS', 'Lastschrift', 0, -1),
  ('PP', 'PayPal', 0, 0);
INSERT INTO KHKZahlungskonditionen (Zahlungskond, Bezeichnung, Inkassoart, Nettotage, Skontotage, Skonto) VALUES
  ('RE14', '14 Tage netto', NULL, 14, 0, 0),
  ('RE30S', '30 Tage netto, 10 Tage 2 % Skonto', NULL, 30, 10, 2),
  ('VK', 'Vorkasse', NULL, 0, 0, 0),
  ('KK', 'Kreditkarte', 'KK', 0, 0, 0),
  ('LS', 'Lastschrift', 'LS', 0, 0, 0),
  ('PAYPAL', 'PayPal', 'PP', 0, 0, 0);

-- Groups. Languages are shared by every Mandant (Mandant 0).
INSERT INTO KHKGruppen (Mandant, Typ, Gruppe, Bezeichnung) VALUES
  (0, 2, 'D', 'Deutsch'),
  (0, 2, 'E', 'Englisch'),
  (0, 2, 'F', 'Französisch'),
  (1, 11, 'WEB', 'Webshop-Kunden'),
  (1, 11, 'B2B', 'Geschäftskunden'),
  (1, 12, 'LIEF', 'Lieferanten'),
  (1, 31, 'VISA', 'Visa'),
  (1, 31, 'MC', 'Mastercard'),
  (1, 31, 'AMEX', 'American Express'),
  (1, 51, 'SHOP', 'Adresse aus dem Webshop'),
  (1, 52, 'WEBSHOP', 'Kunde aus dem Webshop'),
  (1, 10000, '1', 'Buchungskreis Webshop'),
  (1, 40008, 'DHL', 'DHL Paket'),
  (1, 40008, 'UPS', 'UPS Standard'),
  (1, 40008, 'ABH', 'Selbstabholung'),
  (1, 40011, 'FH', 'frei Haus'),
  (1, 40011, 'UNFREI', 'unfrei');

INSERT INTO KHKKostenstellen (Mandant, KstStelle, Bezeichnung, Aktiv) VALUES
  (1, '1000', 'Vertrieb Webshop', -1),
  (1, '2000', 'Verwaltung', -1);
INSERT INTO KHKSachkonten (Mandant, SaKto, Bezeichnung) VALUES
  (1, '8125', 'Steuerfreie innergemeinschaftliche Lieferungen'),
  (1, '8300', 'Erlöse 7 % USt'),
  (1, '8400', 'Erlöse 19 % USt');
INSERT INTO KHKLagerplaetze (Mandant, PlatzID, Kurzbezeichnung, Lagerkennung, Bezeichnung) VALUES
  (1, 1, 'HL-01-01', 'HL', 'Hauptlager Regal 1'),
  (1, 2, 'HL-01-02', 'HL', 'Hauptlager Regal 2'),
  (1, 3, 'VS-01', 'VS', 'Versandlager');

-- Addresses: 1 the Mandant, 2 to 5 the addresses of the template accounts, 6 the one-time
-- customer, 7 to 10 customers, 11 the supplier, 12 a delivery address of customer 10001,
-- 13 the representative, 14 a prospect without account. Customer 10003 has a ";" in its second
-- name line and a line break in its delivery addition, as shops' customer files do.
INSERT INTO KHKAdressen (Mandant, Adresse, Matchcode, Anrede, Name1, Name2, LieferZusatz, LieferStrasse, LieferPLZ, LieferOrt, LieferLand, Land, EMail, Gruppe, Ansprache, Sprache, Telefon, Erstkontakt, Aktiv) VALUES
  (1, 1, 'Beispiel Handels GmbH', 'Firma', 'Beispiel Handels GmbH', NULL, NULL, 'Hafenstraße 12', '20457', 'Hamburg', 'DE', 'DE', 'info@beispiel-handel.example', NULL, NULL, 'D', '040 1234560', '2020-01-01 00:00:00', -1),
  (1, 2, 'Vorlage Debitor Inland', NULL, 'Vorlage Debitor Inland', NULL, NULL, NULL, NULL, NULL, 'DE', 'DE', NULL, 'WEB', 'Sehr geehrte Damen und Herren', 'D', NULL, '2020-01-01 00:00:00', -1),
  (1, 3, 'Vorlage Debitor EU', NULL, 'Vorlage Debitor EU', NULL, NULL, NULL, NULL, NULL, 'AT', 'AT', NULL, 'WEB', 'Sehr geehrte Damen und Herren', 'D', NULL, '2020-01-01 00:00:00', -1),
  (1, 4, 'Vorlage Debitor Drittland', NULL, 'Vorlage Debitor Drittland', NULL, NULL, NULL, NULL, NULL, 'CH', 'CH', NULL, 'WEB', 'Dear Sir or Madam', 'E', NULL, '2020-01-01 00:00:00', -1),
  (1, 5, 'Vorlage Kreditor', NULL, 'Vorlage Kreditor', NULL, NULL, NULL, NULL, NULL, 'DE', 'DE', NULL, 'LIEF', 'Sehr geehrte Damen und Herren', 'D', NULL, '2020-01-01 00:00:00', -1),
  (1, 6, 'Einmalkunde', NULL, 'Einmalkunde Webshop', NULL, NULL, NULL, NULL, NULL, 'DE', 'DE', NULL, 'WEB', 'Sehr geehrte Damen und Herren', 'D', NULL, '2020-01-01 00:00:00', -1),
  (1, 7, 'Berger, Köln', 'Frau', 'Anna Berger', NULL, NULL, 'Lindenweg 4', '50667', 'Köln', 'DE', 'DE', 'anna.berger@example.com', 'WEB', 'Sehr geehrte Frau Berger', 'D', '0221 555123', '2024-03-11 10:15:00', -1),
  (1, 8, 'Müller & Co. KG, München', 'Firma', 'Müller & Co. KG', 'Großhandel', NULL, 'Bahnhofstr. 12', '80335', 'München', 'DE', 'DE', 'einkauf@mueller-co.example', 'B2B', 'Sehr geehrte Damen und Herren', 'D', '089 4711', '2023-09-01 08:00:00', -1),
  (1, 9, 'Gasthof Alpenblick, Innsbruck', 'Firma', 'Gasthof Alpenblick', 'Familie Huber', NULL, 'Dorfplatz 3', '6020', 'Innsbruck', 'AT', 'AT', 'office@alpenblick.example', 'B2B', 'Sehr geehrte Familie Huber', 'D', NULL, '2025-05-20 14:30:00', -1),
  (1, 10, 'Uhren Keller AG, Zürich', 'Firma', 'Uhren Keller AG', 'Uhren; Schmuck & Juwelen', 'Eingang Hof
bitte läuten', 'Bahnhofstrasse 8', '8001', 'Zürich', 'CH', 'CH', 'info@uhren-keller.example', 'B2B', 'Sehr geehrte Damen und Herren', 'D', NULL, '2025-07-02 09:00:00', -1),
  (1, 11, 'Papier Werke GmbH, Bielefeld', 'Firma', 'Papier Werke GmbH', NULL, NULL, 'Industriestraße 7', '33602', 'Bielefeld', 'DE', 'DE', 'vertrieb@papierwerke.example', 'LIEF', 'Sehr geehrte Damen und Herren', 'D', '0521 998877', '2021-02-15 00:00:00', -1),
  (1, 12, 'Müller & Co. KG Lager, Garching', 'Firma', 'Müller & Co. KG', 'Warenannahme', 'Tor 3', 'Am Lager 1', '85748', 'Garching', 'DE', 'DE', NULL, 'B2B', NULL, 'D', NULL, '2024-01-10 00:00:00', -1),
  (1, 13, 'Wagner, München', 'Herr', 'Thomas Wagner', NULL, NULL, 'Sonnenstraße 20', '80331', 'München', 'DE', 'DE', 't.wagner@example.com', NULL, 'Sehr geehrter Herr Wagner', 'D', '0171 2345678', '2025-01-01 00:00:00', -1),
  (1, 14, 'Schmidt, Berlin', 'Herr', 'Jonas Schmidt', NULL, 'c/o Atelier Nord', 'Kastanienallee 9', '10435', 'Berlin', 'DE', 'DE', 'jonas.schmidt@example.com', 'WEB', 'Sehr geehrter Herr Schmidt', 'D', NULL, '2026-01-15 00:00:00', -1);

INSERT INTO KHKAdressenVerweise (Mandant, Adresse, Kategorie, Verweis, Funktion, Eigentuemer) VALUES
  (1, 1, 1, 'Mandant', '*', -1),
  (1, 12, 41, '10001.0001', '*', -1),
  (1, 13, 42, 'V00001', '*', -1);

-- Accounts: three debtor templates (home, EU, other countries), one creditor template, the
-- one-time-customer account, four customers and a supplier.
INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, KtoTyp, Adresse, Matchcode, Aktiv, Wkz, Mahnwesen, Preisliste, Preiskennzeichen, Besteuerung, EULand, EUUStID, Zahlungskond, Versand, Lieferbedingung, Vertreter, Gruppe, Kostenstelle, Teillieferungen, Provisionsfaehig) VALUES
  (1, '99990', 'D', 2, 2, 'Vorlage Debitor Inland', -1, 'EUR', 1, 1, 0, 1, NULL, NULL, 'RE14', 'DHL', 'FH', NULL, 'WEB', '1000', -1, -1),
  (1, '99991', 'D', 2, 3, 'Vorlage Debitor EU', -1, 'EUR', 1, 1, 0, 3, NULL, NULL, 'VK', 'DHL', 'FH', NULL, 'WEB', '1000', -1, -1),
  (1, '99992', 'D', 2, 4, 'Vorlage Debitor Drittland', -1, 'EUR', 1, 1, 0, 5, NULL, NULL, 'VK', 'UPS', 'UNFREI', NULL, 'WEB', '1000', -1, -1),
  (1, '99900', 'D', 1, 6, 'Einmalkunde Webshop', -1, 'EUR', 0, 1, 0, 1, NULL, NULL, 'VK', 'DHL', 'FH', NULL, 'WEB', '1000', 0, 0),
  (1, '10000', 'D', 0, 7, 'Berger, Köln', -1, 'EUR', 1, 1, 0, 1, NULL, NULL, 'RE14', 'DHL', 'FH', NULL, 'WEB', '1000', -1, -1),
  (1, '10001', 'D', 0, 8, 'Müller & Co. KG, München', -1, 'EUR', 1, 1, 0, 1, NULL, NULL, 'RE30S', 'UPS', 'FH', 'V00001', 'B2B', '1000', -1, -1),
  (1, '10002', 'D', 0, 9, 'Gasthof Alpenblick, Innsbruck', -1, 'EUR', 1, 1, 0, 2, 'AT', 'ATU12345678', 'VK', 'DHL', 'FH', NULL, 'B2B', '1000', -1, -1),
  (1, '10003', 'D', 0, 10, 'Uhren Keller AG, Zürich', -1, 'CHF', 1, 1, 0, 5, NULL, NULL, 'VK', 'UPS', 'UNFREI', NULL, 'B2B', '1000', -1, -1),
  (1, '70000', 'K', 0, 11, 'Papier Werke GmbH, Bielefeld', -1, 'EUR', 0, 0, 0, 1, NULL, NULL, 'RE30S', NULL, NULL, NULL, 'LIEF', NULL, -1, 0),
  (1, '89990', 'K', 2, 5, 'Vorlage Kreditor', -1, 'EUR', 0, 0, 0, 1, NULL, NULL, 'RE30S', NULL, NULL, NULL, 'LIEF', NULL, -1, 0);

-- Discount lists; customer 10001 buys with the dealers' one.
INSERT INTO KHKRabattlisten (Mandant, ID, Bezeichnung, Aktiv) VALUES
  (1, 1, 'Händler 5 %', -1),
  (1, 2, 'Großhandel 10 %', -1);
UPDATE KHKKontokorrent SET Rabattliste = 1 WHERE Mandant = 1 AND Kto = '10001' AND KtoArt = 'D';

INSERT INTO KHKAnsprechpartner (Mandant, Nummer, Adresse, Ansprechpartner, EMail, Position, Anrede, Vorname, Nachname, Telefon, Abteilung, Briefanrede) VALUES
  (1, 1, 8, 'Petra Müller', 'p.mueller@mueller-co.example', 'Einkauf', 'Frau', 'Petra', 'Müller', '089 4711-20', 'Einkauf', 'Sehr geehrte Frau Müller');

INSERT INTO KHKVertreter (Mandant, Vertreternummer, Matchcode, IstProvision, Personalnummer, Kostenstelle, Provisionsgruppe, IstHandelsvertreter, Steuercode, Aufnahme, Aktiv) VALUES
  (1, 'V00001', 'Wagner, München', -1, 'P-017', '1000', 'P1', 0, 0, '2025-01-01 00:00:00', -1);

-- Articles: two plain articles, a retired one with a replacement, one with three variants, a
-- teapot with automatic accessories (a strainer and filters), and the template that new articles
-- are copied from.
INSERT INTO KHKArtikelgruppen (Mandant, Hauptartikelgruppe, Artikelgruppe, Vaterartikelgruppe, Bezeichnung, Gruppenebene, HatUntergruppen) VALUES
  (1, 'HAUSHALT', 'HAUSHALT', 'EMPTY', 'Haushaltswaren', 1, -1),
  (1, 'HAUSHALT', 'KUECHE', 'HAUSHALT', 'Küchenbedarf', 2, 0),
  (1, 'LEBENSM', 'LEBENSM', 'EMPTY', 'Lebensmittel', 1, 0),
  (1, 'TEXTIL', 'TEXTIL', 'EMPTY', 'Textilien', 1, 0);

INSERT INTO KHKArtikel (Mandant, Artikelnummer, Matchcode, Bezeichnung1, Bezeichnung2, Langtext, Basismengeneinheit, Verkaufsmengeneinheit, Lagermengeneinheit, Lagerfuehrung, Hauptartikelgruppe, Artikelgruppe, Vaterartikelgruppe, Steuerklasse, SachkontoVK, Hersteller, HArtikelnummer, Hauptlieferant, Ersatzartikelnummer, IstVerkaufsartikel, IstVorlage, Aktiv) VALUES
  (1, '100001', 'Kaffeebecher Steingut', 'Kaffeebecher Steingut', '300 ml, weiß', 'Spülmaschinenfester Becher aus Steingut.', 'Stk', 'Stk', 'Stk', -1, 'HAUSHALT', 'KUECHE', 'HAUSHALT', 1, '8400', 'Keramik Nord', 'KN-300-W', '70000', NULL, -1, 0, -1),
  (1, '100002', 'Tee Darjeeling 250 g', 'Tee Darjeeling', '250 g Dose', NULL, 'Stk', 'Stk', 'Stk', -1, 'LEBENSM', 'LEBENSM', 'EMPTY', 2, '8300', NULL, NULL, '70000', NULL, -1, 0, -1),
  (1, '100003', 'Kaffeebecher alt', 'Kaffeebecher (Vorgängermodell)', NULL, NULL, 'Stk', 'Stk', 'Stk', -1, 'HAUSHALT', 'KUECHE', 'HAUSHALT', 1, '8400', NULL, NULL, NULL, '100001', 0, 0, -1),
  (1, '100010', 'T-Shirt Basic', 'T-Shirt Basic', 'Baumwolle', NULL, 'Stk', 'Stk', 'Stk', -1, 'TEXTIL', 'TEXTIL', 'EMPTY', 1, '8400', NULL, NULL, '70000', NULL, -1, 0, -1),
  (1, '100005', 'Teekanne Glas', 'Teekanne Glas 1,2 l', 'mit Deckel', NULL, 'Stk', 'Stk', 'Stk', -1, 'HAUSHALT', 'KUECHE', 'HAUSHALT', 1, '8400', NULL, NULL, '70000', NULL, -1, 0, -1),
  (1, '100006', 'Teesieb Edelstahl', 'Teesieb Edelstahl', NULL, NULL, 'Stk', 'Stk', 'Stk', -1, 'HAUSHALT', 'KUECHE', 'HAUSHALT', 1, '8400', NULL, NULL, '70000', NULL, -1, 0, -1),
  (1, '100007', 'Teefilter 100 Stk', 'Teefilter Papier', '100 Stück', NULL, 'Pck', 'Pck', 'Pck', -1, 'HAUSHALT', 'KUECHE', 'HAUSHALT', 1, '8400', NULL, NULL, '70000', NULL, -1, 0, -1),
  (1, '999999', 'Vorlage Webshop-Artikel', 'Vorlage Webshop-Artikel', NULL, NULL, 'Stk', 'Stk', 'Stk', 0, NULL, NULL, NULL, 1, '8400', NULL, NULL, NULL, NULL, -1, -1, -1);

INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID, EANNummer, Gewicht, KalkulatorischerEK, LetzterEK, MittlererEK, Lagerbestand, LagerbestandOhneDispo, LagerbestandVerfuegbar, Hauptlieferant, Dispoformel) VALUES
  (1, '100001', 0, '4012345000016', 0.35, 2.1, 2.1, 2.05, 120, 120, 115, '70000', 1),
  (1, '100002', 0, '4012345000023', 0.3, 3.2, 3.2, 3.2, 40, 40, 40, '70000', 1),
  (1, '100003', 0, '4012345000030', 0.35, 1.9, 1.9, 1.9, 0, 0, 0, NULL, 0),
  (1, '100010', 1, '4012345000108', 0.18, 4.5, 4.5, 4.5, 25, 25, 25, '70000', 1),
  (1, '100010', 2, '4012345000115', 0.2, 4.5, 4.5, 4.5, 30, 30, 28, '70000', 1),
  (1, '100010', 3, '4012345000122', 0.22, 4.5, 4.5, 4.5, 0, 0, 0, '70000', 1),
  (1, '100005', 0, '4012345000054', 0.9, 11, 11, 11, 12, 12, 12, '70000', 1),
  (1, '100006', 0, '4012345000061', 0.05, 1.2, 1.2, 1.2, 50, 50, 50, '70000', 1),
  (1, '100007', 0, '4012345000078', 0.1, 0.6, 0.6, 0.6, 200, 200, 200, '70000', 1),
  (1, '999999', 0, NULL, 0, 0, 0, 0, 0, 0, 0, NULL, 1);

-- The supplier's order numbers of the articles it delivers.
INSERT INTO KHKArtikelLieferant (Mandant, Artikelnummer, AuspraegungID, Lieferant, Bestellnummer, Hauptlieferant) VALUES
  (1, '100001', 0, '70000', 'PW-KB300-W', -1),
  (1, '100002', 0, '70000', 'PW-TEE-250', -1),
  (1, '100010', 1, '70000', 'PW-TS-S', -1),
  (1, '100010', 2, '70000', 'PW-TS-M', -1),
  (1, '100010', 3, '70000', 'PW-TS-L', -1);

INSERT INTO KHKArtikelBezeichnung (Mandant, Artikelnummer, Sprache, Bezeichnung1, Bezeichnung2, Langtext) VALUES
  (1, '100001', 'E', 'Stoneware coffee mug', '300 ml, white', 'Dishwasher-safe stoneware mug.');

INSERT INTO KHKPreislisten (Mandant, ID, Bezeichnung, Aktiv, IstBruttopreis, Basisliste, DezimalstellenPreis, WKz) VALUES
  (1, 1, 'VK1', -1, 0, 0, 2, 'EUR'),
  (1, 2, 'VK-Brutto', -1, -1, 1, 255, 'EUR'),
  (1, 12, 'Zubehör-Staffel', -1, 0, 0, 2, 'EUR');
INSERT INTO KHKPreislistenArtikel (Mandant, ListeID, Artikelnummer, AuspraegungID, AbMenge, Einzelpreis) VALUES
  (1, 1, '100001', 0, 0, 8.4),
  (1, 1, '100001', 0, 10, 7.9),
  (1, 1, '100002', 0, 0, 6.5),
  (1, 1, '100003', 0, 0, 7),
  (1, 1, '100010', 1, 0, 14.95),
  (1, 1, '100010', 2, 0, 14.95),
  (1, 1, '100010', 3, 0, 14.95),
  (1, 2, '100001', 0, 0, 9.99),
  (1, 1, '100005', 0, 0, 24.9),
  (1, 1, '100006', 0, 0, 4.5),
  (1, 1, '100007', 0, 0, 2.5),
  (1, 12, '100007', 0, 1, 2.2),
  (1, 12, '100007', 0, 3, 1.9);

-- The teapot 100005 comes with a tea strainer at a special price and two packs of filters per
-- teapot, priced by the graduated list "Zubehör-Staffel".
INSERT INTO KHKArtikelZubehoer (Mandant, ZubehoerID, UrsprungsArt, Ursprungsnummer, UrsprungsAuspraegungID, ZubehoerArt, Zubehoernummer, ZubehoerAuspraegungID, Automatisch, Mengenberechnung, MengenFaktor, Preisgrundlagen, ManuellerPreis, PreislisteID) VALUES
  (1, 101, 1, '100005', 0, 1, '100006', 0, -1, 1, 1, 1, 3.5, 0),
  (1, 102, 1, '100005', 0, 1, '100007', 0, -1, 2, 2, 3, 0, 12);

-- Document types (VPW is the default type of web-shop orders).
INSERT INTO KHKVKBelegarten (Kennzeichen, Bezeichnung, Basiskennzeichen, Art, Lagerbuchung, GGGeliefertWirkung, AnzeigeIndex) VALUES
  ('VPA', 'Angebot', 'VPA', 1, 0, 0, 1),
  ('VPW', 'Web-Shop Bestellung', 'VPA', 1, 0, 0, 2),
  ('VVA', 'Auftragsbestätigung', 'VVA', 2, 0, 0, 3),
  ('VLL', 'Lieferschein', 'VLL', 3, -1, 1, 4),
  ('VFR', 'Rechnung', 'VFR', 4, 0, 0, 5),
  ('VSD', 'Direktrechnung', 'VSD', 5, -1, 1, 6),
  ('VSS', 'Sofortauftrag', 'VSS', 6, -1, 1, 7),
  ('VGS', 'Gutschrift', 'VGS', 7, 0, 0, 8);
INSERT INTO KHKEKBelegarten (Kennzeichen, Bezeichnung, Basiskennzeichen, Art, Lagerbuchung, GGGeliefertWirkung, AnzeigeIndex) VALUES
  ('EAN', 'Anfrage', 'EAN', 0, 0, 0, 1),
  ('EBE', 'Bestellung', 'EBE', 1, 0, 0, 2),
  ('EWE', 'Wareneingang', 'EWE', 2, -1, 1, 3),
  ('ERE', 'Rechnung', 'ERE', 3, 0, 0, 4),
  ('EGS', 'Gutschrift', 'EGS', 11, 0, 0, 5);

-- Print processes: two for web-shop orders (1 is the standard), a variant that batch printing
-- never takes, one for purchase orders; the simple print control lists the first two as well.
INSERT INTO KHKDruckprozesse2 (TAN, Typ, Bezeichnung, Variante) VALUES
  (1, 4000, 'Web-Auftrag', ''),
  (2, 4000, 'Web-Auftrag mit Lieferschein', ''),
  (3, 4000, 'Web-Auftrag Kopie', 'Kopie'),
  (4, 4100, 'Bestellung', '');
INSERT INTO KHKDruckprozesseBelegarten2 (DruckprozessTAN, Belegkennzeichen, IstStandard) VALUES
  (1, 'VPW', -1),
  (2, 'VPW', 0),
  (2, 'VSS', -1),
  (3, 'VPW', 0),
  (4, 'EBE', -1);
INSERT INTO KHKDruckprozesseDruckbelege2 (Tan, DruckprozessTAN, Berichtname, Druckindex, Druckmodus, Warten, Exemplare) VALUES
  (11, 1, 'Auftrag Web-Shop', 1, 3, 0, 1),
  (21, 2, 'Auftrag Web-Shop', 1, 3, 0, 1),
  (22, 2, 'Lieferschein', 2, 3, -1, 1),
  (31, 3, 'Auftrag Kopie', 1, 3, 0, 1),
  (41, 4, 'Bestellung', 1, 3, 0, 1);
INSERT INTO KHKDruckprozesse (Druckprozess, Typ, Bezeichnung) VALUES
  (1, 4000, 'Web-Auftrag'),
  (2, 4000, 'Web-Auftrag mit Lieferschein');
INSERT INTO KHKDruckprozesseBelegarten (Druckprozess, Belegkennzeichen) VALUES
  (1, 'VPW'),
  (2, 'VPW'),
  (2, 'VSS');
INSERT INTO KHKDruckprozesseDruckbelege (Druckprozess, Druckbeleg, Berichtname, Druckindex, Druckmodus) VALUES
  (1, 1, 'Auftrag Web-Shop', 1, 3),
  (2, 1, 'Auftrag Web-Shop', 1, 3),
  (2, 2, 'Lieferschein', 2, 3);

-- Details of document types: web-shop orders and order confirmations reserve stock and bring
-- head and foot texts, purchase orders a head text.
INSERT INTO ZamoDocumentTypeDetails (Mandant, DocumentClass, TypeCode, StockAllocation, HeadText, FootText) VALUES
  (1, 4000, 'VPW', -1, 'Vielen Dank für Ihre Bestellung in unserem Webshop.', 'Es gelten unsere Allgemeinen Geschäftsbedingungen.'),
  (1, 4000, 'VVA', -1, 'Wir bestätigen Ihren Auftrag wie folgt:', NULL),
  (1, 4100, 'EBE', 0, 'Wir bestellen zu den vereinbarten Bedingungen:', NULL);

-- Number ranges of 2026; a later year continues with the same first numbers. Types without a
-- range count from 1.
INSERT INTO ZamoNumberRanges (Mandant, DocumentClass, TypeCode, Year, FirstNumber, LastNumber, LimitNumber) VALUES
  (1, 4000, 'VPW', 2026, 10001, 0, 19999),
  (1, 4000, 'VVA', 2026, 20001, 0, 29999),
  (1, 4000, 'VFR', 2026, 50001, 0, 59999),
  (1, 4100, 'EBE', 2026, 70001, 0, 79999),
  (1, 4100, 'EWE', 2026, 80001, 0, 89999);

-- Müller & Co. KG (10001, address 8) pays by SEPA core debit from its account at the
-- Commerzbank; the mandate is active.
INSERT INTO KHKBankverbindungenD (Id, Mandant, Adresse, Matchcode, MatchcodeIban, Konto, BLZ, IBAN, Swift, Institut, Attribut, Kontoinhaber, Lastschrift, LastschriftStandard, Lastschriftkennzeichen) VALUES
  (1, 1, 8, 'Blz 37040044 Kto 532013000', 'IBAN DE89370400440532013000 BIC COBADEFFXXX', '532013000', '37040044', 'DE89370400440532013000', 'COBADEFFXXX', 'Commerzbank', 1, 'Müller & Co. KG', -1, -1, '99');
INSERT INTO KHKSepaLsMandat (Id, Mandant, BankverbindungID, Land, SignierungsDatum, Mandatstyp, Lastschrifttyp, AktivierungsStatus) VALUES
  (1, 1, 1, 1, '2026-01-15 00:00:00', 2, 0, 2);
INSERT INTO KHKSepaLsMandatVersion (Id, Mandant, MandatId, DebitorIBAN, DebitorBIC, UCI, MandatsNummer, Aktuell, ErstelltAm, DebitorName, DebitorStrasse, DebitorPlz, DebitorOrt, DebitorLand, CreditorName) VALUES
  (1, 1, 1, 'DE89370400440532013000', 'COBADEFFXXX', 'DE98ZZZ09999999999', 'M-10001', -1, '2026-01-15 00:00:00', 'Müller & Co. KG', 'Bahnhofstr. 12', '80335', 'München', 'DE', 'Beispiel Handels GmbH');

-- article export catalogue
-- The shop's catalogue: the T-shirt's three sizes as values of the dimension "Größe" (with English
-- texts), a tea set sold as a trade part list (teapot and strainer) in the third-level group
-- "Tee-Sets", prices for the set, and customer prices of Müller & Co. KG (10001).
INSERT INTO KHKVarianten (Mandant, Variante, Bezeichnung, Sortierung) VALUES
  (1, 1, 'Größe', 1);
INSERT INTO KHKVariantenTexte (Mandant, Variante, Sprache, Bezeichnung) VALUES
  (1, 1, 'E', 'Size');
INSERT INTO KHKVariantenAuspraegungen (Mandant, AuspraegungID, Bezeichnung, Sortierung1, Sortierung2, Variante) VALUES
  (1, 1, 'S', 1, 0, 1),
  (1, 2, 'M', 2, 0, 1),
  (1, 3, 'L', 3, 0, 1);
INSERT INTO KHKVariantenAuspraegungenTexte (Mandant, AuspraegungID, Sprache, Bezeichnung) VALUES
  (1, 1, 'E', 'small'),
  (1, 2, 'E', 'medium'),
  (1, 3, 'E', 'large');

INSERT INTO KHKArtikelgruppen (Mandant, Hauptartikelgruppe, Artikelgruppe, Vaterartikelgruppe, Bezeichnung, Gruppenebene, HatUntergruppen) VALUES
  (1, 'HAUSHALT', 'TEESETS', 'KUECHE', 'Tee-Sets', 3, 0);
INSERT INTO KHKArtikel (Mandant, Artikelnummer, Matchcode, Bezeichnung1, Bezeichnung2, Basismengeneinheit, Verkaufsmengeneinheit, Lagermengeneinheit, Lagerfuehrung, Hauptartikelgruppe, Artikelgruppe, Vaterartikelgruppe, Steuerklasse, SachkontoVK, Stuecklistentyp, IstVerkaufsartikel, IstVorlage, Aktiv) VALUES
  (1, '100008', 'Tee-Set "Ostfriesland"', 'Tee-Set "Ostfriesland"', 'Kanne & Sieb', 'Set', 'Set', 'Set', 0, 'HAUSHALT', 'TEESETS', 'KUECHE', 1, '8400', 2, -1, 0, -1);
INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID, EANNummer, Gewicht, KalkulatorischerEK, LetzterEK, MittlererEK, Lagerbestand, LagerbestandOhneDispo, LagerbestandVerfuegbar, Hauptlieferant, Dispoformel) VALUES
  (1, '100008', 0, '4012345000085', 0.95, 12.2, 12.2, 12.2, 0, 0, 0, NULL, 0);
INSERT INTO KHKArtikelStueckliste (Mandant, Stueckliste, Position, Element, AuspraegungID, Menge) VALUES
  (1, '100008', 1, '100005', 0, 1),
  (1, '100008', 2, '100006', 0, 1);
INSERT INTO KHKPreislistenArtikel (Mandant, ListeID, Artikelnummer, AuspraegungID, AbMenge, Einzelpreis) VALUES
  (1, 1, '100008', 0, 0, 27.5),
  (1, 1, '100008', 0, 5, 25.9);
INSERT INTO KHKArtikelKunden (Mandant, Artikelnummer, AuspraegungID, Kunde, Einzelpreis, Rabatt, Kundenartikelnummer, Kundenbezeichnung) VALUES
  (1, '100001', 0, '10001', 7.5, 0, 'MC-4711', 'Becher weiß'),
  (1, '100010', 2, '10001', 13.5, 0, 'MC-TS-M', 'Shirt M');

-- stock and purchase figures
-- Articles that show how the export computes stock, replenishment and purchase-price figures
-- (their numbers begin "FIG-"): a screw with stock on three warehouse places and planned stock
-- movements, a nut kept in packs of two (unit factor 0.5), washers without stock keeping, a shirt
-- with two variants, a kit whose part list holds a module that is a part list itself, a trade set
-- priced and counted from its components, and a lamp made by production from screws and nuts.
INSERT INTO KHKArtikel (Mandant, Artikelnummer, Matchcode, Bezeichnung1, Basismengeneinheit, Lagermengeneinheit, UmrechnungsFaktorLME, Lagerfuehrung, Steuerklasse, Hauptlieferant, Stuecklistentyp, IstVerkaufsartikel, Aktiv) VALUES
  (1, 'FIG-SCHRAUBE', 'SCHRAUBE M4', 'Schraube M4 x 20', 'Stk', 'Stk', 1, -1, 1, '70000', 0, -1, -1),
  (1, 'FIG-MUTTER', 'MUTTER M4', 'Mutter M4', 'Stk', 'Pack', 0.5, -1, 1, '70000', 0, -1, -1),
  (1, 'FIG-SCHEIBE', 'SCHEIBE M4', 'Unterlegscheibe M4', 'Stk', 'Stk', 1, 0, 1, '70000', 0, -1, -1),
  (1, 'FIG-SHIRT', 'SHIRT', 'Werkstatt-Shirt', 'Stk', 'Stk', 1, -1, 1, '70000', 0, -1, -1),
  (1, 'FIG-MODUL', 'MODUL', 'Befestigungsmodul', 'Stk', 'Stk', 1, 0, 1, NULL, 1, -1, -1),
  (1, 'FIG-BAUSATZ', 'BAUSATZ', 'Regal-Bausatz', 'Stk', 'Stk', 1, -1, 1, NULL, 1, -1, -1),
  (1, 'FIG-SET', 'SET', 'Schrauben-Set', 'Stk', 'Stk', 1, 0, 1, '70000', 2, -1, -1),
  (1, 'FIG-LAMPE', 'LAMPE', 'Werkstattlampe', 'Stk', 'Stk', 1, -1, 1, NULL, 0, -1, -1);
INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID, KalkulatorischerEK, LetzterEK, MittlererEK, Lagerbestand, LagerbestandOhneDispo, LagerbestandVerfuegbar, Hauptlieferant) VALUES
  (1, 'FIG-SCHRAUBE', 0, 0.12, 0.1, 0.11, 100, 100, 80, '70000'),
  (1, 'FIG-MUTTER', 0, 0.06, 0.05, 0.05, 40, 40, 30, '70000'),
  (1, 'FIG-SCHEIBE', 0, 0.02, 0.02, 0.02, 0, 0, 0, '70000'),
  (1, 'FIG-SHIRT', 1, 4.6, 4.5, 4.4, 12, 12, 10, '70000'),
  (1, 'FIG-SHIRT', 2, 4.6, 4.5, 4.4, 7, 7, 7, '70000'),
  (1, 'FIG-MODUL', 0, 0.9, 0.9, 0.9, 0, 0, 0, NULL),
  (1, 'FIG-BAUSATZ', 0, 2, 2, 2, 2, 2, 2, NULL),
  (1, 'FIG-SET', 0, 9.99, 9.99, 9.99, 5, 5, 5, '70000'),
  (1, 'FIG-LAMPE', 0, 15, 15, 15, 1, 1, 1, NULL);
-- The screw lies in both places of the main warehouse and in the dispatch warehouse, the nut in
-- the main warehouse.
INSERT INTO KHKLagerplatzbestaende (Mandant, BestandsID, PlatzID, Lagerkennung, Artikelnummer, AuspraegungID, Bestand) VALUES
  (1, 9001, 1, 'HL', 'FIG-SCHRAUBE', 0, 60),
  (1, 9002, 2, 'HL', 'FIG-SCHRAUBE', 0, 25),
  (1, 9003, 3, 'VS', 'FIG-SCHRAUBE', 0, 15),
  (1, 9004, 1, 'HL', 'FIG-MUTTER', 0, 30);
-- Planned movements of the screw: a purchase arriving, two sales orders (one due yesterday in the
-- tests' time, one in three weeks) and a far purchase beyond any horizon.
INSERT INTO KHKDispoArtikel (Mandant, ID, Artikelnummer, AuspraegungID, Menge, Liefertermin, Type) VALUES
  (1, 9001, 'FIG-SCHRAUBE', 0, 20, '2026-02-06 12:00:00', 1),
  (1, 9002, 'FIG-SCHRAUBE', 0, -30, '2026-02-23 00:00:00', 0),
  (1, 9003, 'FIG-SCHRAUBE', 0, -5, '2026-02-02 08:00:00', 0),
  (1, 9004, 'FIG-SCHRAUBE', 0, 50, '2040-01-01 00:00:00', 1);
INSERT INTO KHKArtikelLieferant (Mandant, Artikelnummer, AuspraegungID, Lieferant, Bestellnummer, Hauptlieferant, Einzelpreis, Wiederbeschaffungszeit, Mindestbestellmenge) VALUES
  (1, 'FIG-SCHRAUBE', 0, '70000', 'PW-S-M4', -1, 0.115, 5, 100),
  (1, 'FIG-MUTTER', 0, '70000', 'PW-M-M4', -1, 0.045, 12, 50),
  (1, 'FIG-SCHEIBE', 0, '70000', 'PW-U-M4', -1, 0.015, 3, 500),
  (1, 'FIG-SHIRT', 1, '70000', 'PW-SH-1', -1, 4.25, 20, 10);
-- The module holds two screws and two washers; the kit four screws, four nuts and the module; the
-- set ten screws, ten nuts and a shirt of size 1.
INSERT INTO KHKArtikelStueckliste (Mandant, Stueckliste, Position, Element, AuspraegungID, Menge) VALUES
  (1, 'FIG-MODUL', 1, 'FIG-SCHRAUBE', 0, 2),
  (1, 'FIG-MODUL', 2, 'FIG-SCHEIBE', 0, 2),
  (1, 'FIG-BAUSATZ', 1, 'FIG-SCHRAUBE', 0, 4),
  (1, 'FIG-BAUSATZ', 2, 'FIG-MUTTER', 0, 4),
  (1, 'FIG-BAUSATZ', 3, 'FIG-MODUL', 0, 1),
  (1, 'FIG-SET', 1, 'FIG-SCHRAUBE', 0, 10),
  (1, 'FIG-SET', 2, 'FIG-MUTTER', 0, 10),
  (1, 'FIG-SET', 3, 'FIG-SHIRT', 1, 1);
-- The lamp is made from three screws and one pack of nuts (two nuts) in an assembly step; the
-- second resource variant, with a shirt, is not the standard one.
INSERT INTO KHKPpsRessourcenkopf (Mandant, Artikelnummer, AuspraegungID, Variante, Bezeichnung) VALUES
  (1, 'FIG-LAMPE', 0, 1, 'Montage Werkstattlampe'),
  (1, 'FIG-LAMPE', 0, 2, 'Montage mit Ersatzteilen');
INSERT INTO KHKPpsRessourcenPositionen (Mandant, Artikelnummer, AuspraegungIDKopf, Variante, Position, Ressourcetyp, Ressourcenummer, AuspraegungID, Menge, Umrechnungsfaktor) VALUES
  (1, 'FIG-LAMPE', 0, 1, 1, 'MA', 'FIG-SCHRAUBE', 0, 3, 1),
  (1, 'FIG-LAMPE', 0, 1, 2, 'MA', 'FIG-MUTTER', 0, 1, 2),
  (1, 'FIG-LAMPE', 0, 1, 3, 'AG', 'MONTAGE', 0, 1, 1),
  (1, 'FIG-LAMPE', 0, 2, 1, 'MA', 'FIG-SHIRT', 2, 1, 1);

-- shop categories
-- The shop's own tables in the company database: its category tree, the category texts per
-- language, the categories of each article and the shop's additional article texts. Shop 1 sorts
-- its range ("Sortiment") into household goods with the kitchen and its tea sets, food and
-- textiles, each standing for an article group, and a hand-kept category of offers. The mug is in
-- the kitchen and on offer, the tea set among the tea sets; the synchronisation gives the other
-- articles of the groups their categories.
CREATE TABLE BrmVelmoCategories (
  Mandant smallint NOT NULL,
  ShopID int NOT NULL,
  CategoriesID int NOT NULL,
  ParentID int NULL DEFAULT -1,
  CategoriesNameIntern varchar(100) COLLATE NOCASE NULL CHECK(length(CategoriesNameIntern) <= 100),
  SortOrder int NOT NULL DEFAULT 0,
  ProductsSorting varchar(50) COLLATE NOCASE NULL CHECK(length(ProductsSorting) <= 50),
  Status smallint NOT NULL DEFAULT 1,
  Options varchar(255) COLLATE NOCASE NULL CHECK(length(Options) <= 255),
  Template varchar(100) COLLATE NOCASE NULL CHECK(length(Template) <= 100),
  Artikelgruppe varchar(10) COLLATE NOCASE NULL CHECK(length(Artikelgruppe) <= 10),
  Hauptartikelgruppe varchar(10) COLLATE NOCASE NULL CHECK(length(Hauptartikelgruppe) <= 10),
  Vaterartikelgruppe varchar(10) COLLATE NOCASE NULL CHECK(length(Vaterartikelgruppe) <= 10),
  ArtikelgruppenSync smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, ShopID, CategoriesID)
);
CREATE TABLE BrmVelmoCategoriesDescription (
  Mandant smallint NOT NULL,
  ShopID int NOT NULL,
  CategoriesID int NOT NULL,
  LanguageCode varchar(3) COLLATE NOCASE NOT NULL CHECK(length(LanguageCode) <= 3),
  CategoriesName varchar(100) COLLATE NOCASE NULL CHECK(length(CategoriesName) <= 100),
  CategoriesTitle varchar(255) COLLATE NOCASE NULL CHECK(length(CategoriesTitle) <= 255),
  CategoriesDescription text COLLATE NOCASE NULL,
  CategoriesMetaTitle varchar(255) COLLATE NOCASE NULL CHECK(length(CategoriesMetaTitle) <= 255),
  CategoriesMetaDescription varchar(255) COLLATE NOCASE NULL CHECK(length(CategoriesMetaDescription) <= 255),
  CategoriesMetaKeywords varchar(255) COLLATE NOCASE NULL CHECK(length(CategoriesMetaKeywords) <= 255),
  PRIMARY KEY (Mandant, ShopID, CategoriesID, LanguageCode)
);
CREATE TABLE BrmVelmoCategoriesArtikel (
  Mandant smallint NOT NULL,
  ShopID int NOT NULL,
  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Artikelnummer) <= 20),
  ShopCategories varchar(255) COLLATE NOCASE NULL CHECK(length(ShopCategories) <= 255),
  Sort smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mandant, ShopID, Artikelnummer)
);
CREATE TABLE BrmVelmoArtikelBezeichnung (
  Mandant smallint NOT NULL,
  Artikelnummer varchar(20) COLLATE NOCASE NOT NULL CHECK(length(Artikelnummer) <= 20),
  Sprache varchar(3) COLLATE NOCASE NOT NULL CHECK(length(Sprache) <= 3),
  MetaTitle varchar(100) COLLATE NOCASE NULL CHECK(length(MetaTitle) <= 100),
  MetaDescription text COLLATE NOCASE NULL,
  Timestamp timestamp NULL DEFAULT x'0000000000000000',
  PRIMARY KEY (Mandant, Artikelnummer, Sprache)
);

INSERT INTO BrmVelmoCategories (Mandant, ShopID, CategoriesID, ParentID, CategoriesNameIntern, SortOrder, ProductsSorting, Status, Options, Template, Artikelgruppe, Hauptartikelgruppe, Vaterartikelgruppe, ArtikelgruppenSync) VALUES
  (1, 1, 10, -1, 'SORTIMENT', 1, 'name', 1, NULL, 'standard', NULL, NULL, NULL, 0),
  (1, 1, 11, 10, 'HAUSHALT', 1, 'name', 1, NULL, 'standard', 'HAUSHALT', 'HAUSHALT', 'EMPTY', 0),
  (1, 1, 12, 11, 'KUECHE', 1, 'price', 1, 'teaser', 'standard', 'KUECHE', 'HAUSHALT', 'HAUSHALT', -1),
  (1, 1, 13, 12, 'TEESETS', 1, 'name', 1, NULL, 'sets', 'TEESETS', 'HAUSHALT', 'KUECHE', -1),
  (1, 1, 14, 10, 'LEBENSM', 2, 'name', 1, NULL, 'standard', 'LEBENSM', 'LEBENSM', 'EMPTY', 0),
  (1, 1, 15, 10, 'TEXTIL', 3, 'name', 1, NULL, 'standard', 'TEXTIL', 'TEXTIL', 'EMPTY', 0),
  (1, 1, 16, 10, 'ANGEBOTE', 9, 'price', 1, 'highlight', 'offers', NULL, NULL, NULL, 0);
INSERT INTO BrmVelmoCategoriesDescription (Mandant, ShopID, CategoriesID, LanguageCode, CategoriesName, CategoriesTitle, CategoriesDescription, CategoriesMetaTitle, CategoriesMetaDescription, CategoriesMetaKeywords) VALUES
  (1, 1, 10, 'D', 'Sortiment', 'Unser Sortiment', NULL, NULL, NULL, NULL),
  (1, 1, 11, 'D', 'Haushalt', 'Haushaltswaren', 'Alles für den Haushalt.', 'Haushalt', NULL, 'haushalt'),
  (1, 1, 11, 'E', 'Household', 'Household goods', 'All for your household.', 'Household', NULL, 'household'),
  (1, 1, 12, 'D', 'Küche', 'Küche & Tee', 'Becher, Kannen & Zubehör für die Küche.', 'Küche', 'Küchenbedarf & Tee', 'küche,tee'),
  (1, 1, 12, 'E', 'Kitchen', 'Kitchen & tea', 'Mugs, pots & accessories for the kitchen.', 'Kitchen', 'Kitchen & tea', 'kitchen,tea'),
  (1, 1, 13, 'D', 'Tee-Sets', 'Tee-Sets', 'Kanne & Sieb im Set.', NULL, NULL, NULL),
  (1, 1, 14, 'D', 'Lebensmittel', 'Lebensmittel', NULL, NULL, NULL, NULL),
  (1, 1, 15, 'D', 'Textilien', 'Textilien', NULL, NULL, NULL, NULL),
  (1, 1, 16, 'D', 'Angebote', 'Angebote der Woche', '<b>Nur diese Woche</b>', NULL, NULL, NULL);
INSERT INTO BrmVelmoCategoriesArtikel (Mandant, ShopID, Artikelnummer, ShopCategories, Sort) VALUES
  (1, 1, '100001', '12,16', 0),
  (1, 1, '100008', '13', 0);

-- The shop's own texts of the mug: a meta title and description in German and English, and a
-- French title that the ERP has no texts for.
INSERT INTO BrmVelmoArtikelBezeichnung (Mandant, Artikelnummer, Sprache, MetaTitle, MetaDescription) VALUES
  (1, '100001', 'D', 'Kaffeebecher kaufen', 'Becher aus Steingut, 300 ml'),
  (1, '100001', 'E', 'Buy a coffee mug', 'Stoneware mug, 300 ml'),
  (1, '100001', 'F', 'Tasse à café', NULL);
