#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace zamo {

class ExportMarks;

// ArtExportXML writes the records of an article export query (article_export_sql.h) as the article
// XML document OLProducts (docs/article-xml.md) under exportFile with its placeholders expanded
// (exportFileNames; the run passes the name already expanded).
//
// A free SELECT writes the flat layout: one Product per record with one "DATA_" + column name
// element per column, in column order. Any other query writes the product-and-variant layout
// (article_xml_layout.h). Both turn values into text by the column rules of article_xml_columns.h;
// cdata and replacePatternFile are the profile's XMLTextFormatCDATA and ReplacePatternsFile. The
// document declares `encoding`. With splitRecords above 0 the output is cut into part files of that
// many records; every file goes through xslFile (none when empty), the temporary file, the rename
// and, when archiveFile is set, an archive copy (article_xml_completion.h). With an UPDATE line
// (`marks` active: the query's UpdateStatement) it is filled for each record and kept in the marks
// (article_record_update.h), nothing run and no transaction opened: the caller writes them once the
// call has given true, that is once the last file has its name (ExportMarks::write). The sub-node
// writers are told that a call begins (BeginArticleXmlNodes) before anything else.
//
// True when the last file written was transformed, saved, renamed and archived. A query without
// records logs "Artikel-Export (XML): Datei '<target>', keine Datensätze für Export gefunden",
// removes the temporary file and an earlier file of the target name (so that no earlier catalogue
// passes for this run's), and gives false. Any failure (query, column, figure, function,
// stylesheet, save, rename, archive copy, an UPDATE line it cannot fill) ends the call with
// "FEHLER: Daten-Export (XML): Datei '" (free SELECT) or "FEHLER: Artikel-Export (XML): Datei '" +
// target + "'," + the reason, removes the temporary file, discards the kept marks and gives false;
// the files written and renamed before stay, unmarked, and so does the earlier file of a name that
// the call did not get to replace. Lets window messages run once per record. Holds the document of
// the current file only.
//
// `written`, when given, receives the files the call wrote whole and renamed to their names, in
// order (ArticleXmlFiles::written): after a failure the part files written before it, never the
// earlier file that a failed call leaves in place.
bool ArtExportXML(const QString& select, const QString& exportFile, const QString& xslFile, const QString& encoding,
                  const QString& replacePatternFile, bool cdata, std::int32_t splitRecords,
                  const QString& archiveFile, ExportMarks& marks, QStringList* written = nullptr);

}  // namespace zamo
