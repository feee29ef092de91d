#include "shell/configeditor/config_editor_hooks.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QUrl>


namespace zamo::configeditor {
namespace {

// On the offscreen platform a dialog would wait for an answer that never comes.
bool personCanAnswer() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

ConfigEditorHooks defaults() {
  ConfigEditorHooks hooks;
  hooks.chooseFile = [](QWidget* owner, const QString& title, const QString& filter, const QString& start) {
    if (!personCanAnswer()) return QString();
    return QFileDialog::getOpenFileName(owner, title, start, filter);
  };
  hooks.chooseFolder = [](QWidget* owner, const QString& title, const QString& prompt, const QString& start) {
    if (!personCanAnswer()) return QString();
    // The platform's folder dialog has a title but no prompt line.
    return QFileDialog::getExistingDirectory(owner, title + QStringLiteral(" - ") + prompt, start);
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
