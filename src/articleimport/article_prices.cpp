/*
 * Writes sales and purchase prices of one article variant, taking the values partly from the
 * arguments and partly from the current order position. Both writers follow one pattern: check the
 * input, convert the amounts, open the row by its key, then add or change it. Conversion comes
 * before the recordset is opened, so a malformed amount ends the call with nothing written.
 * InsertPositionPrices gathers the pairs of the position and hands each to InsertPricelist. Each
 * writer catches its own errors and turns them into a log line and false.
 */
#include "articleimport/article_prices.h"

#include <algorithm>
#include <set>

#include "articleimport/article_support.h"
#include "erp/lookup_support.h"
#include "erp/master_data_lookups.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/db/recordset.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "transfer/order_fields.h"

namespace zamo {
namespace {

// The supplier's order number is kept with this many characters.
constexpr int kOrderNumberWidth = 31;

// Raises zamo::Error for text that is no number, so it is called inside the try blocks of the
// writers.
Currency amountOf(const QString& text) { return oConvertHelper.toCurrency(Variant(text)); }

// The numbered price-list pairs run from 2 to this number; the first pair has no number.
constexpr int kLastPriceListPair = 999;

// The pair number of an element name `<stem><n>`, n in decimal digits without leading zeros from
// 2 to kLastPriceListPair; 0 for any other name.
int pairNumber(const QString& name, QLatin1String stem) {
  if (!name.startsWith(stem)) return 0;
  const QStringView digits = QStringView(name).mid(stem.size());
  // "Price" is also the beginning of "Pricelist2"; the remainder "list2" has five characters and
  // is refused here. The limit of three characters also keeps toInt within range.
  if (digits.isEmpty() || digits.size() > 3 || digits.front() == u'0') return 0;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') return 0;
  }
  const int number = digits.toInt();
  // Refuses "1", since the first pair is written without a number.
  return number >= 2 && number <= kLastPriceListPair ? number : 0;
}

}  // namespace

void InsertPositionPrices(const QString& articleNo, std::int32_t variantId) {
  InsertPricelist(articleNo, variantId, posElement(QStringLiteral("Pricelist")), posElement(QStringLiteral("Price")));
  // The set merges the two halves of a pair, as Pricelist2 and Price2 both yield 2, and it hands
  // the numbers out in ascending order.
  std::set<int> numbers;
  for (const QString& name : positionElementNames()) {
    // A name fits at most one of the two stems and the other gives 0, so the maximum is the number
    // that was found.
    const int number = std::max(pairNumber(name, QLatin1String("Pricelist")), pairNumber(name, QLatin1String("Price")));
    if (number > 0) numbers.insert(number);
  }
  for (const int number : numbers) {
    const QString list = posElement(QStringLiteral("Pricelist") + QString::number(number));
    const QString price = posElement(QStringLiteral("Price") + QString::number(number));
    // A number enters the set through either element, so a Price5 without Pricelist5 gets this far
    // and is dropped here.
    if (isGiven(list) && isGiven(price)) InsertPricelist(articleNo, variantId, list, price);
  }
}

bool InsertPricelist(const QString& articleNo, std::int32_t variantId, const QString& list, const QString& price) {
  try {
    if (!isGiven(list) || !isGiven(price)) return false;
    const std::int32_t listId = gnPriceListId(list);
    if (listId == 0) return false;
    const Currency amount = amountOf(price);
    // A price of 0 leaves before the row is opened, so a price already stored in the list is kept.
    if (amount == Currency()) return true;

    // The condition names list, article, variant and quantity step 0, the same columns a new row
    // is given below; both must stay in step, or a repeated import would not find its own row.
    db::Recordset rs = mandantDatabase().openRecordset(
        QStringLiteral("SELECT * FROM KHKPreislistenArtikel WHERE Mandant=? AND ListeID=? AND Artikelnummer=? AND "
                       "AuspraegungID=? AND AbMenge=0"),
        {mandantNumberValue(), Variant(listId), Variant(articleNo), Variant(variantId)}, ol::kOpenDynamic,
        ol::kLockOptimistic);
    if (rs.isEOF()) {
      rs.addNew();
      rs[QStringLiteral("Mandant")] = mandantNumberValue();
      rs[QStringLiteral("ListeID")] = Variant(listId);
      rs[QStringLiteral("Artikelnummer")] = Variant(articleNo);
      rs[QStringLiteral("AuspraegungID")] = Variant(variantId);
      rs[QStringLiteral("AbMenge")] = Variant(0);
    }
    // Shared by both paths: a new row gets its first price, an existing one is overwritten, and
    // update() saves either.
    rs[QStringLiteral("Einzelpreis")] = Variant(amount);
    rs.update();
    return true;
  } catch (const Error& error) {
    // The error ends here, so a bad price in one pair does not keep InsertPositionPrices from the
    // next pairs.
    logArticleError(QStringLiteral("InsertPricelist"), error);
    return false;
  }
}

