#include "shell/order_folder_look.h"

#include <QDateTime>
#include <QList>

#include <utility>

#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/text/paths.h"
#include "shell/import_run.h"
#include "transfer/ftp_client.h"

namespace zamo {
namespace {

void leaveForLater(const QString& path, const QString& why) {
  WriteLogExtended(gsLogFile, QStringLiteral("Bestellverzeichnis: Datei wird noch nicht verarbeitet, ") + why +
                                  QStringLiteral(" (wird evtl. noch geschrieben): ") + path);
  WriteLog(gsLogFile,
           QStringLiteral("Bestellverzeichnis: Datei wird erst beim nächsten Lauf verarbeitet (wird evtl. noch geschrieben): ") +
               path);
}

}  // namespace

void OrderFolderLooks::lookTwice() {
  QList<std::pair<QString, FileLook>> looked;
  QList<QDateTime> times;
  QSet<QString> listed;
  for (const QString& mask : importFileMasks()) {
    for (const QString& name : listFilesByMask(cfg.XMLDir, mask)) {
      if (listed.contains(name)) continue;
      listed.insert(name);
      const QString path = text::joinPath(cfg.XMLDir, name);
      if (wasWrittenWhole(path)) continue;
      const FileLook look = lookAtFile(path);
      if (!look.exists) continue;
      looked.append({name, look});
      times << look.modified;
    }
  }
  if (looked.isEmpty()) return;
  const int seconds = secondLookSeconds(times);
  if (!waitForSecondLook(seconds)) {
    WriteLog(gsLogFile, QStringLiteral("Bestellverzeichnis: Prüfung abgebrochen (Programmende oder STOP), ") +
                            (looked.size() == 1 ? QStringLiteral("1 Datei wird")
                                                : QStringLiteral("%1 Dateien werden").arg(looked.size())) +
                            QStringLiteral(" erst beim nächsten Lauf verarbeitet"));
    return;
  }
  for (const auto& [name, first] : looked) {
    const QString path = text::joinPath(cfg.XMLDir, name);
    const FileLook second = lookAtFile(path);
    if (!second.exists) continue;
    if (second == first) {
      m_settled.insert(name);
      continue;
    }
    ++m_left;
    leaveForLater(path, changedBetweenLooks(second.size != first.size, seconds));
  }
}

bool OrderFolderLooks::mayTake(const QString& name) const {
  return m_settled.contains(name) || wasWrittenWhole(text::joinPath(cfg.XMLDir, name));
}

}  // namespace zamo
