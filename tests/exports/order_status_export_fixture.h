#pragma once

#include <QList>
#include <memory>
#include <utility>

#include "erp/erp_state.h"
#include "support/export_fixture.h"
#include "exports/order_status_export_sql.h"
#include "platform/officeline/delivery_note.h"
#include "platform/officeline/mandant.h"
#include "support/saved_document.h"
#include "transfer/database_update_scripts.h"

namespace zamo::test {

// An ExportTest for the order-status export. The documents' heads have the user field
// USER_Exportiert (0 until an UPDATE line marks them), and documents are stored through the
// stand-in's document objects, as the ERP's users store them.
class OrderStatusExportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    gsOrderStatusUpdateSql.clear();
    gbOrderStatusFreeSelect = false;
    cfg.OrderStatusExport.NumberFormat = QStringLiteral("0.00");
    for (const char* table : {"KHKVKBelege", "KHKEKBelege"}) {
      erp.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN USER_Exportiert smallint NOT NULL DEFAULT 0").arg(table));
    }
  }

  static QDateTime documentDate() { return QDateTime(QDate(2026, 2, 3), QTime(0, 0)); }

  // Stores a document of the type for the account (test::saveDocument), dated documentDate().
  std::int32_t saveDocument(const QString& type, const QString& account, const QList<std::pair<QString, double>>& lines) {
    return test::saveDocument(type, account, lines, documentDate());
  }

  // Stores a delivery note of the sales order that delivers only its first position.
  std::int32_t deliverFirstPosition(std::int32_t order) {
    ol::DeliveryNote note;
    note.date = documentDate();
    note.quantities = {{2, Currency::fromDouble(0)}};
    return ol::saveDeliveryNote(oMandant, order, note);
  }

  // Configures profile n of [OrderStatusExport].
  static void profile(int n, const QString& dataConfigFile, const QString& exportFile, const QString& format) {
    configureProfile(cfg.OrderStatusExport, n, dataConfigFile, exportFile, format);
  }

  // USER_Exportiert of every document head of the table, by BelID: "<BelID>=<mark>".
  QStringList marks(const QString& table) {
    QStringList rows;
    db::Recordset rs = erp.company().openRecordset(
        QStringLiteral("SELECT BelID, USER_Exportiert FROM %1 ORDER BY BelID").arg(table));
    for (; !rs.isEOF(); rs.moveNext()) rows << rs.value(0).toText() + u'=' + rs.value(1).toText();
    return rows;
  }

  // The trace lines since the test began that begin with `prefix`.
  QStringList traces(const QString& prefix) const {
    return journalMessages(QStringLiteral("trace: ")).filter(QRegularExpression(u'^' + QRegularExpression::escape(prefix)));
  }
};

// The sales states of two orders of the demo customers, the first one half delivered: its process
// holds the order and the delivery note, each with both article lines (the note delivers the
// second one with 0), so five rows run (process 1, order, line 1), (1, order, line 2), (1, note,
// line 1), (1, note, line 2) and (2, second order, its line). The heads carry the shop order id
// field, as the program's databases do.
class SalesStatusTest : public OrderStatusExportTest {
 protected:
  void SetUp() override {
    OrderStatusExportTest::SetUp();
    ASSERT_TRUE(gbAddWebCommerceIDField(false));
    firstOrder = saveDocument(QStringLiteral("VVA"), QStringLiteral("10000"), {{"100001", 2}, {"100002", 1}});
    deliveryNote = deliverFirstPosition(firstOrder);
    secondOrder = saveDocument(QStringLiteral("VVA"), QStringLiteral("10001"), {{"100002", 3}});
    ASSERT_GT(deliveryNote, 0);
  }

  // The data configuration file of the sales states, new ones only, marking what it exported.
  QString salesConfig(const QStringList& more = {}) {
    return dataConfig(QStringLiteral("vk.cfg"),
                      QStringList{"KHKVKVorgaenge.Empfaenger AS Kunde", "KHKVKBelege.Belegkennzeichen AS Belegart",
                                  "KHKVKBelege.Belegnummer", "KHKVKBelege.Bruttobetrag",
                                  "KHKVKVorgaengePositionen.Artikelnummer", "KHKVKVorgaengePositionen.Bestellt",
                                  "KHKVKVorgaengePositionen.Geliefert", "KHKVKBelegePositionen.Bezeichnung1",
                                  "KHKVKBelegePositionen.Menge", "KHKAdressen.Name1",
                                  "WHERE KHKVKBelege.USER_Exportiert=0",
                                  "UPDATE KHKVKBelege SET USER_Exportiert=-1 WHERE Mandant=$1 AND BelID=$BelID"} +
                          more);
  }

  QString okLine(const QString& name) const {
    return QStringLiteral("Beleg-Export OK: Temp-Datei '") + exportPath(QStringLiteral("_tmp_") + name) +
           QStringLiteral("' unbenannt nach '") + exportPath(name) + u'\'';
  }
  QStringList allMarked() const {
    return {QStringLiteral("%1=-1").arg(firstOrder), QStringLiteral("%1=-1").arg(deliveryNote),
            QStringLiteral("%1=-1").arg(secondOrder)};
  }
  QStringList noneMarked() const {
    return {QStringLiteral("%1=0").arg(firstOrder), QStringLiteral("%1=0").arg(deliveryNote),
            QStringLiteral("%1=0").arg(secondOrder)};
  }

  std::int32_t firstOrder = 0;
  std::int32_t deliveryNote = 0;
  std::int32_t secondOrder = 0;
};

}  // namespace zamo::test
