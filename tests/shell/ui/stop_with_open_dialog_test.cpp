// A stop while the configuration editor shows a file dialog or a question box. The boxes really
// open here: this executable runs on the minimal platform, where, unlike the offscreen one, the
// program takes a person to be there to answer them.
#include <gtest/gtest.h>

#include <signal.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "foundation/run_state.h"
#include "platform/service/termination_signals.h"
#include "shell/configeditor/config_editor_hooks.h"
#include "shell/configeditor/config_window.h"
#include "shell/program_end.h"
#include "shell/scheduler_loop.h"
#include "window_fixture.h"

namespace zamo::ui {
namespace {

using configeditor::frmConfigList;

// What was open when the stop came, and whether it had to be closed by a person after all.
struct AtTheStop {
  QString dialogClass;
  QString title;
  QString text;  // a question box's question
  bool closedByAPerson = false;
};

class StopWithOpenDialogTest : public test::WindowTest {
 protected:
  void SetUp() override {
    test::WindowTest::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("minimal"));
  }

  // The program's windows with their own boxes and the editor's own dialogs (not the recording
  // ones of the fixture), loaded, and the scheduler loop prepared; then the editor opened from
  // the menu, with a change that nobody saved.
  frmConfigList* openEditorWithAChange(SchedulerLoopState& state) {
    windows.reset();
    windows = std::make_unique<ProgramWindows>();
    configeditor::resetConfigEditorHooks();
    mainWindow().load();
    state = prepareSchedulerLoop();
    shellHooks().frmConfigList();
    auto* editor = mainWindow().findChild<frmConfigList*>();
    if (!editor) return nullptr;
    for (const configeditor::ConfigRow& row : editor->rows()) {
      if (row.name == QLatin1String("ShopID")) row.text->setText(QStringLiteral("CHANGED"));
    }
    EXPECT_FALSE(editor->bSaved);
    return editor;
  }

