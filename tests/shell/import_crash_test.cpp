#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "erp/ol_login.h"
#include "import_run_fixture.h"

namespace zamo {
namespace {

using test::readBytes;
using test::salesOrder;

// Runs the import in a process of its own (import_crash_helper) on the test's demo company.
class ImportCrashTest : public test::ImportRunTest {
 protected:
  void SetUp() override {
    test::ImportRunTest::SetUp();
    // The runs below log in for themselves.
    gbOLLogout(true, false);
  }

  // Starts the helper with `killAt` ("save" or "archive", with `k`; empty: no kill) and waits for
  // its end. True when it ended as asked: killed, or with exit status 0.
  bool runImport(const QString& killAt = QString(), int k = 0) {
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZAMO_ROOT"), dir.path());
    helper.setProcessEnvironment(environment);
    QStringList arguments{iniFile, gsLogFile};
    if (!killAt.isEmpty()) arguments << killAt << QString::number(k);
    helper.start(QStringLiteral(ZAMO_IMPORT_CRASH_HELPER), arguments);
    if (!helper.waitForFinished(120000)) {
      helper.kill();
      helper.waitForFinished();
      ADD_FAILURE() << "the import did not end";
      return false;
    }
    if (!killAt.isEmpty()) return helper.exitStatus() == QProcess::CrashExit;
    return helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0;
  }
};

// A run that is killed right after storing an order, or while it archives a file, leaves nothing
// that the next run gets wrong: every order is stored exactly once and every file ends in the
// archive whole.
TEST_F(ImportCrashTest, NextRunStoresEveryOrderOnceAndLosesNoFile) {
  const struct {
    const char* killAt;
    int k;
  } cases[] = {{"save", 1}, {"save", 4}, {"archive", 1}, {"archive", 2}};
  int first = 5000;
  for (const auto& c : cases) {
    SCOPED_TRACE((QString::fromLatin1(c.killAt) + QString::number(c.k)).toStdString());
    QStringList ids;
    QMap<QString, QByteArray> written;
    for (const QString& prefix : {QStringLiteral("a"), QStringLiteral("b")}) {
      QList<test::TestOrder> orders;
      for (int i = 0; i < 3; ++i) {
        ids.append(QString::number(++first));
        orders.append(salesOrder(ids.last()));
      }
      const QString name = prefix + QString::number(first) + QStringLiteral(".xml");
      written.insert(name, readBytes(writeOrderFile(name, orders)));
    }

    ASSERT_TRUE(runImport(QString::fromLatin1(c.killAt), c.k)) << journal().join(u'\n').toStdString();
    ASSERT_TRUE(runImport()) << journal().join(u'\n').toStdString();

    const QStringList stored = storedSalesOrders();
    for (const QString& id : ids) EXPECT_EQ(stored.count(QStringLiteral("SHOP1") + id), 1) << id.toStdString();
    for (auto file = written.cbegin(); file != written.cend(); ++file) {
      EXPECT_EQ(readBytes(path(QStringLiteral("archive/") + file.key())), file.value()) << file.key().toStdString();
    }
    EXPECT_TRUE(filesIn(QStringLiteral("orders")).filter(QStringLiteral(".xml")).isEmpty());
    EXPECT_TRUE(filesIn(QStringLiteral("archive/ERRORS")).isEmpty());
  }
}

}  // namespace
}  // namespace zamo
