/*
 * Moves elements of the current order position into the columns of an article row that the caller
 * has opened and will save. The functions read through posElement and write only after isGiven, so
 * a value already in the row, such as one copied from a template, survives a missing element. They
 * use separate columns and can run in any order. Only the article group step goes further, since
 * CheckArticleGroup may add rows to the group tree before the article is saved.
 */
#include "articleimport/article_columns.h"

#include "articleimport/article_groups.h"
#include "articleimport/article_support.h"
#include "foundation/convert_helper.h"
#include "platform/db/recordset.h"
#include "transfer/order_fields.h"

namespace zamo {
namespace {

constexpr int kManufacturerWidth = 20;

}  // namespace

void setSellUnitColumns(db::Recordset& article) {
  const QString unit = posElement(QStringLiteral("SellUnit"));
  if (!isGiven(unit)) return;
  for (const char* column : {"Basismengeneinheit", "Verkaufsmengeneinheit", "Lagermengeneinheit"}) {
    article[QString::fromLatin1(column)] = Variant(unit);
  }
}

void setPriceUnitColumn(db::Recordset& article) {
  const QString priceUnit = posElement(QStringLiteral("PriceUnit"));
  if (isGiven(priceUnit)) article[QStringLiteral("PreiseinheitVK")] = Variant::fromInt16(priceUnitCode(priceUnit));
}

void setArticleGroupColumns(db::Recordset& article) {
  QString group = posElement(QStringLiteral("ArtGroup"));
  if (!isGiven(group)) return;
  QString father = posElement(QStringLiteral("ArtGroupFather"));
  QString main = posElement(QStringLiteral("ArtGroupMain"));
  QString groupDescription = posElement(QStringLiteral("ArtGroupDescription"));
  QString mainDescription = posElement(QStringLiteral("ArtGroupMainDescription"));
  QString fatherDescription = posElement(QStringLiteral("ArtGroupFatherDescription"));
  // The six locals go in by reference and come back resolved, so the columns below take these
  // values and not the raw elements. On false all three columns stay as they were, which keeps the
  // row from mixing old and new codes.
  if (!CheckArticleGroup(group, father, main, groupDescription, mainDescription, fatherDescription)) return;
  article[QStringLiteral("Artikelgruppe")] = Variant(group);
  article[QStringLiteral("Vaterartikelgruppe")] = Variant(father);
  article[QStringLiteral("Hauptartikelgruppe")] = Variant(main);
}

void setCostAndMeasureColumns(db::Recordset& article) {
  struct Column {
    const char* element;
    const char* column;
    // Chooses the conversion in the switch below. Text is stored at full length, Cut keeps the
    // first kManufacturerWidth characters: a manufacturer name of 25 characters loses its last 5.
    enum Kind { Text, Short, Amount, Cut } kind;
  };
  static constexpr Column kColumns[] = {
      {"CostCentre", "Kostenstelle", Column::Text},      {"CostObjective", "Kostentraeger", Column::Text},
      {"VatClass", "Steuerklasse", Column::Short},       {"VatCode", "Erloescode", Column::Short},
      {"Length", "Laenge", Column::Amount},              {"Width", "Breite", Column::Amount},
      {"Height", "Hoehe", Column::Amount},               {"Manufactor", "Hersteller", Column::Cut},
      {"ManufactorArticleNo", "HArtikelnummer", Column::Cut},
  };
  for (const Column& c : kColumns) {
    const QString value = posElement(QString::fromLatin1(c.element));
    if (!isGiven(value)) continue;
    Variant stored;
    switch (c.kind) {
      case Column::Text: stored = Variant(value); break;
      case Column::Short: stored = Variant::fromInt16(oConvertHelper.toInt(Variant(value))); break;
      case Column::Amount: stored = Variant(oConvertHelper.toCurrency(Variant(value))); break;
      case Column::Cut: stored = Variant(value.left(kManufacturerWidth)); break;
    }
    article[QString::fromLatin1(c.column)] = stored;
  }
}

}  // namespace zamo
