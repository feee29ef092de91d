#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <memory>

#include "foundation/ui_hooks.h"
#include "shell/import_run_fixture.h"
#include "shell/ui/log_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/program_windows.h"
#include "shell/ui/window_hooks.h"

namespace zamo::test {

// An ImportRunTest (the demo company, logged in, recording work hooks) with the program's windows
// installed and loaded as the start shows them. Boxes are recorded instead of shown: messages()
// holds every message box, questions() every yes/no question, answered by answer (No unless
// set). The desktop's window hooks record their calls too.
class WindowTest : public ImportRunTest {
 protected:
  void SetUp() override {
    ImportRunTest::SetUp();
    ui::resetWindowHooks();
    installWindows();
    ui::WindowHooks& hooks = ui::windowHooks();
    hooks.openUrl = [this](const QUrl& url) { return record(QStringLiteral("openUrl(%1)").arg(url.toString())); };
    hooks.askText = [this](const QString& prompt) {
      record(QStringLiteral("askText(%1)").arg(prompt));
      return QString();
    };
    ShellHooks& shell = shellHooks();
    shell.bStop = [this] { record(QStringLiteral("bStop")); };
    shell.frmConfigList = [this] { record(QStringLiteral("frmConfigList")); };
    mainWindow().load();
  }

  // Makes the windows anew (not loaded), with the boxes recorded.
  void installWindows() {
    windows.reset();
    windows = std::make_unique<ui::ProgramWindows>();
    uiHooks().showMessage = [this](const QString& text, MessageKind) { m_messages.append(text); };
    uiHooks().askYesNo = [this](const QString& question, bool) {
      m_questions.append(question);
      return answer && answer(question);
    };
  }

  void TearDown() override {
    windows.reset();
    ui::resetWindowHooks();
    ImportRunTest::TearDown();
  }

  ui::frmMDIZAMO& mainWindow() { return windows->mainWindow(); }
  ui::frmZAMO& logWindow() { return mainWindow().logWindow(); }

  template <typename T>
  T* control(const char* name) {
    T* found = mainWindow().findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QString field(const char* name) { return control<QLabel>(name)->text(); }
  QPushButton* button(const char* name) { return control<QPushButton>(name); }
  void trigger(const char* name) { control<QAction>(name)->trigger(); }

  const QStringList& messages() const { return m_messages; }
  const QStringList& questions() const { return m_questions; }

  std::unique_ptr<ui::ProgramWindows> windows;
  std::function<bool(const QString& question)> answer;

 private:
  QStringList m_messages;
  QStringList m_questions;
};

}  // namespace zamo::test
