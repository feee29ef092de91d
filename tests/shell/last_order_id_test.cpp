// LastOrderID through whole import runs: where the shop's orders are fetched, only the orders of the
// fetch's answers move it, so that an order of another intake never moves the fetch past the
// shop's own orders; without a fetch every stored sales order moves it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "foundation/configuration.h"
#include "import_run_fixture.h"
#include "shell/import_run.h"
#include "support/outside_modules.h"
#include "support/scripted_shop.h"
#include "transfer/plenty_connector.h"

namespace zamo {
namespace {

using test::salesOrder;
using test::TestOrder;

const QString kUnchangedLine =
    QStringLiteral("LastOrderID unverändert, Bestellung stammt nicht aus dem Bestellabruf des Shops, Bestell-Nr: ");

// The demo company's import runs with the shop's order export (the scripted shop, which offers the
// orders of its folder numbered above the "from" it is asked for) and a pickup folder of another
// intake, a marketplace's order files.
class LastOrderIdTest : public test::ImportRunTest {
 protected:
  void SetUp() override {
    test::ImportRunTest::SetUp();
    QDir(dir.path()).mkpath(QStringLiteral("pickup"));
    ASSERT_TRUE(shopOrders.isValid());
    ASSERT_TRUE(shop.start({test::ShopStep{}}, test::ScriptedShop::Transport::Http, shopOrders.path()))
        << shop.error().toStdString();
  }
  void TearDown() override { resetPlentyConnector(); }

  // The settings of the shop's fetch by URL beside the pickup copy.
  QStringList fetchAndPickup() const {
    return {QStringLiteral("SellOrderImport|XMLHTTPAddress=") + shop.url(QStringLiteral("/orders?from=$LastOrderID$")),
            QStringLiteral("SellOrderImport|FTPAddress=COPY"),
            QStringLiteral("SellOrderImport|FTPDir=") + path(QStringLiteral("pickup"))};
  }

  // The shop offers the order from now on.
  void offer(const TestOrder& order) {
    const QByteArray file = orderFileBytes({order});
    const QByteArray end = "</OLWebOrder>";
    const qsizetype begin = file.indexOf("<OLWebOrder>");
    test::writeBytes(QDir(shopOrders.path()).filePath(order.transactionId + QStringLiteral(".xml")),
                     file.mid(begin, file.lastIndexOf(end) + end.size() - begin));
  }
  void offer(int first, int last) {
    for (int number = first; number <= last; ++number) offer(salesOrder(QString::number(number)));
  }
  void withdrawOffers() {
    for (const QString& name : QDir(shopOrders.path()).entryList(QDir::Files)) QFile::remove(shopOrders.filePath(name));
  }

  // The marketplace puts an order file into the pickup folder.
  void pickUp(const QString& name, const QList<TestOrder>& orders) {
    test::writeBytes(path(QStringLiteral("pickup/") + name), orderFileBytes(orders));
  }

  QString lastOrderId() const { return gsReadINI(iniFile, QStringLiteral("SellOrderImport"), QStringLiteral("LastOrderID")); }
  void setLastOrderId(const QString& id) {
    ASSERT_TRUE(gbWriteINI(iniFile, QStringLiteral("SellOrderImport"), QStringLiteral("LastOrderID"), id, false));
  }

  // What the shop's order export was asked, in order.
  QStringList fetches() const {
    QStringList paths;
    for (const test::ShopRequest& request : shop.requests()) paths << request.path;
    return paths;
  }

  static QStringList shopOrderIds(const QStringList& numbers) {
    QStringList ids;
    for (const QString& number : numbers) ids << QStringLiteral("SHOP1") + number;
    ids.sort();
    return ids;
  }

  bool traced(const QString& line) const { return journal().contains(QStringLiteral("trace: ") + line); }

