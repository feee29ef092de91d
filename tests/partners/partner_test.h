#pragma once

#include <QRegularExpression>
#include <QStringList>

#include "foundation/settings.h"
#include "support/order_lookup_test.h"

namespace zamo::test {

inline QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// The elements with `name` set to `value`: replaced where present, else appended.
inline Elements with(Elements elements, const char* name, const char* value) {
  for (auto& [key, old] : elements) {
    if (key == text(name)) {
      old = text(value);
      return elements;
    }
  }
  elements.append({text(name), text(value)});
  return elements;
}

// A logged-in ERP seeded with the partner fixture (tests/fixtures/partners/partners.sql): the
// Mandant's own address in DE, EU countries AT, FR and EL, template and one-time-customer
// accounts, customers with their addresses and delivery addresses.
class PartnerTest : public OrderLookupTest {
 protected:
  PartnerTest() {
    erp.loadSqlFile(fixturePath(QStringLiteral("partners/partners.sql")));
  }

  // Points the template settings to the fixture's templates: debtors 99990 (home), 99991 (EU),
  // 99992 (other countries), creditors 89990.
  static void useFixtureTemplates() {
    cfg.OLTemplateDebNo = QStringLiteral("99990");
    cfg.OLTemplateDebNoEU = QStringLiteral("99991");
    cfg.OLTemplateDebNoOther = QStringLiteral("99992");
    cfg.OLTemplateKredNo = QStringLiteral("89990");
  }

  // The log lines (not trace lines) among the journal lines from index `first` on.
  QStringList logSince(qsizetype first) const {
    return journal().mid(first).filter(QRegularExpression(QStringLiteral("^log: ")));
  }

  // The journal lines that contain `part`.
  QStringList linesWith(const QString& part) const { return journal().filter(part); }

  // The rows of a query on the company database, columns joined by "|" (NULL as "NULL").
  QStringList rowsOf(const QString& sql) { return queryRows(sql, QStringLiteral("NULL")); }
};

}  // namespace zamo::test
