#pragma once

#include <QIcon>
#include <QString>

#include "foundation/ui_hooks.h"

class QWidget;

namespace zamo::ui {

// The program's own boxes: a message, a yes/no question and a line of free text, each under the
// program's title and over the main window. Where no person can answer (service or run-once mode,
// or no display, where the program runs on the offscreen platform) or once the program's end was
// requested (program_end.h), nothing is shown: a message is dropped, a question takes the answer
// its caller passes, a text is empty. Nothing here blocks then.

// "ZAMO - Warenkai": the caption of the windows and of every box.
QString programTitle();

// The program's picture: the window icon, the About window's picture and the tray icon.
QIcon programIcon();

// Whether a box can be shown to a person now.
bool personCanAnswer();

// Closes every box and dialog of the program that is open modally (these boxes, the file dialogs
// of the configuration editor, any other), innermost first, each as its Cancel: a question gives
// No, a line of text the empty text, a file dialog no file. It returns at once; each caller goes
// on when control gets back to the event loop of its box. The configuration editor itself is no
// box: it stays open, for the end path that closes it without saving. For a stop, which must not
// wait for a person (ShellHooks::closeModalDialogs).
void closeModalDialogs();

// The window that boxes open over; none until the main window exists.
void setDialogParent(QWidget* parent);

void showMessageBox(const QString& text, MessageKind kind);
bool askQuestion(const QString& question, bool headlessAnswer);
QString askLine(const QString& prompt);

}  // namespace zamo::ui
