/*
 * Translates activations of a QSystemTrayIcon into press, release and double-click callbacks,
 * which go out through report. The wanted state (m_inTray) and the real one (m_added) are kept
 * apart, because a desktop without a tray accepts the wish but shows no icon. Setters store their
 * value and pass it on to the Qt icon.
 */
#include "shell/ui/tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "shell/ui/dialogs.h"

namespace zamo::ui {

cSysTray::cSysTray(QObject* parent)
    : QObject(parent), m_icon(new QSystemTrayIcon(this)), m_trayIcon(programIcon()), m_trayTip(programTitle()) {
  m_icon->setIcon(m_trayIcon);
  m_icon->setToolTip(m_trayTip.left(kTipLength));
  connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
      case QSystemTrayIcon::Trigger:
        report(MouseDown, LeftButton);
        report(MouseUp, LeftButton);
        break;
      case QSystemTrayIcon::DoubleClick:
        report(MouseDblClick, LeftButton);
        break;
      case QSystemTrayIcon::Context:
        report(MouseDown, RightButton);
        report(MouseUp, RightButton);
        break;
      // Other activations, such as a middle click, raise no event.
      default:
        break;
    }
  });
}

cSysTray::~cSysTray() { setInTray(false); }

void cSysTray::setInTray(bool inTray) {
  if (inTray == m_inTray) return;
  m_inTray = inTray;
  // The tray is looked for only on this change; if it appears later, InTray must go false and then
  // true again.
  if (inTray && QSystemTrayIcon::isSystemTrayAvailable()) {
    m_icon->show();
    m_added = true;
  } else if (!inTray && m_added) {
    m_icon->hide();
    m_added = false;
  }
}

void cSysTray::setTrayIcon(const QIcon& icon) {
  if (icon.isNull()) return;
  m_trayIcon = icon;
  m_icon->setIcon(icon);
}

void cSysTray::setTrayTip(const QString& tip) {
  m_trayTip = tip;
  m_icon->setToolTip(tip.left(kTipLength));
}

void cSysTray::setContextMenu(QMenu* menu) { m_icon->setContextMenu(menu); }

void cSysTray::report(const std::function<void(int, int)>& event, int button) const {
  // Calling an empty std::function would throw.
  if (event) event(button, kIconId);
}

}  // namespace zamo::ui
