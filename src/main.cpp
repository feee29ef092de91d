// The program: the start procedure with its windows. Where nobody can see them (service and
// run-once mode, no display) the windows exist on the offscreen platform and stay hidden.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "platform/service/open_files_limit.h"
#include "platform/service/runtime_folder.h"
#include "platform/service/termination_signals.h"
#include "shell/http/http_requester.h"
#include "shell/program_end.h"
#include "shell/start_procedure.h"
#include "shell/ui/program_windows.h"

namespace {

// Qt keeps its runtime files in XDG_RUNTIME_DIR and warns on every start where it is not set (a
// service, a timer, a remote shell). Such a start takes its user's folder of the program, readable
// by its owner only (mode 0700, as Qt demands), in the temp folder or else in ZAMO_ROOT: one
// folder per user that every start reuses, so that a killed start leaves none behind
// (service::userRuntimeFolder). Where neither can give one that belongs to the user alone, Qt's
// own fall-back and its notice stay.
void providePrivateRuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  QStringList parents{QDir::tempPath()};
  if (!qEnvironmentVariableIsEmpty("ZAMO_ROOT")) parents << qEnvironmentVariable("ZAMO_ROOT");
  for (const QString& parent : parents) {
    const QString folder = zamo::service::userRuntimeFolder(parent, ::geteuid());
    if (folder.isEmpty()) continue;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens files. The program goes on with the limit it has when it cannot.
  const zamo::service::OpenFilesLimit openFiles = zamo::service::raiseOpenFilesLimit();
  if (!openFiles.failure.isEmpty()) {
    std::fprintf(stderr, "ZAMO: Grenze offener Dateien nicht erhöht (bleibt %llu): %s\n",
                 static_cast<unsigned long long>(openFiles.soft), openFiles.failure.toLocal8Bit().constData());
  }
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  zamo::ui::selectWindowPlatform(arguments);
  // Before the application, which reads the variable.
  providePrivateRuntimeFolder();
  QApplication app(argc, argv);
  // SIGTERM and SIGINT end the program as closing its window does: the run in hand finishes its
  // file first.
  const zamo::service::TerminationSignals stopSignals([](int) { zamo::requestProgramEnd(); });
  const zamo::ui::ProgramWindows windows;
  zamo::http::installHTTPRequester();
  return static_cast<int>(zamo::Main(QCoreApplication::arguments().mid(1)));
}
