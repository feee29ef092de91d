#pragma once

#include <QString>
#include <functional>

namespace zamo {

// How the ERP lookups read the current order. The order file reader lives in a layer above this
// one, so it installs its field access here when it is set up; until then every field reads as
// the empty text, as with no order loaded.
struct OrderFieldHooks {
  // A head field of the current order by element name, optionally mapped through the order
  // constants (the reader's gsXMLData). Must not raise.
  std::function<QString(const QString& name, bool map)> headField;
  // A field of the current position (the reader's gsXMLPosData): mapped when asked, all
  // occurrences joined by LF with joinAll, else the last one. Must not raise.
  std::function<QString(const QString& name, bool map, bool joinAll)> positionField;
};

// The installed hooks; every member is callable.
OrderFieldHooks& orderFieldHooks();

// Puts the defaults back (no order: empty fields).
void resetOrderFieldHooks();

}  // namespace zamo
