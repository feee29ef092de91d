#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include "erp/import_state.h"
#include "foundation/configuration.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/order_document.h"
#include "platform/db/recordset.h"
#include "platform/text/win1252.h"
#include "support/order_lookup_test.h"
#include "transfer/database_update_scripts.h"
#include "transfer/order_file_reader.h"

namespace zamo::test {

// A logged-in stand-in of the demo company (demo/erp/company-demo.sql), the settings that fit it
// (shop SHOP1 "Webshop", document type VPW), a configuration file ZAMO.INI holding LastOrderID
// 4000, and the order import's state reset around each test.
class SalesImportTest : public OrderLookupTest {
 protected:
  SalesImportTest() {
    // The demo company brings its own Mandant properties.
    erp.execute(QStringLiteral("DELETE FROM KHKMandanten"));
    erp.loadSqlFile(QStringLiteral(ZAMO_DEMO_COMPANY_SQL));
    seedSurchargeTypes();
    resetOrderImportState();
    cfg.ShopID = QStringLiteral("SHOP1");
    cfg.Shopname = QStringLiteral("Webshop");
    cfg.OLDocType = QStringLiteral("VPW");
    cfg.OLUser = QStringLiteral("tester");
    gsINIFile = path(QStringLiteral("ZAMO.INI"));
    writeBytes(gsINIFile, QByteArray("[SellOrderImport]\r\nLastOrderID=4000\r\n"));
  }
  ~SalesImportTest() override { resetOrderImportState(); }

  // Loads a one-order file with that TransactionID, head elements and positions (each a list of
  // Pos elements) and selects the order.
  void loadSalesOrder(const QString& transactionId, const Elements& head, const QList<Elements>& positions = {}) {
    const QString file = path(QStringLiteral("order.xml"));
    writeBytes(file, text::toWin1252(orderXml(transactionId, head, positions)));
    ASSERT_TRUE(XMLInit(file, QStringLiteral("order.xml")));
  }

  // Loads an order file of tests/fixtures/orders/sales/.
  void loadOrderFile(const QString& name) {
    ASSERT_TRUE(XMLInit(fixturePath(QStringLiteral("orders/sales/") + name), name));
  }

  // Surcharge types of web-shop orders and the service article whose tax class and revenue
  // account their lines take: 1 Expressversand, 2 Versandkosten (the obligatory type) and
  // 3 Nachnahmegebühr, all taxed by VERSAND (tax class 1, revenue account 8400, revenue code 1).
  void seedSurchargeTypes() {
    erp.execute(QStringLiteral(
        "INSERT INTO KHKArtikel (Mandant, Artikelnummer, Matchcode, Bezeichnung1, Basismengeneinheit, "
        "Verkaufsmengeneinheit, Lagermengeneinheit, Lagerfuehrung, Steuerklasse, SachkontoVK, Erloescode, "
        "IstVerkaufsartikel, IstVorlage, Aktiv) VALUES (1, 'VERSAND', 'Versand und Nebenkosten', "
        "'Versand und Nebenkosten', 'Stk', 'Stk', 'Stk', 0, 1, '8400', 1, 0, 0, -1)"));
    erp.execute(QStringLiteral(
        "INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID, EANNummer, Gewicht, "
        "KalkulatorischerEK, LetzterEK, MittlererEK, Lagerbestand, LagerbestandOhneDispo, LagerbestandVerfuegbar, "
        "Hauptlieferant, Dispoformel) VALUES (1, 'VERSAND', 0, NULL, 0, 0, 0, 0, 0, 0, 0, NULL, 0)"));
    erp.execute(QStringLiteral(
        "INSERT INTO KHKZuschlagsarten (Mandant, ZuschlagID, Zuschlagsart, Obligatorisch, Artikelnummer) VALUES "
        "(1, 1, 'Expressversand', 0, 'VERSAND'), (1, 2, 'Versandkosten', -1, 'VERSAND'), "
        "(1, 3, 'Nachnahmegebühr', 0, 'VERSAND')"));
  }

  // Registers the user field USER_ZAMOWebCommerceID as the start-up scripts do.
  void addShopOrderIdField() { ASSERT_TRUE(gbAddWebCommerceIDField(false)); }

  int rows(const QString& table) { return valueOf(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

  QString lastOrderId() const { return gsReadINI(gsINIFile, QStringLiteral("SellOrderImport"), QStringLiteral("LastOrderID")); }
};

}  // namespace zamo::test
