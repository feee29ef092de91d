// The import run in a process of its own that can end itself abruptly, for the tests of what the
// next run makes of a run that was killed.
//
//   import_crash_helper <configuration file> <log file> [save|archive <k>]
//
// Reads the configuration, logs in to the ERP and runs the import. With "save k" the process is
// killed right after the k-th document was stored (when the sales import confirms it); with
// "archive k" right after the k-th archive copy was written, before its file leaves the order
// folder. Exit status: 0 when the run reached its summary, 1 when it ended early, 2 when it could
// not start.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>

#include "erp/ol_login.h"
#include "foundation/clock.h"
#include "foundation/configuration.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/ui_hooks.h"
#include "platform/plenty/connector_module.h"
#include "shell/import_run.h"
#include "shell/import_run_hooks.h"

namespace {

// The system clock whose sleeps pass at once, moving its time on as far. The test writes its order
// files whole before the run begins, so the looks at them need no real wait, and the kill is to
// hit the import.
class WaitlessClock final : public zamo::Clock {
 public:
  explicit WaitlessClock(zamo::Clock& system) : m_system(system) {}
  QDateTime now() const override { return m_system.now().addMSecs(m_skipped); }
  void sleep(int milliseconds) override { m_skipped += milliseconds > 0 ? milliseconds : 0; }
  qint64 steadyMilliseconds() const override { return m_system.steadyMilliseconds() + m_skipped; }

 private:
  zamo::Clock& m_system;
  qint64 m_skipped = 0;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace zamo;
  QCoreApplication app(argc, argv);
  WaitlessClock waitless(zamo::clock());
  setClock(&waitless);
  const QStringList args = app.arguments();
  if (args.size() < 3) return 2;
  gsINIFile = args[1];
  gsLogFile = args[2];
  if (!gbReadConfiguration()) return 2;
  if (!gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, cfg.OLPassword, true)) return 2;

  const QString killAt = args.value(3);
  int left = args.value(4).toInt();
  const auto countDown = [&left] {
    // SIGKILL, not exit: nothing of the process may tidy up after itself.
    if (--left == 0) std::raise(SIGKILL);
  };
  if (killAt == QLatin1String("save")) {
    // The confirmation through the connector (the fake connector of the tests, put into the
    // program's folder) is the first step after a document was stored.
    const QString connectorFolder = programFolder() + QStringLiteral("/connector");
    QDir().mkpath(connectorFolder);
    const QString module = programFolder() + u'/' + connectorModuleFileNames().first();
    if (!QFile::exists(module) && !QFile::copy(QStringLiteral(ZAMO_FAKE_CONNECTOR), module)) return 2;
    cfg.PlentyHTTPAddress = connectorFolder;
    cfg.XMLHTTPStatusChange = QStringLiteral("{PLENTY}");
    gbProgramRunning = true;
    uiHooks().addLogRow = [&](const QString&, const QString& message) {
      if (message.startsWith(QLatin1String("PLENTY-Connector: Status aktualisiert"))) countDown();
    };
  } else if (killAt == QLatin1String("archive")) {
    importRunHooks().archiveCopyWritten = [&](const QString&) { countDown(); };
  }
  const bool reachedSummary = gbImport();
  gbOLLogout(true, false);
  return reachedSummary ? 0 : 1;
}
