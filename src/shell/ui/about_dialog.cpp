/*
 * Builds the program's information window and gathers the system details it can show. The
 * constructor only creates the widgets, their layout and the button connections; the labels stay
 * empty until load() fills them, so a caller needs both. The system text comes from a static
 * function that needs no window, and it is collected anew at each click.
 */
#include "shell/ui/about_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include "foundation/program_info.h"
#include "foundation/ui_hooks.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/guarded_step.h"

namespace zamo::ui {
namespace {

constexpr int kPictureSize = 48;

// The parent owns the label and deletes it with the dialog; the object name makes it reachable
// through findChild.
QLabel* namedLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("Info"));
  // A fixed border without minimise or maximise box.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  QLabel* picIcon = namedLabel("picIcon", this);
  picIcon->setPixmap(programIcon().pixmap(kPictureSize, kPictureSize));
  picIcon->setAlignment(Qt::AlignTop);
  lblTitle = namedLabel("lblTitle", this);
  QFont titleFont = lblTitle->font();
  // Relative to the font in use: 10 points become 15.
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
  titleFont.setBold(true);
  lblTitle->setFont(titleFont);
  lblVersion = namedLabel("lblVersion", this);
  lblDescription = namedLabel("lblDescription", this);
  lblCopyright = namedLabel("lblCopyright", this);

  auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setDefault(true);
  auto* cmdSysInfo = new QPushButton(QStringLiteral("&Systeminfo..."), this);
  cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
  // Push buttons in a dialog are auto-default: without this, Enter would trigger this button
  // instead of OK while it has the focus.
  cmdSysInfo->setAutoDefault(false);
  // Escape closes the dialog through reject(), as the cancel button would.
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
  // The guard keeps an exception from leaving the slot into Qt's event dispatch; it is logged
  // under the name given here.
  connect(cmdSysInfo, &QPushButton::clicked, this, [this] { guardedStep("cmdSysInfo_Click", [this] { StartSysInfo(); }); });

  auto* text = new QVBoxLayout;
  text->addWidget(lblTitle);
  text->addWidget(lblVersion);
  text->addSpacing(8);
  text->addWidget(lblDescription);
  text->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(picIcon);
  top->addSpacing(12);
  top->addLayout(text, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdSysInfo);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lblCopyright, 1, Qt::AlignBottom);
  bottom->addLayout(buttons);
  // Constructed on the dialog, this layout becomes the dialog's own; the nested layouts pass to it
  // through addLayout, so none needs deleting.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->addLayout(top, 1);
  layout->addSpacing(12);
  layout->addLayout(bottom);
  // Ties the window to its size hint, so it grows by itself when load() puts text into the empty
  // labels.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmAbout::load() {
  const ProgramVersion version = programVersion();
  setWindowTitle(QStringLiteral("Info zu ") + programTitle());
  // Version 2, 5 and build 17 give "Version V2.5 Build: 17".
  lblVersion->setText(
      QStringLiteral("Version V%1.%2 Build: %3").arg(version.major).arg(version.minor).arg(version.build));
  lblTitle->setText(programTitle());
  lblDescription->setText(QStringLiteral(
      "Shop-Schnittstelle zur Sage Office Line\nImport von Belegen aus XML-Dateien\nExport von Stammdaten"));
  lblCopyright->setText(QStringLiteral("Copyright © ZAMO-Projekt"));
}

QString frmAbout::systemInformation() {
  QStringList text;
  // Skips a value that is blank after trimming, so no caption stands without its value. The kernel
  // line relies on this: two empty parts leave a single space, which counts as blank.
  const auto add = [&text](const char* caption, const QString& value) {
    if (!value.trimmed().isEmpty()) text.append(QString::fromUtf8(caption) + value.trimmed());
  };
  add("Betriebssystem: ", QSysInfo::prettyProductName());
  add("Kernel: ", QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion());
  add("Prozessor-Architektur: ", QSysInfo::currentCpuArchitecture());
  add("Rechnername: ", QSysInfo::machineHostName());
  // The Qt version is the program's own; alone it tells nothing of the system.
  if (text.isEmpty()) return QString();
  add("Qt-Version: ", QString::fromLatin1(qVersion()));
  return text.join(QStringLiteral("\r\n"));
}

void frmAbout::StartSysInfo() {
  const QString information = systemInformation();
  uiHooks().showMessage(information.isEmpty() ? QStringLiteral("Systeminformationen sind momentan nicht verfügbar")
                                              : information,
                        MessageKind::Information);
}

}  // namespace zamo::ui
