#pragma once

#include <QString>
#include <QStringList>

namespace zamo {

// Field access on the current order of the loaded order file (order_file_reader.h). Names are
// compared with the elements' local names (a namespace prefix is ignored), case-sensitively. A
// value is the element's text: the text of the element and all its descendants, trimmed. A
// missing element and an empty one both give the empty text.

// A head field of the current order. TransactionID, RefTransactionID and RefDocType are looked for
// among the children of TransactionHeader only; every other name under OrderHeader, whose children
// are walked in document order: a child of that name gives its value (an empty one too) and ends
// the walk; for any other child, its first child of that name gives a value that ends the walk
// only when it is not empty. Deeper elements are not found.
// With `map` the value (an empty one too) is passed through the order constants mapping
// (order_constants.h). Without a current order or without the header element the trace line
// "FEHLER: gsXMLData(<name>):<number>/<description>" is written and the empty text returned,
// unmapped. Never raises.
QString gsXMLData(const QString& name, bool map);

// Makes the first child of OrderPositions of the current order the current position, when that
// child is a Pos element. False (and no current position) when there is no current order, no
// OrderPositions, no child, a first child of another kind, or more than kMaxOrderChildNodes
// children. Call it before any position query of an order: selecting the next order leaves the
// position of the previous one current.
bool XMLFirstPos();

// Makes the next child node of OrderPositions the current position, whatever it is (a comment
// counts as a position without fields). False after the last one, which then stays current.
bool XMLNextPos();

// A field of the current position: among the child elements of the position with that name, each
// gives its whole text, except one whose text is more than that of its first child node (text
// followed by sub-elements), which gives its first child's text alone. With `map` each value is
// passed through the order constants mapping. Without `joinAll` the last such element wins; with
// it the values are joined by LF, where leading empty values vanish and a later empty one adds a
// bare LF. No such element, or no current position: the empty text, unmapped. Never raises.
QString gsXMLPosData(const QString& name, bool map, bool joinAll);

// The local names of the current position's child elements, in document order, each once: what a
// reader asks for when it must find the elements of a numbered family (Price2, Price3, ...) without
// probing every number. Empty without a current position. Never raises.
QStringList positionElementNames();

// A field of the current position as the imports read it: gsXMLPosData with the order constants
// mapping, the last element of that name counting. Never raises.
QString posElement(const QString& name);

// Whether an order value is given: not empty by the conversion helper's empty test (a text of
// blanks is given).
bool isGiven(const QString& value);

// The serial numbers of the current position: the values (by the first-child rule of
// gsXMLPosData) of the SN children of every SerialNumbers child, in document order, empty ones
// skipped, joined by "|". The empty text when there are none. Never raises.
QString gsXMLSerialNumbers();

// Lets the ERP lookups read the current order through gsXMLData and gsXMLPosData
// (erp/order_field_hooks.h). XMLInit calls it, so the lookups see every order that is loaded.
void installOrderFieldAccess();

}  // namespace zamo
