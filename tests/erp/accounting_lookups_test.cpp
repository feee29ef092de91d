#include "erp/accounting_lookups.h"

#include <gtest/gtest.h>

#include "erp/erp_state.h"
#include "foundation/run_state.h"
#include "platform/values/date_text.h"
#include "platform/values/error.h"
#include "support/erp_fixture.h"

namespace zamo {
namespace {

class AccountingLookupsTest : public test::ErpTest {
 protected:
  AccountingLookupsTest() { erp.loadSqlFile(test::fixturePath(QStringLiteral("erp/accounting-lookups.sql"))); }
};

TEST_F(AccountingLookupsTest, CurrencyRateOfThePeriodOrTheNewest) {
  const QString stale =
      QStringLiteral("log: WARNUNG: Fremdwährungs-Umrechnungskurs nicht aktuell, alter Kurs '0,909090909090909' aus "
                     "Periode '2024003' wurde herangezogen");
  const struct {
    const char* currency;
    std::int32_t period;
    double rate;
    bool warning;
  } cases[] = {
      {"USD", 2024001, 1.05, false},
      {"USD", 2024003, 1.10, false},
      {"usd", 2024001, 1.05, false},
      {"USD", 2024002, 1.10, true},   // no rate of its own: the newest, with a warning
      {"USD", 2025001, 1.10, true},
      {"NOK", 2024001, 1.05, false},
      {"NOK", 2024002, 0, false},     // the newest rate is 0: no rate, no warning
      {"NOK", 2024003, 0, false},
      {"XXX", 2024001, 0, false},
      {"U'S", 2024001, 0, false},
  };
  login();
  for (const auto& c : cases) {
    const qsizetype from = journal().size();
    EXPECT_DOUBLE_EQ(gnCurrencyRate(QString::fromUtf8(c.currency), c.period), c.rate) << c.currency << " " << c.period;
    EXPECT_EQ(journal().mid(from), c.warning ? QStringList{stale} : QStringList()) << c.currency << " " << c.period;
  }
}

TEST_F(AccountingLookupsTest, CurrencyRateFailuresGiveZeroSilently) {
  EXPECT_DOUBLE_EQ(gnCurrencyRate(QStringLiteral("USD"), 2024001), 0);  // not logged in
  login();
  erp.execute(QStringLiteral("DROP TABLE KHKWaehrungenKurse"));
  const qsizetype from = journal().size();
  EXPECT_DOUBLE_EQ(gnCurrencyRate(QStringLiteral("USD"), 2024001), 0);
  EXPECT_EQ(journal().mid(from), QStringList());
}

TEST_F(AccountingLookupsTest, OpenItemStateOfTheCurrentMandantOnly) {
  const struct {
    std::int32_t posting;
    const char* state;
  } cases[] = {
      {100, "20.01.2026"},  // booked out: the latest payment (Mandant 2's later one does not count)
      {101, "20.01.2026"},  // any posting of the item
      {200, "ausgebucht"},  // booked out without payment (Mandant 2's payment does not count)
      {300, ""},            // not booked out (booked out in Mandant 2)
      {400, "ausgebucht"},  // a payment without date
      {500, ""},            // a posting of Mandant 2 only
      {999, ""},
      {0, ""},
  };
  login();
  for (const auto& c : cases) EXPECT_EQ(gsOpenItemState(c.posting), QString::fromUtf8(c.state)) << c.posting;
}

TEST_F(AccountingLookupsTest, OpenItemStateFailures) {
  EXPECT_EQ(gsOpenItemState(100), QString());  // not logged in
  login();
  // The payment query fails: the item counts as booked out without payment.
  erp.execute(QStringLiteral("ALTER TABLE KHKOPNebensatz DROP COLUMN Buchungsdatum"));
  EXPECT_EQ(gsOpenItemState(100), QStringLiteral("ausgebucht"));
  EXPECT_EQ(gsOpenItemState(300), QString());
  // Finding the item fails.
  erp.execute(QStringLiteral("DROP TABLE KHKOPHauptsatz"));
  EXPECT_EQ(gsOpenItemState(100), QString());
  EXPECT_EQ(gnErrorCount, 0);
}

TEST_F(AccountingLookupsTest, AccountBalanceOverTheFiscalYear) {
  const struct {
    const char* account;
    QDate date;
    const char* lastPeriod;
    const char* balance;
  } cases[] = {
      {"10000", QDate(2026, 6, 15), "12", "134.75"},
      {"10000", QDate(2026, 1, 1), "12", "134.75"},  // the whole year, whatever the date's period
      {"10000", QDate(2026, 6, 15), "6", "140"},     // a fiscal year of six periods
      {"10000", QDate(2025, 3, 1), "12", "500"},
      {"10000", QDate(2028, 3, 1), "12", "0"},       // no turnover
      {"10001", QDate(2026, 3, 1), "12", "1"},
      {"fehlt", QDate(2026, 3, 1), "12", "0"},
  };
  login();
  for (const auto& c : cases) {
    erp.setProperty(31, QString::fromUtf8(c.lastPeriod), QStringLiteral("13"));
    QDateTime date = makeDateTime(c.date);
    EXPECT_EQ(gnAccountBalance(QString::fromUtf8(c.account), date).toInvariantText(), QString::fromUtf8(c.balance))
        << c.account << " " << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(date, makeDateTime(c.date));
  }
}

TEST_F(AccountingLookupsTest, AccountBalanceWithoutDateTakesToday) {
  login();
  QDateTime date = makeDateTime(QDate(1900, 1, 1));
  EXPECT_EQ(gnAccountBalance(QStringLiteral("10000"), date).toInvariantText(), QStringLiteral("134.75"));
  EXPECT_EQ(date, makeDateTime(QDate(2026, 2, 3)));
}

TEST_F(AccountingLookupsTest, AccountBalanceFailuresReachTheCaller) {
  QDateTime date = makeDateTime(QDate(2026, 3, 1));
  try {
    gnAccountBalance(QStringLiteral("10000"), date);
    ADD_FAILURE() << "no error while not logged in";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 91);
  }
  login();
  erp.execute(QStringLiteral("DROP TABLE KHKKontenumsatz"));
  EXPECT_THROW(gnAccountBalance(QStringLiteral("10000"), date), Error);
}

}  // namespace
}  // namespace zamo
