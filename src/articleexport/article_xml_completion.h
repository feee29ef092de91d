#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

#include "platform/xml/node.h"
#include "transfer/export_output_file.h"
#include "transfer/xml_transformation.h"

namespace zamo {

// The files of one article XML writer call: the document being filled, its part files, and how
// each file reaches its name.
//
// Invariant: a file name of the export never holds a half-written or untransformed file. Each file
// is transformed with the stylesheet, saved under the temporary name ("_tmp_" + the target's name,
// in the target's folder) and renamed over its output name only then; the earlier file of that
// name stays until the rename replaces it, so a failed stylesheet step keeps the last good file.
//
// With a split size above 0 the output is cut into part files after that many records: the target
// name with "_Split" and the part number (001, 002, ...) before each ".xml" or ".XML"
// (gsSplitExportFileName). A target whose file name holds neither has no part-file names: it is
// written as one file under its own name, as without a split size. Only the current file's
// document is held; it is dropped once its file is written.
//
// The output of earlier runs is never removed before its successor has its name: part k of an
// earlier run stays until the new part k replaces it, and the earlier parts the new set does not
// reach (and, for split output, the earlier file under the target's own name) go only after the
// last new file has its name. A call that fails removes none of them.
class ArticleXmlFiles {
 public:
  // names: the call's target and temporary name (exportFileNames); freeSelect chooses the wording
  // of the summary lines ("Daten-Export (XML): " or "Artikel-Export (XML): ").
  ArticleXmlFiles(const ExportFileNames& names, const QString& xslFile, const QString& encoding,
                  std::int32_t splitSize, const QString& archiveFile, bool freeSelect);
  ArticleXmlFiles(const ArticleXmlFiles&) = delete;
  ArticleXmlFiles& operator=(const ArticleXmlFiles&) = delete;

  // Before the first record: deletes the temporary file and notes the part files of earlier runs
  // of the target (partFileBase giving its name: "_Split" and a number for each ".xml" or ".XML";
  // none for a target holding neither), never a person's copy of one. They stay, as the target
  // does, until complete(). Failures are ignored.
  void noteOldFiles();

  // Before each record: opens the next part file's document when the last one has been written, and
  // counts the record. Raises zamo::Error for a negative split size, which opens no document.
  void beginRecord();
  // The document of the current file (valid from beginRecord to the next part file).
  xml::Document& document();
  // Appends a Product made by document() to the root of the current file.
  void appendProduct(const xml::Element& product);
  // Appends a copy of a Product made by another document (a product that was built while an
  // earlier part file was written) to the root of the current file.
  void adoptProduct(const xml::Element& product);
  // After each record: writes the current part file when its record count has reached the split
  // size, with "Split-Datei" in its lines.
  void endRecord();
  // After the last record: writes the open document, if any, as the last file ("Datei" in its
  // lines). Gives the call's result: true when the last file written was transformed and saved.
  // Then, and only then, removes the part files noted by noteOldFiles that no file of this call
  // replaced, each with the line "Alte Split-Datei entfernt: '" + path + "'", and with a split
  // size the file under the target's own name, with "Alte Exportdatei ohne Split entfernt: '" +
  // target + "'". A file that cannot be removed stays, without a line.
  bool complete();

  // The files written whole so far (renamed to their names), in order: the part files, or the one
  // file. A file stays in it when its archive copy fails after the rename.
  const QStringList& written() const { return m_written; }

  // Every file written logs: the summary "<prefix>Split-Datei '<output>',<records> (Gesamt:
  // <products>) Artikeldatensätze wurden exportiert" ("Datei '" for the completion), the rename
  // line of renameExportFile and, with an archive file, "Dateiarchivierung - Split-Datei " or
  // "Dateiarchivierung - Datei " + output + " wird archiviert nach " + archive. The archive name is
  // ArchiveFile with its placeholders expanded, the part number inserted as in the part file's name
  // for part files, every "$&$" removed for a single file.
  //
  // A failed transformation logs its lines and diagnostic copies (transformAndSaveExport) and then
  // raises zamo::Error; so do a failed save, rename or archive copy. The caller's error handling
  // ends the call; files written before stay.

 private:
  void open();
  void write(bool byPartCheck);
  QString outputName() const;
  QString archiveName() const;
  void removeOldFiles() const;

  const ExportFileNames m_names;
  const QString m_xslFile;
  const QString m_encoding;
  const std::int32_t m_splitSize;
  const QString m_archiveFile;
  const QString m_summaryPrefix;
  DocumentPtr m_document;
  xml::Element m_root;
  int m_part = 0;
  int m_records = 0;
  int m_products = 0;
  bool m_result = false;
  QStringList m_written;
  // The bare names of the part files of earlier runs, as noteOldFiles found them.
  QStringList m_oldParts;
};

}  // namespace zamo
