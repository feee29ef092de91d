// A program that registers or unregisters itself with the run guard of a configuration file, for
// the tests of two instances that start at the same moment.
//
//   run_guard_helper <configuration file> register|unregister <times> [yes] [hold]
//
// "yes" answers the question of a second start with Yes; without it the question gets the answer
// of an instance that no person watches. Prints how many calls returned true. With "hold" it then
// runs on, as a registered instance does, until its standard input is closed (or it is killed),
// and ends without unregistering.
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "foundation/run_guard.h"
#include "foundation/run_state.h"
#include "foundation/ui_hooks.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) return 2;
  zamo::gsINIFile = args[1];
  const bool doRegister = args[2] == QLatin1String("register");
  const int times = args[3].toInt();
  if (args.mid(4).contains(QLatin1String("yes"))) {
    zamo::uiHooks().askYesNo = [](const QString&, bool) { return true; };
  }
  int accepted = 0;
  for (int i = 0; i < times; ++i) {
    if (doRegister ? zamo::gbRegisterRunning() : zamo::gbUnregisterRunning()) ++accepted;
  }
  QTextStream(stdout) << accepted << Qt::endl;
  if (args.mid(4).contains(QLatin1String("hold"))) {
    QFile input;
    if (input.open(stdin, QIODevice::ReadOnly)) input.readAll();
  }
  return 0;
}
