#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include "support/peers.h"

namespace zamo::test {

// One answer of the scripted shop (tests/support/peers/scripted_shop.py describes the script).
struct ShopStep {
  enum class Close { Answer, WithoutAnswer, Abort };

  int status = 200;
  QString reason = QStringLiteral("OK");
  QByteArray body;
  QList<QPair<QString, QString>> headers;
  double delaySeconds = 0;
  // With a user, a request without these Basic credentials gets a 401 challenge that does not use
  // up the step.
  QString authUser;
  QString authPassword;
  // WithoutAnswer: the shop reads the whole request and closes in order; Abort: it reads the head
  // only and resets the connection.
  Close close = Close::Answer;
};

// One request as the shop read it. Header names are in lower case.
struct ShopRequest {
  int step = 0;
  QString method;
  QString path;     // as the request line gave it, query included
  QString version;  // "HTTP/1.1"
  QMap<QString, QString> headers;
  QByteArray body;
  bool challenged = false;
  bool answered = true;  // false: the shop killed the program at its arrival and never answered it
  // When the shop had read it, before answering: the wall clock in ms since the epoch.
  qint64 arrivedMs = -1;
};

// A kill of the program under test that the shop makes at a moment only it sees
// (peers/peer_common.py, KillPlan): the `count`-th request whose path (with its query) matches
// `path`, counted from the arming, at its arrival (read, not answered: the shop closes the
// connection) or once its answer went out.
struct ShopKill {
  QString path;  // a pattern (fnmatch, letter case counting): "/status?pass=paid*"
  int count = 1;
  bool answered = false;  // false: at its arrival
};

// A kill the shop made: the token of the plan it was armed with, and the request it killed at.
struct ShopKillMade {
  QString token;
  qint64 pid = 0;
  QString path;
  int count = 0;
  bool answered = false;
};

// The scripted shop as a test peer: request n is answered by step n (the last step for every
// request beyond), plain HTTP or HTTPS with the test CA's server certificate. With an order
// folder it offers orders as well: "/orders?from=N" is answered, outside the script, with the
// orders of that folder numbered above N (each a file "<number>.xml" holding one order's
// element), as one list, or with an empty body where none is (peers/scripted_shop.py).
class ScriptedShop {
 public:
  enum class Transport { Http, Https };

  // False, with error() saying why, when the shop did not come up.
  bool start(const QList<ShopStep>& steps, Transport transport = Transport::Http,
             const QString& orderFolder = QString());
  void stop() { m_peer.stop(); }

  // "http://127.0.0.1:<port>" (or https) followed by pathAndQuery.
  QString url(const QString& pathAndQuery) const;
  quint16 port() const { return m_peer.port(); }
  // Every request read so far, in the order read (those of the orders with step -1).
  QList<ShopRequest> requests() const;

  // Arms a kill of the process `pid` (ShopKill) under a token of its own, replacing the one armed
  // before; the count starts at the next request. False when the plan cannot be written.
  bool armKill(qint64 pid, const QString& token, const ShopKill& kill);
  // Asks for no kill any more.
  bool disarmKill();
  // The kills the shop made, in order.
  QList<ShopKillMade> kills() const;
  const QString& error() const { return m_error; }

 private:
  QTemporaryDir m_dir;
  Peer m_peer;
  Transport m_transport = Transport::Http;
  QString m_error;
};

}  // namespace zamo::test
