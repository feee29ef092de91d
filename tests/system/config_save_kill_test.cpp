#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

#include <optional>
#include <utility>

#include "foundation/ini_file.h"
#include "kill_steps.h"
#include "platform/text/win1252.h"
#include "platform/values/error.h"
#include "step_probe_test.h"

namespace zamo::killtest {
namespace {

// The section and key of every entry of an INI file's content, case-folded, as "section/key".
QSet<QString> entriesOf(const QByteArray& content) {
  QSet<QString> entries;
  QString section;
  bool inSection = false;
  for (const QByteArray& raw : content.split('\n')) {
    const QString line = text::fromWin1252(raw).trimmed();
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      section = line.mid(1, line.size() - 2).trimmed().toCaseFolded();
      inSection = true;
    } else if (inSection && line.contains(u'=')) {
      entries.insert(section + u'/' + line.section(u'=', 0, 0).trimmed().toCaseFolded());
    }
  }
  return entries;
}

// A configuration in a folder that refuses new files, which the service's account may write
// all the same: there the program saves it in place. It is killed at every step of the save.
class ConfigSaveKill : public StepProbeTest {
 public:
  void SetUp() override {
    StepProbeTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QDir(m_root).mkpath(QStringLiteral("etc")));
    m_watch.places = {{QStringLiteral("settings"), m_root + QStringLiteral("/etc/*"), QString()}};
    m_watch.finalNames = {QStringLiteral("ZAMO.INI")};
    m_watch.logGlob = m_root + QStringLiteral("/*.LOG");
    m_watch.tracePath = m_root + QStringLiteral("/trace");
  }
  void TearDown() override { ::chmod(QFile::encodeName(etc()).constData(), 0755); }

  QString etc() const { return m_root + QStringLiteral("/etc"); }
  QString file() const { return etc() + QStringLiteral("/ZAMO.INI"); }

  // Puts `content` into the configuration and makes its folder refuse new files.
  void putConfiguration(const QByteArray& content) {
    ::chmod(QFile::encodeName(etc()).constData(), 0755);
    QFile out(file());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(content), content.size());
    out.close();
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(etc()).constData(), 0555), 0);
  }

  QByteArray configuration() const {
    QFile in(file());
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }

  // Saves the keys through the probe, killed at `killAt` when given; whether it was killed.
  bool save(const QStringList& keys, const std::optional<std::pair<StepKey, int>>& killAt) {
    QFile::remove(m_watch.tracePath);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    m_watch.apply(environment, QStringLiteral(ZAMO_CONFIG_SAVE_PROBE), killAt);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(ZAMO_CONFIG_SAVE_PROBE), QStringList{file()} + keys);
    probe.waitForFinished(-1);
    const bool killed = probe.exitStatus() == QProcess::CrashExit && probe.exitCode() == SIGKILL;
    if (!killed) {
      EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    }
    return killed;
  }
};

// Killed at any step of the save (its write, the cut of the file's length; a kill at the sync
// leaves what the cut left), the configuration reads every key with its old value or its new one
// and holds no key of neither, whether the new content is longer or shorter than the old: nothing
// is cut before the new bytes are in, and no tail of the old content is read as lines of the new.
TEST_F(ConfigSaveKill, AConfigurationSavedInPlaceReadsOldOrNewAtEveryStep) {
  const QByteArray old =
      "[ZAMO]\r\nIsRunning=1\r\nLOGDir=/var/log/zamo/verbindung-zum-shop\r\n\r\n"
      "[SellOrderImport]\r\nXMLHTTPAddress=https://shop.example/export/orders.php?from=$LastOrderID$&limit=500\r\n"
      "LastOrderID=20260001\r\nOrderDir=/srv/zamo/bestellungen/eingang\r\n\r\n"
      "[ProductExport]\r\nExportFile1=/srv/zamo/export/artikel_alle_varianten.xml\r\n\r\n"
      "[DataUpload]\r\nPostCommand1=curl -s https://shop.example/hook.php?job=export&mode=full&notify=admin\r\n";
  const struct {
    const char* name;
    QStringList keys;
  } cases[] = {
      // Shorter by less than the last line: until the length is cut, the old content's last line
      // goes on behind the new, from somewhere in its middle.
      {"a shorter configuration",
       {"ZAMO", "LOGDir", "/var/log/zamo", "SellOrderImport", "LastOrderID", "7", "ProductExport", "ExportFile1",
        "/srv/zamo/export/artikel.xml"}},
      {"a longer configuration",
       {"SellOrderImport", "LastOrderID", "2026000123456789", "SellOrderImport", "FTPDir",
        "/srv/zamo/abholung/marktplatz", "ProductExport", "ArchiveFile1", "/srv/zamo/archiv/artikel_$date$.xml",
        "Neu", "Schluessel", "Wert"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    putConfiguration(old);
    ASSERT_FALSE(save(c.keys, std::nullopt));
    const QByteArray saved = configuration();
    const QList<TracedStep> steps = trace();
    // The folder refused the working file: the steps are those of the file itself.
    ASSERT_FALSE(steps.isEmpty());
    for (const TracedStep& step : steps) {
      if (!step.changed()) continue;
      EXPECT_TRUE(step.key.finalName && step.key.kind == StepKind::Write) << step.key.text().toStdString();
    }
    const IniDocument before = IniDocument::parse(old);
    const IniDocument after = IniDocument::parse(saved);
    for (qsizetype i = 0; i + 2 < c.keys.size(); i += 3) {
      EXPECT_EQ(after.value(c.keys[i], c.keys[i + 1]), c.keys[i + 2]);
    }
    const QSet<QString> known = entriesOf(old) + entriesOf(saved);

    for (const TracedStep& step : steps) {
      if (!step.changed()) continue;
      SCOPED_TRACE(QStringLiteral("killed at %1 %2").arg(step.key.text()).arg(step.count).toStdString());
      putConfiguration(old);
      EXPECT_TRUE(save(c.keys, std::pair{step.key, step.count}));
      const QByteArray left = configuration();
      const IniDocument read = IniDocument::parse(left);
      for (const QString& entry : known) {
        const QString section = entry.section(u'/', 0, 0);
        const QString key = entry.section(u'/', 1);
        const std::optional<QString> value = read.value(section, key);
        EXPECT_TRUE(value == before.value(section, key) || value == after.value(section, key))
            << entry.toStdString() << " reads " << value.value_or(QStringLiteral("(none)")).toStdString() << " in\n"
            << left.toStdString();
      }
      EXPECT_TRUE(entriesOf(left).subtract(known).isEmpty()) << left.toStdString();
    }
  }
}

}  // namespace
}  // namespace zamo::killtest
