/*
 * Answers where the program lives and which version it is; the folder is worked out anew on each
 * call, with the override ahead of ZAMO_ROOT and the executable's own place last.
 */
#include "foundation/program_info.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/text/paths.h"

namespace zamo {
namespace {

QString g_folderOverride;

}  // namespace

QString programFolder() {
  if (!g_folderOverride.isEmpty()) return g_folderOverride;
  const QString fromEnvironment = qEnvironmentVariable("ZAMO_ROOT");
  if (!fromEnvironment.isEmpty()) return text::withoutTrailingSeparator(fromEnvironment);
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // Works without an application object: the link is resolved and its last part dropped, so
  // "/opt/zamo/bin/app" gives "/opt/zamo/bin".
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

void setProgramFolderOverride(const QString& folder) {
  g_folderOverride = folder.isEmpty() ? QString() : text::withoutTrailingSeparator(folder);
}

ProgramVersion programVersion() { return {ZAMO_VERSION_MAJOR, ZAMO_VERSION_MINOR, ZAMO_VERSION_BUILD}; }

QString programCopyright() { return QStringLiteral("Copyright © ZAMO-Projekt"); }

}  // namespace zamo
