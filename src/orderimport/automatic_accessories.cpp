#include "orderimport/automatic_accessories.h"

#include <memory>
#include <optional>

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "orderimport/accessory_prices.h"
#include "platform/officeline/accessory_calculators.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_errors.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// The accessory lookup modes of an article.
constexpr std::int16_t kDirectOnly = 1;
constexpr std::int16_t kGroupsOnly = 2;
// ZubehoerArt of an entry that names an accessory group.
constexpr std::int16_t kGroupEntry = 2;

// The columns of one accessory row. Direct rows take everything from their entry; group rows take
// the rules from the main article's group entry and article, variant and sort keys from the
// group's member.
const char* const kDirectColumns =
    "KHKArtikel.Artikelnummer, Z.Zubehoernummer AS ZubehoerNr, Z.ZubehoerArt, Z.ZubehoerID, "
    "Z.ZubehoerAuspraegungID, NULL AS ArtGrAuspraegID, Z.Mengenberechnung, Z.MengenFaktor, Z.Preisgrundlagen, "
    "Z.ManuellerPreis, Z.PreislisteID, V.Sortierung1, V.Sortierung2, KHKArtikel.Matchcode, KHKArtikel.Artikelgruppe, "
    "KHKArtikel.Basismengeneinheit, KHKArtikel.Verkaufsmengeneinheit, KHKArtikel.UmrechnungsfaktorVK, "
    "KHKArtikel.VerpackungseinheitVK, KHKArtikel.UmrechnungsfaktorVPVK, Z.UrsprungsArt, Z.Automatisch";
const char* const kGroupColumns =
    "KHKArtikel.Artikelnummer, Z1.Zubehoernummer AS ZubehoerNr, Z1.ZubehoerArt, Z1.ZubehoerID, "
    "Z1.ZubehoerAuspraegungID, Z2.ZubehoerAuspraegungID AS ArtGrAuspraegID, Z1.Mengenberechnung, Z1.MengenFaktor, "
    "Z1.Preisgrundlagen, Z1.ManuellerPreis, Z1.PreislisteID, V.Sortierung1, V.Sortierung2, KHKArtikel.Matchcode, "
    "KHKArtikel.Artikelgruppe, KHKArtikel.Basismengeneinheit, KHKArtikel.Verkaufsmengeneinheit, "
    "KHKArtikel.UmrechnungsfaktorVK, KHKArtikel.VerpackungseinheitVK, KHKArtikel.UmrechnungsfaktorVPVK, "
    "Z1.UrsprungsArt, Z2.Automatisch";

// The accessory lookup of one main position.
struct AccessoryLookup {
  std::int16_t mandant = 0;
  QString articleLiteral;  // the main article as an SQL text literal
  std::int32_t variantId = 0;
  std::int16_t mode = 0;

  bool direct() const { return mode != kGroupsOnly; }
  bool groups() const { return mode != kDirectOnly; }

  // The direct part: the main variant's own automatic entries.
  QString directPart(const QString& columns, bool salesOnly) const {
    return QStringLiteral(
               "SELECT %1 FROM KHKArtikelZubehoer Z INNER JOIN KHKArtikel ON KHKArtikel.Mandant = Z.Mandant AND "
               "KHKArtikel.Artikelnummer = Z.Zubehoernummer LEFT OUTER JOIN KHKVariantenAuspraegungen V ON "
               "V.Mandant = Z.Mandant AND V.AuspraegungID = Z.ZubehoerAuspraegungID WHERE Z.Mandant = %2 AND "
               "Z.Ursprungsnummer = %3 AND Z.UrsprungsAuspraegungID = %4 AND Z.Automatisch = -1%5")
        .arg(columns)
        .arg(mandant)
        .arg(articleLiteral)
        .arg(variantId)
        .arg(salesFilter(salesOnly));
  }

