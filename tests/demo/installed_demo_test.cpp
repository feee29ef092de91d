// The install rules, as `make install DESTDIR=...` uses them, on the programs of this build: they
// go below a test folder, the installed program runs the demo configuration once, and the sample
// systemd units that come with the docs pass systemd-analyze.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "support/qt_printers.h"
#include "support/systemd_verify.h"

namespace zamo {
namespace {

class InstalledDemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new QTemporaryDir;
    s_log = new QString;
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), s_dir->filePath(QStringLiteral("root")));
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(ZAMO_CMAKE), {QStringLiteral("--install"), QStringLiteral(ZAMO_BUILD_DIR),
                                               QStringLiteral("--prefix"), QStringLiteral("/usr/local")});
    install.waitForFinished(120000);
    *s_log = QString::fromUtf8(install.readAll());
    s_installed = install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
  }
  static void TearDownTestSuite() {
    delete s_log;
    delete s_dir;
  }

  static QString installed(const QString& relative) { return s_dir->filePath(QStringLiteral("root/usr/local/") + relative); }

  static QTemporaryDir* s_dir;
  static QString* s_log;
  static bool s_installed;
};

QTemporaryDir* InstalledDemoTest::s_dir = nullptr;
QString* InstalledDemoTest::s_log = nullptr;
bool InstalledDemoTest::s_installed = false;

TEST_F(InstalledDemoTest, ProgramsAndDocsGoBelowTheDestination) {
  ASSERT_TRUE(s_installed) << s_log->toStdString();
  for (const char* program : {"bin/zamo", "bin/zamo-olserver"}) {
    const QFileInfo file(installed(QString::fromLatin1(program)));
    EXPECT_TRUE(file.isFile() && file.isExecutable()) << program;
  }
  for (const char* doc : {"share/doc/zamo/README.md", "share/doc/zamo/configuration.md",
                          "share/doc/zamo/systemd/ZAMO-Shop1.service", "share/doc/zamo/systemd/zamo-runonce-Shop1.service",
                          "share/doc/zamo/systemd/zamo-runonce-Shop1.timer"}) {
    EXPECT_TRUE(QFileInfo(installed(QString::fromLatin1(doc))).isFile()) << doc;
  }
}

// The demo script on the installed programs, one run: the program finds what it needs without its
// build tree, imports the sample orders, and writes, packs and copies the exports without an
// error line.
TEST_F(InstalledDemoTest, InstalledProgramRunsTheDemoOnce) {
  ASSERT_TRUE(s_installed) << s_log->toStdString();
  QProcess script;
  script.setProcessChannelMode(QProcess::MergedChannels);
  script.start(QStringLiteral("bash"), {QStringLiteral(ZAMO_SOURCE_DIR "/scripts/demo.sh"), QStringLiteral("--no-deps"),
                                        QStringLiteral("--programs"), installed(QStringLiteral("bin")),
                                        QStringLiteral("--once"), QStringLiteral("--work"),
                                        s_dir->filePath(QStringLiteral("run"))});
  ASSERT_TRUE(script.waitForFinished(360000));
  const QString output = QString::fromUtf8(script.readAll());
  EXPECT_EQ(script.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("exit status of each run: 0\n"))) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral(" - Verarbeitete Belege/Datensätze: 8"))) << output.toStdString();
}

// The sample units name /usr/local/bin/zamo; pointed at the installed program they pass
// systemd-analyze without a warning, and its security check finds the services confined.
TEST_F(InstalledDemoTest, SampleUnitsPassSystemdAnalyze) {
  ASSERT_TRUE(s_installed) << s_log->toStdString();
  const QString units = s_dir->filePath(QStringLiteral("units"));
  ASSERT_TRUE(QDir().mkpath(units));
  QStringList files;
  for (const QString& name : QDir(installed(QStringLiteral("share/doc/zamo/systemd"))).entryList(QDir::Files)) {
    QFile sample(installed(QStringLiteral("share/doc/zamo/systemd/")) + name);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly)) << name.toStdString();
    QByteArray text = sample.readAll();
    ASSERT_TRUE(text.contains("/usr/local/bin/zamo") || name.endsWith(QStringLiteral(".timer"))) << name.toStdString();
    text.replace("/usr/local/bin/zamo", QFile::encodeName(installed(QStringLiteral("bin/zamo"))));
    QFile copy(units + u'/' + name);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(text);
    files << copy.fileName();
  }
  ASSERT_EQ(files.size(), 3);
  for (const QString& file : files) EXPECT_EQ(test::systemdVerify(file), QString()) << file.toStdString();
  // Both services are confined (an unconfined service is at 9.2).
  for (const QString& file : files.filter(QStringLiteral(".service"))) {
    QString output;
    const double exposure = test::systemdExposure(file, &output);
    EXPECT_GE(exposure, 0) << output.toStdString();
    EXPECT_LE(exposure, 2.0) << output.toStdString();
  }
}

}  // namespace
}  // namespace zamo
