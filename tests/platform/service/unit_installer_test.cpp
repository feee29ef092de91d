#include "platform/service/unit_installer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/values/error.h"
#include "support/qt_printers.h"

namespace zamo::service {
namespace {

const QString kUnit = QStringLiteral("ZAMO-Shop\\x20S\\xc3\\xbcd.service");
const QString kText = QStringLiteral("[Service]\nExecStart=/usr/local/bin/zamo /etc/zamo/a.ini /Service\n");

// A unit folder and a folder of the program's own in a temp folder; systemctl is a recorder whose
// answer a test may set per subcommand.
class UnitInstallerTest : public ::testing::Test {
 protected:
  UnitInstallerTest() {
    QDir(dir.path()).mkpath(QStringLiteral("units"));
    QDir(dir.path()).mkpath(QStringLiteral("own"));
    ServiceManager& manager = serviceManager();
    manager.unitFolder = unitFolder();
    manager.privileged = true;
    manager.run = [this](const QStringList& command) {
      commands.append(command.join(u' '));
      return answers.value(command.value(1), CommandResult{});
    };
  }
  ~UnitInstallerTest() override { resetServiceManager(); }

  QString unitFolder() const { return dir.filePath(QStringLiteral("units")); }
  QString ownFolder() const { return dir.filePath(QStringLiteral("own")); }
  QString installed() const { return unitFolder() + u'/' + kUnit; }
  QString own() const { return ownFolder() + u'/' + kUnit; }
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir;
  QStringList commands;
  QHash<QString, CommandResult> answers;
};

TEST_F(UnitInstallerTest, RootInstallsEnablesAndRemoves) {
  const InstallResult result = installUnit(kUnit, kText, ownFolder());
  EXPECT_EQ(result.outcome, InstallOutcome::Installed);
  EXPECT_EQ(result.unitFile, installed());
  EXPECT_EQ(read(installed()), kText.toUtf8());
  const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                     QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                     QFile::ExeOther;
  EXPECT_EQ(QFile::permissions(installed()) & modeBits,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  EXPECT_EQ(commands, (QStringList{"systemctl daemon-reload", "systemctl enable " + kUnit}));

  // A second installation finds the first and changes nothing.
  commands.clear();
  EXPECT_EQ(installUnit(kUnit, QStringLiteral("other"), ownFolder()).outcome, InstallOutcome::AlreadyInstalled);
  EXPECT_EQ(read(installed()), kText.toUtf8());
  EXPECT_TRUE(commands.isEmpty());

  const UninstallResult removed = uninstallUnit(kUnit, ownFolder());
  EXPECT_EQ(removed.outcome, UninstallOutcome::Removed);
  EXPECT_FALSE(QFile::exists(installed()));
  EXPECT_EQ(commands, (QStringList{"systemctl disable " + kUnit, "systemctl daemon-reload"}));

  commands.clear();
  EXPECT_EQ(uninstallUnit(kUnit, ownFolder()).outcome, UninstallOutcome::NotInstalled);
  EXPECT_TRUE(commands.isEmpty());
}

// A refused enable leaves nothing installed, and the error names the command and its message.
TEST_F(UnitInstallerTest, FailingEnableRemovesTheUnitAgain) {
  answers.insert(QStringLiteral("enable"), {1, QStringLiteral("Failed to enable unit: Access denied")});
  try {
    installUnit(kUnit, kText, ownFolder());
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), -1);
    EXPECT_EQ(e.description(), "systemctl enable '" + kUnit + "': Failed to enable unit: Access denied");
  }
  EXPECT_FALSE(QFile::exists(installed()));
  EXPECT_EQ(commands, (QStringList{"systemctl daemon-reload", "systemctl enable " + kUnit, "systemctl daemon-reload"}));

  // A unit folder that cannot be written: error 75 with the file, no command.
  commands.clear();
  serviceManager().unitFolder = dir.filePath(QStringLiteral("missing"));
  try {
    installUnit(kUnit, kText, ownFolder());
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 75);
    EXPECT_TRUE(e.description().startsWith(QStringLiteral("Datei '") + dir.filePath(QStringLiteral("missing/")) + kUnit))
        << e.description().toStdString();
  }
  EXPECT_TRUE(commands.isEmpty());
}

// Without root the unit goes into the own folder, and root gets the commands; nothing runs.
TEST_F(UnitInstallerTest, AnotherUserGetsTheFileAndTheCommands) {
  serviceManager().privileged = false;
  const InstallResult result = installUnit(kUnit, kText, ownFolder());
  EXPECT_EQ(result.outcome, InstallOutcome::WrittenForRoot);
  EXPECT_EQ(result.unitFile, own());
  EXPECT_EQ(read(own()), kText.toUtf8());
  EXPECT_FALSE(QFile::exists(installed()));
  EXPECT_EQ(result.rootCommands, (QStringList{"install -m 0644 '" + own() + "' '" + installed() + "'",
                                              "systemctl daemon-reload", "systemctl enable '" + kUnit + "'"}));
  EXPECT_TRUE(commands.isEmpty());

  // Not installed yet: the removal takes back the own file only.
  UninstallResult removed = uninstallUnit(kUnit, ownFolder());
  EXPECT_EQ(removed.outcome, UninstallOutcome::NotInstalled);
  EXPECT_EQ(removed.removedOwnFile, own());
  EXPECT_FALSE(QFile::exists(own()));

  // Installed by root meanwhile: the commands that remove it.
  ASSERT_TRUE(QFile(installed()).open(QIODevice::WriteOnly));
  removed = uninstallUnit(kUnit, ownFolder());
  EXPECT_EQ(removed.outcome, UninstallOutcome::RootNeeded);
  EXPECT_EQ(removed.removedOwnFile, QString());
  EXPECT_EQ(removed.rootCommands, (QStringList{"systemctl disable --now '" + kUnit + "'", "rm '" + installed() + "'",
                                               "systemctl daemon-reload"}));
  EXPECT_TRUE(QFile::exists(installed()));
  // And a second installation is refused as for root.
  EXPECT_EQ(installUnit(kUnit, kText, ownFolder()).outcome, InstallOutcome::AlreadyInstalled);
  EXPECT_TRUE(commands.isEmpty());
}

TEST_F(UnitInstallerTest, ActiveAndStopAskSystemctl) {
  EXPECT_TRUE(isUnitActive(kUnit));
  answers.insert(QStringLiteral("is-active"), {3, QString()});
  EXPECT_FALSE(isUnitActive(kUnit));
  stopUnit(kUnit);
  EXPECT_EQ(commands, (QStringList{"systemctl is-active --quiet " + kUnit, "systemctl is-active --quiet " + kUnit,
                                   "systemctl stop --no-block " + kUnit}));
}

// The real runner: an argument list, the exit status and the output; -1 for a missing program.
TEST_F(UnitInstallerTest, DefaultRunnerRunsWithoutAShell) {
  resetServiceManager();
  const CommandResult echoed = serviceManager().run({QStringLiteral("echo"), QStringLiteral("a;b $(c)")});
  EXPECT_EQ(echoed.exitCode, 0);
  EXPECT_EQ(echoed.output, QStringLiteral("a;b $(c)"));
  EXPECT_EQ(serviceManager().run({QStringLiteral("false")}).exitCode, 1);
  EXPECT_EQ(serviceManager().run({dir.filePath(QStringLiteral("no-such-program"))}).exitCode, -1);
}

}  // namespace
}  // namespace zamo::service
