#include "shell/service_control.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>

#include "foundation/program_info.h"
#include "foundation/ui_hooks.h"
#include "platform/service/journal.h"
#include "platform/service/unit_installer.h"
#include "shell/program_end.h"
#include "shell/service_restart.h"
#include "shell_fixture.h"
#include "support/systemd_verify.h"

namespace zamo {
namespace {

using test::readBytes;

const QString kUnit = QStringLiteral("ZAMO-Shop\\x20S\\xc3\\xbcd.service");
const QString kInstalled = QStringLiteral(
    "Service-Installation erfolgreich!\r\n(Service: ZAMO-Shop Süd)\r\n\r\nDas Programm wird beendet, der Service kann "
    "jetzt gestartet werden!");
const QString kAlreadyThere = QStringLiteral(
    "Service-Installation fehlgeschlagen, evtl. Service bereits vorhanden oder keine Administrator-Berechtigung");
const QString kRemoved =
    QStringLiteral("Service wurde erfolgreich deinstalliert!\r\n(Service: ZAMO-Shop Süd)\r\n\r\nDas Programm wird beendet!");
const QString kNotThere = QStringLiteral("Service-Deinstallation fehlgeschlagen, evtl. Service nicht vorhanden");

// The service "ZAMO-Shop Süd" of a configuration file whose path has blanks and umlauts; the unit
// folder is a folder of the test, systemctl a recorder that answers as `answers` says per
// subcommand (success otherwise), the boxes and the journal are recorded.
class ServiceControlTest : public test::ShellTest {
 protected:
  ServiceControlTest() {
    QDir(dir.path()).mkpath(QStringLiteral("units"));
    QDir(dir.path()).mkpath(QStringLiteral("Konfiguration Süd"));
    gsINIFile = path(QStringLiteral("Konfiguration Süd/Shop Süd.ini"));
    QFile::copy(iniFile, gsINIFile);
    cfg.ServiceName = QStringLiteral("Shop Süd");
    service::ServiceManager& manager = service::serviceManager();
    manager.unitFolder = path(QStringLiteral("units"));
    manager.privileged = true;
    manager.run = [this](const QStringList& command) {
      systemctl.append(command.mid(1).join(u' '));
      return answers.value(command.value(1), service::CommandResult{});
    };
    uiHooks().showMessage = [this](const QString& text, MessageKind) { boxes.append(text); };
    service::setJournalSink([this](const QByteArray& line) { journalLines.append(QString::fromUtf8(line)); });
  }

  QString installed() const { return path(QStringLiteral("units/")) + kUnit; }
  QString unitText() const { return QString::fromUtf8(readBytes(installed())); }
  QStringList logLines(qsizetype from = 0) const { return journal().mid(from).filter(QStringLiteral("log: Service")); }

  QStringList systemctl;
  QHash<QString, service::CommandResult> answers;
  QStringList boxes;
  QStringList journalLines;
};

// Root installs the unit of this configuration and removes it again; a running service is
// stopped. Each success ends the program, each refusal leaves it running.
TEST_F(ServiceControlTest, RootInstallsAndRemovesTheUnitOfThisConfiguration) {
  ServiceInstall();
  EXPECT_EQ(boxes, QStringList{kInstalled});
  EXPECT_EQ(systemctl, (QStringList{"daemon-reload", "enable " + kUnit}));
  EXPECT_TRUE(mainWindowCloseRequested());
  const QString text = unitText();
  EXPECT_TRUE(text.contains(QStringLiteral("\nDescription=ZAMO-Shop Süd\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\nExecStart=\"") + QCoreApplication::applicationFilePath() +
                            QStringLiteral("\" \"") + gsINIFile + QStringLiteral("\" /Service\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\nRestartForceExitStatus=75\n")));
  EXPECT_EQ(test::systemdVerify(installed()), QString()) << text.toStdString();

  resetProgramEnd();
  systemctl.clear();
  ServiceInstall();
  EXPECT_EQ(boxes.last(), kAlreadyThere);
  EXPECT_EQ(unitText(), text);
  EXPECT_TRUE(systemctl.isEmpty());
  EXPECT_FALSE(mainWindowCloseRequested());

  ServiceUninstall();
  EXPECT_EQ(boxes.last(), kRemoved);
  EXPECT_FALSE(QFile::exists(installed()));
  EXPECT_EQ(systemctl, (QStringList{"disable " + kUnit, "daemon-reload", "is-active --quiet " + kUnit,
                                    "stop --no-block " + kUnit}));
  EXPECT_TRUE(mainWindowCloseRequested());

  resetProgramEnd();
  systemctl.clear();
  ServiceUninstall();
  EXPECT_EQ(boxes.last(), kNotThere);
  EXPECT_TRUE(systemctl.isEmpty());
  EXPECT_FALSE(mainWindowCloseRequested());
}

// Another user gets the unit in the program's folder and the commands for root, in the log and
// in the box; nothing runs and the program goes on.
TEST_F(ServiceControlTest, AnotherUserGetsTheUnitAndTheCommandsForRoot) {
  service::serviceManager().privileged = false;
  ServiceInstall();
  const QString own = path(kUnit);
  EXPECT_TRUE(QFile::exists(own));
  EXPECT_FALSE(QFile::exists(installed()));
  const QStringList commands{"install -m 0644 '" + own + "' '" + installed() + "'", "systemctl daemon-reload",
                             "systemctl enable '" + kUnit + "'"};
  QStringList expected{"log: Service-Unit geschrieben: " + own};
  for (const QString& command : commands) expected << "log: Service-Installation als root: " + command;
  EXPECT_EQ(logLines(), expected);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes.first(), "Service-Unit wurde geschrieben: " + own +
                               "\r\n(Service: ZAMO-Shop Süd)\r\n\r\nZur Installation als root ausführen:\r\n" +
                               commands.join(QStringLiteral("\r\n")));
  EXPECT_TRUE(systemctl.isEmpty());
  EXPECT_FALSE(mainWindowCloseRequested());

