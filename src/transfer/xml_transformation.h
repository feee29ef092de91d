#pragma once

#include <QString>

#include <memory>

namespace zamo {

namespace xml {
class Document;
}

// Documents that several holders may share: a transformation without stylesheet makes the target
// the very same document as the source.
using DocumentPtr = std::shared_ptr<xml::Document>;

// Transforms `source` with the XSLT stylesheet in the file `xslFile` into `target`.
//
// With an empty `xslFile` the target becomes the source itself (the same object, no copy).
// Otherwise the stylesheet file is read with gsReadTextFile and parsed; when it does not parse
// (a missing file included) the error line "FEHLER: XSL-Datei fehlerhaft, Datei: " + xslFile is
// logged and the result is false. A parsed stylesheet transforms the source into the target: the
// result replaces the content of the document `target` points to (a null `target` gets a new
// document), so every holder of that document sees it. A transformation that fails or is refused
// (a stylesheet that tries to write a file or reach the network, a null or empty source) logs
// "FEHLER: XML-Transformation fehlgeschlagen" and gives false; `target` is then unchanged.
//
// True when the target holds a non-empty document afterwards. Never raises.
bool XMLTransformation(const DocumentPtr& source, DocumentPtr& target, const QString& xslFile);

}  // namespace zamo
