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
};

// The scripted shop as a test peer: request n is answered by step n (the last step for every
// request beyond), plain HTTP or HTTPS with the test CA's server certificate.
class ScriptedShop {
 public:
  enum class Transport { Http, Https };

  // False, with error() saying why, when the shop did not come up.
  bool start(const QList<ShopStep>& steps, Transport transport = Transport::Http);
  void stop() { m_peer.stop(); }

  // "http://127.0.0.1:<port>" (or https) followed by pathAndQuery.
  QString url(const QString& pathAndQuery) const;
  quint16 port() const { return m_peer.port(); }
  // Every request read so far, in the order read.
  QList<ShopRequest> requests() const;
  const QString& error() const { return m_error; }

 private:
  QTemporaryDir m_dir;
  Peer m_peer;
  Transport m_transport = Transport::Http;
  QString m_error;
};

}  // namespace zamo::test
