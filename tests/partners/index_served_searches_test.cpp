// The searches of customer resolution read the address, account and link tables through an
// index at any size: the plans (EXPLAIN QUERY PLAN) of the queries each step really sends.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/settings.h"
#include "partner_test.h"
#include "partners/account_numbers.h"
#include "partners/address_recognition.h"
#include "partners/delivery_address_links.h"
#include "platform/db/connection.h"
#include "support/query_plan.h"

namespace zamo {
namespace {

using test::Elements;
using test::text;

class IndexServedSearchesTest : public test::PartnerTest {
 protected:
  ~IndexServedSearchesTest() override { db::setStatementObserver(nullptr); }

  struct Statement {
    QString sql;
    QList<Variant> parameters;
  };

  template <class Step>
  std::vector<Statement> queriesOf(Step step) {
    std::vector<Statement> sent;
    db::setStatementObserver([&sent](const QString& sql, const QList<Variant>& parameters) {
      if (sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) sent.push_back({sql, parameters});
    });
    step();
    db::setStatementObserver(nullptr);
    return sent;
  }

  // The steps of the queries' plans that read a whole table, every row of the Mandant or every
  // account of a kind, each with its query; and, in `used`, every plan step that names an index.
  QStringList scansOf(const std::vector<Statement>& queries, QStringList* used = nullptr) {
    QStringList scans;
    for (const Statement& query : queries) {
      for (const QString& step : test::queryPlan(erp.company(), query.sql, query.parameters)) {
        if ((step.startsWith(QLatin1String("SCAN ")) && !step.startsWith(QLatin1String("SCAN CONSTANT"))) ||
            step.endsWith(QLatin1String("(Mandant=?)")) || step.endsWith(QLatin1String("(Mandant=? AND KtoArt=?)"))) {
          scans << step + QStringLiteral(" <- ") + query.sql;
        }
        if (used && step.contains(QLatin1String("INDEX"))) *used << step;
      }
    }
    return scans;
  }
};

Elements customer() {
  return {{text("Matchcode"), text("Müller & Co. KG, München")}, {text("Name1"), text("MÜLLER & Co. KG")},
          {text("Name2"), text("Großhandel")},                   {text("Name3"), text("Haus B")},
          {text("Street"), text("Bahnhofstraße 12")},            {text("Country"), text("de")},
          {text("ZIPCode"), text("80335")},                      {text("City"), text("München")},
          {text("EMail"), text("EINKAUF@mueller-co.example")},   {text("AddrRefNo"), text("R-17")}};
}

// Each rule's search, with the account of what it finds, reads through the index on its column's
// folded text (or the column itself where it compares as stored); so does the default rule, and
// so does a search for an empty value.
TEST_F(IndexServedSearchesTest, EachRecognitionRule) {
  const struct {
    const char* rule;
    const char* index;
  } cases[] = {
      {"Matchcode", "IX_KHKAdressen_Matchcode_Folded"},
      {"Name1", "IX_KHKAdressen_Name1_Folded"},
      {"Name2", "IX_KHKAdressen_Name2_Folded"},
      {"LieferZusatz", "IX_KHKAdressen_LieferZusatz_Folded"},
      {"LieferStrasse", "IX_KHKAdressen_LieferStrasse_Folded"},
      {"LieferLand", "IX_KHKAdressen_LieferLand_Folded"},
      {"LieferPLZ", "IX_KHKAdressen_LieferPLZ"},
      {"LieferOrt", "IX_KHKAdressen_LieferOrt_Folded"},
      {"EMail", "IX_KHKAdressen_EMail_Folded"},
      {"Referenz", "IX_KHKAdressen_Referenz"},
      {"", "IX_KHKAdressen_"},  // any of its columns' indexes
  };
  cfg.AddressRecognition2.clear();
  for (const bool empty : {false, true}) {
    Elements order = customer();
    if (empty) {
      for (auto& element : order) element.second.clear();
    }
    loadOrder(order);
    for (const auto& c : cases) {
      if (empty && !*c.rule) continue;  // the default rule needs the postcode
      cfg.AddressRecognition = text(c.rule);
      QString account;
      std::int32_t id = 0;
      const auto queries = queriesOf([&] { id = CheckAddress(account, false, false, false); });
      EXPECT_EQ(id > 0, !empty) << c.rule;
      QStringList used;
      EXPECT_EQ(scansOf(queries, &used), QStringList()) << c.rule;
      EXPECT_FALSE(used.filter(QString::fromLatin1(c.index)).isEmpty()) << c.rule << " " << used.join(u'\n').toStdString();
    }
  }
  EXPECT_EQ(errorLines(), QStringList());
}

// The next account number: one ordered seek for the highest of the range, one seek for each
// number tried; a delivery address's search and its running number by seeks as well.
TEST_F(IndexServedSearchesTest, AccountNumberAndDeliveryLink) {
  useFixtureTemplates();
  cfg.OLFirstDebNo = QStringLiteral("10000");
  loadOrder({{text("Country"), text("DE")}, {text("DAName1"), text("Filiale Ost")},
             {text("DAStreet"), text("Ostring 9")}, {text("DAZIPCode"), text("20537")}, {text("DACity"), text("Hamburg")}});
  QString number;
  const auto numbering = queriesOf([&] { number = gsNextKtoNo(false); });
  EXPECT_FALSE(number.isEmpty());
  EXPECT_EQ(scansOf(numbering), QStringList());

  bool stored = false;
  const auto delivery = queriesOf([&] { stored = gbCreateDeliveryAddress(QStringLiteral("10001")); });
  EXPECT_TRUE(stored);
  EXPECT_EQ(scansOf(delivery), QStringList());
  EXPECT_EQ(errorLines(), QStringList());
}

}  // namespace
}  // namespace zamo
