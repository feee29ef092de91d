#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include "foundation/settings.h"
#include "support/outside_modules.h"
#include "support/scripted_shop.h"
#include "transfer/order_reader_fixture.h"
#include "transfer/plenty_connector.h"

namespace zamo::test {

// The log, extended log and fake clock of OrderReaderTest, no connector logged in, the order folder
// "orders" and the pickup folder "pickup" in the temp folder (mask *.xml for both), and the
// shop's user "shop" with the password kShopPassword. LastOrderID is 4711.
class FetchTest : public OrderReaderTest {
 protected:
  static constexpr const char* kShopPassword = "Geheim-7x";

  FetchTest() {
    resetPlentyConnector();
    cfg.XMLDir = path(QStringLiteral("orders"));
    cfg.FTPDir = path(QStringLiteral("pickup"));
    QDir().mkpath(cfg.XMLDir);
    QDir().mkpath(cfg.FTPDir);
    cfg.XMLFiles = QStringLiteral("*.xml");
    cfg.FTPFilemask = QStringLiteral("*.xml");
    cfg.XMLHTTPUser = QStringLiteral("shop");
    cfg.XMLHTTPPassword = QString::fromLatin1(kShopPassword);
    cfg.LastOrderID = QStringLiteral("4711");
  }
  ~FetchTest() override { resetPlentyConnector(); }

  void startShop(ScriptedShop& shop, const QList<ShopStep>& steps) {
    ASSERT_TRUE(shop.start(steps)) << shop.error().toStdString();
  }

  // Every file of a folder, hidden ones included, sorted by name.
  static QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  QString orderFile(const QString& name) const { return QDir(cfg.XMLDir).filePath(name); }
  QString pickupFile(const QString& name) const { return QDir(cfg.FTPDir).filePath(name); }

  // Whether any line of the log or the extended log shows the shop's password.
  bool passwordShown() const {
    const QString password = QString::fromLatin1(kShopPassword);
    return (logMessages() + traceMessages()).join(u'\n').contains(password);
  }
};

// Compares log lines with what a test expects: exactly, or only the beginning where the expected
// entry ends with "..." (a line that quotes a library's error text).
inline void expectLines(const QStringList& lines, const QStringList& expected) {
  ASSERT_EQ(lines.size(), expected.size()) << lines.join(u'|').toStdString();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (expected[i].endsWith(QLatin1String("..."))) {
      EXPECT_TRUE(lines[i].startsWith(expected[i].chopped(3))) << lines[i].toStdString();
    } else {
      EXPECT_EQ(lines[i], expected[i]);
    }
  }
}

inline ShopStep shopAnswer(const QByteArray& body, int status = 200, const QString& reason = QStringLiteral("OK")) {
  ShopStep step;
  step.status = status;
  step.reason = reason;
  step.body = body;
  return step;
}

}  // namespace zamo::test
