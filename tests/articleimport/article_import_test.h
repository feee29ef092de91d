#pragma once

#include <QRegularExpression>

#include "foundation/settings.h"
#include "support/order_lookup_test.h"

namespace zamo::test {

inline QString u8(const char* text) { return QString::fromUtf8(text); }

// A logged-in stand-in of the demo company (demo/erp/company-demo.sql), whose template article
// 999999 is the configured template.
class ArticleImportTest : public OrderLookupTest {
 protected:
  ArticleImportTest() {
    // The demo company brings its own Mandant properties.
    erp.execute(QStringLiteral("DELETE FROM KHKMandanten"));
    erp.loadSqlFile(QStringLiteral(ZAMO_DEMO_COMPANY_SQL));
    cfg.ProductImportXMLTemplateArtNo = QStringLiteral("999999");
  }

  // Loads a one-position order with these position elements and makes the position current.
  void loadPosition(const Elements& position) { loadOrder({}, position); }

  void SetUp() override {
    OrderLookupTest::SetUp();
    m_loginLines = journal().size();
  }

  // The journal since the login ("log: " or "trace: " and the message).
  QStringList lines() const { return journal().mid(m_loginLines); }
  // The log lines since the login, without "log: ".
  QStringList logLines() const { return withoutMark(lines().filter(QRegularExpression(QStringLiteral("^log: ")))); }
  // The trace lines (extended log only) since the login, without "trace: ".
  QStringList traceLines() const { return withoutMark(lines().filter(QRegularExpression(QStringLiteral("^trace: ")))); }
  // The log and trace lines that begin with FEHLER or WARNUNG.
  QStringList problemLines() const {
    return lines().filter(QRegularExpression(QStringLiteral("^(log|trace): (FEHLER|WARNUNG):")));
  }

  // Makes every insert into the table fail, as a database that refuses the row would.
  void refuseInserts(const QString& table) {
    erp.execute(QStringLiteral("CREATE TRIGGER ZamoTestRefuse%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                               "'Einfügen abgelehnt'); END")
                    .arg(table));
  }

 private:
  static QStringList withoutMark(const QStringList& marked) {
    QStringList out;
    for (const QString& line : marked) out << line.section(u' ', 1);
    return out;
  }

  qsizetype m_loginLines = 0;
};

}  // namespace zamo::test
