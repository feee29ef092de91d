#include "foundation/configuration.h"

#include <sys/stat.h>
#include <time.h>

#include <QCoreApplication>
#include <QFile>

#include "foundation/convert_helper.h"
#include "foundation/error_file.h"
#include "foundation/file_utils.h"
#include "foundation/ini_file.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/settings_registry.h"
#include "foundation/text_utils.h"
#include "platform/text/paths.h"

namespace zamo {
namespace {

QString valueFrom(const IniDocument& doc, const QString& section, const QString& key) {
  QString value = gsCutAtNull(doc.value(section, key).value_or(QString()));
  qsizetype end = value.size();
  while (end > 0 && value[end - 1] == u' ') --end;
  value.truncate(end);
  return value;
}

QString withoutEnclosingQuotes(QString text) {
  if (text.startsWith(u'"')) text.remove(0, 1);
  if (text.endsWith(u'"')) text.chop(1);
  return text;
}

// The readings kept while an IniReadingsHeld lives, by file.
struct HeldReadings {
  int depth = 0;
  QHash<QString, IniDocument> readings;
};

HeldReadings& heldReadings() {
  thread_local HeldReadings held;
  return held;
}

// The reading of an INI file as it is now. The order constants read their file for every field of
// every order, so a reading is kept until the file is another one (a write replaces it by a new
// file) or its size or times change; a missing file reads as empty without being opened. File
// times move in steps of a few milliseconds, so a file written in the last two seconds could
// change again unseen: it is read afresh every time.
IniDocument readingNow(const QString& file) {
  struct Reading {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    IniDocument doc;
  };
  thread_local QHash<QString, Reading> readings;
  struct stat st {};
  if (file.isEmpty() || ::stat(QFile::encodeName(text::normalizePath(file)).constData(), &st) != 0) {
    readings.remove(file);
    return IniDocument();
  }
  const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  auto it = readings.find(file);
  if (it != readings.end() && it->device == st.st_dev && it->inode == st.st_ino && it->size == st.st_size &&
      same(it->modified, st.st_mtim) && same(it->changed, st.st_ctim)) {
    return it->doc;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec - st.st_mtim.tv_sec < 2) {
    readings.remove(file);
    return IniDocument::load(file);
  }
  if (readings.size() >= 64) readings.clear();
  return readings.insert(file, Reading{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, IniDocument::load(file)})
      ->doc;
}

IniDocument currentReading(const QString& file) {
  HeldReadings& held = heldReadings();
  if (held.depth == 0) return readingNow(file);
  if (const auto it = held.readings.constFind(file); it != held.readings.constEnd()) return *it;
  return *held.readings.insert(file, readingNow(file));
}

}  // namespace

IniReadingsHeld::IniReadingsHeld() { ++heldReadings().depth; }

IniReadingsHeld::~IniReadingsHeld() {
  HeldReadings& held = heldReadings();
  if (--held.depth == 0) held.readings.clear();
}

StartMode startModeOf(const QStringList& arguments) {
  if (arguments.isEmpty()) return StartMode::Interactive;
  if (arguments.back() == QLatin1String("/Service")) return StartMode::Service;
  if (arguments.back().compare(QLatin1String("/runonce"), Qt::CaseInsensitive) == 0) return StartMode::RunOnce;
  return StartMode::Interactive;
}

bool gbInitConfiguration(const QStringList& arguments) {
  gsErrorFile = programFolder() + QStringLiteral("/ZAMO.ERR");
  const QString commandLine = withoutEnclosingQuotes(arguments.join(u' '));
  gbRunOnce = false;

  if (gsINIFile.isEmpty()) {
    QStringList pathParts = arguments;
    const StartMode mode = startModeOf(arguments);
    if (mode != StartMode::Interactive) pathParts.removeLast();
    if (mode == StartMode::Service) gbServiceMode = true;
    if (mode == StartMode::RunOnce) gbRunOnce = true;
    gsINIFile = withoutEnclosingQuotes(pathParts.join(u' '));
  }

  if (gsINIFile.isEmpty()) {
    gsINIFile = programFolder() + QStringLiteral("/ZAMO.INI");
    if (!gbFileExists(gsINIFile)) {
      WriteErrorFile(gsErrorFile,
                     commandLine.isEmpty()
                         ? QStringLiteral("INI-Datei nicht angegeben, Parameter fehlt!")
                         : QStringLiteral("INI-Datei nicht angegeben, Parameter fehlt, bzw. ZAMO.INI im "
                                          "Anwendungsverzeichnis nicht gefunden!"),
                     -1);
      return false;
    }
  }
  if (!gbFileExists(gsINIFile)) {
    WriteErrorFile(gsErrorFile, QStringLiteral("INI-Datei '") + gsINIFile + QStringLiteral("' nicht gefunden!"), -1);
    return false;
  }
  if (gbReadConfiguration()) return true;
  // A required key reported missing most often stands in a misspelt section, which the start's
  // warning in the log never names: the start ends before there is a log.
  for (const QString& section : unknownSections(gsINIFile, cfg)) {
    WriteErrorFile(gsErrorFile, unknownSectionWarning(section), -2, false);
  }
  return false;
}

bool gbInitConfiguration() {
  const QStringList arguments =
      QCoreApplication::instance() ? QCoreApplication::arguments().mid(1) : QStringList();
  return gbInitConfiguration(arguments);
}

bool gbReadConfiguration() {
  // One reading of the file serves every key: the file does not change while the loader runs.
  const IniDocument doc = IniDocument::load(gsINIFile);
  return readSettings(cfg, settingsRegistry(),
                      [&doc](const QString& section, const QString& key) { return valueFrom(doc, section, key); });
}

QString gsReadINI(const QString& file, const QString& section, const QString& key) {
  return valueFrom(currentReading(file), section, key);
}

bool gbWriteINI(const QString& file, const QString& section, const QString& key, const QString& value,
                bool keepEmpty) {
  const QString written = (!keepEmpty && oConvertHelper.isEmpty(value)) ? QString() : value;
  heldReadings().readings.remove(file);
  return writeIniValue(file, section, key, written);
}

}  // namespace zamo
