#pragma once

namespace zamo {

// One import as every starter runs it: log in (not forced; under PermanentLogin only a dash line),
// the import run (ShellHooks::gbImport), the status feedback rule (status_feedback_rule.h), log
// out (not forced, with logging). When the login fails nothing else happens and the result is
// false; the login has logged why. When the program was asked to end during the import
// (program_end.h), the status feedback pass is left out: the program ends without starting
// another run. True when the login succeeded. Errors of the import or the pass reach the caller.
bool runImportSequence();

}  // namespace zamo
