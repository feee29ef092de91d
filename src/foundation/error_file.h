#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// Appends "dd.mm.yy hh:nn:ss - " + message + " (" + code + ")" to the error file (created when
// missing). When the file cannot be written, "ZAMO: Fehlerdatei '<path>' kann nicht geschrieben
// werden (<reason>): " + that line goes to standard error instead. A service writes the message to
// the journal as well, as an error. Then, unless the program runs as a service or once
// (gbServiceMode, gbRunOnce), shows a warning naming the file. Code 0 writes and shows nothing.
// Callers pass gsErrorFile.
void WriteErrorFile(const QString& errorFile, const QString& message, std::int32_t code);

}  // namespace zamo
