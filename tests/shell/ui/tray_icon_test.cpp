/*
 * Compares what cSysTray keeps for itself with what reaches the QSystemTrayIcon it holds. Tip,
 * icon and tray state go in through its setters; clicks come back the other way, from Qt's
 * activated signal to the three callbacks.
 */
#include "shell/ui/tray_icon.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QSystemTrayIcon>

namespace zamo::ui {
namespace {

// The object itself returns all 70 characters; only the tooltip handed to Qt is cut.
TEST(TrayIconTest, TipReachesTheTrayCutTo64Characters) {
  cSysTray tray;
  const QString tip = QString(70, u'x');
  tray.setTrayTip(tip);
  EXPECT_EQ(tray.TrayTip(), tip);
  EXPECT_EQ(tray.systemTrayIcon().toolTip(), QString(64, u'x'));
  tray.setTrayTip(QStringLiteral("kurz"));
  EXPECT_EQ(tray.systemTrayIcon().toolTip(), QStringLiteral("kurz"));
}

TEST(TrayIconTest, ANullIconLeavesTheIconAsItWas) {
  cSysTray tray;
  QPixmap red(16, 16);
  red.fill(Qt::red);
  tray.setTrayIcon(QIcon(red));
  // Copies of a QIcon share their cache key, so an equal key afterwards proves that the red icon
  // is still in place.
  const qint64 key = tray.TrayIcon().cacheKey();
  tray.setTrayIcon(QIcon());
  EXPECT_EQ(tray.TrayIcon().cacheKey(), key);
  EXPECT_EQ(tray.systemTrayIcon().icon().cacheKey(), key);
}

// The offscreen desktop has no tray: InTray is kept, the icon is not added.
TEST(TrayIconTest, WithoutATrayTheIconIsNotAdded) {
  // On a desktop with a tray the expectations below would not apply, so the test stops here.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  cSysTray tray;
  tray.setInTray(true);
  EXPECT_TRUE(tray.InTray());
  EXPECT_FALSE(tray.isAdded());
  EXPECT_FALSE(tray.systemTrayIcon().isVisible());
  tray.setInTray(false);
  EXPECT_FALSE(tray.InTray());
}

TEST(TrayIconTest, ClicksBecomeMouseEvents) {
  cSysTray tray;
  QStringList events;
  tray.MouseDown = [&](int button, int id) { events.append(QStringLiteral("down %1/%2").arg(button).arg(id)); };
  tray.MouseUp = [&](int button, int id) { events.append(QStringLiteral("up %1/%2").arg(button).arg(id)); };
  tray.MouseDblClick = [&](int button, int id) { events.append(QStringLiteral("double %1/%2").arg(button).arg(id)); };
  for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick,
                            QSystemTrayIcon::MiddleClick}) {
    // Emitting the signal directly replaces real clicks, which need a visible icon.
    Q_EMIT tray.systemTrayIcon().activated(reason);
  }
  // Trigger gives down and up for button 1, Context the same for button 2, DoubleClick a single
  // event, and MiddleClick none.
  EXPECT_EQ(events, (QStringList{"down 1/0", "up 1/0", "down 2/0", "up 2/0", "double 1/0"}));
}

}  // namespace
}  // namespace zamo::ui
