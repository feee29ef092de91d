#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

#include "erp/erp_state.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/mandant.h"

namespace zamo::test {

// Stores a document through the stand-in's document objects, as the ERP's users store one, for the
// tests of the subsystems that read documents (a test using it is logged in and links the ERP
// layer): a document of the type (a purchase document for a type beginning "E", else a sales one)
// dated `date`, by user "tester", for the account, with one article line per entry (article number,
// quantity). `prepare` may set further head fields before the save. Gives its BelID; a step that
// fails fails the test.
inline std::int32_t saveDocument(const QString& type, const QString& account,
                                 const QList<std::pair<QString, double>>& lines, const QDateTime& date,
                                 const std::function<void(ol::Document&)>& prepare = {}) {
  const bool purchase = type.startsWith(u'E');
  ol::Document document;
  EXPECT_TRUE(document.initialize(oMandant, purchase ? 4100 : 4000));
  EXPECT_TRUE(document.setDocumentType(type, date, date.date().year()));
  document.head().period = oMandant->period(date);
  document.head().user = QStringLiteral("tester");
  EXPECT_TRUE(document.setAccount(account));
  if (prepare) prepare(document);
  for (const auto& [article, quantity] : lines) {
    auto position = std::make_shared<ol::DocumentPosition>();
    position->attach(document);
    EXPECT_TRUE(position->bSetArtikel(article, 0)) << article.toStdString();
    position->fields().quantity = Currency::fromDouble(quantity);
    EXPECT_TRUE(document.positions().append(position));
  }
  EXPECT_TRUE(document.save()) << document.errors().entries().join(u';').toStdString();
  return document.documentId();
}

}  // namespace zamo::test
