#pragma once

namespace zamo {

// Puts every piece of program-wide shell state back to its state at program start: the shell,
// import run, export and fetch hooks, a requested close, the schedule with its reported setting
// values, and the clean-up's file removal. For tests; the foundation and the ERP session have their own resets.
void resetShellState();

}  // namespace zamo
