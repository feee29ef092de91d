/*
 * Puts fake modules into the program's folder and steers them through small files. A FakeConnector
 * owns a temporary folder whose path goes into cfg.PlentyHTTPAddress; its scripting methods write
 * or remove files there, and calls() reads the record back from the same place. whenLogged() works
 * on the program's side instead, by wrapping the hook that receives log rows.
 */
#include "support/outside_modules.h"

#include <QDir>
#include <QFile>

#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/ui_hooks.h"
#include "platform/configurator/configurator_module.h"
#include "platform/plenty/connector_module.h"

namespace zamo::test {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A failed write setup ends the whole test process, so callers need no result to check.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
  file.write(bytes);
}

}  // namespace

QString fakeConnectorModule() { return QStringLiteral(ZAMO_FAKE_CONNECTOR); }
QString fakeConfiguratorModule() { return QStringLiteral(ZAMO_FAKE_CONFIGURATOR); }

QString installModule(const QString& module, const QString& folder, const QString& name) {
  const QString target = QDir(folder).filePath(name);
  // QFile::copy() refuses to overwrite, so a module from an earlier install has to go first; that
  // there is none is no error.
  QFile::remove(target);
  if (!QFile::copy(module, target)) qFatal("cannot copy %s to %s", qPrintable(module), qPrintable(target));
  return target;
}

FakeConnector::FakeConnector() : FakeConnector(connectorModuleFileNames().first()) {}

// m_dir is declared before m_folder, so its path exists when m_folder takes it.
FakeConnector::FakeConnector(const QString& fileName) : m_folder(m_dir.path()) {
  installModule(fakeConnectorModule(), programFolder(), fileName);
  cfg.PlentyHTTPAddress = m_folder;
}

QStringList FakeConnector::calls() const {
  QFile file(QDir(m_folder).filePath(QStringLiteral("calls.txt")));
  // Without a record file, as after clearCalls(), the list is empty.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void FakeConnector::clearCalls() const { QFile::remove(QDir(m_folder).filePath(QStringLiteral("calls.txt"))); }

void FakeConnector::serveOrders(const QString& status, const QByteArray& orderFile) const {
  writeFile(QDir(m_folder).filePath(QStringLiteral("orders-") + status + QStringLiteral(".xml")), orderFile);
}

void FakeConnector::raise(const QString& operation, int number, const QString& description) const {
  const QString path = QDir(m_folder).filePath(QStringLiteral("raise-") + operation);
  if (description.isEmpty()) {
    QFile::remove(path);
    return;
  }
  // Number 53 with the text "timeout" is written as "53 timeout".
  writeFile(path, (QString::number(number) + u' ' + description).toUtf8());
}

void FakeConnector::refuseLogin(bool refuse) const {
  const QString path = QDir(m_folder).filePath(QStringLiteral("refuse-login"));
  if (refuse) {
    // The file is empty: its presence alone carries the setting.
    writeFile(path, QByteArray());
  } else {
    QFile::remove(path);
  }
}

void FakeConnector::answerStock(const QString& answer) const {
  writeFile(QDir(m_folder).filePath(QStringLiteral("stock-answer")), answer.toUtf8());
}

void whenLogged(const QString& start, std::function<void()> step) {
  gbProgramRunning = true;
  // `shown` takes the former hook before the assignment replaces it, so several calls stack up.
  uiHooks().addLogRow = [start, step = std::move(step), shown = uiHooks().addLogRow](const QString& time,
                                                                                      const QString& message) {
    if (shown) shown(time, message);
    // Runs for every matching row, not just the first, and after the former hook has had the row.
    if (message.startsWith(start)) step();
  };
}

void installFakeConfigurator(const QString& ini) {
  const ProgramVersion version = programVersion();
  installModule(fakeConfiguratorModule(), programFolder(), configuratorModuleFileName(version.major, version.minor));
  writeFile(QDir(programFolder()).filePath(QStringLiteral("ZAMOPK.INI")), ini.toUtf8());
}

}  // namespace zamo::test
