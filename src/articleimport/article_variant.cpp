/*
 * Writes rows of KHKArtikelVarianten from the elements of the current order position and, for a
 * main supplier or disposition method the order leaves out of a new row, from the template
 * article. UpdateVariant first sends an UPDATE with the given columns, then looks whether the row
 * exists and adds it when the variant id is above 0. AddBaseVariant adds the row of variant id 0
 * without reading the position. Both add through openVariantRow and addVariant, so a new row is
 * filled in one place, and the existence test and the insert use the same recordset.
 */
#include "articleimport/article_variant.h"

#include <QList>
#include <QStringList>

#include "articleimport/article_support.h"
#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/db/recordset.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "transfer/order_fields.h"

namespace zamo {
namespace {

constexpr int kEanWidth = 13;

// What a new variant row holds besides its keys.
struct NewVariantRow {
  // One price for three columns of a new row (KalkulatorischerEK, LetzterEK, MittlererEK); the
  // UPDATE of an existing row sets only the first of them.
  Currency purchasePrice;
  Currency weight;
  QString ean;           // empty: none (stored as the empty text)
  QString mainSupplier;  // empty: none
  std::int16_t dispoFormula = 0;
};

// A column of the template article's row for the variant id; empty without the template or row.
Variant templateVariantValue(const QString& column, std::int32_t variantId) {
  // The template's row must have the same variant id: variant 3 takes its defaults from the
  // template's variant 3, not from its base row.
  return mandantLookup(column, QStringLiteral("KHKArtikelVarianten"),
                       QStringLiteral("Artikelnummer=") + oConvertHelper.sqlText(cfg.ProductImportXMLTemplateArtNo) +
                           QStringLiteral(" AND AuspraegungID=") + QString::number(variantId));
}

void warnNoCreditor(const QString& supplier) {
  WriteLog(gsLogFile,
           QStringLiteral("WARNUNG: Artikelimport XML, Hauptlieferant '") + supplier +
               QStringLiteral("' existiert nicht, Eintrag nicht möglich"),
           true);
}

// The template's main supplier for a new row; empty when it has none or names no creditor
// account (warned about when `warn` is set).
QString templateMainSupplier(std::int32_t variantId, bool warn) {
  const QString supplier = oConvertHelper.toText(templateVariantValue(QStringLiteral("Hauptlieferant"), variantId));
  if (supplier.isEmpty() || creditorAccountExists(supplier)) return supplier;
  if (warn) warnNoCreditor(supplier);
  return QString();
}

std::int16_t templateDispoFormula(std::int32_t variantId) {
  return oConvertHelper.toInt(templateVariantValue(QStringLiteral("Dispoformel"), variantId));
}

db::Recordset openVariantRow(const QString& articleNo, std::int32_t variantId) {
  return mandantDatabase().openRecordset(
      QStringLiteral("SELECT * FROM KHKArtikelVarianten WHERE Mandant=? AND AuspraegungID=? AND Artikelnummer=?"),
      {mandantNumberValue(), Variant(variantId), Variant(articleNo)}, ol::kOpenDynamic, ol::kLockOptimistic);
}

// Adds the row of the article variant through `rs`, the empty set openVariantRow gave.
void addVariant(db::Recordset& rs, const QString& articleNo, std::int32_t variantId, const NewVariantRow& values) {
  rs.addNew();
  rs[QStringLiteral("Artikelnummer")] = Variant(articleNo);
  rs[QStringLiteral("Mandant")] = mandantNumberValue();
  rs[QStringLiteral("AuspraegungID")] = Variant(variantId);
  for (const char* column : {"KalkulatorischerEK", "LetzterEK", "MittlererEK"}) {
    rs[QString::fromLatin1(column)] = Variant(values.purchasePrice);
  }
  for (const char* column : {"Lagerbestand", "LagerbestandOhneDispo", "LagerbestandVerfuegbar"}) {
    rs[QString::fromLatin1(column)] = Variant(0);
  }
  rs[QStringLiteral("Gewicht")] = Variant(values.weight);
  // No EAN is an empty one, never NULL.
  rs[QStringLiteral("EANNummer")] = Variant(values.ean);
  if (!values.mainSupplier.isEmpty()) rs[QStringLiteral("Hauptlieferant")] = Variant(values.mainSupplier);
  rs[QStringLiteral("Dispoformel")] = Variant::fromInt16(values.dispoFormula);
  rs.update();
}

}  // namespace

bool UpdateVariant(const QString& articleNo, std::int32_t& variantId) {
  try {
    const QString buyPrice = posElement(QStringLiteral("BuyPrice"));
    const QString weight = posElement(QStringLiteral("Weight"));
    const QString ean = posElement(QStringLiteral("EANNumber"));
    const QString mainSupplier = posElement(QStringLiteral("MainSupplier"));
    if (!isGiven(buyPrice) && !isGiven(weight) && !isGiven(ean) && !isGiven(mainSupplier)) return true;

    NewVariantRow values;
    values.purchasePrice = oConvertHelper.toCurrency(Variant(buyPrice));
    values.weight = oConvertHelper.toCurrency(Variant(weight));
    values.ean = ean.left(kEanWidth);
    // Has to come before the UPDATE and openVariantRow, which both select by this id. The position
    // is asked only for 0; an id the caller already knows wins.
    if (variantId == 0) variantId = oConvertHelper.toLong(Variant(posElement(QStringLiteral("ArticleVariantID"))));
    const QString dispoMethod = posElement(QStringLiteral("DispoMethod"));

    bool supplierUsable = false;
    if (isGiven(mainSupplier)) {
      supplierUsable = creditorAccountExists(mainSupplier);
      if (!supplierUsable) warnNoCreditor(mainSupplier);
    }

    // A stored value stays unless the order gives its element: an order with only a purchase
    // price must not wipe the weight or the EAN.
    QStringList assignments;
    QList<Variant> parameters;
    // Adds column and value together, so that the question marks and the parameters stay in step.
    // With BuyPrice and EANNumber given, the SET part becomes "KalkulatorischerEK=?,EANNummer=?";
    // its two values come first in the list, then Mandant, variant id and article number for the
    // WHERE: five values for five marks.
    const auto assign = [&](const char* column, const Variant& value) {
      assignments << QString::fromLatin1(column) + QStringLiteral("=?");
      parameters << value;
    };
    if (isGiven(buyPrice)) assign("KalkulatorischerEK", Variant(values.purchasePrice));
    if (isGiven(weight)) assign("Gewicht", Variant(values.weight));
    if (isGiven(ean)) assign("EANNummer", Variant(values.ean));
    if (supplierUsable) assign("Hauptlieferant", Variant(mainSupplier));
    if (isGiven(dispoMethod)) assign("Dispoformel", Variant::fromInt16(oConvertHelper.toInt(Variant(dispoMethod))));
    // Empty when, for example, MainSupplier alone was given and is no creditor account; a SET
    // without columns would be no valid SQL.
    if (!assignments.isEmpty()) {
      parameters << mandantNumberValue() << Variant(variantId) << Variant(articleNo);
      mandantDatabase().execute(QStringLiteral("UPDATE KHKArtikelVarianten SET ") + assignments.join(u',') +
                                    QStringLiteral(" WHERE Mandant=? AND AuspraegungID=? AND Artikelnummer=?"),
                                parameters);
    }

    // An UPDATE on a missing row changes nothing; the row is looked for and added here. Id 0 is
    // left out: AddBaseVariant creates the base row.
    if (variantId > 0) {
      db::Recordset rs = openVariantRow(articleNo, variantId);
      if (rs.isEOF()) {
        // A supplier the order names but the ERP does not know is not replaced by the template's:
        // the new row then has none.
        if (supplierUsable) {
          values.mainSupplier = mainSupplier;
        } else if (!isGiven(mainSupplier)) {
          values.mainSupplier = templateMainSupplier(variantId, true);
        }
        values.dispoFormula =
            isGiven(dispoMethod) ? oConvertHelper.toInt(Variant(dispoMethod)) : templateDispoFormula(variantId);
        addVariant(rs, articleNo, variantId, values);
      }
    }
    return true;
  } catch (const Error& error) {
    logArticleError(QStringLiteral("UpdateVariant"), error);
    return false;
  }
}

// Only the supplier and the disposition method are set; price, weight and EAN keep the defaults of
// NewVariantRow.
void AddBaseVariant(const QString& articleNo) {
  db::Recordset rs = openVariantRow(articleNo, 0);
  if (!rs.isEOF()) return;
  NewVariantRow values;
  values.mainSupplier = templateMainSupplier(0, false);
  values.dispoFormula = templateDispoFormula(0);
  addVariant(rs, articleNo, 0, values);
}

}  // namespace zamo
