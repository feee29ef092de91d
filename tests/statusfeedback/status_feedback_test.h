#pragma once

#include <gtest/gtest.h>

#include <QMap>
#include <QUrlQuery>
#include <memory>
#include <utility>

#include "erp/erp_state.h"
#include "foundation/settings.h"
#include "platform/officeline/delivery_note.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/invoice.h"
#include "platform/officeline/mandant.h"
#include "support/order_lookup_test.h"
#include "support/outside_modules.h"
#include "support/saved_document.h"
#include "support/scripted_shop.h"
#include "transfer/database_update_scripts.h"
#include "transfer/plenty_connector.h"

namespace zamo::test {

// The lines that open and close a sales status sweep.
inline const QString kSweepStart =
    QStringLiteral("HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung wird geprüft...");
inline const QString kSweepEnd =
    QStringLiteral("HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung abgeschlossen");

// A logged-in stand-in of the demo company (demo/erp/company-demo.sql) with the shop order id
// field registered for sales documents, shop SHOP1 and the shop's credentials; sales orders are
// saved and delivered through the stand-in's document objects, as the ERP's users would.
class StatusFeedbackTest : public OrderLookupTest {
 protected:
  static constexpr const char* kUser = "shopuser";
  static constexpr const char* kPassword = "Kenn&wort";

  StatusFeedbackTest() {
    erp.execute(QStringLiteral("DELETE FROM KHKMandanten"));
    erp.loadSqlFile(QStringLiteral(ZAMO_DEMO_COMPANY_SQL));
    cfg.ShopID = QStringLiteral("SHOP1");
    cfg.XMLHTTPUser = QString::fromLatin1(kUser);
    cfg.XMLHTTPPassword = QString::fromUtf8(kPassword);
  }
  ~StatusFeedbackTest() override { resetPlentyConnector(); }
  void SetUp() override {
    OrderLookupTest::SetUp();
    ASSERT_TRUE(gbAddWebCommerceIDField(false));
  }

  static QDateTime documentDate() { return QDateTime(QDate(2026, 2, 3), QTime(0, 0)); }

  // Saves a sales document of the type for customer 10000 carrying ShopID + transactionId, with
  // one article line per entry (article number, quantity). Returns its BelID.
  // A purchase order (EBE, supplier 70000) keeps the id in Zessionar, as "EKBeleg" registers no
  // user field here.
  std::int32_t saveOrder(const QString& transactionId,
                         const QList<std::pair<QString, double>>& lines = {{QStringLiteral("100001"), 2}},
                         const QString& type = QStringLiteral("VVA")) {
    const bool purchase = type.startsWith(u'E');
    return saveDocument(type, purchase ? QStringLiteral("70000") : QStringLiteral("10000"), lines, documentDate(),
                        [&](ol::Document& document) {
                          if (purchase) {
                            document.head().assignee = cfg.ShopID + transactionId;
                          } else {
                            document.setUserField(QStringLiteral("USER_ZAMOWebCommerceID"),
                                                  Variant(cfg.ShopID + transactionId));
                          }
                        });
  }

  // Saves a delivery note of the order (its whole quantities unless given by position).
  std::int32_t deliver(std::int32_t order, const QString& parcel = QString(), const QMap<int, Currency>& quantities = {},
                       const QString& type = QStringLiteral("VLL")) {
    ol::DeliveryNote note;
    note.typeCode = type;
    note.date = documentDate();
    note.parcelId = parcel;
    note.quantities = quantities;
    return ol::saveDeliveryNote(oMandant, order, note);
  }

  // Saves the invoice of the order (sales, or purchase for a purchase order), posted to accounting.
  std::int32_t invoice(std::int32_t order, int documentClass = 4000) {
    ol::Invoice invoice;
    invoice.date = documentDate();
    return ol::saveInvoice(oMandant, documentClass, order, invoice);
  }

  // Registers the parcel number field of sales documents.
  void addParcelField(int width = 250) {
    erp.execute(QStringLiteral("ALTER TABLE KHKVKBelege ADD COLUMN USER_ParcelID varchar(%1) COLLATE NOCASE NULL "
                               "CHECK(length(USER_ParcelID) <= %1)")
                    .arg(width));
    erp.execute(QStringLiteral("INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('VKBeleg', "
                               "'USER_ParcelID', 10, %1)")
                    .arg(width));
  }

  QString column(std::int32_t document, const QString& name) {
    return valueOf(QStringLiteral("SELECT %1 FROM KHKVKBelege WHERE BelID = %2").arg(name).arg(document));
  }
  QString stored(std::int32_t document) { return column(document, QStringLiteral("USER_ZAMOWebCommerceID")); }
  QString numberOf(std::int32_t document) {
    return column(document, QStringLiteral("Belegjahr")) + u'-' + column(document, QStringLiteral("Belegnummer"));
  }

  void startShop(const QList<ShopStep>& steps) { ASSERT_TRUE(shop.start(steps)) << shop.error().toStdString(); }
  static ShopStep answer(const QByteArray& body = "<ok/>", const QString& reason = QStringLiteral("OK"), int status = 200) {
    ShopStep step;
    step.status = status;
    step.reason = reason;
    step.body = body;
    return step;
  }
  // A value of a request's query (GET) or body (POST), decoded as the shop reads it.
  static QString parameter(const ShopRequest& request, const QString& name) {
    const QString query = request.method == QLatin1String("POST") ? QString::fromUtf8(request.body)
                                                                   : request.path.section(u'?', 1);
    return QUrlQuery(query).queryItemValue(name, QUrl::FullyDecoded);
  }

  ScriptedShop shop;
};

}  // namespace zamo::test
