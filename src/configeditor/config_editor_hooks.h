#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace zamo::configeditor {

class frmConfigList;

// What the configuration window needs of pieces built on top of it, and the dialogs and editor it
// opens (which tests replace, since nobody can answer them there).
struct ConfigEditorHooks {
  // --- Work ---

  // Writes the window's rows and working copies into the file named in its file box; true when
  // written. Default: "FEHLER: Speichern der Konfiguration nicht verfügbar" and false, so the
  // Save button neither reloads the settings nor reports the configuration as saved.
  std::function<bool(frmConfigList& window)> SaveConfig;

  // --- Display ---

  // Adds the rows of the export and upload sections, with their entry selectors, behind the rows
  // of [Interface] and [SellOrderImport], and fills the working copies. Default: nothing.
  std::function<void(frmConfigList& window)> BuildEntryRows;
  // Copies the rows of an entry group into the working copy of its selected entry after an edit of
  // one of them; nothing for a row outside the groups. Default: nothing (no such rows exist).
  std::function<void(frmConfigList& window, const QString& rowName)> StoreSelectedEntry;

  // The file dialog: the chosen path, empty on cancel. Default: the platform's open-file dialog;
  // empty where nobody can answer (offscreen platform).
  std::function<QString(QWidget* owner, const QString& title, const QString& filter, const QString& start)> chooseFile;
  // The folder dialog: the chosen folder, empty on cancel. Default as above.
  std::function<QString(QWidget* owner, const QString& title, const QString& prompt, const QString& start)> chooseFolder;
  // Opens a file in the desktop's text editor without waiting for it. Default: the desktop's
  // program for the file.
  std::function<void(const QString& path)> openInEditor;
};

// The installed hooks; every member is callable.
ConfigEditorHooks& configEditorHooks();

// Puts the defaults back.
void resetConfigEditorHooks();

}  // namespace zamo::configeditor
