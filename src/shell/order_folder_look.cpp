/*
 * Sorts the import files waiting in cfg.XMLDir into those a run may take and those it leaves, by
 * comparing two looks at each file's size and last change. lookTwice gathers the first looks in a
 * FirstLook, waits once, and puts the names found unchanged into m_settled. mayTake then answers
 * from that set or from wasWrittenWhole, so before lookTwice has run it accepts only files this
 * program wrote whole.
 */
#include "shell/order_folder_look.h"

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/text/paths.h"
#include "shell/import_run.h"
#include "transfer/ftp_client.h"

namespace zamo {
namespace {

// An order file left for the next run, as its writer may still be at work on it: the reason in the
// extended log, and one plain line in the log, as for the pickup folder.
void leaveInOrderFolder(const QString& path, const QString& why) {
  WriteLogExtended(gsLogFile, QStringLiteral("Bestellverzeichnis: Datei wird noch nicht verarbeitet, ") + why +
                                  QStringLiteral(" (wird evtl. noch geschrieben): ") + path);
  WriteLog(gsLogFile,
           QStringLiteral("Bestellverzeichnis: Datei wird erst beim nächsten Lauf verarbeitet (wird evtl. noch geschrieben): ") +
               path);
}

}  // namespace

void FirstLook::add(const QString& name, const QString& path) {
  const FileLook look = lookAtFile(path);
  if (!look.exists) return;
  m_files.append({name, look});
}

int FirstLook::seconds() const {
  QList<QDateTime> times;
  for (const auto& file : m_files) times << file.second.modified;
  return secondLookSeconds(times);
}

QString filesForNextRun(qsizetype count, const QString& done) {
  return (count == 1 ? QStringLiteral("1 Datei wird") : QStringLiteral("%1 Dateien werden").arg(count)) +
         QStringLiteral(" erst beim nächsten Lauf ") + done;
}

void OrderFolderLooks::lookTwice() {
  FirstLook looked;
  QSet<QString> listed;
  for (const QString& mask : importFileMasks()) {
    for (const QString& name : listFilesByMask(cfg.XMLDir, mask)) {
      // Two masks may match one name; without this check the file would be looked at, counted and
      // logged twice.
      if (listed.contains(name)) continue;
      listed.insert(name);
      const QString path = text::joinPath(cfg.XMLDir, name);
      if (!wasWrittenWhole(path)) looked.add(name, path);
    }
  }
  const qsizetype count = looked.files().size();
  if (count == 0) return;
  const int seconds = looked.seconds();
  if (!waitForSecondLook(seconds)) {
    WriteLog(gsLogFile, QStringLiteral("Bestellverzeichnis: Prüfung abgebrochen (Programmende oder STOP), ") +
                            filesForNextRun(count, QStringLiteral("verarbeitet")));
    // Returning here adds nothing to m_settled, so mayTake keeps holding these files back.
    return;
  }
  for (const auto& [name, first] : looked.files()) {
    const QString path = text::joinPath(cfg.XMLDir, name);
    const FileLook second = lookAtFile(path);
    // A file that has vanished counts neither as settled nor in m_left.
    if (!second.exists) continue;
    if (second == first) {
      m_settled.insert(name);
      continue;
    }
    ++m_left;
    // When both size and time differ, the size is the reason given.
    leaveInOrderFolder(path, changedBetweenLooks(second.size != first.size, seconds));
  }
}

bool OrderFolderLooks::mayTake(const QString& name) const {
  return m_settled.contains(name) || wasWrittenWhole(text::joinPath(cfg.XMLDir, name));
}

}  // namespace zamo
