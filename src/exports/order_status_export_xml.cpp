/*
 * Turns the rows of an order-status query into an XML document and hands it over for
 * transformation and saving. ProcessExportXML opens the query, lets OrderStatusDocument build the
 * nodes in one forward pass, and then finishes and saves the document. gbOrderStatusFreeSelect
 * picks the layout: buildFlat writes one node per row, while buildTree nests nodes by comparing
 * the ids of neighbouring rows, which relies on the sorting of the built statement. Along the way
 * documents are marked and a column may rename the file. An Error raised on the way ends the
 * export and discards the marks.
 */
#include "exports/order_status_export_xml.h"

#include <QList>
#include <QStringList>

#include <array>

#include "erp/lookup_support.h"
#include "exports/order_status_cells.h"
#include "exports/order_status_export_sql.h"
#include "exports/order_status_marks.h"
#include "foundation/file_placeholders.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "platform/db/connection.h"
#include "platform/officeline/ol_database.h"
#include "platform/text/paths.h"
#include "platform/values/error.h"
#include "platform/xml/document.h"
#include "transfer/data_config_file.h"
#include "transfer/export_value_patterns.h"
#include "transfer/export_xml.h"

namespace zamo {
namespace {

// Where a column of a built statement goes.
enum class Place { Process, Document, ProcessPosition, DocumentPosition, Nowhere };

// Sales and purchase tables share their places, so buildTree needs no purchase switch. Tables
// outside the four levels, such as KHKArtikel, come out as Nowhere.
Place placeOf(const QString& table) {
  if (table == QLatin1String("KHKVKVorgaenge") || table == QLatin1String("KHKEKVorgaenge")) return Place::Process;
  if (table == QLatin1String("KHKVKBelege") || table == QLatin1String("KHKEKBelege")) return Place::Document;
  if (table == QLatin1String("KHKVKVorgaengePositionen") || table == QLatin1String("KHKEKVorgaengePositionen")) {
    return Place::ProcessPosition;
  }
  if (table == QLatin1String("KHKVKBelegePositionen") || table == QLatin1String("KHKEKBelegePositionen")) {
    return Place::DocumentPosition;
  }
  return Place::Nowhere;
}

bool isFileNameColumn(const QString& name) { return name.toUpper() == QLatin1String("_FILENAME_"); }

// One column that the document may write.
struct Column {
  int index = 0;
  QString name;  // behind "DATA_"
  Place place = Place::Nowhere;
  bool fileName = false;
  // A document-position text that also goes into the process position.
  bool copyToProcessPosition = false;
};

// The four ids of a built statement's row.
struct RowIds {
  // The zeros stand for "no row yet" in buildTree: a first row with the ids 10, 20, 30 and 40
  // differs in all four and so opens all four nodes.
  std::array<std::int32_t, 4> id{};  // _VorID, _BelID, _VorPosID, _BelPosID
  std::int32_t process() const { return id[0]; }
  std::int32_t document() const { return id[1]; }
  std::int32_t processPosition() const { return id[2]; }
  std::int32_t documentPosition() const { return id[3]; }
};

// Keeps references to the recordset, patterns, path and marks, so the caller's objects must
// outlive it. One build call comes first, then finish.
class OrderStatusDocument {
 public:
  OrderStatusDocument(db::Recordset& rs, const QString& encoding, const ExportValuePatterns& patterns, bool cdata,
                      QString& exportPath, OrderStatusMarks& marks)
      : m_rs(rs),
        m_document(newExportDocument(encoding)),
        m_patterns(patterns),
        m_cdata(cdata),
        m_exportPath(exportPath),
        m_marks(marks) {
    m_root = element(QStringLiteral("OLOrderStatus"));
  }

  const DocumentPtr& document() const { return m_document; }
  void buildFlat();
  void buildTree();
  // Runs after the build, because the counters are complete only then and the root is attached to
  // the document only here.
  void finish() {
    m_root.setAttribute(QStringLiteral("VorIDTotal"), QString::number(m_processes));
    m_root.setAttribute(QStringLiteral("BelIDTotal"), QString::number(m_documents));
    m_document->appendChild(m_root);
  }

