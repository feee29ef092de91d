#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "platform/db/connection.h"
#include "platform/db/tsql_functions.h"
#include "platform/values/error.h"

namespace zamo::db::test {

// The two roads to an SQLite database that every shared test takes: the sqlite3 API directly, and
// unixODBC with the SQLite ODBC driver (named by its file, so no odbcinst.ini entry is needed).
enum class Road { Sqlite, Odbc };

inline std::string roadName(const ::testing::TestParamInfo<Road>& info) {
  return info.param == Road::Sqlite ? "Sqlite" : "OdbcSqlite";
}

class DatabaseTest : public ::testing::TestWithParam<Road> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    setTsqlModulePath(QStringLiteral(ZAMO_TSQL_MODULE));
    db = Connection::open(target(m_dir.filePath(QStringLiteral("test.db"))));
  }

  QString target(const QString& file) const {
    if (GetParam() == Road::Sqlite) return QStringLiteral("sqlite:") + file;
    return QStringLiteral("odbc:Driver=%1;Database=%2").arg(QStringLiteral(ZAMO_SQLITE_ODBC_DRIVER), file);
  }

  QString path(const QString& name) const { return m_dir.filePath(name); }

  // The first value of a query.
  Variant scalar(const QString& sql, const QList<Variant>& parameters = {}) {
    Recordset rs = db.openRecordset(sql, parameters);
    return rs.isEOF() ? Variant() : rs.value(0);
  }

  Connection db;

 private:
  QTemporaryDir m_dir;
};

// The error a call raises: its number, 0 when it raises none.
inline int errorOf(const std::function<void()>& f, QString* description = nullptr) {
  try {
    f();
  } catch (const Error& e) {
    if (description) *description = e.description();
    return e.number();
  }
  return 0;
}

}  // namespace zamo::db::test
