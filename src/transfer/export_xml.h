#pragma once

#include <QString>

#include "platform/xml/node.h"
#include "transfer/xml_transformation.h"

namespace zamo {

// The XML rules of the export files: a document that declares the profile's encoding, one
// "DATA_<column>" element per written column, single-byte text as CDATA when the profile asks for
// it, the profile's stylesheet applied before saving, and diagnostic copies when that fails.

// A new, empty document that declares `encoding` (XMLEncoding; saving writes in it).
DocumentPtr newExportDocument(const QString& encoding);

// Whether a column of this ADO type is written as CDATA under XMLTextFormatCDATA: the single-byte
// text types 200 (varchar) and 201 (long varchar) only.
bool isCDataColumnType(int adoType);

// A new element "DATA_" + columnName of the document, outside the tree, holding `value`: one CDATA
// section with asCData, else its text (escaped on output); empty for an empty value. Raises
// zamo::Error when the name is no valid XML name.
xml::Element newDataElement(xml::Document& document, const QString& columnName, const QString& value, bool asCData);

// Transforms the finished document with xslFile (XMLTransformation; none for an empty one) and
// saves the result to `path` in the encoding the result declares, through a hidden working file
// (replaceFile, foundation/folder_files.h). Before saving, the trace line
// tracePrefix + the document's XML as built goes to the extended log.
//
// When the transformation fails: logs "FEHLER: XSL-Transformation fehlgeschlagen, Datei: " + path,
// traces as above, writes the document as built and the result as the transformation left it as
// diagnostic copies (writeDiagnosticCopy) named after path's file name with "_BeforeXSL_Error.xml"
// and "_AfterXSL_Error.xml", writes nothing to path and returns false. True when saved. A file
// that cannot be saved raises zamo::Error. With a writePath the result is saved there instead (a
// temporary file that the caller renames to path), while the lines and copies still name path.
bool transformAndSaveExport(const DocumentPtr& document, const QString& xslFile, const QString& path,
                            const QString& tracePrefix, const QString& writePath = QString());

}  // namespace zamo