 private:
  xml::Element element(const QString& tag) { return m_document->createElement(tag); }
  xml::Element data(const Column& column) {
    const db::Field field = m_rs.field(column.index);
    return newDataElement(*m_document, column.name, orderStatusCellText(field, m_patterns),
                          m_cdata && isCDataColumnType(field.type()));
  }
  // Appends a new element of the column to `parent` and keeps its text for the row's trace.
  void place(xml::Element& parent, const Column& column, QString& trace) {
    const xml::Element child = data(column);
    trace += child.xml();
    parent.appendChild(child);
  }
  void takeFileName(const Column& column);
  RowIds rowIds() const {
    RowIds ids;
    for (int i = 0; i < 4; ++i) ids.id[static_cast<std::size_t>(i)] = m_rs.value(i).toInt32();
    return ids;
  }
  void markDocument(std::int32_t belId) {
    if (m_marks.active() && belId > 0) m_marks.mark(Variant(belId));
  }

  db::Recordset& m_rs;
  DocumentPtr m_document;
  const ExportValuePatterns& m_patterns;
  bool m_cdata;
  QString& m_exportPath;
  OrderStatusMarks& m_marks;
  // The nodes now open in buildTree; they outlast a row, so that later rows of the same run can
  // add to them.
  xml::Element m_root, m_process, m_documentNode, m_processPosition, m_documentPosition;
  int m_processes = 0;
  int m_documents = 0;
};

void OrderStatusDocument::takeFileName(const Column& column) {
  const QString value = m_rs.value(column.index).toText();
  // The check below looks at the name after its placeholders are filled, so a placeholder can't
  // bring in a folder either. Two dots in a row are refused anywhere: "a..xml" fails, "a.b.xml"
  // passes.
  const QString name = gsExpandFilePlaceholders(value, false);
  if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String(".."))) {
    throw Error(errors::kBadFileName, QStringLiteral("Dateiname aus Spalte _FILENAME_ abgelehnt: '") + value +
                                          QStringLiteral("' (nur ein Dateiname ohne Ordner ist erlaubt)"));
  }
  // Only the folder of the present path is used, so the names of several rows don't add up: from
  // "/out/a.xml" the names "b.xml" and "c.xml" give "/out/b.xml" and then "/out/c.xml".
  m_exportPath = text::folderOf(text::normalizePath(m_exportPath)) + name;
}

void OrderStatusDocument::buildFlat() {
  QList<Column> columns;
  // Starts at column 0 and takes the names as they are, since a free SELECT need have neither the
  // fixed ids nor the "<name>$<table>" aliases.
  for (int c = 0; c < m_rs.fields().count(); ++c) {
    Column column;
    column.index = c;
    column.name = m_rs.field(c).name();
    column.fileName = isFileNameColumn(column.name);
    columns << column;
  }
  while (!m_rs.isEOF()) {
    DoEvents();
    WriteLogExtended(gsLogFile, QStringLiteral("ProcessExportXML SQL-Select Start"));
    xml::Element document = element(QStringLiteral("NODE_Document"));
    for (const Column& column : columns) {
      if (column.fileName) {
        takeFileName(column);
      } else {
        document.appendChild(data(column));
      }
    }
    m_root.appendChild(document);
    WriteLogExtended(gsLogFile, QStringLiteral("ProcessExportXML SQL-Select End"));
    // BelId is looked up only with active marks, so a free SELECT without an UPDATE line need not
    // have that column.
    if (m_marks.active()) m_marks.mark(m_rs.value(QStringLiteral("BelId")));
    WriteLogExtended(gsLogFile, QStringLiteral("ProcessExportXML-Row: ") + document.xml());
    m_rs.moveNext();
  }
}

