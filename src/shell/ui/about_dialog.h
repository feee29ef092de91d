#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace zamo::ui {

// frmAbout, the information window of the main window's "&Info" entry: the program's picture,
// title, version line ("Version V" + major + "." + minor + " Build: " + build), a three-line
// description and the copyright line; "OK" (the default and cancel button) closes it, and
// "&Systeminfo..." shows what the operating system tells of itself. Not modal. Every control
// carries its name as object name (lblVersion, cmdSysInfo, ...).
class frmAbout final : public QDialog {
 public:
  explicit frmAbout(QWidget* parent = nullptr);

  // Fills the caption ("Info zu " + the program's title) and the labels.
  void load();

  // Shows the system information (operating system, kernel, processor architecture, host name,
  // Qt version) in an information box; "Systeminformationen sind momentan nicht verfügbar" when
  // the system tells nothing.
  void StartSysInfo();

  // The text the system information box shows; empty when the system tells nothing.
  static QString systemInformation();

 private:
  QLabel* lblTitle = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblDescription = nullptr;
  QLabel* lblCopyright = nullptr;
};

}  // namespace zamo::ui