bool InsertBuyData(const QString& articleNo, std::int32_t variantId, const QString& unit, const QString& supplier,
                   const QString& buyPrice) {
  try {
    if (!isGiven(supplier) || !isGiven(buyPrice)) return false;
    // Tested before the amounts are converted, so an unknown supplier returns false quietly even
    // when the price text is no number.
    if (!creditorAccountExists(supplier)) return false;
    const Currency price = amountOf(buyPrice);
    const QString discount = posElement(QStringLiteral("BuyDiscount"));
    // The zero used when no discount is given is only a placeholder: both writes of Rabattsatz
    // below ask isGiven(discount) first, so a stored rate is not reset.
    const Currency discountRate = isGiven(discount) ? amountOf(discount) : Currency();
    // Follows the conversion of the discount, so a discount that is no number is logged as an
    // error even when the price is 0.
    if (price == Currency()) return false;

    db::Recordset rs = mandantDatabase().openRecordset(
        QStringLiteral("SELECT * FROM KHKArtikelLieferant WHERE Mandant=? AND Artikelnummer=? AND Lieferant=? AND "
                       "AuspraegungID=?"),
        {mandantNumberValue(), Variant(articleNo), Variant(supplier), Variant(variantId)}, ol::kOpenDynamic,
        ol::kLockOptimistic);
    const QString orderNumber = posElement(QStringLiteral("SupplierArticleNo"));
    const QString line = QStringLiteral("Artikelimport (InsertBuyData) Artikel:") + articleNo +
                         QStringLiteral(" , Lieferant:") + supplier;
    // No row exists yet for this article, variant and supplier; everything in this branch concerns
    // adding one.
    if (rs.isEOF()) {
      if (!gbKreditorExists(supplier)) {
        WriteLog(gsLogFile,
                 QStringLiteral("FEHLER: Anlage der Beschaffungsdaten nicht möglich (Artikel:") + articleNo +
                     QStringLiteral(" , Lieferant nicht gefunden: ") + supplier,
                 true);
        return true;
      }
      rs.addNew();
      rs[QStringLiteral("Lieferant")] = Variant(supplier);
      rs[QStringLiteral("Mandant")] = mandantNumberValue();
      rs[QStringLiteral("Artikelnummer")] = Variant(articleNo);
      rs[QStringLiteral("AuspraegungID")] = Variant(variantId);
      rs[QStringLiteral("Einzelpreis")] = Variant(price);
      if (isGiven(discount)) rs[QStringLiteral("Rabattsatz")] = Variant(discountRate);
      if (isGiven(orderNumber)) rs[QStringLiteral("Bestellnummer")] = Variant(orderNumber.left(kOrderNumberWidth));
      const QString sellUnit = posElement(QStringLiteral("SellUnit"));
      // UpdateXMLArticle passes SellUnit or else the stored base unit as `unit`, so for that
      // caller the fallback below matters only when both are empty. With neither given the column
      // is left unset.
      if (isGiven(unit)) {
        rs[QStringLiteral("Einkaufsmengeneinheit")] = Variant(unit);
      } else if (isGiven(sellUnit)) {
        rs[QStringLiteral("Einkaufsmengeneinheit")] = Variant(sellUnit);
      }
      rs.update();
      WriteLogExtended(gsLogFile, line + QStringLiteral(" Daten wurden neu angelegt/hinzugefüügt"));
      return true;
    }

    if (oConvertHelper.toCurrency(rs.value(QStringLiteral("Einzelpreis"))) != price) {
      rs[QStringLiteral("Einzelpreis")] = Variant(price);
    }
    // An explicit discount of 0 counts as given and overwrites the stored rate; a missing element
    // leaves the rate alone.
    if (isGiven(discount)) rs[QStringLiteral("Rabattsatz")] = Variant(discountRate);
    if (isGiven(orderNumber) && orderNumber != oConvertHelper.toText(rs.value(QStringLiteral("Bestellnummer")))) {
      rs[QStringLiteral("Bestellnummer")] = Variant(orderNumber.left(kOrderNumberWidth));
    }
    rs.update();
    WriteLogExtended(gsLogFile, line + QStringLiteral(" Daten wurden aktualisiert"));
    return true;
  } catch (const Error& error) {
    logArticleError(QStringLiteral("InsertBuyData"), error);
    return false;
  }
}

}  // namespace zamo
