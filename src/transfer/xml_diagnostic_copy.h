#pragma once

#include <QString>

#include "transfer/xml_transformation.h"

namespace zamo {

// Writes a diagnostic copy of a document into the log folder XMLLogDir as "<folder>/<fileName
// without its last four characters><suffix>" ("orders.xml", "_Error.xml" -> "orders_Error.xml").
// An empty XMLLogDir means the program's folder, so that the copies never land in the file-system
// root. The copy is written in Windows-1252, as the program's other files, and says so in its
// declaration, so that XML tools read it; a null or empty document gives an empty file. A copy that
// cannot be written is left out: a diagnostic copy never fails the step it documents.
void writeDiagnosticCopy(const QString& fileName, const QString& suffix, const DocumentPtr& document);

// The folder the diagnostic copies go to: XMLLogDir, or the program's folder where it is empty.
QString diagnosticCopyFolder();

}  // namespace zamo
