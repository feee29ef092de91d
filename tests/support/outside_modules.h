#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace zamo::test {

// The fake modules built with the tests (tests/support/modules/).
QString fakeConnectorModule();
QString fakeConfiguratorModule();

// Copies `module` into `folder` under `name`; the file name is the path returned.
QString installModule(const QString& module, const QString& folder, const QString& name);

// The fake shop connector, put into the program's folder (programFolder(), so the test's folder
// override must be in place) under the first connector file name, or under `fileName`, with a
// script folder of its own that PlentyHTTPAddress points at (cfg.PlentyHTTPAddress is set).
// What the module was asked is in calls(), one line per call: "<operation>(<arguments joined by
// |>)".
class FakeConnector {
 public:
  FakeConnector();
  explicit FakeConnector(const QString& fileName);

  const QString& folder() const { return m_folder; }
  QStringList calls() const;
  void clearCalls() const;

  // GetOrderString(status) serves this order file text once.
  void serveOrders(const QString& status, const QByteArray& orderFile) const;
  // The next calls of `operation` fail with this error ("{password}" in the text stands for the
  // login's password); an empty text removes the script.
  void raise(const QString& operation, int number, const QString& description) const;
  void refuseLogin(bool refuse = true) const;
  void answerStock(const QString& answer) const;

 private:
  QTemporaryDir m_dir;
  QString m_folder;
};

// Runs `step` at the moment a log line beginning with `start` is written (as the log list would
// show it): how a test acts at a point of a run that an outside module cannot reach, such as
// pressing STOP right after the connector took a report. The log list installed before still
// gets every row. Sets gbProgramRunning; the foundation reset puts both back.
void whenLogged(const QString& start, std::function<void()> step);

// Puts the fake configurator into the program's folder under its file name for this program
// version, and writes ZAMOPK.INI there with `ini` (INI text).
void installFakeConfigurator(const QString& ini);

}  // namespace zamo::test
