#pragma once

namespace zamo {

namespace ol {
class Document;
}

// Turns the Pos elements of the current order into the positions of the purchase document being
// built. True when every order position went through, also when the order has none (then the
// line "WARNUNG: EK-Beleg hat keine Positionen oder Belegpositionen initialisieren
// fehlgeschlagen"). `stockFlag` is the stock flag of the document's type: serial numbers and
// batches are attached only while it is set.
//
// The mode is fixed at the start. A document without positions gets a new position for each order
// position: a text position (ArticleText1 to ArticleText4) for one without ArticleNo, else an
// article position of the article that FindEKPositionArticle finds (created first when
// ProductImportXML asks for it), numbered LineNo or the next number. A document that already holds
// positions (a follow-up that took its source's positions over) has its stock reservations reset
// and adds nothing: each order position updates its counterpart, a text position of the same
// number for one without article, else the first position of the article and variant (letter case
// ignored) and, when LineNo is given, of that number. Article positions get their data
// (SetEKPositionArticleData), every position its serial numbers, batch and user fields.
//
// Failures, with ParkOnError off and on:
// - no counterpart: "FEHLER: EK-Belegpositionen Artikel-Übernahme, Artikelnummer nicht in
//   Ausgangsbeleg vorhanden: <article> (Position:<LineNo>" and stop; on: the line "ZAMO
//   Beleg-Übernahme: Fehler bei Positions-Übernahme - ArtikelNr '<article>' / Menge:<Quantity>
//   nicht im Ausgangsbeleg, keine Übernahme der Menge" appended to the memo, the same line as a
//   "WARNUNG:", and the order position skipped;
// - neither article nor text: stop without a line, in both modes;
// - article creation failed: its line and stop, in both modes;
// - article refused by the ERP: "FEHLER: EK-Belegpositionen Artikel setzen, evtl. Artikelnummer
//   nicht vorhanden: <article>" and stop; on: the position becomes an error text position
//   (SetPositionErrorText) and is added;
// - serial numbers or batch not attached: "FEHLER: EK-Artikelposition an Beleg anfügen
//   ('<ArticleNo>') , " + the hook's error text, and the order position is skipped (not added);
// - anything raised: "FEHLER: EK-Artikelposition an Beleg anfügen ('<ArticleNo>') , <number>-
//   <description>" and stop.
// A stop returns false at once: positions added or updated before stay, the remaining Pos are not
// read. A skip, and a failure that does not stop, make the result false after the last Pos. Never
// raises. Needs a login and the current order, with gbEKBeleg set.
bool AddEKBelegPositions(ol::Document& document, bool& stockFlag);

}  // namespace zamo
