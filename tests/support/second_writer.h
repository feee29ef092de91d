#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>

#include "platform/db/connection.h"
#include "platform/values/error.h"

namespace zamo::test {

// An ERP user working beside an export: a connection of its own to the company database (an
// SQLite file) that runs one UPDATE each time the program lets window messages run (DoEvents, which
// every export writer calls once per record, so inside the writing of its file). It does not wait
// for a lock (busy timeout 0): an UPDATE that a transaction of the export keeps out fails at once
// and is noted with the database's reason. So no wait is timed, and a refusal means the export
// held a write lock at that moment, however fast or slow the machine.
class SecondWriter : public QObject {
 public:
  SecondWriter(const QString& databaseFile, QString update)
      : m_connection(db::Connection::open(QStringLiteral("sqlite:") + databaseFile)), m_update(std::move(update)) {
    m_connection.execute(QStringLiteral("PRAGMA busy_timeout=0"));
    QCoreApplication::postEvent(this, new QEvent(kTurn));
  }
  ~SecondWriter() override { m_connection.close(); }
  SecondWriter(const SecondWriter&) = delete;
  SecondWriter& operator=(const SecondWriter&) = delete;

  // The UPDATEs it ran (each at one DoEvents) and those the database refused, by their reasons.
  int tries() const { return m_tries; }
  const QStringList& refusals() const { return m_refusals; }

 protected:
  bool event(QEvent* e) override {
    if (e->type() != kTurn) return QObject::event(e);
    ++m_tries;
    try {
      m_connection.execute(m_update);
    } catch (const Error& error) {
      m_refusals << error.description();
    }
    // Posted while the events are being delivered, it comes at the next DoEvents, not this one.
    QCoreApplication::postEvent(this, new QEvent(kTurn));
    return true;
  }

 private:
  static constexpr QEvent::Type kTurn = QEvent::User;
  db::Connection m_connection;
  QString m_update;
  int m_tries = 0;
  QStringList m_refusals;
};

}  // namespace zamo::test
