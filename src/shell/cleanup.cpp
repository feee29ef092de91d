/*
 * Deletes outdated log and archive files when the configured day and minute are reached. gbCleanup
 * reads the schedule from cfg, then hands the log folder, the archive folder and its ERRORS
 * subfolder to gbCleanupFiles, which judges age by the last modification. The log folder loses
 * only files whose names fit the program's own patterns; archive folders lose any old file and are
 * therefore first compared with folders that must stay untouched. An Error is caught here rather
 * than passed to the caller.
 */
#include "shell/cleanup.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/date_helper.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/text/paths.h"
#include "platform/values/date_text.h"
#include "platform/values/error.h"
#include "shell/schedule.h"

namespace zamo {
namespace {

const QString kEveryDay = QStringLiteral("1111111");
constexpr qsizetype kDayFlags = 7;
// 64 bits wide so that the product with a day count is too: from 24856 days on, the seconds no
// longer fit in 32 bits.
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

bool removeFile(const QString& path) { return QFile::remove(path); }

std::function<bool(const QString&)> g_remover = removeFile;

void logLine(const QString& line, bool showInList = true) { WriteLog(gsLogFile, line, showInList); }

QString daysText(std::int32_t days) { return QString::number(days); }

// Why the clean-up must not touch an archive folder; empty when it may.
QString protectedFolderReason(const QString& folder) {
  // The texts complete the warning in cleanArchiveFolder after "es ist", so each needs its
  // article.
  if (isSameFolder(folder, cfg.XMLDir)) return QStringLiteral("das Import-Verzeichnis (XMLDir)");
  if (isSameFolder(folder, programFolder())) return QStringLiteral("das Programmverzeichnis");
  if (!gsINIFile.isEmpty() && isSameFolder(folder, QFileInfo(gsINIFile).absolutePath())) {
    return QStringLiteral("das Verzeichnis der Konfigurationsdatei");
  }
  return QString();
}

void cleanArchiveFolder(const QString& folder) {
  // Asked first so that a switched-off clean-up logs no warning about a protected folder.
  if (cfg.CleanupArchiveDays == 0) return;
  const QString reason = protectedFolderReason(folder);
  if (!reason.isEmpty()) {
    logLine(QStringLiteral("WARNUNG: Cleanup Verzeichnis: ") + folder + QStringLiteral(" übersprungen, es ist ") + reason);
    return;
  }
  gbCleanupFiles(folder, cfg.CleanupArchiveDays, CleanupScope::AllFiles);
}

}  // namespace

bool isProgramLogProduct(const QString& fileName) {
  // ZAMO_ needs exactly ten digits: ZAMO_2024010203.log fits, ZAMO_123.log does not.
  // Order_Error.xml fits too, but _Error.xml alone lacks the name before the underscore.
  static const QRegularExpression own(QStringLiteral(R"(^(ZAMO_\d{10}(_Extended)?\.LOG|.+_(Transformed|Error)\.xml)$)"),
                                      QRegularExpression::CaseInsensitiveOption);
  return own.match(fileName).hasMatch();
}

void setCleanupFileRemover(std::function<bool(const QString&)> remover) {
  // An empty function brings the default removal back.
  g_remover = remover ? std::move(remover) : removeFile;
}

void gbCleanup() {
  const QString setting = cfg.CleanupTime;
  if (setting.isEmpty() || isReportedBadValue(LoopItem::CleanupTime, setting)) return;
  try {
    const qsizetype separator = setting.indexOf(u';');
    const QString timePart = separator < 0 ? setting : setting.left(separator);
    QString flags = separator < 0 ? kEveryDay : setting.mid(separator + 1);
    // A flag list of the wrong length counts as every day, just like a missing one: "02:30;11111"
    // has five flags and becomes 1111111.
    if (flags.size() != kDayFlags) flags = kEveryDay;

    const QDateTime now = clock().now();
    // Qt counts Monday as 1, so the flags start with Monday: on a Saturday (6) the flag at index 5
    // is read. On a day switched off, the time part is not even converted.
    if (!oConvertHelper.toBool(Variant(flags.mid(now.date().dayOfWeek() - 1, 1)))) return;
    const QTime at = oDateHelper.toDate(Variant(timePart)).time();
    // Seconds are ignored, so a call has to fall within the configured minute for the clean-up to
    // start.
    if (at.hour() != now.time().hour() || at.minute() != now.time().minute()) return;

    logLine(QStringLiteral("Cleanup LOG + Archiv wird gestartet (Konfigurierte Uhrzeit: ") + timePart +
            QStringLiteral(" , Tage:") + flags + u')');
    if (!cfg.XMLLogDir.isEmpty()) {
      gbCleanupFiles(cfg.XMLLogDir, cfg.CleanupLogDays, CleanupScope::ProgramLogProducts);
    }
    if (!cfg.XMLArchiveDir.isEmpty()) {
      cleanArchiveFolder(cfg.XMLArchiveDir);
      cleanArchiveFolder(text::joinPath(cfg.XMLArchiveDir, QStringLiteral("ERRORS")));
    }
    logLine(QStringLiteral("Cleanup LOG + Archiv beendet"));
  } catch (const Error& e) {
    reportBadValue(LoopItem::CleanupTime, setting,
                   QStringLiteral("FEHLER: gbCleanup LOG+Archiv:") + QString::number(e.number()) + u'-' +
                       e.description());
  }
}

void gbCleanupFiles(const QString& folder, std::int32_t days, CleanupScope scope) {
  if (days == 0 || folder.isEmpty()) return;
  // A negative count would move each file's expiry before its modification time, so even files
  // written just now would count as old.
  if (days < 0) {
    logLine(QStringLiteral("WARNUNG: Cleanup Verzeichnis: ") + folder + QStringLiteral(" , Älter als ") + daysText(days) +
            QStringLiteral(" Tage - keine gültige Anzahl Tage, nichts gelöscht"));
    return;
  }
  logLine(QStringLiteral("Cleanup Verzeichnis: ") + folder + QStringLiteral(" , Älter als ") + daysText(days) +
              QStringLiteral(" Tage"),
          false);
  try {
    if (!QFileInfo(text::normalizePath(folder)).isDir())
      throw Error(errors::kPathNotFound, QStringLiteral("Pfad nicht gefunden"));
    // Read once, so that all files of the folder are measured against the same moment.
    const QDateTime now = clock().now();
    for (const QString& name : listFilesByMask(folder, QStringLiteral("*.*"))) {
      if (scope == CleanupScope::ProgramLogProducts && !isProgramLogProduct(name)) continue;
      const QString path = text::joinPath(text::normalizePath(folder), name);
      const QFileInfo file(path);
      // A file that went away since the listing needs no deleting.
      if (!file.exists()) continue;
      // With 30 days, a file changed on 1 March at 10:00 is still kept on 31 March at 10:00
      // exactly and goes at any later moment.
      if (toNaive(file.lastModified()).addSecs(days * kSecondsPerDay) >= now) continue;
      WriteLogExtended(gsLogFile, QStringLiteral("Cleanup - lösche Datei:") + path);
      // The first file that cannot be deleted ends the work on this folder; the handler below logs
      // it, and the caller carries on with its next folder.
      if (!g_remover(path)) {
        throw Error(errors::kPathFileAccess, QStringLiteral("Fehler beim Zugriff auf Pfad/Datei: ") + name);
      }
    }
  } catch (const Error& e) {
    logLine(QStringLiteral("FEHLER: gbCleanupFiles:") + QString::number(e.number()) + u'-' + e.description() +
            QStringLiteral(" (Verzeichnis: ") + folder + QStringLiteral(" , Älter als ") + daysText(days) +
            QStringLiteral(" Tage)"));
  }
}

}  // namespace zamo
