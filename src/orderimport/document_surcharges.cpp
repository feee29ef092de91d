/*
 * Adds the order's delivery charge and its numbered further charges to a document as surcharge
 * lines. For each charge a type is looked up in KHKZuschlagsarten, then SurchargeLines works out
 * tax, net and total and appends the line. The document's head must already hold date, currency,
 * taxation, price mode and addresses, since the tax lookup and the amounts depend on them. A
 * charge without a matching type is skipped with a warning, whereas a raised Error ends the
 * remaining charges but does not reach the caller.
 */
#include "orderimport/document_surcharges.h"

#include <optional>

#include "erp/lookup_support.h"
#include "erp/tax_lookups.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "orderimport/position_support.h"
#include "partners/partner_support.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// Highest n read for Surcharge<n>, SurchargePrice<n> and SurchargePriceGross<n>.
constexpr int kFurtherCharges = 10;
constexpr int kPriceDecimals = 2;

// The names of shipping types when the order names none.
const QString kShippingTypes = QStringLiteral("(Zuschlagsart LIKE '%Porto%' OR Zuschlagsart LIKE '%Versand%')");

// One row of KHKZuschlagsarten. The article is what leads to the tax code, the revenue account and
// the revenue code of the line.
struct SurchargeType {
  std::int32_t id = 0;
  QString name;
  QString article;
};

// The trace lines of preparing one line: before it is made, before its tax, before it is added.
struct LineTraces {
  QString initialize;
  QString tax;
  QString add;
};

void traceMasked(const QString& line) { WriteLogExtended(gsLogFile, maskPaymentData(line)); }
void logMasked(const QString& line) { WriteLog(gsLogFile, maskPaymentData(line), true); }

// The first surcharge type of the current Mandant, by ascending ZuschlagID, that the condition
// (SQL of ours, outside values as parameters) selects.
std::optional<SurchargeType> findType(const QString& condition, const QList<Variant>& parameters = {}) {
  // The type is searched in the logged-in Mandant, while SurchargeLines reads article and tax from
  // the document's Mandant. The two have to be the same for the type to fit.
  ol::Mandant& mandant = loggedInMandant();
  // The Mandant number goes first because its placeholder stands before those of the condition.
  QList<Variant> values{Variant::fromInt16(mandant.number())};
  values += parameters;
  // The condition is joined with AND, so one that contains OR must bring its own parentheses, as
  // kShippingTypes does. Without them the OR would also let in types of other Mandanten.
  db::Recordset type = mandant.database().openRecordset(
      QStringLiteral("SELECT TOP 1 ZuschlagID, Zuschlagsart, Artikelnummer FROM KHKZuschlagsarten "
                     "WHERE Mandant = ? AND %1 ORDER BY ZuschlagID")
          .arg(condition),
      values, ol::kOpenStatic, ol::kLockReadOnly);
  if (type.isEOF()) return std::nullopt;
  return SurchargeType{type.value(0).toInt32(), type.value(1).toText(), type.value(2).toText()};
}

// Builds surcharge lines for one document, which it holds by reference and which must outlive it.
// The flag decides whether the country of the delivery address or of the main address goes into
// the tax lookup.
class SurchargeLines {
 public:
  SurchargeLines(ol::Document& document, bool deliveryAddressTaxation)
      : m_document(document), m_deliveryAddressTaxation(deliveryAddressTaxation) {}

