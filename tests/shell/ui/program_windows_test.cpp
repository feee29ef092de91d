#include "shell/ui/program_windows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>

#include "shell/configeditor/config_window.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "shell/program_end.h"
#include "shell/scheduler_loop.h"
#include "shell/ui/main_window.h"
#include "window_fixture.h"

namespace zamo::ui {
namespace {

// Sets environment variables for the lifetime of the object and puts the old values back.
class Environment {
 public:
  void set(const char* name, const QByteArray& value) {
    m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }
  ~Environment() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
      if (it->wasSet) {
        qputenv(it->name, it->value);
      } else {
        qunsetenv(it->name);
      }
    }
  }

 private:
  struct Saved {
    const char* name;
    QByteArray value;
    bool wasSet;
  };
  QList<Saved> m_saved;
};

TEST(WindowPlatformTest, OffscreenWhereNobodyCanSeeTheWindows) {
  const struct {
    const char* why;
    QStringList arguments;
    QByteArray display;
    QByteArray platform;  // set before; null: not set
    QByteArray expected;  // null: left unset
  } cases[] = {
      {"a display, interactive", {"/etc/zamo.ini"}, ":0", QByteArray(), QByteArray()},
      {"run-once mode", {"/etc/zamo.ini", "/RunOnce"}, ":0", QByteArray(), "offscreen"},
      {"service mode, whatever was chosen", {"/etc/zamo.ini", "/Service"}, ":0", "xcb", "offscreen"},
      {"no display", {"/etc/zamo.ini"}, QByteArray(), QByteArray(), "offscreen"},
      {"no display, a platform chosen", {"/etc/zamo.ini"}, QByteArray(), "vnc", "vnc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Environment environment;
    environment.set("DISPLAY", c.display);
    environment.set("WAYLAND_DISPLAY", QByteArray());
    environment.set("QT_QPA_PLATFORM", c.platform);
    selectWindowPlatform(c.arguments);
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), c.expected.isNull() ? QByteArray() : c.expected);
  }
}

// The windows answer for their own names and leave every other name to the hook they found, so
// that windows of other pieces (the configuration editor's) are still seen; at their end the
// hooks are as they were.
TEST(ProgramWindowsTest, AnswersForItsWindowsAndPutsTheHooksBack) {
  resetFoundationState();
  resetShellHooks();
  uiHooks().isWindowLoaded = [](const QString& name) { return name == QLatin1String("frmConfigList"); };
  int starts = 0;
  shellHooks().bStart = [&starts] { ++starts; };
  {
    ProgramWindows windows;
    EXPECT_FALSE(gbIsFormLoaded(QStringLiteral("frmZAMO")));
    shellHooks().showMainWindow();
    EXPECT_TRUE(gbIsFormLoaded(QStringLiteral("frmzamo")));
    EXPECT_TRUE(gbIsFormLoaded(QStringLiteral("frmConfigList")));
    EXPECT_FALSE(gbIsFormLoaded(QStringLiteral("frmAbout")));
    shellHooks().closeMainWindow();
    EXPECT_FALSE(gbIsFormLoaded(QStringLiteral("frmMDIZAMO")));
    EXPECT_FALSE(gbProgramRunning);
  }
  EXPECT_TRUE(gbIsFormLoaded(QStringLiteral("frmConfigList")));
  EXPECT_FALSE(gbIsFormLoaded(QStringLiteral("frmZAMO")));
  // Work hooks were never the windows' to change.
  shellHooks().bStart();
  EXPECT_EQ(starts, 1);
  resetShellHooks();
  resetFoundationState();
}

class ProgramWindowsStopTest : public test::WindowTest {};

// A stop while the configuration editor is open (SIGTERM interactively, the service's stop event)
// closes the editor as its Cancel does, without asking and without saving the change made in it,
// and the scheduler loop ends as for any stop, instead of waiting for a person to close the editor.
TEST_F(ProgramWindowsStopTest, AStopClosesTheOpenEditorWithoutSavingAndEndsTheLoop) {
  for (const bool service : {false, true}) {
    SCOPED_TRACE(service ? "the service's stop event" : "SIGTERM");
    resetProgramEnd();
    gbServiceMode = service;
    installWindows();  // the real editor behind frmConfigList
    mainWindow().load();
    SchedulerLoopState state = prepareSchedulerLoop();
    shellHooks().frmConfigList();
    auto* editor = mainWindow().findChild<configeditor::frmConfigList*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(gbConfigOpen);
    for (const configeditor::ConfigRow& row : editor->rows()) {
      if (row.name == QLatin1String("ShopID")) row.text->setText(QStringLiteral("CHANGED"));
    }
    ASSERT_FALSE(editor->bSaved);
    const QByteArray saved = test::readBytes(iniFile);

    int turns = 0;
    bool closedByAPerson = false;
    uiHooks().showClock = [&] {
      if (!gbConfigOpen) return;
      if (++turns == 3) requestProgramEnd();
      // Where the stop goes unseen, a person closes the editor at last.
      if (turns == 2000) {
        closedByAPerson = true;
        gbConfigOpen = false;
      }
    };
    const qsizetype linesBefore = logLines().size();
    runSchedulerLoop(state);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_FALSE(closedByAPerson);
    EXPECT_FALSE(gbProgramRunning);
    EXPECT_FALSE(gbConfigOpen);
    EXPECT_EQ(mainWindow().findChild<configeditor::frmConfigList*>(), nullptr);
    EXPECT_TRUE(questions().isEmpty()) << questions().join(u'|').toStdString();
    EXPECT_EQ(test::readBytes(iniFile), saved);
    EXPECT_TRUE(logLines().mid(linesBefore).contains(QStringLiteral("Konfiguration abgebrochen")))
        << logLines().mid(linesBefore).join(u'\n').toStdString();
  }
}

}  // namespace
}  // namespace zamo::ui
