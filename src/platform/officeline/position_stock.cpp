/*
 * Handles the storage places of document positions and the component trees of part lists, from the
 * article's master data to the stored rows and back. A tree is built recursively from the part
 * list, its quantities follow the position's quantity, and a writer flattens it into four tables
 * under dotted keys such as "1.2". Loading reads these tables into maps by key and rebuilds the
 * tree from the keys alone. Key format, line numbers and column order are therefore shared between
 * writing and loading and have to change together.
 */
#include "platform/officeline/position_stock.h"

#include <QMap>

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/stored_values.h"
#include "platform/values/variant.h"

namespace zamo::ol {
namespace {

// Warehouse "01" and place "A1" give "01/A1"; without a warehouse the short name stands alone,
// with no leading slash.
QString placeTextOf(const QString& warehouse, const QString& shortName) {
  return warehouse.isEmpty() ? shortName : warehouse + u'/' + shortName;
}

[[noreturn]] void noEntry(int index, int count) {
  raise(errors::kInvalidArgument,
        QStringLiteral("Lagerplatz-Eintrag %1 nicht vorhanden (%2 Einträge)").arg(index).arg(count));
}

// Reads one level of a part list and calls itself for components that are part lists with
// components of their own. `quantity` is the number of sets needed of this article, and `path`
// must come back as it was passed in.
std::vector<PartListComponent> loadLevel(Mandant& mandant, const QString& articleNumber, Currency quantity,
                                         QStringList& path) {
  db::Connection& connection = mandant.database().connection();
  db::Recordset rows = connection.openRecordset(
      QStringLiteral("SELECT s.Element, s.AuspraegungID, s.Menge, a.Stuecklistentyp, a.Lagerfuehrung "
                     "FROM KHKArtikelStueckliste s INNER JOIN KHKArtikel a ON a.Mandant = s.Mandant AND "
                     "a.Artikelnummer = s.Element WHERE s.Mandant = ? AND s.Stueckliste = ? ORDER BY s.Position"),
      {Variant::fromInt16(mandant.number()), Variant(articleNumber)});
  std::vector<PartListComponent> components;
  // The path holds the articles from the root down to this one, in upper case because the test
  // below has to ignore letter case.
  path.append(articleNumber.toUpper());
  for (; !rows.isEOF(); rows.moveNext()) {
    PartListComponent component;
    component.articleNumber = rows.value(0).toText();
    component.variantId = rows.value(1).toInt32();
    component.quantityPerSet = rows.value(2).toCurrency();
    component.kind = rows.value(3).toInt16();
    component.stockManaged = rows.value(4).toBool();
    // Quantities multiply on the way down: 5 sets with 2 of a component need 10, and 3 of a part
    // in each of those need 30.
    const Currency needed = component.quantityPerSet * quantity;
    // Stops circular part lists: if A contains B and B contains A, the inner A is listed but not
    // expanded, where the recursion would otherwise not end.
    if (component.kind == kPartListWithComponents && !path.contains(component.articleNumber.toUpper())) {
      component.components = loadLevel(mandant, component.articleNumber, needed, path);
    }
    if (component.stockManaged) {
      // A component without a default place stays in the list with no stock entry; this is not an
      // error.
      if (auto entry = stock::defaultPlace(mandant, component.articleNumber, component.variantId)) {
        entry->quantity = needed;
        entry->baseQuantity = needed;
        component.stockLocations.add(*entry);
      }
    }
    components.push_back(std::move(component));
  }
  // Taking the article off again lets the same part list be expanded in a sibling branch; only
  // ancestors block it.
  path.removeLast();
  return components;
}

// Recomputes the needed quantities down the tree without reading the database. Only a single entry
// is overwritten; with several places the split between them cannot be derived from the total, so
// it is left alone.
void followComponents(std::vector<PartListComponent>& components, Currency quantity) {
  for (PartListComponent& component : components) {
    const Currency needed = component.quantityPerSet * quantity;
    if (component.stockLocations.count() == 1) {
      component.stockLocations.item(1).quantity = needed;
      component.stockLocations.item(1).baseQuantity = needed;
    }
    followComponents(component.components, needed);
  }
}

// The rows of one position or component (`key`, '' for the position itself).
struct Writer {
  // A reference to the batches of StockRows: the writer lives only for one add() call and must not
  // outlast them.
  stock::StockRows::Batches& batches;
  // Leads each row in all four tables, so its order has to match the first three columns named in
  // Batches.
  QList<Variant> owner;  // Mandant, Belegklasse, BelPosID

