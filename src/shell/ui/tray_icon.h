#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>

class QMenu;
class QSystemTrayIcon;

namespace zamo::ui {

// cSysTray, the program's icon in the desktop's notification area (the tray), with a tooltip and
// a pop-up menu, reporting clicks on the icon as events. The main window holds one; its pop-up
// menu is mnuSystray with "Öffnen".
//
// InTray says whether the icon is to be in the tray; it only gets there where the desktop has a
// tray (isAdded). Writing InTray with the value it has changes nothing. The tooltip handed to the
// tray is TrayTip cut to 64 characters, while TrayTip keeps the whole text. A null icon is
// ignored. Destroying the object takes the icon out of the tray.
class cSysTray final : public QObject {
 public:
  static constexpr int kTipLength = 64;
  // The id of the icon in the events; one icon per control.
  static constexpr int kIconId = 0;
  enum Button { LeftButton = 1, RightButton = 2 };

  explicit cSysTray(QObject* parent = nullptr);
  ~cSysTray() override;
  cSysTray(const cSysTray&) = delete;
  cSysTray& operator=(const cSysTray&) = delete;

  bool InTray() const { return m_inTray; }
  void setInTray(bool inTray);
  // Whether the icon is in the desktop's tray now.
  bool isAdded() const { return m_added; }

  QIcon TrayIcon() const { return m_trayIcon; }
  void setTrayIcon(const QIcon& icon);
  QString TrayTip() const { return m_trayTip; }
  void setTrayTip(const QString& tip);

  // The menu the icon pops up on a right click; owned by the caller.
  void setContextMenu(QMenu* menu);

  // Events: a press, a release and a double click of the left (1) or right (2) button on the icon,
  // with the icon's id. The desktop reports a click as a whole, so a click raises MouseDown and
  // then MouseUp. Each may be empty.
  std::function<void(int button, int id)> MouseDown;
  std::function<void(int button, int id)> MouseUp;
  std::function<void(int button, int id)> MouseDblClick;

  // The desktop's icon behind the control (tests raise its activation through it).
  QSystemTrayIcon& systemTrayIcon() { return *m_icon; }

 private:
  void report(const std::function<void(int, int)>& event, int button) const;

  QSystemTrayIcon* m_icon = nullptr;
  QIcon m_trayIcon;
  QString m_trayTip;
  bool m_inTray = false;
  bool m_added = false;
};

}  // namespace zamo::ui
