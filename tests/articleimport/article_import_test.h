#pragma once

#include <QRegularExpression>

#include "foundation/settings.h"
#include "platform/db/recordset.h"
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

  // One row of KHKArtikel of Mandant 1, each column as "name=value" (NULL as "-"); empty without
  // the row.
  QStringList articleColumns(const QString& articleNo) {
    QStringList columns;
    db::Recordset rs = erp.company().openRecordset(
        QStringLiteral("SELECT * FROM KHKArtikel WHERE Mandant = 1 AND Artikelnummer = ?"), {Variant(articleNo)});
    if (rs.isEOF()) return columns;
    for (int i = 0; i < rs.fields().count(); ++i) {
      columns << rs.fields().item(i).name() + u'=' + (rs.value(i).isNull() ? QStringLiteral("-") : rs.value(i).toText());
    }
    return columns;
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
