/*
 * Builds the XML of an export and writes it out through a stylesheet. A caller takes a document
 * from newExportDocument, places the elements that newDataElement returns into it, and hands it to
 * transformAndSaveExport. That transforms into a second document, so the first remains the input
 * for the trace and the diagnostic copy.
 */
#include "transfer/export_xml.h"

#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/db/column_type.h"
#include "platform/text/paths.h"
#include "platform/values/error.h"
#include "platform/xml/document.h"
#include "transfer/xml_diagnostic_copy.h"

namespace zamo {

DocumentPtr newExportDocument(const QString& encoding) {
  auto document = std::make_shared<xml::Document>();
  document->setDeclaredEncoding(encoding);
  return document;
}

bool isCDataColumnType(int adoType) { return adoType == db::ado::kVarChar || adoType == db::ado::kLongVarChar; }

xml::Element newDataElement(xml::Document& document, const QString& columnName, const QString& value, bool asCData) {
  xml::Element element = document.createElement(QStringLiteral("DATA_") + columnName);
  // A null QString counts as empty too, so NULL and "" give the same childless element, with no
  // empty CDATA section even when asCData is set.
  if (value.isEmpty()) return element;
  if (asCData) {
    element.appendChild(document.createCDataSection(value));
  } else {
    element.setText(value);
  }
  return element;
}

bool transformAndSaveExport(const DocumentPtr& document, const QString& xslFile, const QString& path,
                            const QString& tracePrefix, const QString& writePath) {
  DocumentPtr target = std::make_shared<xml::Document>();
  if (!XMLTransformation(document, target, xslFile)) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: XSL-Transformation fehlgeschlagen, Datei: ") + path);
    WriteLogExtended(gsLogFile, tracePrefix + document->xml());
    const QString name = text::fileNameOf(text::normalizePath(path));
    writeDiagnosticCopy(name, QStringLiteral("_BeforeXSL_Error.xml"), document);
    writeDiagnosticCopy(name, QStringLiteral("_AfterXSL_Error.xml"), target);
    return false;
  }
  // Traced ahead of replaceFile, so the built XML has already gone to the extended log when a
  // failed save throws.
  WriteLogExtended(gsLogFile, tracePrefix + document->xml());
  const QString file = text::normalizePath(writePath.isEmpty() ? path : writePath);
  QString why;
  if (!replaceFile(file, target->toBytes(), &why)) throw Error(xml::kXmlFailure, why);
  return true;
}

}  // namespace zamo