  // Root installed it meanwhile: the removal takes back the own file and gives the commands.
  ASSERT_TRUE(QFile::rename(own, installed()));
  const qsizetype from = journal().size();
  ServiceUninstall();
  EXPECT_EQ(logLines(from), (QStringList{"log: Service-Deinstallation als root: systemctl disable --now '" + kUnit + "'",
                                         "log: Service-Deinstallation als root: rm '" + installed() + "'",
                                         "log: Service-Deinstallation als root: systemctl daemon-reload"}));
  EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("Service-Deinstallation nur als root möglich\r\n")));
  EXPECT_TRUE(QFile::exists(installed()));
  EXPECT_TRUE(systemctl.isEmpty());
  EXPECT_FALSE(mainWindowCloseRequested());
}

// A failing step shows its "FEHLER:" box with number and description and leaves the program
// running; the removal does nothing while a run is in progress.
TEST_F(ServiceControlTest, FailuresShowTheirBoxAndTheProgramGoesOn) {
  answers.insert(QStringLiteral("enable"), {1, QStringLiteral("Access denied")});
  ServiceInstall();
  EXPECT_EQ(boxes, QStringList{"FEHLER: Service-Installation (ZAMO-Shop Süd), Status:-1, systemctl enable '" + kUnit +
                               "': Access denied"});
  EXPECT_FALSE(QFile::exists(installed()));

  answers.clear();
  ServiceInstall();
  answers.insert(QStringLiteral("disable"), {5, QString()});
  resetProgramEnd();
  ServiceUninstall();
  EXPECT_EQ(boxes.last(), "FEHLER: Service-Deinstallation (ZAMO-Shop Süd), Status:-5, systemctl disable '" + kUnit +
                              "': Exit-Status 5");
  EXPECT_TRUE(QFile::exists(installed()));
  EXPECT_FALSE(mainWindowCloseRequested());

  const qsizetype shown = boxes.size();
  systemctl.clear();
  gbJobRunning = true;
  ServiceUninstall();
  gbJobRunning = false;
  EXPECT_EQ(boxes.size(), shown);
  EXPECT_TRUE(systemctl.isEmpty());

  // A name too long for a unit name is refused before anything is written.
  cfg.ServiceName = QString(31, u'ä');
  ServiceInstall();
  EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("FEHLER: Service-Installation (ZAMO-ää"))) << boxes.last().toStdString();
  EXPECT_TRUE(boxes.last().endsWith(QStringLiteral("), Status:5, ServiceName ergibt einen Unit-Namen über 255 Zeichen")));
}

// The service runs as the account that owns the configuration file, with the ZAMO_ROOT of the
// installing program, and waits ServiceRestartWaittime between the end and the new start. Of the
// system made read-only, the configuration's folder and the program's folder stay writable.
TEST_F(ServiceControlTest, TheUnitRunsAsTheOwnerOfTheConfiguration) {
  std::string owner;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(QFile::encodeName(gsINIFile).constData(), 1, 1), 0);
    owner = ::getpwuid(1)->pw_name;
  } else {
    owner = ::getpwuid(::geteuid())->pw_name;
  }
  const QByteArray before = qgetenv("ZAMO_ROOT");
  qputenv("ZAMO_ROOT", QFile::encodeName(path(QStringLiteral("Wurzel 100%"))));
  cfg.ServiceRestartWaittime = 30;
  ServiceInstall();
  if (before.isNull()) {
    qunsetenv("ZAMO_ROOT");
  } else {
    qputenv("ZAMO_ROOT", before);
  }
  const QStringList lines = unitText().split(u'\n');
  EXPECT_TRUE(lines.contains(QStringLiteral("User=") + QString::fromStdString(owner))) << unitText().toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Environment=\"ZAMO_ROOT=") + path(QStringLiteral("Wurzel 100%%\""))));
  EXPECT_TRUE(lines.contains(QStringLiteral("RestartSec=30")));
  EXPECT_TRUE(lines.contains(QStringLiteral("ReadWritePaths=\"-") + path(QStringLiteral("Konfiguration Süd\" \"-")) +
                             programFolder() + u'"'))
      << unitText().toStdString();
}

// Outside service mode nobody would start the program again: the request is refused with its
// line. In service mode the program ends as for a stop, once, and says so in the journal.
TEST_F(ServiceControlTest, RestartOnlyInServiceMode) {
  ServiceRestart();
  EXPECT_EQ(journal().filter(QStringLiteral("Service-Restart")),
            QStringList{"log: WARNUNG: Service-Restart abgelehnt, das Programm läuft nicht als Service"});
  EXPECT_FALSE(serviceRestartRequested());
  EXPECT_FALSE(mainWindowCloseRequested());

  gbServiceMode = true;
  ServiceRestart();
  ServiceRestart();
  EXPECT_TRUE(serviceRestartRequested());
  EXPECT_TRUE(gbServiceStopping);
  EXPECT_TRUE(mainWindowCloseRequested());
  EXPECT_EQ(journal().filter(QStringLiteral("trace: Service-Restart ...")).size(), 2);
  EXPECT_EQ(journalLines, QStringList{"<5>ZAMO-Shop Süd: Neustart angefordert, der Dienst wird beendet\n"});
}

}  // namespace
}  // namespace zamo
