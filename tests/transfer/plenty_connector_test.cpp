#include "transfer/plenty_connector.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "foundation/settings.h"
#include "platform/plenty/connector_module.h"
#include "support/outside_modules.h"
#include "transfer/order_reader_fixture.h"

namespace zamo::test {
namespace {

const QString kInit = QStringLiteral("PLENTY-Connector wird Initialisiert");
const QString kInitOk = QStringLiteral("PLENTY-Connector Initialisierung: OK");
const QString kNoObject =
    QStringLiteral("FEHLER: PLENTY-Connector Initialisierung: Connector-Objekt kann nicht initialisiert werden");

class PlentyConnectorTest : public OrderReaderTest {
 protected:
  PlentyConnectorTest() {
    resetPlentyConnector();
    cfg.PlentyUser = QStringLiteral("zamo");
    cfg.PlentyPassword = QStringLiteral("Plenty-Geheim 9");
  }
  ~PlentyConnectorTest() override { resetPlentyConnector(); }

  QString login(const FakeConnector& connector) const {
    return QStringLiteral("InitConnector(") + connector.folder() + QStringLiteral("|zamo|Plenty-Geheim 9)");
  }
};

// Every operation in the order the callers use them, with what each gives without a connector.
struct Operation {
  const char* name;
  std::function<QString()> call;  // the result as text
};
const Operation kOperations[] = {
    {"GetOrders", [] { return GetOrders(); }},
    {"AddCategories", [] { return QString::number(AddCategories(QStringLiteral("a.xml"), QStringLiteral("b.xml"))); }},
    {"AddProducts", [] { return QString::number(AddProducts(QStringLiteral("c.xml"), QStringLiteral("/bilder/"))); }},
    {"UpdateStock", [] { return UpdateStock(QStringLiteral("lager.csv")); }},
    {"SetOrderStatus",
     [] { return QString::number(SetOrderStatus(QStringLiteral("7"), QStringLiteral("1"), QString(), QString())); }},
};

// With PlentyHTTPAddress empty every call says so and nothing is loaded, however often it comes.
TEST_F(PlentyConnectorTest, AnEmptyAddressSwitchesTheConnectorOff) {
  FakeConnector connector;
  cfg.PlentyHTTPAddress.clear();
  for (int pass = 0; pass < 2; ++pass) {
    for (const Operation& operation : kOperations) {
      SCOPED_TRACE(operation.name);
      const qsizetype before = logMessages().size();
      const QString result = operation.call();
      EXPECT_TRUE(result.isEmpty() || result == QLatin1String("0")) << result.toStdString();
      EXPECT_EQ(logMessages().mid(before),
                QStringList{QStringLiteral("PLENTY-Connector deaktiviert, PlentyHTTPAddress nicht konfiguriert")});
    }
  }
  EXPECT_FALSE(gbPlentyInit(true));
  EXPECT_TRUE(connector.calls().isEmpty());
}

// The module is taken only from the program's folder, by its full path: a module in the working
// folder is never found by its bare name.
TEST_F(PlentyConnectorTest, TheModuleIsLoadedOnlyFromTheProgramFolder) {
  QTemporaryDir elsewhere;
  installModule(fakeConnectorModule(), elsewhere.path(), connectorModuleFileNames().first());
  cfg.PlentyHTTPAddress = elsewhere.path();
  const QString workingFolder = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  const bool initialised = gbPlentyInit(true);
  QDir::setCurrent(workingFolder);
  EXPECT_FALSE(initialised);
  EXPECT_EQ(logMessages(), (QStringList{kInit, kNoObject}));
  EXPECT_FALSE(QFile::exists(QDir(elsewhere.path()).filePath(QStringLiteral("calls.txt"))));

  // The second file name is tried when the first is missing, with no word about the first.
  FakeConnector connector(connectorModuleFileNames().at(1));
  const qsizetype before = logMessages().size();
  EXPECT_TRUE(gbPlentyInit(true));
  EXPECT_EQ(logMessages().mid(before), (QStringList{kInit, kInitOk}));
  EXPECT_EQ(connector.calls(), QStringList{login(connector)});
}

// A refused login and an error during the login release the object: the next call loads and logs
// in again, with its lines again. The password never shows in a line, not even where the module
// quotes it.
TEST_F(PlentyConnectorTest, AFailedLoginIsTriedAgainAndNeverShowsThePassword) {
  FakeConnector connector;
  connector.refuseLogin();
  EXPECT_FALSE(gbPlentyInit(false));
  EXPECT_TRUE(GetOrders().isEmpty());
  const QString refused = QStringLiteral(
      "FEHLER: PLENTY-Connector Initialisierung: Authentifizierung fehlgeschlagen, bitte PlentyAddress und "
      "Zugangsdaten prüfen");
  EXPECT_EQ(logMessages(), (QStringList{refused, refused}));
  EXPECT_EQ(traceMessages().filter(kInit).size(), 2);

  connector.refuseLogin(false);
  connector.raise(QStringLiteral("InitConnector"), 7, QStringLiteral("Anmeldung zamo/{password} gesperrt"));
  EXPECT_FALSE(SetOrderStatus(QStringLiteral("7001"), QStringLiteral("3"), QString(), QString()));
  EXPECT_EQ(logMessages().last(),
            QStringLiteral("FEHLER: PLENTY-Connector Initialisierung: Unbekannter Fehler 7/Anmeldung zamo/******** gesperrt"));

  connector.raise(QStringLiteral("InitConnector"), 0, QString());
  connector.raise(QStringLiteral("SetOrder"), 12, QStringLiteral("Kennwort {password} abgelaufen"));
  connector.raise(QStringLiteral("UpdateStockItems"), 13, QStringLiteral("{password}"));
  EXPECT_FALSE(SetOrderStatus(QStringLiteral("7001"), QStringLiteral("3"), QString(), QString()));
  EXPECT_EQ(logMessages().last(), QStringLiteral("FEHLER: PLENTY-Connector SetOrderStatus: 12/Kennwort ******** abgelaufen"));
  // UpdateStock hands its error text back without a line.
  const qsizetype before = logMessages().size();
  EXPECT_EQ(UpdateStock(QStringLiteral("lager.csv")), QStringLiteral("FEHLER: PLENTY-Connector UpdateStock: 13/********"));
  EXPECT_EQ(logMessages().size(), before);
  EXPECT_FALSE((logMessages() + traceMessages()).join(u'\n').contains(cfg.PlentyPassword));
  // The module itself received it in plain.
  EXPECT_EQ(connector.calls().filter(QStringLiteral("InitConnector")).size(), 4);
  EXPECT_EQ(connector.calls().last(), QStringLiteral("UpdateStockItems(lager.csv)"));
}

// GetOrders releases the object after it got its answer (the next one logs in again) and keeps it
// after an error; the other operations reuse the one login.
TEST_F(PlentyConnectorTest, GetOrdersLogsInEachTime) {
  FakeConnector connector;
  cfg.PlentyOrderStatusOpen = QStringLiteral("4.1");
  connector.serveOrders(QStringLiteral("4.1"), "<OLOrders/>");
  EXPECT_EQ(GetOrders(), QStringLiteral("<OLOrders/>"));
  EXPECT_EQ(GetOrders(), QString());
  connector.raise(QStringLiteral("GetOrderString"), 3, QStringLiteral("Zeitüberschreitung"));
  EXPECT_EQ(GetOrders(), QString());
  EXPECT_TRUE(AddCategories(QStringLiteral("k1.xml"), QStringLiteral("k2.xml")));
  EXPECT_TRUE(AddProducts(QStringLiteral("a.xml"), QStringLiteral("/bilder/")));
  EXPECT_EQ(UpdateStock(QStringLiteral("lager.csv")), QStringLiteral("OK"));
  EXPECT_EQ(connector.calls(), (QStringList{login(connector), "GetOrderString(4.1)", login(connector),
                                            "GetOrderString(4.1)", login(connector), "GetOrderString(4.1)",
                                            "AddCategories(k1.xml|k2.xml)", "AddItems(a.xml|/bilder/)",
                                            "UpdateStockItems(lager.csv)"}));
  EXPECT_EQ(logMessages(), QStringList{QStringLiteral("FEHLER: Plenty-Connector GetOrders: 3/Zeitüberschreitung")});
  EXPECT_EQ(traceMessages().filter(kInit).size(), 3);
}

// SetOrderStatus maps the delivery service only with a tracking number, and sends the status with
// a decimal comma.
TEST_F(PlentyConnectorTest, SetOrderStatusMapsTheDeliveryServiceOnlyWithATrackingNumber) {
  FakeConnector connector;
  writeConstants(QStringLiteral("[PlentyDeliveryService]\r\nDHL=101\r\n"));
  EXPECT_TRUE(SetOrderStatus(QStringLiteral("7001"), QStringLiteral("7.1"), QStringLiteral("DHL"), QStringLiteral("4711")));
  EXPECT_TRUE(SetOrderStatus(QStringLiteral("7002"), QStringLiteral("7"), QStringLiteral("DHL"), QString()));
  EXPECT_EQ(connector.calls().mid(1), (QStringList{"SetOrder(7001|7,1|101|4711)", "SetOrder(7002|7|DHL|)"}));
  EXPECT_TRUE(logMessages().isEmpty()) << logMessages().join(u'\n').toStdString();
}

}  // namespace
}  // namespace zamo::test
