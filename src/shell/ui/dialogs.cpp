#include "shell/ui/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "foundation/run_state.h"
#include "shell/configeditor/config_window.h"
#include "shell/program_end.h"

namespace zamo::ui {
namespace {

QPointer<QWidget> g_parent;

// A box or dialog that waits in an event loop of its own. The configuration editor, though modal,
// is a window of the program with an end path of its own.
bool isOpenBox(QWidget* window) {
  auto* dialog = qobject_cast<QDialog*>(window);
  return dialog != nullptr && dialog->isVisible() && dialog->isModal() &&
         dynamic_cast<configeditor::frmConfigList*>(dialog) == nullptr;
}

// Boxes show lines; the system's texts separate them with CR LF.
QString boxText(const QString& text) {
  QString lines = text;
  return lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

QString programTitle() { return QStringLiteral("ZAMO - Warenkai"); }

// Painted on each call: a picture kept in a static would outlive the application object.
QIcon programIcon() {
  constexpr int kSize = 64;
  QPixmap picture(kSize, kSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 92, 140));
  painter.drawRoundedRect(QRectF(2, 2, kSize - 4, kSize - 4), 12, 12);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(kSize * 2 / 3);
  painter.setFont(font);
  painter.setPen(QColor(176, 224, 240));
  painter.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, QStringLiteral("Z"));
  painter.end();
  return QIcon(picture);
}

bool personCanAnswer() {
  if (gbServiceMode || gbRunOnce || mainWindowCloseRequested()) return false;
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
  return QGuiApplication::platformName() != QLatin1String("offscreen");
}

void closeModalDialogs() {
  // The active modal window is the one opened last, so the innermost goes first.
  QList<QWidget*> closed;
  while (QWidget* top = QApplication::activeModalWidget()) {
    if (!isOpenBox(top) || closed.contains(top)) break;
    closed.append(top);
    static_cast<QDialog*>(top)->reject();
  }
  // Any left beneath a window that is no box (the configuration editor).
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (isOpenBox(window)) static_cast<QDialog*>(window)->reject();
  }
}

void setDialogParent(QWidget* parent) { g_parent = parent; }

void showMessageBox(const QString& text, MessageKind kind) {
  if (!personCanAnswer()) return;
  switch (kind) {
    case MessageKind::Information:
      QMessageBox::information(g_parent, programTitle(), boxText(text));
      break;
    case MessageKind::Warning:
      QMessageBox::warning(g_parent, programTitle(), boxText(text));
      break;
    case MessageKind::Critical:
      QMessageBox::critical(g_parent, programTitle(), boxText(text));
      break;
  }
}

bool askQuestion(const QString& question, bool headlessAnswer) {
  if (!personCanAnswer()) return headlessAnswer;
  return QMessageBox::question(g_parent, programTitle(), boxText(question), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

QString askLine(const QString& prompt) {
  if (!personCanAnswer()) return QString();
  bool ok = false;
  const QString text = QInputDialog::getText(g_parent, programTitle(), prompt, QLineEdit::Normal, QString(), &ok);
  return ok ? text : QString();
}

}  // namespace zamo::ui
