#pragma once

#include <QSet>
#include <QString>

namespace zamo {

class Variant;

// The marks that an order-status profile with an UPDATE line (gsOrderStatusUpdateSql) sets on the
// documents it exports.
//
// Invariant: a document counts as exported in the ERP only when the file that holds it has its final
// name. The writer runs the UPDATE once for every exported document inside one transaction on the ERP
// connection and leaves it open; the run commits it only after the rename (commit), and every other
// way out (a failing writer, a failing rename, an exception) rolls it back, so the next run exports
// those documents again.
//
// One object per profile and run; it must not outlive the login. Without an UPDATE line every call
// does nothing.
class OrderStatusMarks {
 public:
  explicit OrderStatusMarks(QString updateSql);
  // Rolls back what is still open (rollback).
  ~OrderStatusMarks();
  OrderStatusMarks(const OrderStatusMarks&) = delete;
  OrderStatusMarks& operator=(const OrderStatusMarks&) = delete;

  // Whether the profile has an UPDATE line.
  bool active() const { return !m_updateSql.isEmpty(); }

  // Begins the transaction and traces "Beleg-Update Transaktion gestartet". Raises what the
  // database raises.
  void begin();

  // Marks the document `belId` (the row's document id): the first time an id comes, the UPDATE
  // line with "$1" filled by the Mandant number and "$BelID" by the id is traced as
  // "Update-Befehl wird ausgeführt: <command>" and executed as one statement; an id that came
  // before is passed over, so a document with several positions is updated once. The values are
  // filled by their place in the line (fillSqlPlaceholders): an id that stands as a number must be
  // one, else zamo::Error 13 naming it. Raises what the database raises.
  void mark(const Variant& belId);

  // Commits and traces "Beleg-Update Transaktion ausgeführt". Raises what the database raises; the
  // transaction is then rolled back.
  void commit();

  // Rolls back an open transaction and traces "Beleg-Update Transaktion verworfen"; nothing when
  // none is open. Raises nothing.
  void rollback() noexcept;

 private:
  QString m_updateSql;
  bool m_open = false;
  QSet<QString> m_marked;
};

}  // namespace zamo
