#pragma once

#include <QString>
#include <QStringList>

#include "support/erp_fixture.h"
#include "support/erp_odbc.h"

namespace zamo::test {

// An ERP test whose login reaches the company database directly or through ODBC, with the rows of
// a query read back through the fixture's own direct connection.
class CompanyDatabaseTest : public ErpTest {
 protected:
  void useRoad(ErpRoad road) {
    if (road == ErpRoad::Odbc) {
      routeCompanyThroughOdbc(erp, QStringLiteral(ZAMO_SQLITE_ODBC_DRIVER), QStringLiteral(ZAMO_TSQL_MODULE));
    }
  }

  // Each row as its values (as text) joined by "|".
  QStringList rows(const QString& sql) {
    QStringList out;
    db::Recordset rs = erp.company().openRecordset(sql);
    for (; !rs.isEOF(); rs.moveNext()) {
      QStringList values;
      for (int i = 0; i < rs.fields().count(); ++i) values.append(rs.value(i).toText());
      out.append(values.join(u'|'));
    }
    return out;
  }
};

}  // namespace zamo::test
