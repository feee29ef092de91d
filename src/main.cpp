// The program. Windows come later; until then it runs without them, with a plain event loop for
// timers, sockets and the stop signals.
#include <QCoreApplication>

#include "platform/service/termination_signals.h"
#include "shell/program_end.h"
#include "shell/start_procedure.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // SIGTERM and SIGINT end the program as closing its window does: the run in hand finishes its
  // file first.
  const zamo::service::TerminationSignals stopSignals([](int) { zamo::requestProgramEnd(); });
  return static_cast<int>(zamo::Main(QCoreApplication::arguments().mid(1)));
}
