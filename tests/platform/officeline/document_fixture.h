#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <memory>

#include "officeline_test_support.h"
#include "platform/officeline/document.h"
#include "support/qt_printers.h"

namespace zamo::ol::test {

// The demo company (VPW sales type with range 10001..19999 in 2026, EBE purchase type from 70001,
// customers 10000 to 10003, supplier 70000, prospect address 14) with the shop order id field
// registered for sales documents.
class DocumentFixture : public OfficeLineTest {
 protected:
  DocumentFixture() {
    QFile demo(QStringLiteral(ZAMO_DEMO_COMPANY_SQL));
    EXPECT_TRUE(demo.open(QIODevice::ReadOnly));
    db::TransactionGuard transaction(company);
    company.execute(QString::fromUtf8(demo.readAll()));
    company.execute(QStringLiteral(
        "ALTER TABLE KHKVKBelege ADD USER_ZAMOWebCommerceID varchar(250); "
        "INSERT INTO USysClassFields (Class, Field, Type, Size) VALUES ('VKBeleg', 'USER_ZAMOWebCommerceID', 10, 250)"));
    transaction.commit();
    m_mandant = std::make_shared<Mandant>(1, companyDatabase(), systemDatabase());
  }

  static QDateTime day(int year, int month, int dayOfMonth) {
    return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0), Qt::UTC);
  }

  // A document of the class with type, date, period, user and (unless empty) account set.
  std::unique_ptr<Document> document(int documentClass, const QString& type, const QString& account,
                                     const QDateTime& date = day(2026, 2, 3)) {
    auto doc = std::make_unique<Document>();
    EXPECT_TRUE(doc->initialize(m_mandant, documentClass));
    EXPECT_TRUE(doc->setDocumentType(type, date, date.date().year())) << type.toStdString();
    doc->head().period = m_mandant->period(date);
    doc->head().documentYear = static_cast<std::int16_t>(date.date().year());
    doc->head().user = QStringLiteral("tester");
    if (!account.isEmpty()) {
      EXPECT_TRUE(doc->setAccount(account)) << doc->errors().entries().join(u';').toStdString();
    }
    return doc;
  }

  Variant scalar(const QString& sql, const QList<Variant>& parameters = {}) {
    db::Recordset rs = company.openRecordset(sql, parameters);
    return rs.isEOF() ? Variant() : rs.value(0);
  }

  // The rows of a query, each column in its text form, joined by "|".
  QStringList rows(const QString& sql) {
    QStringList out;
    db::Recordset rs = company.openRecordset(sql);
    for (; !rs.isEOF(); rs.moveNext()) {
      QStringList columns;
      for (int i = 0; i < rs.fields().count(); ++i) columns << rs.value(i).toText();
      out << columns.join(u'|');
    }
    return out;
  }

  // Every row of every table as text: what "nothing was stored" is compared with.
  QStringList snapshot() {
    QStringList rows;
    db::Recordset tables = company.openRecordset(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
    for (; !tables.isEOF(); tables.moveNext()) {
      db::Recordset rs = company.openRecordset(QStringLiteral("SELECT * FROM ") + tables.value(0).toText());
      for (; !rs.isEOF(); rs.moveNext()) {
        QString row = tables.value(0).toText();
        for (int i = 0; i < rs.fields().count(); ++i) row += u'|' + rs.value(i).toText();
        rows << row;
      }
    }
    return rows;
  }

  static std::string entries(Document& doc) { return doc.errors().entries().join(u';').toStdString(); }
  // The entries of severity Error (a document without positions also carries a warning).
  static QStringList errorsOf(Document& doc) {
    QStringList errors;
    for (int i = 1; i <= doc.errors().errorCount(); ++i) errors << doc.errors().item(i);
    return errors;
  }

  std::shared_ptr<Mandant> m_mandant;
};

}  // namespace zamo::ol::test
