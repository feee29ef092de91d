#pragma once

#include <QStringList>

#include "partners/partner_hooks.h"
#include "support/order_lookup_test.h"

namespace zamo::test {

// A logged-in ERP seeded with the partner fixture (tests/fixtures/partners/partners.sql): the
// Mandant's own address in DE, EU countries AT, FR and EL, template and one-time-customer
// accounts, customers with their addresses and delivery addresses. The partner hooks are reset
// around each test.
class PartnerTest : public OrderLookupTest {
 protected:
  PartnerTest() {
    resetPartnerHooks();
    erp.loadSqlFile(fixturePath(QStringLiteral("partners/partners.sql")));
  }
  ~PartnerTest() override { resetPartnerHooks(); }

  // The journal lines that contain `part`.
  QStringList linesWith(const QString& part) const { return journal().filter(part); }

  // The rows of a query on the company database, columns joined by "|" (NULL as "NULL").
  QStringList rowsOf(const QString& sql) {
    QStringList rows;
    db::Recordset rs = erp.company().openRecordset(sql);
    for (; !rs.isEOF(); rs.moveNext()) {
      QStringList columns;
      for (int i = 0; i < rs.fields().count(); ++i) {
        columns << (rs.value(i).isNull() ? QStringLiteral("NULL") : rs.value(i).toText());
      }
      rows << columns.join(u'|');
    }
    return rows;
  }
};

}  // namespace zamo::test