  // The group part: the automatic article entries of the accessory groups that the main variant
  // names (its group entry itself need not be automatic).
  QString groupPart(const QString& columns, bool salesOnly) const {
    return QStringLiteral(
               "SELECT %1 FROM KHKArtikelZubehoer Z1 INNER JOIN KHKArtikelZubehoer Z2 ON Z2.Mandant = Z1.Mandant "
               "AND Z2.Ursprungsnummer = Z1.Zubehoernummer AND Z2.UrsprungsArt = 2 AND Z2.ZubehoerArt = 1 AND "
               "Z2.Automatisch = -1 INNER JOIN KHKArtikel ON KHKArtikel.Mandant = Z2.Mandant AND "
               "KHKArtikel.Artikelnummer = Z2.Zubehoernummer LEFT OUTER JOIN KHKVariantenAuspraegungen V ON "
               "V.Mandant = Z2.Mandant AND V.AuspraegungID = Z2.ZubehoerAuspraegungID WHERE Z1.Mandant = %2 AND "
               "Z1.Ursprungsnummer = %3 AND Z1.UrsprungsAuspraegungID = %4 AND Z1.ZubehoerArt = 2%5")
        .arg(columns)
        .arg(mandant)
        .arg(articleLiteral)
        .arg(variantId)
        .arg(salesFilter(salesOnly));
  }

  static QString salesFilter(bool salesOnly) {
    return salesOnly ? QStringLiteral(" AND KHKArtikel.IstVerkaufsartikel = -1") : QString();
  }

  // The accessory rows of the chosen parts, counted part by part.
  std::int32_t count(bool salesOnly) const {
    const QString columns = QStringLiteral("COUNT(KHKArtikel.Artikelnummer)");
    std::int32_t total = 0;
    if (direct()) total += countOf(directPart(columns, salesOnly));
    if (groups()) total += countOf(groupPart(columns, salesOnly));
    return total;
  }

  static std::int32_t countOf(const QString& sql) {
    db::Recordset rs = mandantDatabase().openRecordset(sql, ol::kOpenForwardOnly, ol::kLockReadOnly);
    return rs.isEOF() ? 0 : rs.value(0).toInt32();
  }

  // The sales-article rows of the chosen parts in the order they are added.
  db::Recordset rows() const {
    QStringList parts;
    if (direct()) parts << directPart(QString::fromLatin1(kDirectColumns), true);
    if (groups()) parts << groupPart(QString::fromLatin1(kGroupColumns), true);
    return mandantDatabase().openRecordset(
        parts.join(QStringLiteral(" UNION ALL ")) +
            QStringLiteral(" ORDER BY Artikelnummer, ZubehoerNr, Sortierung1, Sortierung2"),
        ol::kOpenForwardOnly, ol::kLockReadOnly);
  }
};

// The ERP's accessory quantity calculator, made on first use and kept for the life of the program.
const ol::AccessoryQuantityCalculator& quantityCalculator() {
  static const ol::AccessoryQuantityCalculator calculator;
  return calculator;
}

// 10 to the power (price unit - 1); a code below 1 counts as 1.
double priceUnitQuantity(std::int16_t priceUnit) {
  double units = 1;
  for (int code = priceUnit; code > 1; --code) units *= 10;
  return units;
}

// The quantity an accessory row hands to its new position, by its quantity rule; none when the
// rule adds nothing for the main position.
std::optional<Currency> ruleQuantity(const db::Recordset& row, const ol::DocumentPosition& main) {
  const std::int16_t rule = row.value(QStringLiteral("Mengenberechnung")).toInt16();
  const Currency mainQuantity = main.fields().quantity;
  const Currency mainPrice = main.fields().price;
  if (rule == 1) return row.value(QStringLiteral("MengenFaktor")).toCurrency();
  if (rule >= 6 || mainQuantity == Currency()) return std::nullopt;
  if (rule <= 0) return Currency();
  if (rule == 2 || rule == 3) return Currency();  // computed from the main position later
  const std::int32_t entryId = row.value(QStringLiteral("ZubehoerID")).toInt32();
  Currency quantity;
  if (rule == 4) {
    quantity = quantityCalculator().quantity(entryId, mainQuantity, loggedInMandant(), true);
  } else {
    if (mainPrice == Currency()) return std::nullopt;
    const double value = mainPrice.toDouble() * (mainQuantity.toDouble() / priceUnitQuantity(main.article().priceUnit));
    quantity = quantityCalculator().quantity(entryId, Currency::fromDouble(value), loggedInMandant(), false);
  }
  if (quantity <= Currency()) return std::nullopt;
  return quantity;
}

