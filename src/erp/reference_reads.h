#pragma once

#include "platform/db/held_reads.h"

namespace zamo {

// The span of one order's import in which reads of the ERP's reference data are held
// (platform/db/held_reads.h): price lists, tax tables, currencies, document types, payment
// terms, user-field registrations, the Mandant's properties, the article master the positions
// check, the accounts and addresses the customer's resolution and the document read again and
// again, and the stock places a position is proposed. Documents, ids and number ranges are always
// read afresh. Each held read is forgotten as soon as this process writes its table (a new
// customer, a new article, a price the import stores, stock the document books), so an order
// never sees less than it wrote; what others change while one order is imported is seen by the
// next order.
class ReferenceReadsHeld {
 public:
  ReferenceReadsHeld();

 private:
  db::HeldReads m_held;
};

}  // namespace zamo
