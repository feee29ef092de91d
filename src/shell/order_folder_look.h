#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <utility>

#include "foundation/folder_files.h"

namespace zamo {

// The first of two looks at files of a folder: each one's size and last change, in the order
// looked at, and the wait the second look needs (secondLookSeconds, transfer/ftp_client.h).
class FirstLook {
 public:
  // Notes the file `name` at `path`; a path that names no plain file is passed over.
  void add(const QString& name, const QString& path);
  const QList<std::pair<QString, FileLook>>& files() const { return m_files; }
  int seconds() const;

 private:
  QList<std::pair<QString, FileLook>> m_files;
};

// "1 Datei wird erst beim nächsten Lauf " + done, or "n Dateien werden ...": the end of the lines
// that count the files a run leaves where they are.
QString filesForNextRun(qsizetype count, const QString& done);

// Which files of the order folder XMLDir the import run may take. With no intake configured the
// shop writes its order files straight into the order folder, and another program may do so
// beside an intake: such a file may still be being written when the run lists the folder, and
// read then, half an order would be imported, or go to "ERRORS". So a file that the run's own
// fetch did not bring is taken only when two looks at it find it unchanged, as the intake judges
// its files (transfer/ftp_client.h). What the run's own fetch and CSV conversion wrote into the
// folder is whole (written under a hidden name and named when complete, foundation/folder_files.h)
// and is taken at once; a file that a killed run left there is looked at twice like any other.
class OrderFolderLooks {
 public:
  // Looks at every file of XMLDir that a mask of the import lists (importFileMasks, import_run.h)
  // and that this program did not write whole since the run began (wasWrittenWhole), noting its
  // size and last change. When there is such a file it waits once for all of them, letting events
  // run (waitForSecondLook, secondLookSeconds: two seconds plus the step of the file system's
  // times), and looks again. A file found as before may be taken; one gone is passed over. One
  // that changed stays for the next run, with the line "Bestellverzeichnis: Datei wird erst beim
  // nächsten Lauf verarbeitet (wird evtl. noch geschrieben): " + path and a trace line
  // "Bestellverzeichnis: Datei wird noch nicht verarbeitet, " + why + " (wird evtl. noch
  // geschrieben): " + path, why being "ihre Größe hat sich innerhalb von " + the seconds of the
  // wait + " Sekunden geändert" or "ihre Änderungszeit hat sich innerhalb von " + the seconds +
  // " Sekunden geändert". A stop in the wait (runStopRequested) leaves every file, with the line
  // "Bestellverzeichnis: Prüfung abgebrochen (Programmende oder STOP), " + n + " Dateien werden erst
  // beim nächsten Lauf verarbeitet" ("1 Datei wird ..." for one). Never raises.
  void lookTwice();

  // Whether the run may take the order folder's file `name` now: its own fetch or conversion wrote
  // it, or both looks found it unchanged. A file that appeared after the first look waits for the
  // next run.
  bool mayTake(const QString& name) const;

  // How many files lookTwice left for the next run since they changed.
  int left() const { return m_left; }

 private:
  QSet<QString> m_settled;
  int m_left = 0;
};

}  // namespace zamo
