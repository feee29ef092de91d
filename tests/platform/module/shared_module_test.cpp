#include "platform/module/shared_module.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/plenty/connector_module.h"
#include "platform/values/error.h"
#include "support/outside_modules.h"

namespace zamo {
namespace {

// Opens `path` and gives the error it raises, or "" when it opened.
QString openError(SharedModule& module, const QString& path) {
  try {
    module.open(path);
    return QString();
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), kModuleNotLoaded);
    return error.description();
  }
}

// Only a full path is opened: a bare or relative name would let the loader search its path and
// the working folder.
TEST(SharedModuleTest, OpensOnlyAnAbsolutePathToAModule) {
  QTemporaryDir dir;
  const QString module = test::installModule(test::fakeConnectorModule(), dir.path(), QStringLiteral("fake.so"));
  const QString workingFolder = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  SharedModule shared;
  const QStringList refusedNames{openError(shared, QStringLiteral("fake.so")), openError(shared, QStringLiteral("./fake.so"))};
  QDir::setCurrent(workingFolder);
  for (const QString& error : refusedNames) {
    EXPECT_TRUE(error.startsWith(QStringLiteral("Modul wird nur mit absolutem Pfad geladen: "))) << error.toStdString();
  }
  EXPECT_FALSE(shared.isOpen());

  QFile notALibrary(dir.filePath(QStringLiteral("text.so")));
  ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
  notALibrary.write("kein Modul");
  notALibrary.close();
  EXPECT_TRUE(openError(shared, notALibrary.fileName()).startsWith(QStringLiteral("Modul kann nicht geladen werden: ")));
  EXPECT_EQ(openError(shared, dir.filePath(QStringLiteral("fehlt.so"))),
            QStringLiteral("Modul nicht gefunden: ") + dir.filePath(QStringLiteral("fehlt.so")));

  EXPECT_EQ(openError(shared, module), QString());
  EXPECT_TRUE(shared.isOpen());
  EXPECT_NE(shared.symbol("zamo_connector_create"), nullptr);
  try {
    shared.symbol("zamo_no_such_function");
    ADD_FAILURE() << "a missing export was found";
  } catch (const Error& error) {
    EXPECT_EQ(error.description(), module + QStringLiteral(": Funktion fehlt: zamo_no_such_function"));
  }
}

// A module error reaches the program as zamo::Error with the module's number and text; a module
// of another kind is refused at loading.
TEST(SharedModuleTest, ConnectorErrorsCarryTheModulesNumberAndText) {
  QTemporaryDir dir;
  std::unique_ptr<ConnectorModule> connector =
      ConnectorModule::load(test::installModule(test::fakeConnectorModule(), dir.path(), QStringLiteral("c.so")));
  try {
    connector->AddItems(QStringLiteral("a"), QStringLiteral("b"));  // not logged in
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), 91);
    EXPECT_EQ(error.description(), QStringLiteral("Connector nicht angemeldet"));
  }
  EXPECT_THROW(ConnectorModule::load(test::installModule(test::fakeConfiguratorModule(), dir.path(),
                                                         QStringLiteral("pk.so"))),
               Error);
}

}  // namespace
}  // namespace zamo
