#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

// Lets every pending event of the event loop run (window messages, socket events, posted calls)
// and returns. Does nothing without an application object.
void DoEvents();

// Waits through the program's clock: returns at once for 0; otherwise passes repeat - refresh the
// status-bar clock, sleep 100 ms, and with letMessagesRun let pending events run - until the
// clock, counted in whole seconds, has reached the start second plus the given seconds. A wait of
// n seconds therefore lasts between n - 1 and n seconds; a negative wait makes one pass. The
// length is measured on the clock's steady counter: a wall clock set back during the wait does
// not make it longer.
void WaitSeconds(double seconds, bool letMessagesRun);

// Starts the command as a new process and then waits the given seconds with WaitSeconds, letting
// events run; it does not wait for the process to end. The command is a program and its
// arguments, split at blanks outside double quotes; no shell is involved. The window style of
// the Windows platform has no meaning here and is ignored. A command that cannot be started
// raises zamo::Error 53.
void ShellAndWait(const QString& command, double seconds, std::int16_t windowStyle);

// Whether a loaded window of the program has this name, ignoring letter case (asked through the
// window hooks; false while no windows exist).
bool gbIsFormLoaded(const QString& windowName);

// Always false: the question of an old Windows version has no meaning on this platform.
bool gbIsWin2000OrXP();

}  // namespace zamo