  // Writes one row per place, and below it the serial numbers and lots, which repeat key and line
  // so that load() can find their entry again.
  void entries(const QString& key, const StockLocationEntries& entries) {
    for (int line = 1; line <= entries.count(); ++line) {
      const StockLocationEntry& entry = entries.item(line);
      const QList<Variant> head = owner + QList<Variant>{Variant(key), Variant(line)};
      batches.places.add(head + QList<Variant>{Variant(entry.placeId), storedText(entry.placeText),
                                               Variant(entry.quantity), Variant(entry.baseQuantity)});
      for (int n = 0; n < entry.serialNumbers.size(); ++n) {
        batches.serialNumbers.add(head + QList<Variant>{Variant(n + 1), Variant(entry.serialNumbers.at(n))});
      }
      for (int n = 0; n < entry.batches.size(); ++n) {
        batches.lots.add(head + QList<Variant>{Variant(n + 1), Variant(entry.batches.at(n).batchNo),
                                               Variant(entry.batches.at(n).quantity)});
      }
    }
  }

  // Numbers the components from 1 within their parent and joins the numbers with dots: the second
  // component below the first gets "1.2". Each component's own places are written under the same
  // key.
  void components(const QString& parentKey, const std::vector<PartListComponent>& components) {
    for (std::size_t i = 0; i < components.size(); ++i) {
      const PartListComponent& component = components.at(i);
      const QString number = QString::number(i + 1);
      const QString key = parentKey.isEmpty() ? number : parentKey + u'.' + number;
      batches.components.add(owner + QList<Variant>{Variant(key), Variant(component.articleNumber),
                                                    Variant(component.variantId), Variant(component.quantityPerSet),
                                                    Variant::fromInt16(component.kind),
                                                    storedFlag(component.stockManaged)});
      entries(key, component.stockLocations);
      this->components(key, component.components);
    }
  }
};

// What load() reads of one stored position, by component key.
struct StoredStock {
  // Keyed like the Komponente column; the empty key holds the places of the position itself.
  QMap<QString, StockLocationEntries> entries;
  QMap<QString, PartListComponent> components;

