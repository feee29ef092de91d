#pragma once

#include <QString>
#include <cstdint>

namespace zamo::ol {

class Mandant;

// The ERP's process object and process look-up: a process (Vorgang) is the chain of documents of
// one business case, a row of KHKVKVorgaenge (class 4000) or KHKEKVorgaenge (class 4100). A class
// other than those two raises errors::kInvalidArgument; failures of the database raise
// zamo::Error.
class ProcessObject {
 public:
  // Marks the process fulfilled (GGErfuellt -1). False when the Mandant has no such process.
  bool setFulfilled(Mandant& mandant, std::int32_t processId, int documentClass);
};

// The matchcode of a process; empty when the Mandant has no such process.
QString processMatchcode(Mandant& mandant, int documentClass, std::int32_t processId);

}  // namespace zamo::ol
