// Every statement that a figure sends reads one article variant's rows through a key or an index,
// so its cost does not grow with the catalogue: the plans (EXPLAIN QUERY PLAN) of the queries the
// figures really send hold no step that reads a whole table.
#include <gtest/gtest.h>

#include <vector>

#include "articleexport/export_functions.h"
#include "figure_fixture.h"
#include "platform/db/connection.h"
#include "support/query_plan.h"

namespace zamo {
namespace {

using test::FigureTest;

TEST_F(FigureTest, FigureQueriesReadThroughKeysAndIndexes) {
  struct Statement {
    QString sql;
    QList<Variant> parameters;
  };
  std::vector<Statement> sent;
  db::setStatementObserver([&sent](const QString& sql, const QList<Variant>& parameters) {
    if (sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) sent.push_back({sql, parameters});
  });
  for (const char* value :
       {"A.$Function.Dispobestand(FIG-BAUSATZ,0,3660,HL)", "A.$Function.DispobestandVK(FIG-LAMPE,0)",
        "A.$Function.Lagerbestand(FIG-SCHRAUBE,0,WHERE KHKLagerplaetze.Lagerkennung = $HL$)",
        "A.$Function.Wiederbeschaffungszeit(FIG-LAMPE,0)", "A.$Function.Mindestbestellmenge(FIG-SET,0)",
        "A.$Function.HauptlieferantEK(FIG-SET,0)"}) {
    EvalExportFunctionCSV(QString::fromUtf8(value), QString());
  }
  db::setStatementObserver(nullptr);
  ASSERT_GT(sent.size(), 30u);

  QStringList scans;
  for (const Statement& query : sent) {
    for (const QString& step : test::queryPlan(erp.company(), query.sql, query.parameters)) {
      if (step.startsWith(QLatin1String("SCAN ")) && !step.startsWith(QLatin1String("SCAN CONSTANT"))) {
        scans << step + QStringLiteral(" <- ") + query.sql;
      }
    }
  }
  EXPECT_TRUE(scans.isEmpty()) << scans.join(u'\n').toStdString();
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace zamo
