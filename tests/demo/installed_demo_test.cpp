// The install rules, as `make install DESTDIR=...` uses them, on the programs of this build: they
// go below a test folder, the installed program runs the demo configuration once, and the sample
// systemd units that come with the docs pass systemd-analyze.
#include <gtest/gtest.h>
#include <unistd.h>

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
                          "share/doc/zamo/systemd/zamo-runonce-Shop1.timer", "share/zamo/demo/erp/company-demo.sql",
                          "share/zamo/demo/erp/system-demo.sql", "share/zamo/demo/config/ZAMO.INI",
                          "share/zamo/demo/config/demo-orders.xsl", "share/zamo/demo/orders/order-known-customer.xml",
                          "share/zamo/demo/images/100001.jpg"}) {
    EXPECT_TRUE(QFileInfo(installed(QString::fromLatin1(doc))).isFile()) << doc;
  }
}

// The installed tree on its own, moved to another folder as a package would put it elsewhere:
// started from a folder outside the build with nothing naming the sources, the installed
// zamo-olserver sets up the demo ERP from the installed demo data, and the installed program
// imports an order with /runonce. Qt gets a runtime folder of the program's own where none is
// set, so no notice about it reaches standard error; it is the user's one folder in the temp
// folder, which every start reuses, and nothing else is left there.
TEST_F(InstalledDemoTest, TheInstalledTreeRunsAnOrderOnItsOwn) {
  ASSERT_TRUE(s_installed) << s_log->toStdString();
  const QString moved = s_dir->filePath(QStringLiteral("moved"));
  ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), s_dir->filePath(QStringLiteral("root/usr/local")), moved}),
            0);
  const QString work = s_dir->filePath(QStringLiteral("alone"));
  const QString temp = work + QStringLiteral("/tmp");
  for (const char* folder : {"pickup", "orders", "archive/ERRORS", "logs", "export", "zip", "upload", "tmp"}) {
    ASSERT_TRUE(QDir(work).mkpath(QString::fromLatin1(folder)));
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"XDG_RUNTIME_DIR", "ZAMO_OLSERVER_INI", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(QString::fromLatin1(name));
  }
  environment.insert(QStringLiteral("ZAMO_ROOT"), work);
  environment.insert(QStringLiteral("TMPDIR"), temp);
  environment.insert(QStringLiteral("ZAMO_OL_PASSWORD"), QStringLiteral("allein-123"));
  struct Run {
    int exitCode = -1;
    QString out;
    QString err;
  };
  const auto run = [&](const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work);
    process.start(moved + QStringLiteral("/bin/") + program, arguments);
    process.waitForFinished(180000);
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
  };
  const QString olserver = QStringLiteral("zamo-olserver");
  for (const QStringList& arguments : {QStringList{QStringLiteral("create-database"), QStringLiteral("OLDemo")},
                                       // Few hash iterations: the sanitizer build hashes slowly.
                                       QStringList{QStringLiteral("add-user"), QStringLiteral("demo"), QStringLiteral("--iterations"),
                                                   QStringLiteral("2000")},
                                       QStringList{QStringLiteral("add-mandant"), QStringLiteral("OLDemo"), QStringLiteral("1"),
                                                   QStringLiteral("Beispiel Handels GmbH")}}) {
    const Run r = run(olserver, arguments);
    ASSERT_EQ(r.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << (r.out + r.err).toStdString();
  }
  const Run company = run(olserver, {QStringLiteral("load-demo"), QStringLiteral("OLDemo")});
  ASSERT_EQ(company.exitCode, 0) << (company.out + company.err).toStdString();
  EXPECT_EQ(company.out, moved + QStringLiteral("/share/zamo/demo/erp/company-demo.sql in die Datenbank 'OLDemo' geladen\n"));
  const Run system = run(olserver, {QStringLiteral("load-system-demo")});
  ASSERT_EQ(system.exitCode, 0) << (system.out + system.err).toStdString();
  EXPECT_EQ(system.out, moved + QStringLiteral("/share/zamo/demo/erp/system-demo.sql in die Systemdatenbank geladen\n"));

  // The installed demo configuration; the import of one order contacts no shop.
  const QString demo = moved + QStringLiteral("/share/zamo/demo");
  QFile templateFile(demo + QStringLiteral("/config/ZAMO.INI"));
  ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
  QByteArray ini = templateFile.readAll();
  ini.replace("@OLPASSWORD@", "allein-123").replace("@PICKUP@", QFile::encodeName(work + QStringLiteral("/pickup")));
  ini.replace("@SHOPROOT@", "http://127.0.0.1:9");
  QFile iniFile(work + QStringLiteral("/ZAMO.INI"));
  ASSERT_TRUE(iniFile.open(QIODevice::WriteOnly));
  iniFile.write(ini);
  iniFile.close();
  for (const QString& name : QDir(demo + QStringLiteral("/config")).entryList({QStringLiteral("*.xsl"), QStringLiteral("*.cfg")})) {
    ASSERT_TRUE(QFile::copy(demo + QStringLiteral("/config/") + name, work + u'/' + name)) << name.toStdString();
  }
  ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), demo + QStringLiteral("/images"), work + QStringLiteral("/bilder")}),
            0);
  const QString order = work + QStringLiteral("/pickup/order-known-customer.xml");
  ASSERT_TRUE(QFile::copy(demo + QStringLiteral("/orders/order-known-customer.xml"), order));

  const Run once = run(QStringLiteral("zamo"), {work + QStringLiteral("/ZAMO.INI"), QStringLiteral("/runonce")});
  EXPECT_EQ(once.exitCode, 0) << once.err.toStdString();
  EXPECT_FALSE(once.err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << once.err.toStdString();
  EXPECT_FALSE(once.err.contains(QStringLiteral("runtime directory"))) << once.err.toStdString();
  EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("zamo-runtime-") + QString::number(::geteuid())});
  const Run documents = run(olserver, {QStringLiteral("documents"), QStringLiteral("OLDemo")});
  EXPECT_TRUE(documents.out.startsWith(QStringLiteral("VPW 10001/"))) << documents.out.toStdString();
  EXPECT_TRUE(documents.out.contains(QStringLiteral(" | Shop-Bestellung DEMO-1001"))) << documents.out.toStdString();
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
