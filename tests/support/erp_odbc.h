#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "platform/db/tsql_functions.h"
#include "platform/officeline/administration.h"
#include "support/erp_fixture.h"

namespace zamo::test {

// The two roads by which a login can reach the stand-in's company database: the sqlite3 API
// directly, and unixODBC with the SQLite ODBC driver, as a catalogue entry of the form
// "odbc:Driver=...;Database=..." reaches the ERP's SQL Server in production.
enum class ErpRoad { Sqlite, Odbc };

inline std::string erpRoadName(const ::testing::TestParamInfo<ErpRoad>& info) {
  return info.param == ErpRoad::Sqlite ? "Sqlite" : "OdbcSqlite";
}

// Points the fixture's catalogue entry to its company file through the ODBC driver `driverFile`
// (named by its file, so no odbcinst.ini entry is needed), with the T-SQL functions loaded from
// `tsqlModule`. Logins made afterwards run every statement through ODBC; the fixture's own
// company() connection stays a direct one.
inline void routeCompanyThroughOdbc(ErpFixture& erp, const QString& driverFile, const QString& tsqlModule) {
  db::setTsqlModulePath(tsqlModule);
  ol::createDatabase(erp.catalogueFile(), QString::fromLatin1(ErpFixture::kDatabase),
                     QStringLiteral("odbc:Driver=%1;Database=%2").arg(driverFile, erp.companyFile()));
}

}  // namespace zamo::test
