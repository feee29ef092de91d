#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// Appends "dd.mm.yy hh:nn:ss - " + message + " (" + code + ")" to the error file (created when
// missing), the message made one line of text as the log makes it (logText, log.h). Outside
// service mode "ZAMO: " + that line goes to standard error too; when the file cannot be written,
// "ZAMO: Fehlerdatei '<path>' kann nicht geschrieben werden (<reason>): " + that line instead. A
// service writes the message to the journal (on standard error), as an error. Then, with
// tellPerson and unless the program runs as a service or once (gbServiceMode, gbRunOnce), shows a
// warning naming the file. Code 0 writes and shows nothing. Callers pass gsErrorFile.
void WriteErrorFile(const QString& errorFile, const QString& message, std::int32_t code, bool tellPerson = true);

}  // namespace zamo
