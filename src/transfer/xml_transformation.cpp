/*
 * Runs a document through an XSL stylesheet, or passes it on when none is named, and reports
 * whether the target ends up with content.
 */
#include "transfer/xml_transformation.h"

#include <exception>

#include "foundation/file_utils.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/values/error.h"
#include "platform/xml/document.h"

namespace zamo {

bool XMLTransformation(const DocumentPtr& source, DocumentPtr& target, const QString& xslFile) {
  try {
    if (xslFile.isEmpty()) {
      // Both pointers now share one document, so a later change through either shows in the other.
      target = source;
    } else {
      xml::Document stylesheet;
      if (!stylesheet.loadText(gsReadTextFile(xslFile))) {
        WriteLog(gsLogFile, QStringLiteral("FEHLER: XSL-Datei fehlerhaft, Datei: ") + xslFile, true);
        return false;
      }
      if (!source) throw Error(xml::kXmlFailure, QStringLiteral("No document to transform"));
      xml::Document result = source->transform(stylesheet);
      // An existing target object is overwritten in place, so other holders of it see the result.
      // As the result is complete by then, a failed transformation leaves the target as it was.
      if (!target) target = std::make_shared<xml::Document>();
      *target = std::move(result);
    }
    return target && !target->isEmpty();
  } catch (const std::exception&) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: XML-Transformation fehlgeschlagen"), true);
    return false;
  }
}

}  // namespace zamo
