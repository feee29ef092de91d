#pragma once

namespace zamo {

// Puts every piece of program-wide shell state back to its state at program start: the shell,
// import run, export and fetch hooks, a requested close and restart, the schedule with its
// reported setting values, the clean-up's file removal, and the service manager and journal sink
// that the service installation and service mode use. For tests; the foundation, the ERP session
// and the transfer layer (transfer/transfer_state.h) have their own resets.
void resetShellState();

}  // namespace zamo