  // The components below `parentKey` ('' for the position), in order, with everything below them.
  std::vector<PartListComponent> childrenOf(const QString& parentKey) const {
    // Asks for the keys 1, 2, 3 and so on below the parent and ends at the first one missing, so
    // the numbering has to be without gaps. Counting also keeps component 10 after 2, which the
    // text order of the map would not.
    std::vector<PartListComponent> children;
    for (int n = 1;; ++n) {
      const QString key = parentKey.isEmpty() ? QString::number(n) : parentKey + u'.' + QString::number(n);
      const auto found = components.constFind(key);
      if (found == components.constEnd()) return children;
      PartListComponent component = *found;
      // A component without stored places gets an empty list here, since value() returns a default
      // for an unknown key.
      component.stockLocations = entries.value(key);
      component.components = childrenOf(key);
      children.push_back(std::move(component));
    }
  }
};

}  // namespace

// Indexes run from 1 to count(), and 0 is refused like any other index outside that range.
StockLocationEntry& StockLocationEntries::item(int index) {
  if (index < 1 || index > count()) noEntry(index, count());
  return m_items[index - 1];
}

const StockLocationEntry& StockLocationEntries::item(int index) const {
  if (index < 1 || index > count()) noEntry(index, count());
  return m_items.at(index - 1);
}

// A place can appear only once, compared by its text without regard to letter case and not by
// placeId. Two entries with an empty text therefore collide as well.
void StockLocationEntries::add(const StockLocationEntry& entry) {
  for (const StockLocationEntry& present : m_items) {
    if (present.placeText.compare(entry.placeText, Qt::CaseInsensitive) == 0) {
      raise(errors::kInvalidArgument,
            QStringLiteral("Lagerplatz-Eintrag '%1' ist bereits vorhanden").arg(entry.placeText));
    }
  }
  m_items.append(entry);
}

// Later entries move down by one, so a loop that removes by index should run from the end.
void StockLocationEntries::remove(int index) {
  if (index < 1 || index > count()) noEntry(index, count());
  m_items.removeAt(index - 1);
}

PartListComponent& PartListComponent::component(int index) {
  if (index < 1 || index > componentCount()) {
    raise(errors::kInvalidArgument,
          QStringLiteral("Stücklisten-Komponente %1 nicht vorhanden (%2 Komponenten)").arg(index).arg(componentCount()));
  }
  return components.at(static_cast<std::size_t>(index - 1));
}

// An unknown place gives an empty text, not an error.
QString StockInformation::placeText(Mandant& mandant, std::int32_t placeId) {
  db::Recordset row = mandant.database().connection().openRecordset(
      QStringLiteral("SELECT Lagerkennung, Kurzbezeichnung FROM KHKLagerplaetze WHERE Mandant = ? AND PlatzID = ?"),
      {Variant::fromInt16(mandant.number()), Variant(placeId)});
  return row.isEOF() ? QString() : placeTextOf(row.value(0).toText(), row.value(1).toText());
}

namespace stock {

std::optional<StockLocationEntry> defaultPlace(Mandant& mandant, const QString& articleNumber, std::int32_t variantId) {
  // One statement: the places with a stock row of the variant first, by that row, then the others.
  db::Recordset row = mandant.database().connection().openRecordset(
      QStringLiteral("SELECT TOP 1 p.PlatzID, p.Lagerkennung, p.Kurzbezeichnung FROM KHKLagerplaetze p "
                     "LEFT OUTER JOIN KHKLagerplatzbestaende b ON b.Mandant = p.Mandant AND b.PlatzID = p.PlatzID "
                     "AND b.Artikelnummer = ? AND b.AuspraegungID = ? WHERE p.Mandant = ? "
                     "ORDER BY CASE WHEN b.BestandsID IS NULL THEN 1 ELSE 0 END, b.BestandsID, p.PlatzID"),
      {Variant(articleNumber), Variant(variantId), Variant::fromInt16(mandant.number())});
  // Happens only when the Mandant has no places at all: the outer join keeps places without stock,
  // so an article without stock still gets the place with the lowest PlatzID.
  if (row.isEOF()) return std::nullopt;
  StockLocationEntry entry;
  entry.placeId = row.value(0).toInt32();
  entry.placeText = placeTextOf(row.value(1).toText(), row.value(2).toText());
  // The quantities are left at their defaults for the caller to fill in.
  return entry;
}

std::vector<PartListComponent> loadComponents(Mandant& mandant, const QString& articleNumber, Currency quantity) {
  QStringList path;
  return loadLevel(mandant, articleNumber, quantity, path);
}

// The position's single entry takes both quantities, but the components follow the base quantity:
// for 2 boxes with a base quantity of 24, a component with 1 per set needs 24.
void followQuantity(StockLocationEntries& entries, std::vector<PartListComponent>& components, Currency quantity,
                    Currency baseQuantity) {
  if (entries.count() == 1) {
    entries.item(1).quantity = quantity;
    entries.item(1).baseQuantity = baseQuantity;
  }
  followComponents(components, baseQuantity);
}

// Places must be read first, because serial numbers and lots are attached to entries that exist by
// then. The outputs are assigned only at the end, and a position without rows returns false and
// leaves them as they were.
bool load(db::Connection& connection, std::int16_t mandant, int documentClass, std::int32_t positionId,
          StockLocationEntries& entries, std::vector<PartListComponent>& components) {
  const QList<Variant> position = {Variant::fromInt16(mandant),
                                   Variant::fromInt16(static_cast<std::int16_t>(documentClass)), Variant(positionId)};
  const QString where = QStringLiteral(" WHERE Mandant = ? AND Belegklasse = ? AND BelPosID = ? ORDER BY Komponente, Zeile");
  StoredStock stored;
  db::Recordset rows = connection.openRecordset(
      QStringLiteral("SELECT Komponente, PlatzID, Lagerplatz, Menge, Basismenge FROM ZamoPositionLagerplaetze") + where,
      position);
  for (; !rows.isEOF(); rows.moveNext()) {
    stored.entries[rows.value(0).toText()].add({rows.value(3).toCurrency(), rows.value(4).toCurrency(),
                                                rows.value(1).toInt32(), rows.value(2).toText(), {}, {}});
  }
  rows = connection.openRecordset(
      QStringLiteral("SELECT Komponente, Zeile, Seriennummer FROM ZamoPositionSerienNr") + where + QStringLiteral(", Nr"),
      position);
  for (; !rows.isEOF(); rows.moveNext()) {
    // A serial number whose line has no place row raises the error of item().
    stored.entries[rows.value(0).toText()].item(rows.value(1).toInt32()).serialNumbers.append(rows.value(2).toText());
  }
  rows = connection.openRecordset(
      QStringLiteral("SELECT Komponente, Zeile, Charge, Menge FROM ZamoPositionChargen") + where + QStringLiteral(", Nr"),
      position);
  for (; !rows.isEOF(); rows.moveNext()) {
    stored.entries[rows.value(0).toText()].item(rows.value(1).toInt32()).batches.append(
        {rows.value(2).toText(), rows.value(3).toCurrency()});
  }
  // Read without an order because childrenOf() finds each component by its key.
  rows = connection.openRecordset(
      QStringLiteral("SELECT Komponente, Artikelnummer, AuspraegungID, Menge, Stuecklistentyp, Lagerfuehrung FROM "
                     "ZamoPositionKomponenten WHERE Mandant = ? AND Belegklasse = ? AND BelPosID = ?"),
      position);
  for (; !rows.isEOF(); rows.moveNext()) {
    PartListComponent& component = stored.components[rows.value(0).toText()];
    component.articleNumber = rows.value(1).toText();
    component.variantId = rows.value(2).toInt32();
    component.quantityPerSet = rows.value(3).toCurrency();
    component.kind = rows.value(4).toInt16();
    component.stockManaged = rows.value(5).toBool();
  }
  // With components but no places this still counts as stored, and the position's entries become
  // empty.
  if (stored.entries.isEmpty() && stored.components.isEmpty()) return false;
  entries = stored.entries.value(QString());
  components = stored.childrenOf(QString());
  return true;
}

// The column lists fix the order in which Writer has to supply its values; a column added here
// needs its value at the same place there.
StockRows::Batches::Batches(db::Connection& connection)
    : places(connection, QStringLiteral("ZamoPositionLagerplaetze"),
             {QStringLiteral("Mandant"), QStringLiteral("Belegklasse"), QStringLiteral("BelPosID"),
              QStringLiteral("Komponente"), QStringLiteral("Zeile"), QStringLiteral("PlatzID"),
              QStringLiteral("Lagerplatz"), QStringLiteral("Menge"), QStringLiteral("Basismenge")}),
      serialNumbers(connection, QStringLiteral("ZamoPositionSerienNr"),
                    {QStringLiteral("Mandant"), QStringLiteral("Belegklasse"), QStringLiteral("BelPosID"),
                     QStringLiteral("Komponente"), QStringLiteral("Zeile"), QStringLiteral("Nr"),
                     QStringLiteral("Seriennummer")}),
      lots(connection, QStringLiteral("ZamoPositionChargen"),
           {QStringLiteral("Mandant"), QStringLiteral("Belegklasse"), QStringLiteral("BelPosID"),
            QStringLiteral("Komponente"), QStringLiteral("Zeile"), QStringLiteral("Nr"), QStringLiteral("Charge"),
            QStringLiteral("Menge")}),
      components(connection, QStringLiteral("ZamoPositionKomponenten"),
                 {QStringLiteral("Mandant"), QStringLiteral("Belegklasse"), QStringLiteral("BelPosID"),
                  QStringLiteral("Komponente"), QStringLiteral("Artikelnummer"), QStringLiteral("AuspraegungID"),
                  QStringLiteral("Menge"), QStringLiteral("Stuecklistentyp"), QStringLiteral("Lagerfuehrung")}) {}

StockRows::StockRows(db::Connection& connection, std::int16_t mandant, int documentClass)
    : m_batches(connection),
      m_mandant(Variant::fromInt16(mandant)),
      m_documentClass(Variant::fromInt16(static_cast<std::int16_t>(documentClass))) {}

// The empty key marks the position's own places and makes its components start at "1", "2" and so
// on.
void StockRows::add(std::int32_t positionId, const StockLocationEntries& entries,
                    const std::vector<PartListComponent>& components) {
  Writer writer{m_batches, {m_mandant, m_documentClass, Variant(positionId)}};
  writer.entries(QString(), entries);
  writer.components(QString(), components);
}

// Components and places go out before the serial numbers and lots that refer to them by key and
// line.
void StockRows::flush() {
  m_batches.components.flush();
  m_batches.places.flush();
  m_batches.serialNumbers.flush();
  m_batches.lots.flush();
}

}  // namespace stock
}  // namespace zamo::ol
