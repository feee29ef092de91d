#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "erp/shop_order_id_column.h"

namespace zamo {

namespace db {
class Recordset;
}

// The frame every pass of a status sweep shares. A pass reads the documents its query selects
// (pass_conditions.h) in the order of their stored shop order id, decides per row, reports once
// per order and records the reported state in the document's status flags.
//
// Invariant: what a pass has reported is recorded before it moves to the next row, and nothing is
// recorded that the shop did not receive. Each write is one UPDATE of the document's own row,
// keyed by its id (BelID); the query joins documents to their processes, so one document may come
// back in several rows, and every later row of a document sees what an earlier row of this pass
// wrote to it (its flags and parcel mark), never the value read when the query ran.
//
// One row of the pass, as the handler sees it.
struct SweepRow {
  explicit SweepRow(db::Recordset& row) : fields(row) {}

  db::Recordset& fields;  // the row as the query read it
  std::int32_t documentId = 0;
  QString documentNumber;  // "<Belegjahr>-<Belegnummer>", as the log lines show it
  // The stored text (shop order id and flags) as it now stands, this pass's writes included.
  QString storedText;
  // gsFlagText of storedText: the shop order id of the row's order.
  QString orderId;
  // The row begins a group: its order id differs from the previous row's.
  bool firstOfOrder = false;
  // The parcel number this pass wrote to the document; nothing when it wrote none.
  std::optional<QString> writtenParcel;
  // This pass wrote to the document through an earlier row.
  bool writtenThisPass = false;
  // Set by a handler that passes a row over as if it were not there: the previous order id then
  // stays as it was.
  bool keepPrevious = false;
};

class SweepPass {
 public:
  enum class End { Completed, Stopped };

  // `holder` names the documents' holder column.
  explicit SweepPass(ShopOrderIdColumn holder);
  SweepPass(const SweepPass&) = delete;
  SweepPass& operator=(const SweepPass&) = delete;

  // Opens `sql` read-only (it must select BelID, Belegjahr, Belegnummer and the holder under the
  // name WebCommerceID) and calls `handle` for every row in the query's order. Before each row it
  // lets pending events run (STOP, the HTTP servers) and ends with Stopped when gbStopRequested is
  // set (the rows not reached wait for the next sweep). After each row the previous order id
  // becomes the row's, unless the handler kept it. Failures of the query, and what the handler
  // raises, raise zamo::Error to the sweep.
  End run(const QString& sql, const std::function<void(SweepRow&)>& handle);

  // Writes the stored text (and, when given, the parcel number into USER_ParcelID) of the row's
  // document and keeps them for the document's later rows. A save the database refuses, or one
  // that finds the document gone, raises zamo::Error and so ends the sweep like any other failing
  // step; what was saved before stays.
  void save(SweepRow& row, const QString& storedText, const std::optional<QString>& parcel = std::nullopt);

  // Pauses 10 ms before a status call, so that a sweep over many orders does not call the shop
  // back to back. Rows that send nothing pass without a pause: a long list of documents whose
  // state has not changed costs no waiting.
  static void pace();

  // The working state of the pass: the previous row's order id, and whether the current order was
  // reported in this pass (its further documents then take the state without a call).
  const QString& previousOrderId() const { return m_previousOrderId; }
  bool orderReported = false;

 private:
  struct Written {
    QString storedText;
    std::optional<QString> parcel;
  };

  ShopOrderIdColumn m_holder;
  QString m_previousOrderId;
  QHash<std::int32_t, Written> m_written;
};

}  // namespace zamo
