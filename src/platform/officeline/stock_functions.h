#pragma once

#include <QDateTime>
#include <cstdint>

namespace zamo::ol {

class Mandant;

// The ERP's stock functions object, which a document import sets up before it saves a document:
// for the Mandant, the document date and the period year. The stand-in keeps them; stock
// bookings of saved documents are not made.
class StockFunctions {
 public:
  // False (nothing kept) for an invalid date or a period year below 1.
  bool initialize(Mandant& mandant, const QDateTime& date, std::int32_t periodYear);
  bool isInitialized() const { return m_mandant != nullptr; }
  const QDateTime& date() const { return m_date; }
  std::int32_t periodYear() const { return m_periodYear; }

 private:
  Mandant* m_mandant = nullptr;
  QDateTime m_date;
  std::int32_t m_periodYear = 0;
};

}  // namespace zamo::ol
