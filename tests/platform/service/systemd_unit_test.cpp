#include "platform/service/systemd_unit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/qt_printers.h"
#include "support/systemd_verify.h"

namespace zamo::service {
namespace {

// Escaped as systemd escapes a name; where systemd-escape is installed, it is asked as well.
TEST(SystemdUnitTest, UnitNamesAreEscapedAsSystemdEscapesThem) {
  const struct {
    const char* name;
    const char* escaped;
  } cases[] = {
      {"Shop1", "Shop1"},
      {"Shop Süd", "Shop\\x20S\\xc3\\xbcd"},
      {"a-b/c", "a\\x2db-c"},
      {".hidden.x", "\\x2ehidden.x"},
      {"x;$(rm -rf /)'\"", "x\\x3b\\x24\\x28rm\\x20\\x2drf\\x20-\\x29\\x27\\x22"},
      {"Köln:1_2", "K\\xc3\\xb6ln:1_2"},
  };
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("systemd-escape"));
  for (const auto& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(escapeUnitNamePart(name), QString::fromLatin1(c.escaped)) << c.name;
    if (tool.isEmpty()) continue;
    QProcess escape;
    escape.start(tool, {QStringLiteral("--"), name});
    ASSERT_TRUE(escape.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(escape.readAllStandardOutput()).trimmed(), escapeUnitNamePart(name)) << c.name;
  }
  EXPECT_EQ(unitNameOf(QStringLiteral("Shop Süd")), QStringLiteral("ZAMO-Shop\\x20S\\xc3\\xbcd.service"));
  EXPECT_EQ(unitNameOf(QString()), QStringLiteral("ZAMO-.service"));
  // An umlaut is eight characters escaped: 30 fit into the 255 characters, 31 do not.
  EXPECT_EQ(unitNameOf(QString(30, u'ä')).size(), 253);
  EXPECT_EQ(unitNameOf(QString(31, u'ä')), QString());
}

// A name with blanks and umlauts, a program path with blanks, umlauts, "%" and "$" and a
// configuration path with quotes and a backslash besides: systemd-analyze accepts the unit without
// a warning, and finds the program by its path (so the quoting of the command gives back the path
// as it is).
TEST(SystemdUnitTest, UnitTextPassesSystemdAnalyze) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.filePath(QStringLiteral("Zamo Süd 100% $HOME"));
  const QString configFolder = folder + QStringLiteral("/\"q\" a\\b");
  ASSERT_TRUE(QDir().mkpath(configFolder));
  const QString program = folder + QStringLiteral("/zamo");
  ASSERT_TRUE(QFile::link(QCoreApplication::applicationFilePath(), program));

