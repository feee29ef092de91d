#pragma once

#include <QList>

#include "platform/xml/node.h"
#include "transfer/xml_transformation.h"

namespace zamo {

// Program-wide state of the order file reader: one order file at a time, touched only from the
// one program thread. XMLInit replaces all of it; between two files the state of the last file
// stays. The importers read it only through the reader's functions (order_file_reader.h,
// order_fields.h); oXMLOrders is public because the customer resolution tests it for null.

// The loaded order file after its XSL transformation. Null before the first file, after a file
// that could not be parsed and after a file without version marker; after a failed
// transformation it is the (empty) document the transformation left.
extern DocumentPtr oXMLOrders;

enum class OrderFileVersion { Unknown, V1_0, V1_1 };

struct OrderReaderState {
  OrderFileVersion version = OrderFileVersion::Unknown;

  // Version 1.1: the child nodes of OLOrders, how many there are and how many were taken so far.
  // `orderFile` keeps the nodes' document alive even when oXMLOrders is replaced.
  DocumentPtr orderFile;
  QList<xml::Node> orders;
  qsizetype ordersTaken = 0;

  // A document of its own holding a copy of the current OLWebOrder; null when there is none.
  DocumentPtr currentOrder;

  // The child nodes of OrderPositions of the order that XMLFirstPos last looked at, the 1-based
  // index of the current position and the list position it stands on (-1: before the first).
  // `positionOrder` keeps that order alive after the next order has become current.
  DocumentPtr positionOrder;
  QList<xml::Node> positions;
  qsizetype positionIndex = 0;
  qsizetype positionCursor = -1;
  // The current position (normally a Pos element); null when there is none.
  xml::Node currentPosition;
};

// The reader's state.
OrderReaderState& orderReaderState();

// Forgets the loaded file, the current order and the positions, and sets oXMLOrders to null; the
// payment data mask forgets the order's payment data too (foundation/payment_data_mask.h).
void resetOrderReaderState();

// The most child nodes the reader takes under OLOrders and under OrderPositions; a file or order
// with more is refused (the counters of the file format are 16-bit).
inline constexpr qsizetype kMaxOrderChildNodes = 32767;

}  // namespace zamo
