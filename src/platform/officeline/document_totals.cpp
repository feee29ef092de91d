// The document's recalculation: position lines, group sums, document discounts, taxes per tax code
// and totals.
#include <QMap>
#include <optional>

#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"
#include "platform/officeline/test_hooks.h"

namespace zamo::ol {
namespace {

const Currency kHundred = Currency::fromInt(100);

// part * numerator / denominator, rounded to the currency's amount decimals; 0 for a denominator
// of 0.
Currency share(const CurrencyObject& currency, Currency part, Currency numerator, Currency denominator) {
  if (denominator == Currency()) return Currency();
  return currency.round(Currency::fromDouble(static_cast<double>(static_cast<long double>(part.raw()) * numerator.raw() /
                                                                 denominator.raw() / Currency::kScale)));
}

}  // namespace

Currency Document::discountBase(int n) const {
  return n >= 1 && n <= 3 ? m_discountBases.at(n - 1) : Currency();
}

bool Document::recalculate(bool /*flag*/) {
  requireChangeable();
  m_errors.clear();
  if (auto refusal = enterFaultPoint(FaultPoint::RecalculateDocument, QStringLiteral("RecalculateDocument"), true)) {
    reportRefusal(*refusal, m_errors);
    return false;
  }
  const CurrencyObject money = currency();

  // Lines and group sums; the sum of a group runs from its title (or the last sum) to its sum.
  Currency lines;
  Currency group;
  QMap<std::int16_t, Currency> byTaxCode;
  for (int i = 1; i <= m_positions.count(); ++i) {
    DocumentPosition& position = *m_positions.item(i);
    position.computeLine();
    switch (position.fields().kind) {
      case kArticlePosition:
        lines += position.lineAmount();
        group += position.lineAmount();
        byTaxCode[position.fields().taxCode] += position.lineAmount();
        break;
      case kGroupTitlePosition:
        group = Currency();
        break;
      case kGroupSumPosition:
        position.setLineAmount(group);
        group = Currency();
        break;
      default:
        break;
    }
  }

  // Each discount on what the ones before it left.
  std::array<Currency, 3> discountBases;
  std::array<Currency, 3> amounts;
  Currency remaining = lines;
  for (int n = 0; n < 3; ++n) {
    const DocumentDiscount& discount = m_head.discounts.at(n);
    discountBases.at(n) = remaining;
    amounts.at(n) = discount.isAmount ? discount.amount : money.round(remaining * discount.percent / kHundred);
    remaining -= amounts.at(n);
  }

  // The discounts shared among the tax codes by their lines; the last code takes what rounding
  // left over, so that the shares add up to the whole discount.
  const Currency discountTotal = lines - remaining;
  QMap<std::int16_t, Currency> bases;
  Currency shared;
  const QList<std::int16_t> codes = byTaxCode.keys();
  for (qsizetype i = 0; i < codes.size(); ++i) {
    const std::int16_t code = codes.at(i);
    const Currency sum = byTaxCode.value(code);
    const Currency codeDiscount =
        i + 1 < codes.size() ? share(money, discountTotal, sum, lines) : discountTotal - shared;
    shared += codeDiscount;
    bases[code] = sum - codeDiscount;
  }
  // Surcharges take no discount: each adds its amount to the sum of its tax code.
  for (int i = 1; i <= m_surcharges.count(); ++i) {
    const SurchargeFields& surcharge = m_surcharges.item(i);
    bases[surcharge.taxCode] += surcharge.amount;
  }

  QList<TaxLine> taxLines;
  for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
    std::optional<TaxRateObject> rate;
    try {
      rate.emplace(m_mandant->taxRate(it.key(), money.code()));
    } catch (const Error& e) {
      if (e.number() != errors::kTaxCodeNotFound) throw;
      m_errors.add(e.description());
      return false;
    }
    TaxLine line;
    line.code = it.key();
    line.rate = rate->rate();
    const Currency amount = it.value();
    if (m_head.pricesIncludeTax) {
      line.gross = amount;
      line.tax = money.round(rate->taxInGross(amount));
      line.net = amount - line.tax;
    } else {
      line.net = amount;
      line.tax = money.round(rate->taxOnNet(amount));
      line.gross = amount + line.tax;
    }
    taxLines.append(line);
  }

  for (int n = 0; n < 3; ++n) m_head.discounts.at(n).amount = amounts.at(n);
  m_discountBases = discountBases;
  m_taxLines = taxLines;
  m_netTotal = m_taxTotal = m_grossTotal = Currency();
  for (const TaxLine& line : m_taxLines) {
    m_netTotal += line.net;
    m_taxTotal += line.tax;
    m_grossTotal += line.gross;
  }
  return true;
}

}  // namespace zamo::ol
