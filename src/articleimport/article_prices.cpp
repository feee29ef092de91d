#include "articleimport/article_prices.h"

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

Currency amountOf(const QString& text) { return oConvertHelper.toCurrency(Variant(text)); }

}  // namespace

bool InsertPricelist(const QString& articleNo, std::int32_t variantId, const QString& list, const QString& price) {
  try {
    if (!isGiven(list) || !isGiven(price)) return false;
    const std::int32_t listId = gnPriceListId(list);
    if (listId == 0) return false;
    const Currency amount = amountOf(price);
    if (amount == Currency()) return true;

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
    rs[QStringLiteral("Einzelpreis")] = Variant(amount);
    rs.update();
    return true;
  } catch (const Error& error) {
    logArticleError(QStringLiteral("InsertPricelist"), error);
    return false;
  }
}

bool InsertBuyData(const QString& articleNo, std::int32_t variantId, const QString& unit, const QString& supplier,
                   const QString& buyPrice) {
  try {
    if (!isGiven(supplier) || !isGiven(buyPrice)) return false;
    if (!creditorAccountExists(supplier)) return false;
    const Currency price = amountOf(buyPrice);
    const QString discount = posElement(QStringLiteral("BuyDiscount"));
    const Currency discountRate = isGiven(discount) ? amountOf(discount) : Currency();
    if (price == Currency()) return false;

    db::Recordset rs = mandantDatabase().openRecordset(
        QStringLiteral("SELECT * FROM KHKArtikelLieferant WHERE Mandant=? AND Artikelnummer=? AND Lieferant=? AND "
                       "AuspraegungID=?"),
        {mandantNumberValue(), Variant(articleNo), Variant(supplier), Variant(variantId)}, ol::kOpenDynamic,
        ol::kLockOptimistic);
    const QString orderNumber = posElement(QStringLiteral("SupplierArticleNo"));
    const QString line = QStringLiteral("Artikelimport (InsertBuyData) Artikel:") + articleNo +
                         QStringLiteral(" , Lieferant:") + supplier;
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