// Enters a quantity the way a user would: into the input, computed in a mode, input emptied again.
void enterQuantity(ol::DocumentPosition& position, Currency quantity, int mode) {
  position.fields().quantityInput = quantity;
  position.computeQuantities(true, mode);
  position.fields().quantityInput = Currency();
  position.recalculate(true, 0);
}

// Adds the position of one accessory row after the main position; false when the ERP refuses the
// row's article (the position is dropped).
bool addAccessory(ol::Document& document, ol::DocumentPosition& main, const db::Recordset& row, Currency quantity) {
  auto position = std::make_shared<ol::DocumentPosition>();
  position->attach(document);
  position->initialize(1);
  position->fields().positionNumber = document.positions().nextPositionNumber(ol::kArticlePosition);
  position->fields().options = 0;
  if (oConvertHelper.hasFlag(position->fields().options, 9)) {
    for (int i = 2; i < 5; ++i) position->fields().texts.at(i).clear();
  }
  position->fields().linkValue = main.fields().linkValue;
  position->fields().accessoryEntryId = row.value(QStringLiteral("ZubehoerID")).toInt32();

  const bool groupRow = row.value(QStringLiteral("ZubehoerArt")).toInt16() == kGroupEntry;
  const std::int32_t variantId =
      row.value(groupRow ? QStringLiteral("ArtGrAuspraegID") : QStringLiteral("ZubehoerAuspraegungID")).toInt32();
  if (!position->bSetArtikel(row.value(QStringLiteral("Artikelnummer")).toText(), variantId)) return false;

  const std::int16_t rule = row.value(QStringLiteral("Mengenberechnung")).toInt16();
  if (rule == 1 || rule == 4 || rule == 5) {
    enterQuantity(*position, quantity, 0);
  } else if (rule == 2 || rule == 3) {
    main.recalculate(true, 0);
    enterQuantity(*position, row.value(QStringLiteral("MengenFaktor")).toCurrency() * main.fields().quantity,
                  rule == 2 ? 1 : 2);
  } else {
    position->fields().quantity = Currency();
  }

  const auto& type = document.documentType();
  if (!position->isChecked() && (position->positionId() == 0 || (type && type->kind() == 1))) position->followUp();

  SetAccessoryPrice(document, *position,
                    AccessoryPriceRule{row.value(QStringLiteral("Preisgrundlagen")).toInt16(),
                                       row.value(QStringLiteral("ManuellerPreis")).toCurrency(),
                                       row.value(QStringLiteral("PreislisteID")).toInt32()});
  position->finishArticleData(-1, 0);
  if (!document.positions().append(position)) throw Error(ol::errors::kInvalidArgument, document.errors().item(1));
  return true;
}

}  // namespace

void AddAutomaticAccessories(ol::Document& document, ol::DocumentPosition& mainPosition, bool suppress) {
  const QString articleNo = mainPosition.article().articleNumber;
  const QString where = QStringLiteral("Artikel:") + articleNo + QStringLiteral("(Pos:") +
                        mainPosition.fields().positionNumber + u')';
  try {
    AccessoryLookup lookup;
    lookup.mandant = loggedInMandant().number();
    lookup.articleLiteral = oConvertHelper.sqlText(articleNo);
    lookup.variantId = mainPosition.article().variantId;
    lookup.mode = mainPosition.accessoryLookupMode();

    const std::int32_t all = lookup.count(false);
    const std::int32_t sales = lookup.count(true);
    if (sales < all) {
      WriteLog(gsLogFile,
               QStringLiteral("WARNUNG: Der Artikel ") + articleNo + QStringLiteral("(Pos:") +
                   mainPosition.fields().positionNumber +
                   QStringLiteral(") hat Zubehör-Artikel, die keine Verkaufsartikel sind!"),
               true);
    }
    if (!suppress && sales >= 1) {
      for (db::Recordset rows = lookup.rows(); !rows.isEOF(); rows.moveNext()) {
        if (const std::optional<Currency> quantity = ruleQuantity(rows, mainPosition)) {
          addAccessory(document, mainPosition, rows, *quantity);
        }
      }
    }
    document.recalculate(true);
  } catch (const Error& error) {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: Zubehör konnte nicht angefügt werden, ") + where + QStringLiteral(" / ") +
                 QString::number(error.number()) + u'-' + error.description(),
             true);
  }
}

}  // namespace zamo
