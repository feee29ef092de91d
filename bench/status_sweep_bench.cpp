// The sales status sweep over documents whose states do not change: invoiced and delivered
// documents already reported, posted to accounting with an open item that is still open. Such a
// sweep has nothing to send; it should read no more than the documents that can still change, so
// its statement count (statementCount of the database layer) stays the same however long the
// history grows. Prints statements and time of one sweep at each size.
//
//   status_sweep_bench [--documents N]   (the largest size; default 20000)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_erp.h"
#include "foundation/settings.h"
#include "platform/db/connection.h"
#include "platform/values/error.h"
#include "statusfeedback/sales_status_sweep.h"

namespace {

// Documents `from` to `to` (ids): one process each, reported as delivered and invoiced, posted
// with an open item that is not booked out.
void addDocuments(zamo::db::Connection& company, int from, int to) {
  zamo::db::TransactionGuard transaction(company);
  const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) ")
                              .arg(from)
                              .arg(to);
  company.execute(numbers + QStringLiteral(
      "INSERT INTO KHKVKBelege (Mandant, BelID, Belegjahr, Belegnummer, Belegkennzeichen, Belegdatum, Periode, "
      "A0Empfaenger, A0Name1, WKz, Nettobetrag, Steuerbetrag, Bruttobetrag, FibuTAN, USER_ZAMOWebCommerceID) "
      "SELECT 1, i, 2026, 50000 + i, 'VFR', '2026-01-15 00:00:00', 2026001, '10000', 'Kunde', 'EUR', 50, 9.5, 59.5, "
      "i, 'B-' || i || '|0111000' FROM n"));
  company.execute(numbers + QStringLiteral("INSERT INTO KHKVKVorgaenge (Mandant, VorID, Empfaenger, GGErfuellt) "
                                           "SELECT 1, i, '10000', -1 FROM n"));
  company.execute(numbers + QStringLiteral("INSERT INTO KHKVKBelegeVorgaenge (Mandant, BelID, VorID) SELECT 1, i, i FROM n"));
  company.execute(numbers + QStringLiteral("INSERT INTO KHKOPHauptsatz (Mandant, KtoKo, OPNr, IstAusgebucht) "
                                           "SELECT 1, '10000', i, 0 FROM n"));
  company.execute(numbers + QStringLiteral("INSERT INTO KHKOPNebensatz (Mandant, Tan, KtoKo, OPNr, IstZahlung, Buchungsdatum, "
                                           "Betrag) SELECT 1, i, '10000', i, 0, '2026-01-15 00:00:00', 59.5 FROM n"));
  transaction.commit();
}

struct Figures {
  double seconds = 0;
  std::uint64_t statements = 0;
};

Figures sweep() {
  const std::uint64_t before = zamo::db::statementCount();
  QElapsedTimer timer;
  timer.start();
  if (!zamo::gbSetBelegeStatusChange()) throw zamo::Error(1, QStringLiteral("the sweep failed"));
  return {timer.nsecsElapsed() / 1e9, zamo::db::statementCount() - before};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int largest = 20000;
  zamo::bench::readOptions(app.arguments(), {{QStringLiteral("--documents"), &largest}});
  if (largest < 10) {
    std::fprintf(stderr, "usage: status_sweep_bench [--documents N]\n");
    return 2;
  }
  try {
    QTemporaryDir dir;
    zamo::db::Connection company = zamo::bench::startProgram(dir.path(), QStringLiteral(ZAMO_SOURCE_DIR), QString());
    // Nothing may be sent: a call would fail on this address and show as an error line.
    zamo::cfg.XMLHTTPStatusChangeDelivered = QStringLiteral("http://127.0.0.1:9/delivered?o=$ORDERNR$");
    zamo::cfg.XMLHTTPStatusChangeInvoiced = QStringLiteral("http://127.0.0.1:9/invoiced?o=$ORDERNR$");
    zamo::cfg.XMLHTTPStatusChangeOPBalanced = QStringLiteral("http://127.0.0.1:9/paid?o=$ORDERNR$");

    std::printf("sales status sweep over documents whose states do not change (nothing to send)\n");
    // The first sweep of a session also reads what later sweeps keep (the user field lists): it is
    // not what a sweep costs as the documents grow.
    sweep();
    int present = 0;
    std::uint64_t first = 0;
    bool constant = true;
    for (const int size : {largest / 10, largest}) {
      addDocuments(company, present + 1, size);
      present = size;
      const Figures f = sweep();
      if (first == 0) first = f.statements;
      constant = constant && f.statements == first;
      std::printf("%7d documents: %4llu statements, %8.1f ms\n", size, static_cast<unsigned long long>(f.statements),
                  f.seconds * 1000);
    }
    std::printf("target statements per sweep independent of the documents: %s\n", constant ? "met" : "MISSED");
    if (zamo::bench::endProgram(dir) > 0) return 1;
  } catch (const zamo::Error& e) {
    std::fprintf(stderr, "status_sweep_bench: %s\n", qPrintable(e.description()));
    return 1;
  }
  return 0;
}
