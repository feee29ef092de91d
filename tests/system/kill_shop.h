#pragma once

#include <QList>
#include <QString>

#include "support/scripted_shop.h"

namespace zamo::killtest {

// The shop the status sweeps report to and the job fetches orders from: a scripted local HTTP shop
// that logs every request it answered. Its log is the witness of what the shop received.
class KillShop {
 public:
  // Starts the shop. With `failing`, every fifth status report of its first `failingSteps` is
  // answered "503 Service Unavailable" (a report the job must not record as sent), every other one
  // "200 OK"; without, every report gets "200 OK". Its order export ("/orders?from=N") offers the
  // orders of `orderFolder` (OrderFiles::offer). Raises PeerStartError when the shop does not come up.
  void start(bool failing, int failingSteps, const QString& orderFolder);

  // "http://127.0.0.1:<port>", the shop's root for the templates.
  QString root() const { return m_shop.url(QString()); }

  // The requests the shop answered "200 OK", in the order received; those from the `from`-th
  // request it read (from 0) on.
  QList<test::ShopRequest> accepted(qsizetype from = 0) const;
  // How many status reports it received in all.
  qsizetype received() const;
  // The shop itself: its requests, and the kill it is armed with.
  test::ScriptedShop& peer() { return m_shop; }
  const test::ScriptedShop& peer() const { return m_shop; }

 private:
  test::ScriptedShop m_shop;
  QList<int> m_status;  // the status of each step of the script
};

}  // namespace zamo::killtest
