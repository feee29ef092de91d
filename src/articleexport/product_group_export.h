#pragma once

#include <QString>

namespace zamo {

// ArtGrpExportXML writes the article group tree of the current Mandant (three levels of
// KHKArtikelgruppen) as the XML document OLProductgroups, from the statement that
// BuildArticleExportSql makes of a ":KHKARTIKELGRUPPEN_XML:" file (_AG1, _AG2, _AG3, Dummy4, then
// the column items "<name>$<A1|A2|A3>", rows sorted level 1 first).
//
// Document: OLProductgroups holds one NODE_Productgroup1 per level-1 group, which holds its
// "DATA_<name>" elements of level A1 and one NODE_Productgroup2 per level-2 group below it, and so
// on to NODE_Productgroup3. Columns are taken from the sixth on (the file's first column line is
// selected but never written); a column of another level tag gives nothing. A value "EMPTY" or NULL
// gives an empty element; a column named IMAGES (any case) holding "$DataDir<n>\<mask>" gives the
// names of the files that the mask matches in DataDir<n>'s folder, joined by ",", or "missing.jpg";
// any other value passes through the replace pattern file.
//
// With ExtendedLogging on, each row traces "ArtGrpExportXML-Node-Start: " and its three codes, then
// "ArtGrpExportXML-Product-Node: " and the XML text of the node the row added (its highest new group
// node with what it holds so far; empty for a row that adds none), never the tree before it; the
// whole document is traced once, behind "ArtGrpExportXML-Products-Complete: ".
//
// exportFile has its placeholders expanded; the document goes through xslFile (none when empty) and
// is written to "_tmp_" + the file's name in its folder, which then replaces the file by a rename
// ("Artikelgruppen-Export OK: Temp-Datei ..."). Logs "Artikelgruppen-Export (XML): Datei '<file>',<rows>
// Artikelgruppendatensätze wurden exportiert" and gives true. Without rows: "Artikelgruppen-Export
// (XML): Datei '<file>', keine Datensätze für Export gefunden", false, no file. A failed
// transformation logs "FEHLER: XSL-Transformation fehlgeschlagen, Datei: <file>", writes the
// diagnostic copies "<stem>_BeforeXSL_Error.xml" and "<stem>_AfterXSL_Error.xml" into XMLLogDir and
// gives false. Any other failure (query, image value, saving, rename) logs "FEHLER:
// Artikelgruppen-Export (XML): Datei '<file>',<reason>" and gives false. The file is never left half
// written: it is the old one or the new one.
bool ArtGrpExportXML(const QString& sql, const QString& exportFile, const QString& xslFile, const QString& encoding,
                     const QString& replacePatternFile);

}  // namespace zamo
