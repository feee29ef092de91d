/*
 * Collects finished Product elements under one OLProducts root and brings each document to its
 * final file name. Callers bracket every record with beginRecord() and endRecord() and finish with
 * complete(). All output goes through write(), which transforms and saves under the temporary
 * name, renames, then makes the archive copy. The record count decides when a part is cut, while
 * the product count runs on across the parts. Old output noted at the start is removed only after
 * the last write has succeeded.
 */
#include "articleexport/article_xml_completion.h"

#include <QFile>
#include <QFileInfo>

#include "foundation/file_placeholders.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/text/paths.h"
#include "platform/values/error.h"
#include "platform/xml/document.h"
#include "transfer/export_file_lists.h"
#include "transfer/export_xml.h"

namespace zamo {
namespace {

const QString kExportName = QStringLiteral("Artikel-Export");

// A target without ".xml" or ".XML" in its file name has no part-file names: cutting it into parts
// would write every part over the one before.
std::int32_t partFileSize(const QString& target, std::int32_t splitSize) {
  // Part number 1 is only a probe: an empty name means the target cannot be split, and size 0 then
  // selects single-file output. A negative size passes through unchanged, so that beginRecord()
  // can reject it.
  if (splitSize > 0 && gsSplitExportFileName(target, 1).isEmpty()) return 0;
  return splitSize;
}

}  // namespace

ArticleXmlFiles::ArticleXmlFiles(const ExportFileNames& names, const QString& xslFile, const QString& encoding,
                                 std::int32_t splitSize, const QString& archiveFile, bool freeSelect)
    : m_names(names),
      m_xslFile(xslFile),
      m_encoding(encoding),
      m_splitSize(partFileSize(names.target, splitSize)),
      m_archiveFile(archiveFile),
      m_summaryPrefix(freeSelect ? QStringLiteral("Daten-Export (XML): ") : QStringLiteral("Artikel-Export (XML): ")) {
  // Only size 0 opens a document here, so an export without records still writes a file with an
  // empty root. With a positive size the first beginRecord() opens it; without records there is
  // then no file and complete() gives false.
  if (m_splitSize == 0) open();
}

void ArticleXmlFiles::noteOldFiles() {
  m_oldParts.clear();
  const QString name = text::fileNameOf(m_names.target);
  const QString parts = partFileMask(name);
  if (!parts.isEmpty()) {
    const QString folder = text::folderOf(m_names.target);
    for (const QString& part : listFilesByMask(folder.isEmpty() ? QStringLiteral(".") : folder, parts)) {
      // The mask takes a person's copy of a part too ("artikel_Split001.xml.bak"): only the
      // names the parts are given go.
      if (partFileBase(part) == name) m_oldParts << part;
    }
  }
  QFile::remove(m_names.temporary);
}

void ArticleXmlFiles::removeOldFiles() const {
  // m_written holds output paths and m_oldParts bare names, so the paths are cut down to names
  // before comparing. With old parts 001 to 005 and a run that wrote 001 to 003, only 004 and 005
  // are removed.
  QStringList reached;
  for (const QString& file : m_written) reached << text::fileNameOf(file);
  const QString folder = text::folderOf(m_names.target);
  for (const QString& part : m_oldParts) {
    if (reached.contains(part)) continue;
    const QString path = text::joinPath(folder, part);
    if (QFile::remove(path)) WriteLog(gsLogFile, QStringLiteral("Alte Split-Datei entfernt: '") + path + u'\'');
  }
  // Split output never writes the target itself: an earlier file there is not this run's.
  if (m_splitSize > 0 && QFileInfo(m_names.target).isFile() && QFile::remove(m_names.target)) {
    WriteLog(gsLogFile, QStringLiteral("Alte Exportdatei ohne Split entfernt: '") + m_names.target + u'\'');
  }
}

void ArticleXmlFiles::open() {
  // Counted up on opening, so the first part is 1 and outputName() and archiveName() see the
  // number of the part being filled.
  if (m_splitSize > 0) ++m_part;
  m_document = newExportDocument(m_encoding);
  m_root = m_document->createElement(QStringLiteral("OLProducts"));
}

void ArticleXmlFiles::beginRecord() {
  if (m_splitSize < 0) {
    throw Error(errors::kInvalidProcedureCall, QStringLiteral("XMLSplitFile ist negativ (") +
                                                   QString::number(m_splitSize) +
                                                   QStringLiteral("): kein XML-Dokument"));
  }
  // A count of 0 marks the start of a part, because endRecord() resets it after each part is
  // written. Without a split the constructor has already opened the one document and the count
  // runs through.
  if (m_splitSize > 0 && m_records == 0) open();
  ++m_records;
}

xml::Document& ArticleXmlFiles::document() {
  if (!m_document) throw Error(errors::kInvalidProcedureCall, QStringLiteral("kein XML-Dokument offen"));
  return *m_document;
}

void ArticleXmlFiles::appendProduct(const xml::Element& product) {
  // Called for its check alone: once endRecord() has dropped the document, m_root is an empty
  // element, and the product must be refused before it is appended there.
  document();
  m_root.appendChild(product);
  ++m_products;
}

void ArticleXmlFiles::adoptProduct(const xml::Element& product) { appendProduct(document().importElement(product)); }

void ArticleXmlFiles::endRecord() {
  // Records are counted here, not products. With size 2 and five records, parts are written after
  // the second and the fourth; the count then stands at 1 and complete() writes the fifth.
  if (m_splitSize < 1 || m_records != m_splitSize) return;
  write(true);
  m_document.reset();
  m_root = xml::Element();
  m_records = 0;
}

bool ArticleXmlFiles::complete() {
  // No document is open when the last record has just filled a part; m_result then still holds the
  // outcome of that write.
  if (m_document) write(false);
  // The last file has its name (a failure has raised before): only now does the earlier output
  // that the new files did not replace go.
  if (m_result) removeOldFiles();
  return m_result;
}

QString ArticleXmlFiles::outputName() const {
  return m_splitSize <= 0 ? m_names.target : gsSplitExportFileName(m_names.target, m_part);
}

QString ArticleXmlFiles::archiveName() const {
  // Placeholders are expanded first, so that the part number is set into the finished name.
  QString archive = text::normalizePath(gsExpandFilePlaceholders(m_archiveFile, false));
  if (m_splitSize <= 0) return archive.remove(QStringLiteral("$&$"));
  const QString part = gsSplitExportFileName(archive, m_part);
  return part.isEmpty() ? archive : part;
}

void ArticleXmlFiles::write(bool byPartCheck) {
  const QString output = outputName();
  // The root was filled apart from the document and joins it only here, once per file, before the
  // transformation reads it.
  m_document->appendChild(m_root);
  // Only the temporary file goes first: the earlier output stays until the rename replaces it.
  QFile::remove(m_names.temporary);
  const QString trace = byPartCheck ? QStringLiteral("ArtExportXML-Products-Splitfile-Complete: ")
                                    : QStringLiteral("ArtExportXML-Products-Complete: ");
  if (!transformAndSaveExport(m_document, m_xslFile, output, trace, m_names.temporary)) {
    // An earlier part may have left m_result true, so it is cleared before raising.
    m_result = false;
    throw Error(errors::kFileNotFound,
                QStringLiteral("Temp-Datei '") + m_names.temporary +
                    QStringLiteral("' wurde nicht geschrieben (XSL-Transformation fehlgeschlagen)"));
  }
  WriteLog(gsLogFile, m_summaryPrefix + (byPartCheck ? QStringLiteral("Split-Datei '") : QStringLiteral("Datei '")) +
                          output + QStringLiteral("',") + QString::number(m_records) + QStringLiteral(" (Gesamt: ") +
                          QString::number(m_products) + QStringLiteral(") Artikeldatensätze wurden exportiert"));
  m_result = true;
  // All parts share one temporary name, so the pair is built here with this part's output name.
  // The rename has to succeed before the next part can use the temporary name again.
  if (!renameExportFile(ExportFileNames{output, m_names.temporary}, kExportName)) {
    m_result = false;
    throw Error(errors::kPathFileAccess, QStringLiteral("Temp-Datei '") + m_names.temporary +
                                             QStringLiteral("' konnte nicht umbenannt werden nach '") + output + u'\'');
  }
  m_written << output;
  if (m_archiveFile.isEmpty()) return;
  const QString archive = archiveName();
  QString copyError;
  if (!copyFileComplete(output, archive, &copyError)) {
    m_result = false;
    throw Error(errors::kPathFileAccess,
                QStringLiteral("Dateiarchivierung nach '") + archive + QStringLiteral("': ") + copyError);
  }
  WriteLog(gsLogFile, (byPartCheck ? QStringLiteral("Dateiarchivierung - Split-Datei ")
                                   : QStringLiteral("Dateiarchivierung - Datei ")) +
                          output + QStringLiteral(" wird archiviert nach ") + archive);
}

}  // namespace zamo
