#pragma once

#include <QString>

namespace zamo {

// The German long text of an article: the row of KHKArtikelBezeichnung with the language "D"
// holds it in Langtext. Rows of other languages are never read or written.

// Brings the long text of the article up to the text of ArticleText4 of the current order
// position, whole: creates the row (Mandant, Artikelnummer, Sprache "D", Langtext) when the
// article has none, tracing "Artikelimport (UpdateLongDescriptions) '<number>' Langtext-Eintrag
// wird erstellt"; replaces a stored text that differs in any character, letter case included,
// tracing "... Langtext-Eintrag wird aktualisiert"; leaves an equal one alone, without a line (a
// stored NULL counts as the empty text). Then writes the user-defined fields of the class
// "ArtikelBezeichnung" into that row (UserFieldsClass, whose result does not count).
// True when every step ran, also when nothing changed. False after a database failure, logged as
// "FEHLER: Artikelimport (UpdateLongDescriptions) <number>/<description>"; the user-defined fields
// are then not written. Needs a login.
bool UpdateLongDescriptions(const QString& articleNo);

}  // namespace zamo
