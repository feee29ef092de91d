#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/db/row_batch.h"
#include "platform/values/currency.h"
#include "platform/values/variant.h"

namespace zamo::db {
class Connection;
}

namespace zamo::ol {

class Mandant;

// A batch (Charge) on a stock location entry, with the quantity taken from it.
struct PositionBatch {
  QString batchNo;
  Currency quantity;
};

// Where a position (or a part-list component) takes its stock from: one stock place with the
// quantity and base quantity taken there, and the serial numbers and batches of those pieces.
struct StockLocationEntry {
  Currency quantity;
  Currency baseQuantity;
  std::int32_t placeId = 0;
  QString placeText;
  QStringList serialNumbers;
  QList<PositionBatch> batches;
};

// The stock location entries of a position or component, in order, keyed by their place text
// (letter case ignored), as the ERP's collection keys them.
class StockLocationEntries {
 public:
  int count() const { return static_cast<int>(m_items.size()); }
  // The entry at a 1-based index. Raises errors::kInvalidArgument ("Lagerplatz-Eintrag ...
  // nicht vorhanden") outside 1..count(), as reading the first entry of a position without any does.
  StockLocationEntry& item(int index);
  const StockLocationEntry& item(int index) const;
  // Adds an entry at the end under its place text; raises errors::kInvalidArgument when an entry
  // with that key is there already.
  void add(const StockLocationEntry& entry);
  // Removes the entry at a 1-based index; the entries behind it move up by one. Raises
  // errors::kInvalidArgument outside 1..count().
  void remove(int index);
  void clear() { m_items.clear(); }

 private:
  QList<StockLocationEntry> m_items;
};

// The part-list kind (Stuecklistentyp) of a part list whose components are listed under it and keep
// their own stock.
inline constexpr std::int16_t kPartListWithComponents = 2;

// A component of a part-list position: an article with its quantity per part list, its part-list
// kind (kPartListWithComponents: its own components are listed under it) and stock flag, and the
// stock location entries it takes its stock from.
struct PartListComponent {
  QString articleNumber;
  std::int32_t variantId = 0;
  Currency quantityPerSet;
  std::int16_t kind = 0;
  bool stockManaged = false;
  std::vector<PartListComponent> components;
  StockLocationEntries stockLocations;

  int componentCount() const { return static_cast<int>(components.size()); }
  // The component at a 1-based index; raises errors::kInvalidArgument outside 1..componentCount().
  PartListComponent& component(int index);
};

// The ERP's stock information object.
class StockInformation {
 public:
  // The text of a stock place: its warehouse (Lagerkennung) and short name (Kurzbezeichnung)
  // joined by "/", or the short name alone for a place without warehouse; empty when the Mandant
  // has no such place.
  static QString placeText(Mandant& mandant, std::int32_t placeId);
};

namespace stock {

// The place that the ERP allocates an article variant's stock from by default, as the first entry
// of a new position: the place of its first stock row (lowest BestandsID), else the Mandant's first
// stock place (lowest PlatzID); with quantities 0. Nothing when the Mandant has no stock place.
std::optional<StockLocationEntry> defaultPlace(Mandant& mandant, const QString& articleNumber, std::int32_t variantId);

// The components of an article's part list (KHKArtikelStueckliste, in Position order), each with
// its own components when it is a part list of kind 2 itself (a component that names a part list
// already on the way down gets none, so a cyclic list ends). A stock-managed component gets one
// entry at its default place when there is one.
std::vector<PartListComponent> loadComponents(Mandant& mandant, const QString& articleNumber, Currency quantity);

// Brings the quantities of the ERP's own single allocation up to date: a sole entry of the
// position takes its quantity and base quantity, and every component's sole entry its quantity
// per set times the quantity of what it belongs to.
void followQuantity(StockLocationEntries& entries, std::vector<PartListComponent>& components, Currency quantity,
                    Currency baseQuantity);

// Reads back what store() wrote for a stored position; false (both left empty) when it keeps
// nothing.
bool load(db::Connection& connection, std::int16_t mandant, int documentClass, std::int32_t positionId,
          StockLocationEntries& entries, std::vector<PartListComponent>& components);

// The stock location entries with their serial numbers and batches, and the components with
// theirs, of the stored positions of one document: collected per position, then written by
// flush() with a few statements for all positions (see db::RowBatch; what is not flushed is not
// written). The connection must outlive the object.
class StockRows {
 public:
  StockRows(db::Connection& connection, std::int16_t mandant, int documentClass);
  void add(std::int32_t positionId, const StockLocationEntries& entries, const std::vector<PartListComponent>& components);
  void flush();

  struct Batches {
    explicit Batches(db::Connection& connection);
    db::RowBatch places;
    db::RowBatch serialNumbers;
    db::RowBatch lots;
    db::RowBatch components;
  };

 private:
  Batches m_batches;
  Variant m_mandant;
  Variant m_documentClass;
};

}  // namespace stock
}  // namespace zamo::ol
