/*
 * Serialises a document and stores it under a name derived from the original file, dropping any
 * Error on the way.
 */
#include "transfer/xml_diagnostic_copy.h"

#include <algorithm>

#include "foundation/folder_files.h"
#include "foundation/program_info.h"
#include "foundation/settings.h"
#include "platform/text/paths.h"
#include "platform/values/error.h"
#include "platform/xml/document.h"

namespace zamo {

QString diagnosticCopyFolder() { return cfg.XMLLogDir.isEmpty() ? programFolder() : cfg.XMLLogDir; }

void writeDiagnosticCopy(const QString& fileName, const QString& suffix, const DocumentPtr& document) {
  const QString folder = diagnosticCopyFolder();
  // The lower bound matters for names under four characters: left returns the whole string for a
  // negative length. "a.b" thus gives an empty stem, and the copy is named by the suffix alone.
  const QString stem = fileName.left(std::max<qsizetype>(0, fileName.size() - 4));
  const xml::Document none;
  const QString copy = text::joinPath(folder, stem + suffix);
  try {
    replaceFile(copy, (document ? *document : none).toBytes(QStringLiteral("windows-1252")));
  } catch (const Error&) {
    // Left out, as the contract says.
  }
}

}  // namespace zamo
