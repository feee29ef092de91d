#pragma once

namespace zamo {

// Ending the program from outside the windows (SIGTERM, SIGINT, the service's stop event).
//
// A close never cuts a run off: the request is recorded, and the main window is closed from
// the scheduler loop (or between the steps of run-once mode) once no run is in progress. A run in
// progress sees gbAbortOnClose at its own checks: the import finishes the order file in hand
// with all its orders and skips the rest. No run starts after the request.
//
// Nor does a box hold the end: the request closes at once every box and dialog open modally (as
// their Cancel; a question counts as answered No), and no box opens after it (ui/dialogs.h). The
// configuration editor is then closed by the loop that waits for it (closeConfigEditorWhenStopping).

// The stop signal outside service mode, taken as the answer Yes to "Import abbrechen und
// Programm beenden?": sets gbAbortOnClose and requests the close. In service mode it is the
// service's stop event (ShellHooks::ServiceStop), which sets gbServiceStopping: a run in progress
// ends as it does at a close (programEnding, foundation/run_state.h).
void requestProgramEnd();

// Records that the main window is to close as soon as no run is in progress, and closes every
// box and dialog open modally (ShellHooks::closeModalDialogs), so that the code waiting in them
// gets back to the loops that carry out the close.
void requestMainWindowClose();

// Whether a close was requested since the start (or the last resetProgramEnd).
bool mainWindowCloseRequested();

// Closes the main window (ShellHooks::closeMainWindow) when a close was requested and no run is
// in progress (gbJobRunning clear). True when the program is to end: the close was requested
// and has been carried out now or earlier.
bool closeMainWindowWhenIdle();

// A stop also ends the configuration editor: when a close was requested and the editor is open
// (gbConfigOpen), closes it as its Cancel does but without asking, so unsaved changes are dropped
// (ShellHooks::closeConfigEditor). The loops that wait for the editor call it on every turn;
// without it they would wait for a person who may not be there.
void closeConfigEditorWhenStopping();

// Forgets a close request (program start, tests).
void resetProgramEnd();

}  // namespace zamo