  // Prepares the line of a type with the price (an order text) and adds it to the document.
  void add(const SurchargeType& type, std::int32_t sequence, const QString& priceText, bool priceIsGross,
           const LineTraces& traces) {
    const ol::DocumentHead& head = m_document.head();
    ol::Mandant& mandant = m_document.mandant();
    const QString country = m_deliveryAddressTaxation ? head.deliveryAddress.country : head.mainAddress.country;
    // Starts at 0 and is read again after SteuercodeZuschlag, so the line gets whatever class that
    // call leaves here.
    std::int16_t taxClass = 0;
    QString date = head.date.toString(QStringLiteral("dd.MM.yyyy"));
    const std::int16_t taxCode = SteuercodeZuschlag(head.taxation, type.article, country, taxClass, date);
    db::Recordset article = mandant.database().openRecordset(
        QStringLiteral("SELECT SachkontoVK, Erloescode FROM KHKArtikel WHERE Mandant = ? AND Artikelnummer = ?"),
        {Variant::fromInt16(mandant.number()), Variant(type.article)}, ol::kOpenStatic, ol::kLockReadOnly);
    // A type whose article is not found still gives a line, with an empty revenue account and
    // revenue code 0.
    const QString revenueAccount = article.isEOF() ? QString() : article.value(0).toText();
    const std::int16_t revenueCode = article.isEOF() ? 0 : article.value(1).toInt16();

    traceMasked(traces.initialize);
    // A document that refuses the object refuses the line when it is added.
    ol::Surcharge surcharge;
    surcharge.initialize(m_document);
    ol::SurchargeFields& line = surcharge.fields();
    line.documentKey = m_document.documentId();
    line.typeId = type.id;
    line.typeName = type.name;
    line.sequence = sequence;
    // Rounded before any tax is worked out, so net, tax and total all start from the same
    // two-decimal price.
    const Currency price = positions::orderAmount(priceText).rounded(kPriceDecimals);
    // Provisional: each of the three branches below sets the net amount again.
    line.netAmount = price;

    traceMasked(traces.tax);
    line.taxCode = taxCode;
    line.taxClass = taxClass;
    line.revenueAccount = revenueAccount;
    line.revenueCode = revenueCode;
    const ol::CurrencyObject money = m_document.currency();
    const ol::TaxRateObject rate = mandant.taxRate(taxCode, money.code());
    // The tax helpers below use the rate for the period of the document date, not of today, and
    // round each result in the document's currency.
    const std::int32_t period = mandant.period(head.date);
    const auto taxInGross = [&](Currency gross) { return money.round(rate.taxInGross(gross, period, 0)); };
    const auto taxOnNet = [&](Currency net) { return money.round(rate.taxOnNet(net, period, 0)); };
    if (!head.pricesIncludeTax) {
      // Net document: a gross price is reduced to its net first. At 19 %, 11.90 contains 1.90 tax,
      // which leaves 10.00 as net and as amount.
      line.netAmount = priceIsGross ? price - taxInGross(price) : price;
      // Tax is worked out from the rounded net, not taken from the deduction above, so the two can
      // differ by a cent.
      line.taxAmount = taxOnNet(line.netAmount);
      line.amount = line.netAmount;
    } else if (priceIsGross) {
      // Gross document, gross price: the price stays the amount and the net is the remainder, so
      // net and tax add up to it exactly. At 19 %, 11.90 splits into 1.90 and 10.00.
      line.taxAmount = taxInGross(price);
      line.netAmount = price - line.taxAmount;
      line.amount = price;
    } else {
      // Gross document, net price: tax goes on top, so 10.00 at 19 % becomes an amount of 11.90.
      line.taxAmount = taxOnNet(price);
      line.netAmount = price;
      line.amount = price + line.taxAmount;
    }

    traceMasked(traces.add);
    m_document.surcharges().add(surcharge);
  }

 private:
  ol::Document& m_document;
  const bool m_deliveryAddressTaxation;
};

}  // namespace