  UnitSpec spec;
  spec.displayName = QStringLiteral("ZAMO-Shop Süd 100%");
  spec.program = program;
  spec.configFile = configFolder + QStringLiteral("/Shop Süd.ini");
  spec.user = QStringLiteral("daemon");
  spec.environment = {{QStringLiteral("ZAMO_ROOT"), configFolder}};
  spec.writableFolders = {folder + QStringLiteral("/Wurzel")};
  spec.restartDelaySeconds = 30;
  const QString text = unitText(spec);
  const QString unitFile = dir.filePath(unitNameOf(QStringLiteral("Shop Süd")));
  QFile file(unitFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
  file.close();
  EXPECT_EQ(test::systemdVerify(unitFile), QString()) << text.toStdString();

  const QStringList lines = text.split(u'\n');
  const QString base = dir.path() + QStringLiteral("/Zamo Süd 100%% ");
  for (const QString& expected : {
           QStringLiteral("Description=ZAMO-Shop Süd 100%%"),
           // "$" is expanded in the arguments only, not in the executable's path.
           QStringLiteral("ExecStart=\"") + base + QStringLiteral("$HOME/zamo\" \"") + base +
               QStringLiteral("$$HOME/\\\"q\\\" a\\\\b/Shop Süd.ini\" /Service"),
           QStringLiteral("User=daemon"),
           // "$" means nothing in Environment=; "%" does.
           QStringLiteral("Environment=\"ZAMO_ROOT=") + base + QStringLiteral("$HOME/\\\"q\\\" a\\\\b\""),
           QStringLiteral("KillMode=mixed"),
           QStringLiteral("TimeoutStopSec=15min"),
           QStringLiteral("Restart=on-abnormal"),
           QStringLiteral("RestartForceExitStatus=75"),
           QStringLiteral("RestartSec=30"),
           QStringLiteral("WantedBy=multi-user.target"),
           // The configuration's folder and the other writable folders, each allowed to be missing.
           QStringLiteral("ReadWritePaths=\"-") + base + QStringLiteral("$HOME/\\\"q\\\" a\\\\b\" \"-") + base +
               QStringLiteral("$HOME/Wurzel\""),
       }) {
    EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
  }

  // Confined as far as the program allows: systemd's own check rates the unit far from the 9.2 of
  // a unit without any of it.
  QString output;
  const double exposure = test::systemdExposure(unitFile, &output);
  EXPECT_GE(exposure, 0) << output.toStdString();
  EXPECT_LE(exposure, 2.0) << output.toStdString();
  for (const QString& expected : {QStringLiteral("UMask=0077"), QStringLiteral("NoNewPrivileges=yes"),
                                  QStringLiteral("PrivateTmp=yes"), QStringLiteral("ProtectSystem=full"),
                                  QStringLiteral("CapabilityBoundingSet=")}) {
    EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
  }
}

// No unit rather than one that systemd reads otherwise or refuses: a line break would start a
// line of its own, and systemd takes no quote or backslash in the executable's path.
TEST(SystemdUnitTest, NoUnitForValuesSystemdCannotTakeAndNoUserLineForRoot) {
  UnitSpec spec;
  spec.displayName = QStringLiteral("ZAMO-Shop1");
  spec.program = QStringLiteral("/usr/local/bin/zamo");
  spec.configFile = QStringLiteral("/etc/zamo/Shop1.ini");
  EXPECT_FALSE(unitText(spec).isEmpty());
  EXPECT_FALSE(unitText(spec).contains(QStringLiteral("User=")));
  // Root keeps its capabilities: its files may belong to other accounts.
  EXPECT_FALSE(unitText(spec).contains(QStringLiteral("CapabilityBoundingSet=")));
  const struct {
    const char* what;
    QString UnitSpec::*field;
    QString value;
  } cases[] = {
      {"line break in the configuration", &UnitSpec::configFile, QStringLiteral("/etc/zamo/Shop1.ini\nExecStartPre=/bin/sh")},
      {"carriage return in the name", &UnitSpec::displayName, QStringLiteral("ZAMO-a\rb")},
      {"quote in the program", &UnitSpec::program, QStringLiteral("/opt/\"z\"/zamo")},
      {"apostrophe in the program", &UnitSpec::program, QStringLiteral("/opt/it's/zamo")},
      {"backslash in the program", &UnitSpec::program, QStringLiteral("/opt/a\\b/zamo")},
  };
  for (const auto& c : cases) {
    UnitSpec bad = spec;
    bad.*c.field = c.value;
    EXPECT_EQ(unitText(bad), QString()) << c.what;
  }
  spec.environment = {{QStringLiteral("ZAMO_ROOT"), QStringLiteral("/srv\r/zamo")}};
  EXPECT_EQ(unitText(spec), QString());
  spec.environment.clear();
  spec.writableFolders = {QStringLiteral("/srv/a\nb")};
  EXPECT_EQ(unitText(spec), QString());
}

TEST(SystemdUnitTest, CommandsForAPersonAreQuotedForTheShell) {
  EXPECT_EQ(shellCommandText({QStringLiteral("systemctl"), QStringLiteral("enable"),
                              QStringLiteral("ZAMO-Shop\\x20S\\xc3\\xbcd.service")}),
            QStringLiteral("systemctl enable 'ZAMO-Shop\\x20S\\xc3\\xbcd.service'"));
  EXPECT_EQ(shellCommandText({QStringLiteral("rm"), QStringLiteral("/srv/it's mine/ä"), QString()}),
            QStringLiteral("rm '/srv/it'\\''s mine/ä' ''"));
  EXPECT_EQ(shellCommandText({QStringLiteral("install"), QStringLiteral("-m"), QStringLiteral("0644"),
                              QStringLiteral("/a_b.c/d=e:f@g+h")}),
            QStringLiteral("install -m 0644 /a_b.c/d=e:f@g+h"));
}

}  // namespace
}  // namespace zamo::service