  // Runs the scheduler loop. On its first turn a person does `act` in the editor, which opens a
  // dialog; while that dialog waits, the stop comes: SIGTERM through the program's own signal
  // path, or, with `service`, the same signal in service mode, which is the service's stop event.
  // Where the stop leaves the dialog open, a person closes it at last (after a long time) so that
  // the loop can end.
  AtTheStop stopWhileADialogWaits(SchedulerLoopState& state, bool service, const std::function<void()>& act) {
    AtTheStop seen;
    const service::TerminationSignals signals([](int) { requestProgramEnd(); });  // as the program's main
    EXPECT_TRUE(signals.installed());
    QTimer personGivesUp;
    personGivesUp.setSingleShot(true);
    QObject::connect(&personGivesUp, &QTimer::timeout, [&seen] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || dynamic_cast<frmConfigList*>(dialog)) return;
      seen.closedByAPerson = true;
      dialog->reject();
    });
    QTimer::singleShot(0, [&] {
      // Runs in the event loop of the dialog that `act` opens.
      QTimer::singleShot(0, [&] {
        QWidget* open = QApplication::activeModalWidget();
        if (open) {
          seen.dialogClass = QString::fromLatin1(open->metaObject()->className());
          seen.title = open->windowTitle();
          if (auto* box = qobject_cast<QMessageBox*>(open)) seen.text = box->text();
        }
        if (service) gbServiceMode = true;
        ::raise(SIGTERM);
        personGivesUp.start(20000);
      });
      act();
    });
    runSchedulerLoop(state);
    personGivesUp.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seen;
  }

  // After the stop: the program ended, the editor closed as its Cancel does without saving the
  // change, and no box is left.
  void expectEndedWithoutSaving(const QByteArray& savedIni, qsizetype linesBefore) {
    EXPECT_FALSE(gbProgramRunning);
    EXPECT_FALSE(gbConfigOpen);
    EXPECT_EQ(mainWindow().findChild<frmConfigList*>(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(test::readBytes(iniFile), savedIni);
    const QStringList lines = logLines().mid(linesBefore);
    EXPECT_EQ(lines.count(QStringLiteral("Konfiguration abgebrochen")), 1) << lines.join(u'\n').toStdString();
  }

  void TearDown() override {
    gbServiceMode = false;
    resetProgramEnd();
    configeditor::resetConfigEditorHooks();
    test::WindowTest::TearDown();
  }
};

// "INI-Datei laden" opens the file dialog "ZAMO-Konfiguration laden"; the stop closes it as its
// Cancel (no file is loaded), then the editor without saving, and the program ends.
TEST_F(StopWithOpenDialogTest, AStopClosesTheEditorsFileDialogAndEndsTheProgram) {
  for (const bool service : {false, true}) {
    SCOPED_TRACE(service ? "the service's stop event" : "SIGTERM");
    resetProgramEnd();
    gbServiceMode = false;
    SchedulerLoopState state;
    frmConfigList* editor = openEditorWithAChange(state);
    ASSERT_NE(editor, nullptr);
    const QString shownFile = editor->iniFileBox().text();
    const QByteArray saved = test::readBytes(iniFile);
    const qsizetype linesBefore = logLines().size();

    const AtTheStop seen = stopWhileADialogWaits(state, service, [editor] {
      editor->findChild<QPushButton*>(QStringLiteral("cmdFileOpen"))->click();
    });

    EXPECT_EQ(seen.dialogClass, QStringLiteral("QFileDialog"));
    EXPECT_EQ(seen.title, QStringLiteral("ZAMO-Konfiguration laden"));
    EXPECT_FALSE(seen.closedByAPerson) << "the stop waited for a person to close the file dialog";
    EXPECT_EQ(gsINIFile, shownFile);
    expectEndedWithoutSaving(saved, linesBefore);
  }
}

// Closing the editor after a change asks "Konfiguration abbrechen ohne speichern ?"; the stop
// answers No for the person (the answer that changes nothing), then closes the editor without
// saving, and the program ends.
TEST_F(StopWithOpenDialogTest, AStopAnswersTheEditorsQuestionNoAndEndsTheProgram) {
  for (const bool service : {false, true}) {
    SCOPED_TRACE(service ? "the service's stop event" : "SIGTERM");
    resetProgramEnd();
    gbServiceMode = false;
    SchedulerLoopState state;
    frmConfigList* editor = openEditorWithAChange(state);
    ASSERT_NE(editor, nullptr);
    QList<bool> answers;
    const auto ask = uiHooks().askYesNo;
    uiHooks().askYesNo = [&answers, ask](const QString& question, bool headlessAnswer) {
      answers.append(ask(question, headlessAnswer));
      return answers.last();
    };
    const QByteArray saved = test::readBytes(iniFile);
    const qsizetype linesBefore = logLines().size();

    const AtTheStop seen = stopWhileADialogWaits(state, service, [editor] { editor->close(); });

    EXPECT_EQ(seen.dialogClass, QStringLiteral("QMessageBox"));
    EXPECT_EQ(seen.text, QStringLiteral("Konfiguration abbrechen ohne speichern ?"));
    EXPECT_FALSE(seen.closedByAPerson) << "the stop waited for a person to answer the question";
    EXPECT_EQ(answers, QList<bool>{false});
    expectEndedWithoutSaving(saved, linesBefore);
  }
}

// Once the end was requested, a step that would ask a person (a handler that goes on after its box
// was closed, a box that the end path itself would show) gets the answer that starts nothing at
// once, without a box that would hold the end again.
TEST_F(StopWithOpenDialogTest, NoBoxOrDialogOpensOnceTheEndWasRequested) {
  windows.reset();
  windows = std::make_unique<ProgramWindows>();
  configeditor::resetConfigEditorHooks();
  resetWindowHooks();
  mainWindow().load();
  requestProgramEnd();

  QStringList opened;
  QTimer aPerson;  // closes, on every turn of an event loop, any box that opened
  aPerson.setInterval(0);
  QObject::connect(&aPerson, &QTimer::timeout, [&opened] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      opened.append(dialog->windowTitle());
      dialog->reject();
    }
  });
  aPerson.start();
  EXPECT_FALSE(uiHooks().askYesNo(QStringLiteral("Upload Cache-Tabelle 'BrmZAMOFTPFiles' für aktuellen Mandant leeren?"),
                                  false));
  uiHooks().showMessage(QStringLiteral("Konfiguration gespeichert, Test-Login:OK!"), MessageKind::Information);
  EXPECT_EQ(windowHooks().askText(QStringLiteral("Zusätzliche Informationen zum Support:")), QString());
  EXPECT_EQ(configeditor::configEditorHooks().chooseFile(&mainWindow(), QStringLiteral("ZAMO-Konfiguration laden"),
                                                         QStringLiteral("Konfiguration (*.ini)"), iniFile),
            QString());
  EXPECT_EQ(configeditor::configEditorHooks().chooseFolder(&mainWindow(), QStringLiteral("Pfad einstellen"),
                                                           QStringLiteral("Bitte Verzeichnis auswählen"), dir.path()),
            QString());
  aPerson.stop();
  EXPECT_TRUE(opened.isEmpty()) << opened.join(u'|').toStdString();
}

}  // namespace
}  // namespace zamo::ui
