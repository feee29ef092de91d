/*
 * Keeps a document's payment entries behind 1-based, range-checked access and parses the day texts
 * their terms are written in.
 */
#include "platform/officeline/payment_entries.h"

#include <QStringList>

#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

// A day count beyond this is no day count (about 27 years).
constexpr int kMaxDays = 9999;

// Accepts 0 to 9999 with surrounding blanks: " 14 " gives 14, while "-1", "10000" and an empty
// part fail.
bool wholeNumber(const QString& text, int& value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok && value >= 0 && value <= kMaxDays;
}

}  // namespace

PaymentEntry& PaymentEntries::item(int index) {
  if (index < 1 || index > count()) {
    raise(errors::kInvalidArgument, QStringLiteral("Zahlungskonditionen-Eintrag %1 gibt es nicht").arg(index));
  }
  return m_items[index - 1];
}

// Borrows the range check of the other overload, which changes nothing in the list.
const PaymentEntry& PaymentEntries::item(int index) const { return const_cast<PaymentEntries*>(this)->item(index); }

PaymentEntry& PaymentEntries::add() {
  m_items.append(PaymentEntry());
  return m_items.last();
}

int paymentDays(const QString& dayText, const QString& what) {
  if (dayText.isEmpty()) return 0;
  const QStringList parts = dayText.split(u';');
  int kind = 0;
  int days = 0;
  // The size test comes first so that at(1) is reached only with two parts; "1;2;3" is refused.
  // The kind is checked but not returned.
  if (parts.size() != 2 || !wholeNumber(parts.at(0), kind) || !wholeNumber(parts.at(1), days)) {
    raise(errors::kInvalidArgument, QStringLiteral("%1 '%2' ist keine gültige Tagesangabe").arg(what, dayText));
  }
  return days;
}

}  // namespace zamo::ol
