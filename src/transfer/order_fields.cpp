/*
 * Reads head and position fields of the current order from its XML and, on request, maps them
 * through the order constants. Head fields are looked up afresh in the document at each call.
 * Position fields depend on a cursor in the shared reader state: XMLFirstPos has to load the list
 * and select a position before XMLNextPos can advance and the position readers find anything. Read
 * errors end here as empty or partial results. Mapping can lead back into gsXMLData, because a
 * constants entry may itself name head fields.
 */
#include "transfer/order_fields.h"

#include <QSet>
#include <QStringList>

#include <exception>

#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/values/error.h"
#include "platform/xml/document.h"
#include "erp/order_field_hooks.h"
#include "transfer/order_constants.h"
#include "transfer/order_reader_state.h"

namespace zamo {
namespace {

// Looks at direct children only and compares local names, so a namespace prefix does not matter. A
// null element means that there was no match.
xml::Element firstChildNamed(const xml::Node& parent, const QString& localName) {
  for (const xml::Node& child : parent.childNodes()) {
    if (child.isElement() && child.localName() == localName) return child.toElement();
  }
  return xml::Element();
}

bool isTransactionField(const QString& name) {
  return name == QLatin1String("TransactionID") || name == QLatin1String("RefTransactionID") ||
         name == QLatin1String("RefDocType");
}

// Raises zamo::Error when there is no current order or it lacks the header element.
QString headValue(const QString& name) {
  // A missing order and a missing header both raise, which lets gsXMLData tell them from a field
  // that is merely absent and gives the empty text.
  const DocumentPtr& order = orderReaderState().currentOrder;
  if (!order || order->isEmpty()) {
    throw Error(errors::kObjectNotSet, QStringLiteral("Objektvariable nicht festgelegt (keine aktuelle Bestellung)"));
  }
  const QString headerName =
      isTransactionField(name) ? QStringLiteral("TransactionHeader") : QStringLiteral("OrderHeader");
  const xml::Element header = firstChildNamed(order->documentElement(), headerName);
  if (header.isNull()) {
    throw Error(errors::kObjectNotSet,
                QStringLiteral("Objektvariable nicht festgelegt (kein Element %1 in der Bestellung)").arg(headerName));
  }

  // These fields are taken from direct children of TransactionHeader; the search one level deeper
  // applies to OrderHeader only.
  if (isTransactionField(name)) return firstChildNamed(header, name).text();

  // Document order decides. A direct child of that name ends the search even when it is empty,
  // while a match inside a group counts only when it has text. A filled match in an earlier group
  // therefore wins over a direct child further down.
  for (const xml::Node& child : header.childNodes()) {
    if (!child.isElement()) continue;
    if (child.localName() == name) return child.text();
    const QString grouped = firstChildNamed(child, name).text();
    if (!grouped.isEmpty()) return grouped;
  }
  return QString();
}

// The whole text, unless the element holds more than its first child node (as in text followed
// by sub-elements): then the first child's text alone.
QString positionValue(const xml::Node& element) {
  if (!element.hasChildNodes()) return QString();
  // For an element with the text "abc" followed by a sub-element with "x", whole is "abcx" and
  // first is "abc", so "abc" is returned.
  const QString whole = element.text();
  const QString first = element.firstChild().text();
  return whole == first ? whole : first;
}

// positionIndex counts from 1, with 0 for no list, and positionCursor is the zero-based place in
// the list, with -1 for none.
void clearPositions(OrderReaderState& state) {
  state.positionOrder.reset();
  state.positions.clear();
  state.positionIndex = 0;
  state.positionCursor = -1;
  state.currentPosition = xml::Node();
}

}  // namespace

QString gsXMLData(const QString& name, bool map) {
  QString value;
  try {
    value = headValue(name);
  } catch (const Error& error) {
    WriteLogExtended(gsLogFile, QStringLiteral("FEHLER: gsXMLData(") + name + QStringLiteral("):") +
                                    QString::number(error.number()) + QLatin1Char('/') + error.description());
    // A failed read returns before the mapping, so an "EMPTY" or "*" entry of the constants file
    // cannot give it a value. A field that is only missing does go through the mapping, as an
    // empty text.
    return QString();
  } catch (const std::exception& error) {
    WriteLogExtended(gsLogFile, QStringLiteral("FEHLER: gsXMLData(") + name + QStringLiteral("):") +
                                    QString::number(xml::kXmlFailure) + QLatin1Char('/') +
                                    QString::fromLocal8Bit(error.what()));
    return QString();
  }
  return map ? gsOrderConstant(name, value) : value;
}

bool XMLFirstPos() {
  OrderReaderState& state = orderReaderState();
  // Positions of an earlier order must not stay readable when this order has none.
  clearPositions(state);
  try {
    if (!state.currentOrder) return false;
    const xml::Element list = state.currentOrder->documentElement().firstChildElement(QStringLiteral("OrderPositions"));
    if (list.isNull()) return false;
    const QList<xml::Node> positions = list.childNodes();
    // An oversized list is refused before anything is stored, so the state stays cleared.
    if (positions.isEmpty() || positions.size() > kMaxOrderChildNodes) return false;
    state.positionOrder = state.currentOrder;
    state.positions = positions;
    state.positionIndex = 1;
    if (positions.first().localName() != QLatin1String("Pos")) return false;
    state.positionCursor = 0;
    state.currentPosition = positions.first();
    return true;
  } catch (const std::exception&) {
    clearPositions(state);
    return false;
  }
}

bool XMLNextPos() {
  OrderReaderState& state = orderReaderState();
  // With three positions the index is 1 after XMLFirstPos; two calls succeed, and the third
  // returns false and leaves the last position current. A cleared state has 0 of 0 and returns
  // false at once.
  if (state.positionIndex >= state.positions.size()) return false;
  ++state.positionIndex;
  ++state.positionCursor;
  state.currentPosition = state.positions.value(state.positionCursor);
  return true;
}

QString gsXMLPosData(const QString& name, bool map, bool joinAll) {
  QString result;
  const xml::Node position = orderReaderState().currentPosition;
  try {
    for (const xml::Node& child : position.childNodes()) {
      if (!child.isElement() || child.localName() != name) continue;
      QString value = positionValue(child);
      if (map) value = gsOrderConstant(name, value);
      // Without joinAll each match overwrites the one before, so the last element of that name
      // wins. With it, empty values at the start vanish but later ones keep their line: "", "a",
      // "", "b" gives "a", an empty line, then "b". Each value is mapped on its own before
      // joining.
      if (!joinAll || result.isEmpty()) {
        result = value;
      } else {
        result += QLatin1Char('\n') + value;
      }
    }
  } catch (const std::exception&) {
    // An element that cannot be read is left out.
  }
  return result;
}

// Names come in the order of their first appearance; the set only filters repeats, since it has no
// order of its own.
QStringList positionElementNames() {
  QStringList names;
  QSet<QString> seen;
  const xml::Node position = orderReaderState().currentPosition;
  try {
    for (const xml::Node& child : position.childNodes()) {
      if (!child.isElement()) continue;
      const QString name = child.localName();
      if (!seen.contains(name)) {
        seen.insert(name);
        names << name;
      }
    }
  } catch (const std::exception&) {
    // A node that cannot be read has no name to give.
  }
  return names;
}

QString posElement(const QString& name) { return gsXMLPosData(name, true, false); }

bool isGiven(const QString& value) { return !oConvertHelper.isEmpty(Variant(value)); }

// Collects across all SerialNumbers groups of the position. Empty entries are dropped, so "A1", ""
// and "A2" give "A1|A2" without a gap.
QString gsXMLSerialNumbers() {
  QStringList numbers;
  const xml::Node position = orderReaderState().currentPosition;
  try {
    for (const xml::Node& group : position.childNodes()) {
      if (!group.isElement() || group.localName() != QLatin1String("SerialNumbers")) continue;
      for (const xml::Node& number : group.childNodes()) {
        if (!number.isElement() || number.localName() != QLatin1String("SN")) continue;
        const QString value = positionValue(number);
        if (!value.isEmpty()) numbers << value;
      }
    }
  } catch (const std::exception&) {
    // A serial number that cannot be read is left out.
  }
  return numbers.join(QLatin1Char('|'));
}

// Points the ERP side's hooks at these readers; it has to run before a field is read through them.
// The lambdas capture nothing and so have no lifetime to respect.
void installOrderFieldAccess() {
  OrderFieldHooks& hooks = orderFieldHooks();
  hooks.headField = [](const QString& name, bool map) { return gsXMLData(name, map); };
  hooks.positionField = [](const QString& name, bool map, bool joinAll) { return gsXMLPosData(name, map, joinAll); };
}

}  // namespace zamo