void OrderStatusDocument::buildTree() {
  QList<Column> columns;
  for (int c = kFirstOrderStatusDataColumn; c < m_rs.fields().count(); ++c) {
    const QString alias = m_rs.field(c).name();
    Column column;
    column.index = c;
    column.name = dataColumnName(alias);
    column.fileName = isFileNameColumn(column.name);
    column.place = placeOf(dataColumnTable(alias));
    // The match is case-sensitive and may sit anywhere in the name, so "Text10" counts as well.
    column.copyToProcessPosition = column.place == Place::DocumentPosition &&
                                   (column.name.contains(QLatin1String("Text1")) ||
                                    column.name.contains(QLatin1String("Bezeichnung1")));
    columns << column;
  }
  RowIds last;
  while (!m_rs.isEOF()) {
    DoEvents();
    const RowIds ids = rowIds();
    WriteLogExtended(gsLogFile, QStringLiteral("ProcessExportXML-VorID/BelID/VorPosID/BelPosID: %1 - %2 - %3 - %4")
                                    .arg(ids.process())
                                    .arg(ids.document())
                                    .arg(ids.processPosition())
                                    .arg(ids.documentPosition()));
    // Each id is compared on its own. Take the rows 1/10/100/1000, 1/10/101/1001 and
    // 1/11/100/1002: the first opens all four nodes, the second only the two positions, the third
    // everything but the process. Position 100 gets a second node in the third row, because only
    // the row before counts. Process 1 ends up holding position 100, position 101, document 10,
    // position 100 and document 11.
    const bool newProcess = ids.process() != last.process();
    const bool newDocument = ids.document() != last.document();
    const bool newProcessPosition = ids.processPosition() != last.processPosition();
    const bool newDocumentPosition = ids.documentPosition() != last.documentPosition();
    if (newProcess) {
      m_process = element(QStringLiteral("NODE_Process"));
      m_process.setAttribute(QStringLiteral("VorIDNo"), QString::number(++m_processes));
    }
    if (newDocument) {
      m_documentNode = element(QStringLiteral("NODE_Document"));
      m_documentNode.setAttribute(QStringLiteral("BelIDNo"), QString::number(++m_documents));
    }
    if (newProcessPosition) m_processPosition = element(QStringLiteral("NODE_ProcessPosition"));
    if (newDocumentPosition) m_documentPosition = element(QStringLiteral("NODE_DocumentPosition"));

    QString trace;
    for (const Column& column : columns) {
      if (column.fileName) {
        takeFileName(column);
        continue;
      }
      switch (column.place) {
        case Place::Process:
          if (newProcess) place(m_process, column, trace);
          break;
        case Place::Document:
          if (newDocument) place(m_documentNode, column, trace);
          break;
        case Place::ProcessPosition:
          if (newProcessPosition) place(m_processPosition, column, trace);
          break;
        case Place::DocumentPosition:
          if (newDocumentPosition) place(m_documentPosition, column, trace);
          // The copy follows the process position's run: with two document positions under one
          // process position, only the first one's text is copied.
          if (column.copyToProcessPosition && newProcessPosition) place(m_processPosition, column, trace);
          break;
        case Place::Nowhere:
          break;
      }
    }
    WriteLogExtended(gsLogFile, QStringLiteral("ProcessExportXML-Row: ") + trace);
    last = ids;
    m_rs.moveNext();

    // A node goes into its parent when the run of its rows ends.
    const bool end = m_rs.isEOF();
    // Past the last row there are no ids to read; the end flag then closes all four nodes.
    const RowIds next = end ? RowIds{} : rowIds();
    // Filing runs from the inside out, and the process position goes in ahead of the document,
    // which fixes the order of a process's children.
    if (end || next.documentPosition() != last.documentPosition()) m_documentNode.appendChild(m_documentPosition);
    if (end || next.processPosition() != last.processPosition()) m_process.appendChild(m_processPosition);
    if (end || next.document() != last.document()) {
      markDocument(last.document());
      m_process.appendChild(m_documentNode);
    }
    if (end || next.process() != last.process()) m_root.appendChild(m_process);
  }
}

}  // namespace

bool ProcessExportXML(const QString& query, const QString& filePath, const QString& xslFile, const QString& encoding,
                      QString& patternFile, QString& exportPath, bool cdata, OrderStatusMarks& marks) {
  try {
    db::Recordset rs = mandantDatabase().connection().openOneStatement(query);
    if (rs.isEOF()) {
      rs.close();
      WriteLog(gsLogFile, QStringLiteral("Belegstatus-Export (XML): Datei '") + filePath +
                              QStringLiteral("', keine Datensätze für Export gefunden"));
      return false;
    }
    const int count = rs.recordCount();
    const ExportValuePatterns patterns(patternFile);
    OrderStatusDocument states(rs, encoding, patterns, cdata, exportPath, marks);
    if (gbOrderStatusFreeSelect) {
      states.buildFlat();
    } else {
      states.buildTree();
    }
    rs.close();
    states.finish();
    if (!transformAndSaveExport(states.document(), xslFile, filePath,
                                QStringLiteral("ProcessExportXML-Processes-Complete: "))) {
      // Without a saved file, no document may be updated as exported.
      marks.discard();
      return false;
    }
    WriteLog(gsLogFile, QStringLiteral("Belegstatus-Export (XML): Datei '") + filePath + QStringLiteral("',") +
                            QString::number(count) + QStringLiteral(" Datensätze wurden exportiert"));
    return true;
  } catch (const Error& e) {
    // Errors thrown while the rows are read arrive here too, such as a refused file name or a
    // failed mark, so one bad row ends the whole export.
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Belegstatus-Export (XML): ") + e.description());
    marks.discard();
    return false;
  }
}

}  // namespace zamo