// Handles the delivery charge first, then the further ones, so the delivery line has sequence 1
// when there is one.
void AddZuschlaege(ol::Document& document, bool deliveryAddressTaxation) {
  // Price and currency are read outside the try because the handler at the end needs both for its
  // message.
  const QString deliveryPrice = orderValue(QStringLiteral("DeliveryPrice"));
  const QString currency = document.head().currencyCode;
  try {
    SurchargeLines lines(document, deliveryAddressTaxation);
    // Read even without a delivery price, since it is also the default for further charges that
    // have no gross flag of their own.
    const bool deliveryGross = oConvertHelper.toBool(Variant(orderValue(QStringLiteral("DeliveryPriceGross"))));
    // Counts lines, not order elements: without a delivery charge, matches for Surcharge2 and
    // Surcharge5 get the sequences 1 and 2.
    std::int32_t count = 0;

    if (positions::isGiven(deliveryPrice)) {
      const QString named = orderValue(QStringLiteral("DeliverySurcharge"));
      std::optional<SurchargeType> type;
      if (positions::isGiven(named)) {
        traceMasked(QStringLiteral("AddZuschläge(1): Suche Versand-Zuschlagsart ") + named);
        // A name given by the order must match exactly. If it does not, there is no fallback to
        // the shipping types, only the warning.
        type = findType(QStringLiteral("Zuschlagsart = ?"), {Variant(named)});
      } else {
        traceMasked(
            QStringLiteral("AddZuschläge(2): Suche Versand-Zuschlagsart *Porto* oder *Versand* und obligatorisch=Ja"));
        // Obligatorisch is one of the ERP's Booleans (-1 true): any value but 0 counts as set.
        type = findType(kShippingTypes + QStringLiteral(" AND Obligatorisch <> 0"));
        // Types marked obligatory take precedence; any other shipping type is accepted only when
        // none of those exists.
        if (!type) {
          traceMasked(QStringLiteral("AddZuschläge(3): Suche Versand-Zuschlagsart *Porto* oder *Versand*"));
          type = findType(kShippingTypes);
        }
      }
      if (!type) {
        logMasked(QStringLiteral("WARNUNG: Versandkostenzuschlag (") + currency + u' ' + deliveryPrice +
                  (positions::isGiven(named)
                       ? QStringLiteral(") konnte nicht eingetragen werden, Zuschlagsart '") + named +
                             QStringLiteral("' in der Office Line nicht definiert")
                       : QStringLiteral(") konnte nicht eingetragen werden, Zuschlagsart *Versand* oder *Porto* "
                                        "in der Office Line nicht definiert")));
      } else {
        traceMasked(QStringLiteral("AddZuschläge(4): Versand-ZuschlagID=") + QString::number(type->id) +
                    QStringLiteral(" , Zuschlagsart=") + type->name);
        count = 1;
        lines.add(*type, count, deliveryPrice, deliveryGross,
                  {QStringLiteral("AddZuschläge(5): Versand-Zuschlag initialisieren"),
                   QStringLiteral("AddZuschläge(6): Versand-Zuschlag Steuer setzen "),
                   QStringLiteral("AddZuschläge(7): Versand-Zuschlag anfügen")});
      }
    }

    traceMasked(QStringLiteral("AddZuschläge(8): Weitere Zuschläge verarbeiten"));
    for (int n = 1; n <= kFurtherCharges; ++n) {
      const QString pattern = orderValue(QStringLiteral("Surcharge%1").arg(n));
      const QString price = orderValue(QStringLiteral("SurchargePrice%1").arg(n));
      // Needs both pattern and price, otherwise the number is passed over without a log line. The
      // loop goes on, so gaps in the numbering are allowed.
      if (!positions::isGiven(pattern) || !positions::isGiven(price)) continue;
      traceMasked(QStringLiteral("AddZuschläge(9): Suche Zuschlagsart ") + pattern);
      // Unlike the delivery name, this text is a LIKE pattern: "Verpackung%" selects the types
      // beginning with that word, and the lowest ZuschlagID wins.
      const std::optional<SurchargeType> type = findType(QStringLiteral("Zuschlagsart LIKE ?"), {Variant(pattern)});
      if (!type) {
        logMasked(QStringLiteral("WARNUNG: Zuschlag (") + currency + u' ' + price +
                  QStringLiteral(") konnte nicht eingetragen werden, Zuschlagsart ") + pattern +
                  QStringLiteral(" in der Office Line nicht definiert"));
        continue;
      }
      ++count;
      const QString grossText = orderValue(QStringLiteral("SurchargePriceGross%1").arg(n));
      // The charge's own flag wins, even when it says net and the delivery price is gross.
      const bool gross = positions::isGiven(grossText) ? oConvertHelper.toBool(Variant(grossText)) : deliveryGross;
      lines.add(*type, count, price, gross,
                {QStringLiteral("AddZuschläge(10): Zuschlag %1 initialisieren").arg(n),
                 QStringLiteral("AddZuschläge(11): Zuschlag %1 Steuer setzen").arg(n),
                 QStringLiteral("AddZuschläge(12): Zuschlag %1 anfügen").arg(n)});
    }
  } catch (const Error& e) {
    // Reached by an Error from any charge, including the further ones. Nothing here removes the
    // lines added before it.
    logMasked(QStringLiteral("FEHLER: Versandkostenzuschlag (") + currency + u' ' + deliveryPrice +
              QStringLiteral(") konnte nicht eingetragen werden (") + QString::number(e.number()) + u'/' +
              e.description() + u')');
  }
}

}  // namespace zamo
