/*
 * Applies three discounts to a document in ascending order, each either as a percentage or as an
 * amount checked against its base. A given percentage wins, and the amount elements are then not
 * read. Accepted amounts recalculate the document at once, so the base of the next discount is
 * asked for after that.
 */
#include "orderimport/document_discounts.h"

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "orderimport/order_elements.h"
#include "orderimport/position_support.h"
#include "partners/partner_support.h"
#include "platform/officeline/document.h"

namespace zamo {
namespace {

constexpr int kDiscountTextWidth = 40;
constexpr int kAmountDecimals = 2;

// The element that gives discount n as an amount on this document.
QString amountElement(const ol::Document& document, const QString& n) {
  const QString plain = QStringLiteral("DiscountAbsolut") + n;
  if (document.isPurchase()) return plain;
  const QString typed = (document.head().pricesIncludeTax ? QStringLiteral("DiscountAbsolutGross")
                                                          : QStringLiteral("DiscountAbsolutNet")) +
                        n;
  // The typed element is preferred even if the plain one is given too; the plain one is the
  // fallback.
  return orderElementGiven(typed) ? typed : plain;
}

void setText(ol::DocumentDiscount& discount, const QString& n) {
  const QString text = orderValue(QStringLiteral("DiscountText") + n);
  if (positions::isGiven(text)) discount.text = text.left(kDiscountTextWidth);
}

}  // namespace

void SetBelegDiscounts(ol::Document& document) {
  for (int index = 1; index <= 3; ++index) {
    const QString n = QString::number(index);
    // A reference into the document's head, so the assignments below change the document directly.
    // The array counts from 0, the elements from 1.
    ol::DocumentDiscount& discount = document.head().discounts.at(index - 1);
    const QString percent = orderValue(QStringLiteral("Discount") + n);
    if (positions::isGiven(percent)) {
      discount.percent = positions::orderAmount(percent);
      setText(discount, n);
      continue;
    }
    const QString amountText = orderValue(amountElement(document, n));
    if (!positions::isGiven(amountText)) continue;
    // Rounding comes before the comparison: 100.004 against a base of 100.00 becomes 100.00 and is
    // accepted, while 100.01 is refused.
    discount.amount = positions::orderAmount(amountText).rounded(kAmountDecimals);
    const Currency amount = discount.amount;
    const Currency base = document.discountBase(index);
    if (amount > base) {
      WriteLog(gsLogFile,
               QStringLiteral("FEHLER: Belegrabatt%1 (%2) ist größer als die Rabattbasis%1 (%3), Rabatt kann nicht "
                              "gesetzt werden")
                   .arg(n, amount.toText(), base.toText()),
               true);
      // The amount was already written to the document, so a refusal has to take it back; text and
      // amount flag are not touched yet at this point.
      discount.amount = Currency();
      continue;
    }
    setText(discount, n);
    discount.isAmount = true;
    // Needed inside the loop, not after it, because a later pass reads its discount base from the
    // recalculated document.
    document.recalculate();
  }
}

}  // namespace zamo
