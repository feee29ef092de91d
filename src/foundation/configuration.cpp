#include "foundation/configuration.h"

#include <QCoreApplication>

#include "foundation/convert_helper.h"
#include "foundation/error_file.h"
#include "foundation/file_utils.h"
#include "foundation/ini_file.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/settings_registry.h"
#include "foundation/text_utils.h"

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

}  // namespace

bool gbInitConfiguration(const QStringList& arguments) {
  gsErrorFile = programFolder() + QStringLiteral("/ZAMO.ERR");
  const QString commandLine = withoutEnclosingQuotes(arguments.join(u' '));
  gbRunOnce = false;

  if (gsINIFile.isEmpty()) {
    QStringList pathParts = arguments;
    if (!pathParts.isEmpty() && pathParts.back() == QLatin1String("/Service")) {
      pathParts.removeLast();
      gbServiceMode = true;
    } else if (!pathParts.isEmpty() && pathParts.back().compare(QLatin1String("/runonce"), Qt::CaseInsensitive) == 0) {
      pathParts.removeLast();
      gbRunOnce = true;
    }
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
  return gbReadConfiguration();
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
  return valueFrom(IniDocument::load(file), section, key);
}

bool gbWriteINI(const QString& file, const QString& section, const QString& key, const QString& value,
                bool keepEmpty) {
  const QString written = (!keepEmpty && oConvertHelper.isEmpty(value)) ? QString() : value;
  return writeIniValue(file, section, key, written);
}

}  // namespace zamo
