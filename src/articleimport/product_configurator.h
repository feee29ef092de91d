#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace zamo {

namespace ol {
class Document;
class DocumentPosition;
}  // namespace ol

// The bridge to the product configurator module (platform/configurator): it loads the module
// from the program's folder ("ZAMOPK" + major + minor + ".so", by absolute path only), gathers
// the run settings from the current order position and ZAMOPK.INI (program's folder), runs the
// module, logs each step, and keeps whether the module appended the position itself.
//
// State: the module object (oPKModule), created by each PKInit (dropping the one held before)
// and released at the end of each PKRun; and gbPKPositionAppended. Errors the module raises are
// not caught here: they reach the caller (zamo::Error with the module's number and description),
// the module object then stays held and the appended flag stays false.

// Parameter lists indexed 0 to 99; index 0 is never used, index n holds parameter n.
using PKList = std::array<QString, 100>;

// "PK: Produktkonfiguration für Artikel: '" + ArticleNo + "'", then PKInit(true); false when
// that fails, else PKRun's result. Either argument may be null (the menu's test run passes none).
bool PKConfigureArticle(ol::Document* document, const std::shared_ptr<ol::DocumentPosition>& position);

// Loads a new module object and calls its InitModule; false (with "WARNUNG: PK: ZAMO-
// Produktkonfigurator-Modul nicht gefunden" when `logIt`) when the module file is missing. With
// `logIt` "PK: Initialisierung OK" follows success. A file that is there but cannot be loaded
// raises.
bool PKInit(bool logIt);

// The run settings of the current order position: application, module and function from
// PKApplication, PKModule, PKFunction, else Anwendung, Modul, Baustein of [Default]; mode
// (KonfigMode) and debug (Debug) of [Default]; for n = 1 to 99 the element name
// PKParXMLNodeName<n> of [Parameters], the value from that element or else PKParValue<n>; for a
// value that is given, the name from the element PKParName<n>, else the key, else n in digits,
// and the type code from PKParType<n> likewise, else "S". A parameter without value keeps empty
// name, type code and value.
void PKReadParameters(QString& application, QString& module, QString& function, std::int16_t& mode,
                      PKList& elementNames, PKList& names, PKList& typeCodes, PKList& values, bool& debug);

// One run on the module object PKInit loaded, with its lines (all shown in the log list); the
// result is the module's answer. Releases the module object at its end.
bool PKRun(ol::Document* document, const std::shared_ptr<ol::DocumentPosition>& position);

// Runs the module's development environment until it is closed: each pass lets pending events
// run, pauses 100 ms (the program's clock) and asks whether it still runs. Without a module
// object (a configurator run released it) PKInit(true) loads one first; when the module is
// missing its "WARNUNG: " line ends it.
void PKDevelop();

// Whether the last run appended the position to the document (gbPKPositionAppended).
bool PKPositionAppended();

// The path of ZAMOPK.INI and of the module file in the program's folder.
QString pkIniFile();
QString pkModuleFile();

// Releases the module object and clears the flag (tests).
void resetProductConfigurator();

}  // namespace zamo
