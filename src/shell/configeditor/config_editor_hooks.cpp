#include "shell/configeditor/config_editor_hooks.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QUrl>

#include "shell/program_end.h"

namespace zamo::configeditor {
namespace {

// On the offscreen platform a dialog would wait for an answer that never comes; once the
// program's end was requested nobody is to be asked any more.
bool personCanAnswer() {
  return QGuiApplication::platformName() != QLatin1String("offscreen") && !mainWindowCloseRequested();
}

// The dialog is Qt's own, never the desktop's: a stop must be able to close it as its Cancel
// (ui/dialogs.h), and a desktop's dialog may wait in a loop of its own, out of the program's reach.
QString choose(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return QString();
  return dialog.selectedFiles().value(0);
}

ConfigEditorHooks defaults() {
  ConfigEditorHooks hooks;
  hooks.chooseFile = [](QWidget* owner, const QString& title, const QString& filter, const QString& start) {
    if (!personCanAnswer()) return QString();
    QFileDialog dialog(owner, title, start, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return choose(dialog);
  };
  hooks.chooseFolder = [](QWidget* owner, const QString& title, const QString& prompt, const QString& start) {
    if (!personCanAnswer()) return QString();
    // The folder dialog has a title but no prompt line.
    QFileDialog dialog(owner, title + QStringLiteral(" - ") + prompt, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return choose(dialog);
  };
  hooks.openInEditor = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  return hooks;
}

}  // namespace

ConfigEditorHooks& configEditorHooks() {
  static ConfigEditorHooks hooks = defaults();
  return hooks;
}

void resetConfigEditorHooks() { configEditorHooks() = defaults(); }

}  // namespace zamo::configeditor
