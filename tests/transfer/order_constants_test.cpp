#include "transfer/order_constants.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/text/win1252.h"
#include "support/erp_fixture.h"
#include "support/qt_printers.h"
#include "transfer/order_document_view.h"
#include "transfer/order_fields.h"
#include "transfer/order_file_reader.h"
#include "transfer/order_reader_state.h"

namespace zamo {
namespace {

class FakeDocument : public OrderDocumentView {
 public:
  FakeDocument(QString account, std::int32_t addressId) : m_account(std::move(account)), m_addressId(addressId) {}
  QString account() const override { return m_account; }
  std::int32_t addressId() const override { return m_addressId; }

 private:
  QString m_account;
  std::int32_t m_addressId;
};

// A stand-in ERP with the rows the fixture constants file looks up, the fixture file as the
// order constants file and no document being imported.
class OrderConstantsTest : public test::ErpTest {
 protected:
  OrderConstantsTest() {
    resetOrderReaderState();
    setOrderDocumentView(nullptr);
    cfg.ReplaceOrderConstantsFile = test::fixturePath(QStringLiteral("constants/ReplaceOrderConstants.INI"));
    erp.execute(QStringLiteral(
        "INSERT INTO KHKGruppen (Mandant, Typ, Gruppe, Bezeichnung) VALUES "
        "(1, 40008, 'DHL', 'DHL Paket'), (1, 40008, 'ONX', 'O''Neill Express'), (2, 40008, 'ZZZ', 'DHL Paket')"));
    erp.execute(QStringLiteral(
        "INSERT INTO KHKZahlungskonditionen (Zahlungskond, Bezeichnung, Nettotage, Skontotage, Skonto) VALUES "
        "('30T', '30 Tage netto', 30, 0, 0), ('14T', '14 Tage netto', 14, 0, 0), ('14S', '14 Tage 2%', 14, 7, 2)"));
    erp.execute(QStringLiteral(
        "INSERT INTO KHKKontokorrent (Mandant, Kto, KtoArt, Adresse, Matchcode) VALUES "
        "(1, 'D10001', 'D', 501, 'SCHMIDT FEINKOST'), (1, 'D''1', 'D', 502, 'QUOTE KTO'), "
        "(1, 'D20002', 'D', 503, 'Tom O''Brien')"));
  }
  ~OrderConstantsTest() override {
    resetOrderReaderState();
    setOrderDocumentView(nullptr);
  }

