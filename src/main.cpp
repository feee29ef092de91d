// The program: the start procedure with its windows. Where nobody can see them (service and
// run-once mode, no display) the windows exist on the offscreen platform and stay hidden.
#include <QApplication>

#include "platform/service/termination_signals.h"
#include "shell/http/http_requester.h"
#include "shell/program_end.h"
#include "shell/start_procedure.h"
#include "shell/ui/program_windows.h"

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  zamo::ui::selectWindowPlatform(arguments);
  QApplication app(argc, argv);
  // SIGTERM and SIGINT end the program as closing its window does: the run in hand finishes its
  // file first.
  const zamo::service::TerminationSignals stopSignals([](int) { zamo::requestProgramEnd(); });
  const zamo::ui::ProgramWindows windows;
  zamo::http::installHTTPRequester();
  return static_cast<int>(zamo::Main(QCoreApplication::arguments().mid(1)));
}
