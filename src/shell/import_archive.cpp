#include "shell/import_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/text/paths.h"
#include "platform/values/error.h"
#include "shell/import_run_hooks.h"

namespace zamo {
namespace {

const QString kErrorsFolder = QStringLiteral("ERRORS");

struct ArchiveTexts {
  QString intoErrors;      // a file with errors, copied into "ERRORS"
  QString noErrorsFolder;  // a file with errors, copied into the archive folder itself
  QString withoutErrors;
  bool showsName = false;  // the lines end with the bare name instead of the full path
};

// The lines name the folder "ERRORS" of the archive folder by the path the program uses.
ArchiveTexts textsFor(ArchivedFile kind, const QString& errorsFolder) {
  const QString into = QStringLiteral(" mit Fehlern archiviert unter '") + errorsFolder + QStringLiteral("/' : ");
  const QString none = QStringLiteral("(Kein ") + errorsFolder + QStringLiteral(" Ordner vorhanden) : ");
  switch (kind) {
    case ArchivedFile::CsvFile:
      return {QStringLiteral("CSV-Datei") + into, QStringLiteral("CSV-Datei archiviert ") + none,
              QStringLiteral("CSV-Datei archiviert: "), false};
    case ArchivedFile::UnloadedOrderFile:
      return {QStringLiteral("XML-Datei") + into, QStringLiteral("XML-Datei mit Fehlern archiviert ") + none,
              QStringLiteral("XML-Datei archiviert: "), false};
    case ArchivedFile::OrderFile:
      break;
  }
  return {QStringLiteral("XML-Datei") + into, QStringLiteral("XML-Datei mit Fehlern archiviert '") + none,
          QStringLiteral("XML-Datei archiviert: "), true};
}

void log(const QString& line) { WriteLog(gsLogFile, line); }

// Makes the name of `target` free by renaming a file waiting under it with its modification
// time; true when the name is free. A file with errors must never replace an earlier copy.
bool keepWaitingFile(const QString& target, QString& why) {
  const QFileInfo waiting(target);
  if (!waiting.exists()) return true;
  const QString name = waiting.fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString base = dot > 0 ? name.left(dot) : name;
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  const QString stamp = waiting.lastModified().toString(QStringLiteral("yyyyMMddHHmmss"));
  const QString folder = text::folderOf(target);
  const QString renamed = freeFileName(folder, base + u'_' + stamp + extension);
  if (renamed.isEmpty() || !QFile::rename(target, text::joinPath(folder, renamed))) {
    why = QStringLiteral("vorhandene Datei '") + target + QStringLiteral("' kann nicht umbenannt werden");
    return false;
  }
  log(QStringLiteral("Vorhandene Archiv-Datei umbenannt: '") + target + QStringLiteral("' in '") +
      text::joinPath(folder, renamed) + u'\'');
  return true;
}

// Copies the file into the folder under its own name; true when the copy is complete.
bool copyInto(const QString& source, const QString& folder, bool keepNamesake, QString& why) {
  if (isSameFolder(folder, text::folderOf(source))) {
    why = QStringLiteral("Archiv-Verzeichnis '") + folder + QStringLiteral("' ist das Import-Verzeichnis");
    return false;
  }
  const QString target = text::joinPath(folder, text::fileNameOf(source));
  if (keepNamesake && !keepWaitingFile(target, why)) return false;
  if (!copyFileComplete(source, target, &why)) return false;
  importRunHooks().archiveCopyWritten(target);
  return true;
}

bool removeFromOrderFolder(const QString& path) {
  if (QFile::remove(path)) return true;
  log(QStringLiteral("FEHLER: Datei konnte nach der Archivierung nicht gelöscht werden: ") + path);
  return false;
}

// Without an archive folder a file with errors goes into "ERRORS" below its own folder, which no
// mask lists: left where it was, it would be taken up again by every run, with a confirmation and
// an error mail each time. True when it has left the order folder.
bool moveIntoOrderFolderErrors(const QString& path) {
  const QString errorsFolder = text::joinPath(text::folderOf(path), kErrorsFolder);
  QString why;
  if (!QDir().mkpath(errorsFolder)) {
    why = QStringLiteral("Ordner '") + errorsFolder + QStringLiteral("' kann nicht angelegt werden");
  } else if (copyInto(path, errorsFolder, true, why)) {
    log(QStringLiteral("FEHLER: Datei mit Fehlern in den Ordner ERRORS des Import-Verzeichnisses verschoben: ") +
        text::joinPath(errorsFolder, text::fileNameOf(path)));
    return removeFromOrderFolder(path);
  }
  log(QStringLiteral("FEHLER: Datei mit Fehlern bleibt im Import-Verzeichnis: ") + path + QStringLiteral(" (") + why +
      u')');
  return false;
}

bool archive(const QString& fullPath, ArchivedFile kind, bool withErrors) {
  const QString path = text::normalizePath(fullPath);

  if (cfg.XMLArchiveDir.isEmpty()) {
    log(QStringLiteral("Warnung: Archiv-Verzeichnis nicht konfiguriert, Datei wurde nicht archiviert: ") + path);
    return withErrors ? moveIntoOrderFolderErrors(path) : removeFromOrderFolder(path);
  }

  const QString archiveFolder = text::normalizePath(cfg.XMLArchiveDir);
  const QString errorsFolder = text::joinPath(archiveFolder, kErrorsFolder);
  const ArchiveTexts texts = textsFor(kind, errorsFolder);
  const QString shown = texts.showsName ? text::fileNameOf(path) : path;
  QString why;
  bool copied = false;
  if (withErrors) {
    if (QFileInfo(errorsFolder).isDir()) {
      copied = copyInto(path, errorsFolder, true, why);
      if (copied) {
        log(texts.intoErrors + shown);
      } else {
        log(QStringLiteral("FEHLER: Datei konnte nicht im Ordner ERRORS archiviert werden: ") + path +
            QStringLiteral(" (") + why + u')');
      }
    }
    if (!copied) {
      copied = copyInto(path, archiveFolder, true, why);
      if (copied) log(texts.noErrorsFolder + shown);
    }
  } else {
    copied = copyInto(path, archiveFolder, false, why);
    if (copied) log(texts.withoutErrors + shown);
  }
  if (!copied) {
    log(QStringLiteral("FEHLER: Datei konnte nicht archiviert werden, Datei bleibt im Import-Verzeichnis: ") + path +
        QStringLiteral(" (") + why + u')');
    return false;
  }
  return removeFromOrderFolder(path);
}

}  // namespace

bool ArchiveImportFile(const QString& fullPath, ArchivedFile kind, bool withErrors) {
  const QString kept =
      QStringLiteral("FEHLER: Datei konnte nicht archiviert werden, Datei bleibt im Import-Verzeichnis: ") +
      text::normalizePath(fullPath) + QStringLiteral(" (");
  try {
    return archive(fullPath, kind, withErrors);
  } catch (const Error& e) {
    log(kept + QString::number(e.number()) + u'-' + e.description() + u')');
  } catch (const std::exception& e) {
    log(kept + QString::fromLocal8Bit(e.what()) + u')');
  }
  return false;
}

}  // namespace zamo
