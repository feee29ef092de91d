/*
 * Runs the article query and writes its records as XML products. ArtExportXML opens the record
 * set, picks the flat or the product-and-variant layout and lets writeRecords drive it: the files
 * object begins a record, the layout builds the product and moves on, and the files object ends
 * the record. UPDATE values are only gathered in the marks on the way. An Error from any of these
 * steps ends in the one handler of ArtExportXML, which clears up and reports failure.
 */
#include "articleexport/article_export_xml.h"

#include <QFile>

#include <optional>

#include "articleexport/article_export_sql.h"
#include "articleexport/article_record_update.h"
#include "articleexport/article_xml_columns.h"
#include "articleexport/article_xml_completion.h"
#include "articleexport/article_xml_layout.h"
#include "articleexport/article_xml_nodes.h"
#include "erp/lookup_support.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/db/recordset.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "platform/xml/document.h"
#include "transfer/export_marks.h"
#include "transfer/export_output_file.h"

namespace zamo {
namespace {

// The flat layout of a free SELECT: one Product per record, one element per column.
class FlatLayout {
 public:
  // Both positions are looked up once instead of per record. A select without such a column gives
  // -1, and its placeholder then gets no value.
  FlatLayout(db::Recordset& rs, ArticleXmlColumns& columns, ArticleXmlFiles& files, ExportMarks& marks)
      : m_rs(rs),
        m_columns(columns),
        m_files(files),
        m_marks(marks),
        m_articleField(recordColumnIndex(rs, QStringLiteral("Artikelnummer"))),
        m_variantField(recordColumnIndex(rs, QStringLiteral("AuspraegungID"))) {}

  // Has to move the record set on itself, because writeRecords only tests for the end and would
  // otherwise loop on the same record.
  void record() {
    WriteLogExtended(gsLogFile, QStringLiteral("ArtExportXML: SQL-Select Start"));
    xml::Document& document = m_files.document();
    m_product = document.createElement(QStringLiteral("Product"));
    for (int c = 0; c < m_rs.fields().count(); ++c) {
      const db::Field field = m_rs.field(c);
      m_product.appendChild(
          m_columns.build(document, field.name(), field.value(), field.type(), ExportFunctionMode::Argument, m_rs));
    }
    m_files.appendProduct(m_product);
    WriteLogExtended(gsLogFile, QStringLiteral("ArtExportXML: SQL-Select End"));
    // Reads the values of the current record, so it must come before moveNext.
    if (m_marks.active()) keepRecordUpdate(m_rs, m_marks, m_articleField, m_variantField);
    m_rs.moveNext();
  }

  QString productXml() const { return m_product.xml(); }

 private:
  db::Recordset& m_rs;
  ArticleXmlColumns& m_columns;
  ArticleXmlFiles& m_files;
  ExportMarks& m_marks;
  const int m_articleField;
  const int m_variantField;
  // Outlives record() so that productXml() can still give the product just written, although the
  // record set already stands on the next one.
  xml::Element m_product;
};

// Runs the record loop of one layout over the record set; gives the call's result.
template <typename Layout>
bool writeRecords(db::Recordset& rs, Layout& layout, ArticleXmlFiles& files) {
  while (!rs.isEOF()) {
    DoEvents();
    files.beginRecord();
    layout.record();
    // Tested here so that the product's XML text is not put together when extended logging is off.
    if (cfg.ExtendedLogging) {
      WriteLogExtended(gsLogFile, QStringLiteral("ArtExportXML-ProductNode: ") + layout.productXml());
    }
    files.endRecord();
  }
  rs.close();
  // Reached only when the loop got through the records; an Error thrown in it goes straight to the
  // handler in ArtExportXML.
  return files.complete();
}

}  // namespace

bool ArtExportXML(const QString& select, const QString& exportFile, const QString& xslFile, const QString& encoding,
                  const QString& replacePatternFile, bool cdata, std::int32_t splitRecords,
                  const QString& archiveFile, ExportMarks& marks, QStringList* written) {
  // Left behind by the last BuildArticleExportSql call, so `select` must be the statement of that
  // same build.
  const bool freeSelect = gArticleExportQuery.FreeSelect;
  const ExportFileNames names = exportFileNames(exportFile);
  // Stands outside the try block so that the list of finished files can still be read after a
  // failure. It stays without a value when the query has no records or cannot be opened.
  std::optional<ArticleXmlFiles> files;
  bool result = false;
  try {
    BeginArticleXmlNodes();
    db::Recordset rs = mandantDatabase().openRecordset(select, ol::kOpenDynamic, ol::kLockReadOnly);
    if (rs.isEOF()) {
      rs.close();
      WriteLog(gsLogFile, QStringLiteral("Artikel-Export (XML): Datei '") + names.target +
                              QStringLiteral("', keine Datensätze für Export gefunden"));
      discardExportOutput(names);
    } else {
      files.emplace(names, xslFile, encoding, splitRecords, archiveFile, freeSelect);
      files->noteOldFiles();
      ArticleXmlColumns columns(cdata, replacePatternFile);
      if (freeSelect) {
        FlatLayout layout(rs, columns, *files, marks);
        result = writeRecords(rs, layout, *files);
      } else {
        ArticleXmlLayout layout(rs, columns, *files, marks);
        result = writeRecords(rs, layout, *files);
      }
    }
  } catch (const Error& e) {
    // The record set and the layout were locals of the try block and are already gone here.
    QFile::remove(names.temporary);
    WriteLog(gsLogFile, QStringLiteral("FEHLER: ") +
                            (freeSelect ? QStringLiteral("Daten-Export (XML)") : QStringLiteral("Artikel-Export (XML)")) +
                            QStringLiteral(": Datei '") + names.target + QStringLiteral("',") + e.description());
    marks.discard();
    result = false;
  }
  if (written) *written = files ? files->written() : QStringList();
  return result;
}

}  // namespace zamo
