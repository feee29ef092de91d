#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace zamo::configeditor {

// The dialogs and the editor the configuration window opens, which tests replace, since nobody can
// answer them there.
struct ConfigEditorHooks {
  // The file dialog: the chosen path, empty on cancel. Default: a modal open-file dialog of Qt's
  // own (which a stop closes as its Cancel); empty, without a dialog, where nobody can answer
  // (offscreen platform) or once the program's end was requested.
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