  QTemporaryDir shopOrders;
  test::ScriptedShop shop;
};

// The shop offers 9001 and 9002, a marketplace's order 20000 waits in the pickup folder, and the
// run stores it last. The key stays at the shop's 9002, and the next run fetches the shop's 9003.
TEST_F(LastOrderIdTest, AnOrderOfAnotherIntakeStoredLastLeavesTheFetchAtTheShopsOwnOrders) {
  configure(fetchAndPickup());
  offer(9001, 9002);
  pickUp(QStringLiteral("zz-marktplatz.xml"), {salesOrder(QStringLiteral("20000"))});

  EXPECT_TRUE(gbImport()) << journal().join(u'\n').toStdString();
  const QStringList lines = logLines();
  const qsizetype shopsAnswer = lines.indexOf(QStringLiteral("XML-Beleg verarbeitet OK, Bestell-Nr: SHOP19002"));
  const qsizetype marketplace = lines.indexOf(QStringLiteral("XML-Beleg verarbeitet OK, Bestell-Nr: SHOP120000"));
  ASSERT_GE(shopsAnswer, 0);
  ASSERT_GT(marketplace, shopsAnswer) << "the scenario stores the pickup order last";
  EXPECT_EQ(lastOrderId(), QStringLiteral("9002"));
  EXPECT_TRUE(traced(kUnchangedLine + QStringLiteral("20000")));

  offer(9003, 9003);
  EXPECT_TRUE(gbImport());
  EXPECT_EQ(fetches(), (QStringList{QStringLiteral("/orders?from="), QStringLiteral("/orders?from=9002")}));
  EXPECT_EQ(storedSalesOrders(), shopOrderIds({"9001", "9002", "9003", "20000"}));
  EXPECT_EQ(lastOrderId(), QStringLiteral("9003"));
  EXPECT_TRUE(filesIn(QStringLiteral("archive/ERRORS")).isEmpty());
}

// The shop cannot be reached in the run that stores the marketplace's order: the key stays where
// the shop's own orders left it, and once the shop answers again every one of its orders comes,
// then its later ones.
TEST_F(LastOrderIdTest, AnOrderOfAnotherIntakeStoredWhileTheShopIsDownLeavesTheKeyWhereItWas) {
  test::ScriptedShop gone;
  ASSERT_TRUE(gone.start({test::ShopStep{}})) << gone.error().toStdString();
  const QString unreachable = gone.url(QStringLiteral("/orders?from=$LastOrderID$"));
  gone.stop();
  configure(fetchAndPickup());
  cfg.SellOrderImport.XMLHTTPAddress = unreachable;
  setLastOrderId(QStringLiteral("9000"));
  offer(9001, 9005);
  pickUp(QStringLiteral("marktplatz.xml"), {salesOrder(QStringLiteral("20000"))});

  gbImport();
  EXPECT_TRUE(logLines().contains(QStringLiteral("FEHLER: HTTP-XML Bestellungen abholen fehlgeschlagen, keine Antwort vom Server")))
      << logLines().join(u'\n').toStdString();
  EXPECT_EQ(storedSalesOrders(), shopOrderIds({"20000"}));
  EXPECT_EQ(lastOrderId(), QStringLiteral("9000"));

  cfg.SellOrderImport.XMLHTTPAddress = shop.url(QStringLiteral("/orders?from=$LastOrderID$"));
  EXPECT_TRUE(gbImport());
  EXPECT_EQ(lastOrderId(), QStringLiteral("9005"));
  offer(9006, 9006);
  EXPECT_TRUE(gbImport());
  EXPECT_EQ(fetches(), (QStringList{QStringLiteral("/orders?from=9000"), QStringLiteral("/orders?from=9005")}));
  EXPECT_EQ(storedSalesOrders(), shopOrderIds({"9001", "9002", "9003", "9004", "9005", "9006", "20000"}));
  EXPECT_EQ(lastOrderId(), QStringLiteral("9006"));
}

// Which stored order moves the key, by the fetch configured and the way its order file came: one
// run per case, the key at 100 before it, the case's order the only one of the run.
TEST_F(LastOrderIdTest, WhichStoredOrdersMoveTheKey) {
  enum class Fetch { None, Url, Connector };
  enum class Came {
    FetchedNow,        // the run's own fetch brought it
    LeftByAKilledRun,  // an answer of the fetch that a killed run left in the order folder
    Pickup,            // the pickup copy of another intake
    PickupAsAnswer,    // the pickup copy of a file that bears the name of a URL fetch's answer
    ByHand,            // put straight into the order folder
    Csv,               // made by the CSV conversion of a file put into the order folder
  };
  const struct {
    const char* label;
    Fetch fetch;
    Came came;
    QString name;  // of the file put into a folder
    bool moves;
  } cases[] = {
      {"no fetch, the pickup copy", Fetch::None, Came::Pickup, "marktplatz.xml", true},
      {"no fetch, a file put into the order folder", Fetch::None, Came::ByHand, "bestellung.xml", true},
      {"no fetch, a file under a fetch answer's name", Fetch::None, Came::ByHand, "XMLHTTP_010226093000.XML", true},
      {"URL, the run's fetch", Fetch::Url, Came::FetchedNow, "", true},
      {"URL, the fetch's answer a killed run left", Fetch::Url, Came::LeftByAKilledRun, "XMLHTTP_010226093000_1.XML", true},
      {"URL, the pickup copy", Fetch::Url, Came::Pickup, "marktplatz.xml", false},
      {"URL, the pickup copy under a fetch answer's name", Fetch::Url, Came::PickupAsAnswer, "XMLHTTP_010226093000.XML",
       false},
      {"URL, a file put into the order folder", Fetch::Url, Came::ByHand, "bestellung.xml", false},
      {"URL, a file whose name only resembles a fetch answer's", Fetch::Url, Came::ByHand, "XMLHTTP_0102260930.XML", false},
      {"URL, the CSV conversion", Fetch::Url, Came::Csv, "bestellungen.csv", false},
      {"URL, the connector's answer a killed run left", Fetch::Url, Came::LeftByAKilledRun, "PLENTY_010226093000.XML",
       false},
      {"connector, the run's fetch", Fetch::Connector, Came::FetchedNow, "", true},
      {"connector, the connector's answer a killed run left", Fetch::Connector, Came::LeftByAKilledRun,
       "PLENTY_010226093000.XML", true},
      {"connector, the pickup copy", Fetch::Connector, Came::Pickup, "marktplatz.xml", false},
      {"connector, a URL fetch's answer a killed run left", Fetch::Connector, Came::LeftByAKilledRun,
       "XMLHTTP_010226093000.XML", false},
  };
  test::FakeConnector connector;
  // The CSV conversion of the demo: its order columns, made into orders by its stylesheet.
  const QStringList csvConversion{QStringLiteral("SellOrderImport|CSV2XMLConvert=1"),
                                  QStringLiteral("SellOrderImport|CSV2XMLKeyColumn=1"),
                                  QStringLiteral("SellOrderImport|CSV2XMLSubColumns=8;9;10"),
                                  QStringLiteral("SellOrderImport|XSLFile=" ZAMO_DEMO_CONFIG_DIR "/demo-orders.xsl")};
  int number = 5100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const QString id = QString::number(++number);
    QStringList settings{QStringLiteral("SellOrderImport|FTPAddress=COPY"),
                         QStringLiteral("SellOrderImport|FTPDir=") + path(QStringLiteral("pickup"))};
    if (c.fetch == Fetch::Url) {
      settings << QStringLiteral("SellOrderImport|XMLHTTPAddress=") + shop.url(QStringLiteral("/orders?from=$LastOrderID$"));
    } else if (c.fetch == Fetch::Connector) {
      settings << QStringLiteral("SellOrderImport|XMLHTTPAddress={PLENTY}");
    }
    if (c.came == Came::Csv) settings << csvConversion;
    configure(settings);
    cfg.PlentyHTTPAddress = connector.folder();
    cfg.PlentyOrderStatusOpen = QStringLiteral("2");
    setLastOrderId(QStringLiteral("100"));
    switch (c.came) {
      case Came::FetchedNow:
        if (c.fetch == Fetch::Url) {
          offer(salesOrder(id));
        } else {
          connector.serveOrders(QStringLiteral("2"), orderFileBytes({salesOrder(id)}));
        }
        break;
      case Came::LeftByAKilledRun:
      case Came::ByHand:
        writeOrderFile(c.name, {salesOrder(id)});
        break;
      case Came::Pickup:
      case Came::PickupAsAnswer:
        pickUp(c.name, {salesOrder(id)});
        break;
      case Came::Csv:
        test::writeBytes(path(QStringLiteral("orders/") + c.name),
                         "OrderNo;DebNo;Name;Street;ZIPCode;City;Country;ArticleNo;Quantity;Price\r\n" + id.toLatin1() +
                             ";10000;Anna Berger;Lindenweg 4;50667;Koeln;DE;100001;1;8.40\r\n");
        break;
    }

    EXPECT_TRUE(gbImport()) << journal().join(u'\n').toStdString();
    withdrawOffers();
    EXPECT_TRUE(storedSalesOrders().contains(QStringLiteral("SHOP1") + id)) << logLines().join(u'\n').toStdString();
    EXPECT_EQ(lastOrderId(), c.moves ? id : QStringLiteral("100"));
    EXPECT_EQ(traced(kUnchangedLine + id), !c.moves);
    EXPECT_TRUE(filesIn(QStringLiteral("orders")).filter(QRegularExpression(QStringLiteral("\\.(xml|csv)$"),
                                                                           QRegularExpression::CaseInsensitiveOption))
                    .isEmpty());
  }
}

// Orders of the fetch's answer that are not stored write nothing, as before: one imported before
// is passed over, a refused one goes to "ERRORS" with its file; the key stays at the last one
// stored.
TEST_F(LastOrderIdTest, AnOrderOfTheFetchNotStoredLeavesTheKey) {
  configure(fetchAndPickup());
  setLastOrderId(QStringLiteral("100"));
  erp.execute(QStringLiteral("INSERT INTO KHKVKBelege (Mandant, BelID, USER_ZAMOWebCommerceID) VALUES (1, 900, 'SHOP15203')"));
  offer(salesOrder(QStringLiteral("5201")));
  offer(salesOrder(QStringLiteral("5202"), QStringLiteral("NO-SUCH-ARTICLE")));
  offer(salesOrder(QStringLiteral("5203")));

  gbImport();
  EXPECT_TRUE(logLines().contains(QStringLiteral("FEHLER: Beleganlage Fehlgeschlagen, Bestell-Nr: SHOP15202")));
  EXPECT_TRUE(logLines().contains(QStringLiteral("XML-Beleg übersprungen, wurde bereits verarbeitet, Bestell-Nr: SHOP15203")));
  EXPECT_EQ(storedSalesOrders(), shopOrderIds({"5201", "5203"}));
  EXPECT_EQ(lastOrderId(), QStringLiteral("5201"));
}

}  // namespace
}  // namespace zamo