  static void loadOrder(const QString& fixture) {
    ASSERT_TRUE(XMLInit(test::fixturePath(QStringLiteral("orders/") + fixture), fixture));
  }
  void loadOrderText(const QString& xml) {
    const QString file = path(QStringLiteral("order.xml"));
    test::writeBytes(file, text::toWin1252(xml));
    ASSERT_TRUE(XMLInit(file, QStringLiteral("order.xml")));
  }
  void useConstants(const QString& content) {
    cfg.ReplaceOrderConstantsFile = path(QStringLiteral("Constants.INI"));
    test::writeBytes(cfg.ReplaceOrderConstantsFile, text::toWin1252(content));
  }
  QStringList warnings() const { return journal().filter(QStringLiteral("WARNUNG")); }
};

// A case maps `value` through gsOrderConstant, or, where value is null, reads the field from the
// order with mapping on.
struct MappingCase {
  const char* name;
  const char* value;
  const char* expected;
};

void expectMappings(const std::initializer_list<MappingCase>& cases) {
  for (const MappingCase& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    const QString result = c.value ? gsOrderConstant(name, QString::fromUtf8(c.value)) : gsXMLData(name, true);
    EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.name << " / " << (c.value ? c.value : "(from the order)");
  }
}

TEST_F(OrderConstantsTest, MapsValuesThroughTheFixtureFile) {
  login();
  loadOrder(QStringLiteral("constants_order.xml"));
  ASSERT_TRUE(XMLFirstPos());  // the position's DeliveryDate and Currency must not be read by the tokens
  setOrderDocumentView(std::make_shared<FakeDocument>(QStringLiteral("D10001"), 501));

  expectMappings({
      // Code tables: keys ignore letter case; EMPTY as entry and as key; "*" for the rest.
      {"BelOLPayCond", nullptr, "PP"},
      {"BelOLPayCond", "Rechnung", ""},
      {"BelOLPayCond", "Kreditkarte", ""},
      {"BelOLPayCond", "", "RE"},
      {"BelOLPayCond", "Bar", "VK"},
      {"Currency", "EURO", "EUR"},
      {"Currency", "USD", "USD"},      // no key, no "*"
      {"Currency", "EMPTY", "EMPTY"},  // ... even for the text EMPTY
      {"Currency", "", ""},
      {"Language", "", "D"},  // the empty value without an EMPTY key takes "*"
      {"NoSuchSection", "x", "x"},
      {"", "x", ""},
      {"PlentyDeliveryService", "DHL", "2"},
      // SQL lookups (CarrierCode: " select" in quotes, so with its leading blank).
      {"CarrierCode", nullptr, "ONX"},  // the order's O'Neill Express stays inside its literal
      {"CarrierCode", "DHL Paket", "DHL"},
      {"CarrierCode", "Hermes", "Hermes"},  // no row
      {"CarrierCode", "x' OR Typ = 40008 OR 'a'='b", "x' OR Typ = 40008 OR 'a'='b"},
      {"NetDays", nullptr, "30T"},  // $2 standing as a number
      {"NetDays", "14,0", "14T"},
      {"NetDays", "30 OR 1=1", "30 OR 1=1"},  // no number: refused, value unchanged
      {"Representative", "R-12", "ONX"},      // first column of the first row, of Mandant 1 only
      {"RefText", "x", "D10001|D10001|501"},
      {"KKGesellschaft", "VISA", "SCHMIDT FEINKOST"},
      {"CostCentre", "100", "100"},  // a database error
      // Field tokens.
      {"OrderMatchcode", "x", "Web 100234 PP /100234"},
      {"RefNo", nullptr, "XMLNodePos->KKNummer wanted | 10.02.2026 | EUR | XMLNode->OrderDate"},
      {"DeliveryCode", "FH", "Lieferung XMLNode->Name1"},  // no blank behind the name
      // Address templates.
      {"Name1", nullptr, "Anna Schmidt Schmidt Feinkost"},
      {"Name2", "Schmidt Feinkost", "Tom O'Brien"},
      {"Name3", "Lager 2", "Lager 2"},  // an empty template
      {"Title", "Frau", "Frau"},        // no template; section [Title] is not read
      {"Matchcode", "x", "53111 Anna Schmidt"},
      {"AddrBriefness", "x", "Sehr geehrte Frau Schmidt Feinkost"},
      {"DAName2", "x", "Herr Tom O'Brien / Frau"},
      {"DAName3", "x", "D20002"},  // an SQL template with a quote in the order's DAName1
      {"InvName1", "x", "Schmidt Feinkost GmbH (Bonn-Mitte)"},
  });
  EXPECT_EQ(gnErrorCount, 0) << journal().join(u'\n').toStdString();
  EXPECT_EQ(gnWarningCount, 0);
}

TEST_F(OrderConstantsTest, DocumentPlaceholdersNeedADocument) {
  login();
  loadOrder(QStringLiteral("constants_order.xml"));
  expectMappings({{"RefText", "x", "$A0Empfaenger|$A0Konto|$Adresse"},  // no document: left as written
                  {"KKGesellschaft", "VISA", "VISA"}});

  setOrderDocumentView(std::make_shared<FakeDocument>(QStringLiteral("D'1"), 502));
  expectMappings({{"RefText", "x", "D'1|D'1|502"}, {"KKGesellschaft", "VISA", "QUOTE KTO"}});

  // An account that is no number cannot stand where a number belongs.
  useConstants(QStringLiteral("[KKGesellschaft]\r\n*=SELECT Matchcode FROM KHKKontokorrent WHERE Adresse = $A0Konto\r\n"));
  expectMappings({{"KKGesellschaft", "VISA", "VISA"}});
}

TEST_F(OrderConstantsTest, ANegativeValueAfterAMinusKeepsTheRestOfTheLookup) {
  login();
  // Two of the three groups belong to Mandant 1.
  useConstants(
      QStringLiteral("[Offset]\r\n*=SELECT count(*) FROM KHKGruppen WHERE 0 < 1-$2 AND Mandant = $1\r\n"));
  expectMappings({{"Offset", "-1", "2"}, {"Offset", "0", "2"}, {"Offset", "1", "0"}});
}

TEST_F(OrderConstantsTest, LookupsWithoutLoginKeepTheValue) {
  loadOrder(QStringLiteral("constants_order.xml"));
  expectMappings({{"CarrierCode", nullptr, "O'Neill Express"}, {"BelOLPayCond", nullptr, "PP"}});
  EXPECT_EQ(gnErrorCount, 0);
}

TEST_F(OrderConstantsTest, SalutationFollowsTheTitle) {
  login();
  const struct {
    const char* briefness;
    const char* title;
    const char* name1;
    const char* expected;
  } cases[] = {
      {"Sehr geehrter Title Name1", "Frau", "Weber", "Sehr geehrte Frau Weber"},
      {"Sehr geehrte Title Name1", "Herr", "Müller", "Sehr geehrter Herr Müller"},
      {"Sehr geehrte Title Name1", "", "Karl Herrmann", "Sehr geehrter  Karl Herrmann"},  // "Herr" anywhere
      {"Sehr geehrter Title Name1", "Firma", "Weber GmbH", "Sehr geehrte Damen und Herren (Tom)"},
      {"Title Name1", "Frau", "Weber", "Frau Weber"},
  };
  for (const auto& c : cases) {
    useConstants(QStringLiteral("[Address]\r\nAddrBriefness=") + QString::fromUtf8(c.briefness) +
                 QStringLiteral("\r\nAddrBriefnessCompany=Sehr geehrte Damen und Herren (DAName1)\r\n"));
    loadOrderText(QStringLiteral("<OLWebOrder><Version1.0/><OrderHeader><Title>%1</Title><Name1>%2</Name1>"
                                 "<DAName1>Tom</DAName1></OrderHeader></OLWebOrder>")
                      .arg(QString::fromUtf8(c.title), QString::fromUtf8(c.name1)));
    EXPECT_EQ(gsXMLData(QStringLiteral("AddrBriefness"), true), QString::fromUtf8(c.expected)) << c.briefness;
  }
}

// A main placeholder stays only where it ends a delivery or invoice placeholder; any other
// neighbour, a letter, a digit or "_", does not protect it.
TEST_F(OrderConstantsTest, AddressPlaceholdersStandNextToAnything) {
  loadOrderText(QStringLiteral(
      "<OLWebOrder><Version1.0/><OrderHeader><Title>Frau</Title><Name1>Anna</Name1><Name2>Schmidt</Name2>"
      "<City>Bonn</City><DAName1>Tom</DAName1><DAName2>Weg</DAName2><InvName1>Eva</InvName1></OrderHeader>"
      "</OLWebOrder>"));
  const struct {
    const char* entry;
    const char* expected;
  } cases[] = {
      {"Name1Name2", "AnnaSchmidt"},
      {"Name1_Name2", "Anna_Schmidt"},
      {"TitleName1 xName2 Name11 City2", "FrauAnna xSchmidt Anna1 Bonn2"},
      {"DAName1Name2 InvName1City", "TomSchmidt EvaBonn"},
      {"DAName1DAName2_InvName1", "TomWeg_Eva"},
      {"Name1/DAName1/InvName1", "Anna/Tom/Eva"},
  };
  for (const auto& c : cases) {
    useConstants(QStringLiteral("[Address]\r\nMatchcode=") + QString::fromUtf8(c.entry) + QStringLiteral("\r\n"));
    EXPECT_EQ(gsXMLData(QStringLiteral("Matchcode"), true), QString::fromUtf8(c.expected)) << c.entry;
  }
}

TEST_F(OrderConstantsTest, OrderValuesNeverBecomeSqlOrTokens) {
  login();
  useConstants(QStringLiteral("[Address]\r\nName1=Name1\r\nName2=Name2 | XMLNode->TransactionID .\r\n"));
  loadOrderText(QStringLiteral(
      "<OLWebOrder><Version1.0/><TransactionHeader><TransactionID>7</TransactionID></TransactionHeader>"
      "<OrderHeader><Name1>Select Gruppe From KHKGruppen</Name1><Name2>XMLNode->EMail x</Name2>"
      "<EMail>secret@example.org</EMail></OrderHeader></OLWebOrder>"));
  expectMappings({{"Name1", nullptr, "Select Gruppe From KHKGruppen"}, {"Name2", nullptr, "XMLNode->EMail x | 7 ."}});
}

TEST_F(OrderConstantsTest, ASelfReferenceEndsWithTheValueAndAWarning) {
  loadOrder(QStringLiteral("constants_order.xml"));
  expectMappings({{"SelfRef", nullptr, "s"}, {"PingRef", nullptr, "p"}});
  const QString tail = QStringLiteral("' ruft mehr als 8 Ebenen tief zugeordnete Felder auf (Zirkelbezug?), "
                                      "Wert bleibt unverändert");
  EXPECT_EQ(warnings(), (QStringList{
                            QStringLiteral("log: WARNUNG: ReplaceOrderConstants: Zuordnung für 'SelfRef") + tail,
                            QStringLiteral("log: WARNUNG: ReplaceOrderConstants: Zuordnung für 'PingRef") + tail,
                        }));
  // Nesting within the limit is no loop: the next call maps again.
  expectMappings({{"OrderMatchcode", "x", "Web 100234 PP /100234"}});
  EXPECT_EQ(gnWarningCount, 2);
}

}  // namespace
}  // namespace zamo
